// A participant of the stand-in service tests: an SDK client whose transport is a connection to
// the service, the data events it received, and the document as it holds it, read back as one
// record per page and object (keyed by id) so that two clients' documents can be compared.
#pragma once

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/wbservice/wb_standin_service.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_obj_group.h"
#include "wbsdk/src/data/wb_obj_scribble.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/proto/wb_data_proto.h"
#include "wbsdk/src/proto/wbsdk.pb.h"
#include "wbsdk/src/sync/wb_proto_factory.h"
#include "wbsdk/src/util/wb_sdk_logger.h"
#include "wbsdk/src/wb_sdk_client.h"

namespace wbservice::testing {

namespace data = wbsdk::data;

inline constexpr uint32_t kShapeKind = 1;
inline constexpr uint32_t kGroupKind = 5;
inline constexpr uint32_t kScribbleKind = 6;

class SizeLimits : public data::IWBDocObserver {
 public:
  void OnDocumentEvent(const std::shared_ptr<data::CWBData_Event>&) override {}
  void OnDocSizeLimit(uint64_t value) override { limits.push_back(value); }
  std::vector<uint64_t> limits;
};

// Each element's wire record, written with deterministic serialisation, by element id.
using DocSnapshot = std::map<uint64_t, std::string>;

// Errors of a client's SDK to stderr, while WB_SERVICE_LOG is set (for a failing seed).
struct StderrLogger : wbsdk::util::IWBSdkLogger {
  void LogV(int level, const char* format, std::va_list args) override {
    if (level < 3) return;
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
  }
  bool IsLevelOn(int level) const override { return level >= 3; }
};

struct Participant : wbsdk::IWBCommWrapper {
  Participant(WBStandInService& service, uint32_t user_index) : service(service) {
    client = wbsdk::CreateWBSDKClient(this, &limits, nullptr, nullptr, nullptr);
    connection = service.Connect([this](const std::string& bytes) {
      wbsdk::proto::WBMessage message;
      if (message.ParseFromString(bytes) && message.has_data_event()) received.push_back(message);
      client->OnRecvWBMessage(0, bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
    });
    data::DocMeta_s meta;
    meta.doc_id = "doc-1";
    std::shared_ptr<data::IWBDoc> face;
    client->CreateDocument(meta, face);
    doc = std::dynamic_pointer_cast<data::CWBDoc>(face);
    {
      wbsdk::ScopedWBSdkContext scope(client->Context());
      wbsdk::sync::SetMyUserIndex(user_index);
      if (std::getenv("WB_SERVICE_LOG") != nullptr) client->Context().SetLogger(&logger);
    }
    wbsdk::user::UserInfo_s me;
    me.user_index = user_index;
    client->GetUserClient()->Join(me, "account", 0);
    client->FlushBuffers();
  }
  ~Participant() override { wbsdk::DestroyWBSDKClient(client); }
  Participant(const Participant&) = delete;
  Participant& operator=(const Participant&) = delete;

  uint32_t SendWBMessage(const void* bytes, uint32_t size, bool) override {
    service.Receive(connection, bytes, size);
    return 0;
  }

  // Runs a change in this client's context, commits it as one operation and sends it.
  template <typename Change>
  void Edit(Change&& change) {
    {
      wbsdk::ScopedWBSdkContext scope(client->Context());
      change();
      doc->CommitOperations();
    }
    client->FlushBuffers();
  }
  // A new page, shown (objects are drawn on the page shown); its id.
  uint64_t AddPage() {
    uint64_t id = 0;
    Edit([&] {
      std::shared_ptr<data::IWBPage> face;
      doc->CreateAndAddPage(face);
      id = std::dynamic_pointer_cast<data::CWBPage>(face)->GetID();
      doc->SetActivePage(id);
    });
    return id;
  }
  std::shared_ptr<data::CWBPage> Page(uint64_t id) {
    wbsdk::ScopedWBSdkContext scope(client->Context());
    std::shared_ptr<data::IWBPage> face;
    doc->GetPageByID(id, face);
    return std::dynamic_pointer_cast<data::CWBPage>(face);
  }
  // An object of the kind on the page (a scribble gets the points), sent; its id.
  uint64_t AddObj(uint64_t page_id, uint32_t kind, const std::vector<data::WBObjPoint>& points = {}) {
    uint64_t id = 0;
    auto page = Page(page_id);
    Edit([&] {
      auto obj = std::dynamic_pointer_cast<data::CWBObj>(data::WBDataFactory::CreateWBObj(kind));
      if (auto scribble = obj->QueryScribble(); scribble && !points.empty()) {
        scribble->SetPoints(points);
      }
      page->AddObj(obj);
      id = obj->GetID();
    });
    return id;
  }
  // A stroke on a new page, sent; its id.
  uint64_t DrawStroke() {
    const uint64_t page = AddPage();
    return AddObj(page, kScribbleKind, {{1, 2}, {3, 4}});
  }
  std::shared_ptr<data::CWBObj> Obj(uint64_t id) {
    wbsdk::ScopedWBSdkContext scope(client->Context());
    std::shared_ptr<data::IWBElement> element;
    if (client->GetWBData()->GetElement(id, element) != 0) return nullptr;
    return std::dynamic_pointer_cast<data::CWBObj>(element);
  }
  size_t Pending() {
    return dynamic_cast<wbsdk::sync::CWBSyncClient&>(*client->GetSyncClient()).PendingCount("doc-1");
  }
  bool Holds(uint64_t id) {
    wbsdk::ScopedWBSdkContext scope(client->Context());
    std::shared_ptr<data::IWBElement> element;
    return client->GetWBData()->GetElement(id, element) == 0 && element;
  }
  void Undo() {
    { wbsdk::ScopedWBSdkContext scope(client->Context()); doc->Undo(); }
    client->FlushBuffers();
  }
  void Redo() {
    { wbsdk::ScopedWBSdkContext scope(client->Context()); doc->Redo(); }
    client->FlushBuffers();
  }

  // Every page by the set of its children.
  std::map<uint64_t, std::set<uint64_t>> PageChildren() {
    std::map<uint64_t, std::set<uint64_t>> pages;
    for (const auto& page : doc->Pages()) {
      std::list<uint64_t> children;
      page->GetChildren(children);
      pages[page->GetID()] = {children.begin(), children.end()};
    }
    return pages;
  }

  // The pages and the objects on them, as their records.
  DocSnapshot Snapshot() {
    wbsdk::ScopedWBSdkContext scope(client->Context());
    DocSnapshot snapshot;
    auto record = [&](const data::CWBElement* element, bool page) {
      ::WBDataElement out;
      // A page's parent is the client's own document element, which differs between clients:
      // pages compare by id and children (the z-order), objects by every attribute.
      if (page) {
        wbsdk::proto::WBDataProto::ToProto(element, &out, wbsdk::proto::WBDataProto::KeySet{7});
      } else {
        wbsdk::proto::WBDataProto::ToProto(element, &out, nullptr);
      }
      std::string bytes;
      google::protobuf::io::StringOutputStream stream(&bytes);
      google::protobuf::io::CodedOutputStream coded(&stream);
      coded.SetSerializationDeterministic(true);
      out.SerializeToCodedStream(&coded);
      coded.Trim();
      snapshot[element->GetID()] = bytes;
    };
    for (const auto& element : doc->Pages()) {
      record(element.get(), true);
      auto page = std::dynamic_pointer_cast<data::CWBPage>(element);
      std::list<std::shared_ptr<data::IWBObj>> objs;
      if (page) page->GetAllObjs(objs);
      for (const auto& obj : objs) {
        record(std::dynamic_pointer_cast<data::CWBElement>(obj->QueryElement()).get(), false);
      }
    }
    return snapshot;
  }

  WBStandInService& service;
  StderrLogger logger;
  SizeLimits limits;
  wbsdk::CWBSDKClient* client = nullptr;
  uint32_t connection = 0;
  std::shared_ptr<data::CWBDoc> doc;
  std::vector<wbsdk::proto::WBMessage> received;
};

// The keys whose values differ between two records of one element (as Snapshot writes them),
// for the message of a failed comparison.
inline std::string DifferingKeys(const std::string& left, const std::string& right) {
  ::WBDataElement a, b;
  a.ParseFromString(left);
  b.ParseFromString(right);
  std::map<uint32_t, std::string> keys_a, keys_b;
  for (const auto& attribute : a.attributes()) {
    keys_a[attribute.attr_id()] += attribute.SerializeAsString();
  }
  for (const auto& attribute : b.attributes()) {
    keys_b[attribute.attr_id()] += attribute.SerializeAsString();
  }
  std::string out;
  for (const auto& [key, value] : keys_a) {
    auto it = keys_b.find(key);
    if (it == keys_b.end() || it->second != value) out += " " + std::to_string(key);
  }
  for (const auto& [key, value] : keys_b) {
    if (keys_a.count(key) == 0) out += " " + std::to_string(key);
  }
  return out.empty() ? " none" : out;
}

}  // namespace wbservice::testing
