// A participant of the stand-in service tests: an SDK client whose transport is a connection to
// the service, the data events it received, what its user client told it, and the document as it
// holds it, read back as one record per page and object (keyed by id) so that two clients'
// documents (and the service's) can be compared. It joins on construction and waits for the
// service's answer; the SDK client loads the document archive, and the participant then
// downloads the package of each page the document lists as pending, in page order, as the
// whiteboard application does before it lets the user draw.
#pragma once

#include <gtest/gtest.h>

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
// Where each participant's element-id counter starts: far apart, so that no two users' counters
// meet within a test.
inline constexpr uint64_t kIdCounterBase = 0x10000;
inline constexpr uint64_t kIdCounterStride = 0x100000;
// The document element's page-state map.
inline constexpr uint32_t kPageStatesKey = 52;

using DocSnapshot = wbservice::DocSnapshot;

class SizeLimits : public data::IWBDocObserver {
 public:
  void OnDocumentEvent(const std::shared_ptr<data::CWBData_Event>&) override {}
  void OnDocSizeLimit(uint64_t value) override { limits.push_back(value); }
  std::vector<uint64_t> limits;
};

// What the user client reports, as far as the tests look at it.
struct UserEvents : wbsdk::user::IWBUserObserver {
  using UserRecord = wbsdk::user::UserRecord;
  using UserInfo_s = wbsdk::user::UserInfo_s;
  void OnRosterAdded(const std::vector<UserRecord>& users, uint32_t) override {
    for (const auto& user : users) added.push_back(user->user_index);
  }
  void OnRosterRemoved(const std::vector<UserRecord>& users, uint32_t) override {
    for (const auto& user : users) removed.push_back(user->user_index);
  }
  void OnRosterUpdated(const std::vector<const UserInfo_s*>&) override {}
  void OnMyInfoUpdated(const std::vector<const UserInfo_s*>&) override {}
  void OnDcsTokenChanged(const std::string& token) override { dcs_token = token; }
  void OnCloseConnection(const std::string& reason) override { closed.push_back(reason); }
  void OnMyPrivilege(const std::string& id) override { connection_id = id; }
  void OnUserCursors(
      const google::protobuf::RepeatedPtrField<wbsdk::proto::WBUserCursor>& list) override {
    cursors.insert(cursors.end(), list.begin(), list.end());
  }
  void OnRequestPushActivity(uint32_t, uint32_t) override {}
  void OnSessionChanged(const UserInfo_s* peer) override {
    sessions.push_back(peer == nullptr ? 0 : peer->user_index);
  }
  void OnUserActivity(
      const google::protobuf::RepeatedPtrField<wbsdk::proto::WBUserViewport>& list) override {
    viewports.insert(viewports.end(), list.begin(), list.end());
  }
  void OnReqSession(const std::vector<UserRecord>& users) override {
    for (const auto& user : users) session_requests.push_back(user->user_index);
  }
  void OnActivityNotifyAction(const std::vector<uint32_t>&) override {}
  void OnReqSub(const std::vector<UserRecord>&) override {}
  void OnReqSessionResp(uint32_t status, bool accepted) override {
    session_answers.emplace_back(status, accepted);
  }

  std::vector<uint32_t> added;
  std::vector<uint32_t> removed;
  std::string dcs_token;
  std::string connection_id;
  std::vector<std::string> closed;
  std::vector<wbsdk::proto::WBUserCursor> cursors;
  std::vector<wbsdk::proto::WBUserViewport> viewports;
  std::vector<uint32_t> sessions;  // the peer's index, 0 for a session ended
  std::vector<uint32_t> session_requests;
  std::vector<std::pair<uint32_t, bool>> session_answers;
};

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
    client = wbsdk::CreateWBSDKClient(this, &limits, nullptr, &users, nullptr);
    // Ids from a fixed start (one per user) instead of the clock, so that a run, and the order of
    // everything kept by id, is the same every time.
    client->Context().NextIdCounter(kIdCounterBase + uint64_t{user_index} * kIdCounterStride);
    connection = service.Connect([this](const std::string& bytes) {
      wbsdk::proto::WBMessage message;
      const bool parsed = message.ParseFromString(bytes);
      if (parsed && message.has_data_event()) received.push_back(message);
      client->OnRecvWBMessage(0, bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
      LoadPendingPages();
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
    me.user_id = "user-" + std::to_string(user_index);
    me.user_name = "User " + std::to_string(user_index);
    client->GetUserClient()->Join(me, "account", 0);
    client->FlushBuffers();
    service.Pump(connection);
  }
  ~Participant() override {
    service.Disconnect(connection);
    wbsdk::DestroyWBSDKClient(client);
  }
  Participant(const Participant&) = delete;
  Participant& operator=(const Participant&) = delete;

  uint32_t SendWBMessage(const void* bytes, uint32_t size, bool) override {
    service.Receive(connection, bytes, size);
    return 0;
  }

  // Downloads the package of every page the document lists but does not hold while its page
  // state names a package, in the document's page order, and hands it to the SDK client; the
  // count loaded. A package is asked for once.
  size_t LoadPendingPages() {
    if (!doc) return 0;
    std::list<uint64_t> order;
    std::map<uint64_t, std::string> states;
    {
      wbsdk::ScopedWBSdkContext scope(client->Context());
      doc->GetChildren(order);
      auto it = doc->Attributes().find(kPageStatesKey);
      if (it != doc->Attributes().end()) {
        using States = std::map<uint64_t, std::string>;
        if (const auto* held = data::AttrDataAs<States>(it->second.get())) states = held->value;
      }
    }
    size_t loaded = 0;
    for (uint64_t page_id : order) {
      auto state = states.find(page_id);
      if (state == states.end() || state->second == WBStandInService::kEmptyPage) continue;
      if (Page(page_id) || !fetched.insert(state->second).second) continue;
      std::string bytes;
      if (!service.PagePackage(state->second, bytes)) continue;
      client->LoadPagePackage(bytes.data(), bytes.size(), false);
      ++loaded;
    }
    return loaded;
  }
  void Leave() {
    client->GetUserClient()->Leave();
    client->FlushBuffers();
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
  // A new group on the page holding the objects, sent; its id.
  uint64_t Group(uint64_t page_id, const std::list<uint64_t>& ids) {
    std::list<std::shared_ptr<data::IWBObj>> members;
    for (uint64_t id : ids) members.push_back(Obj(id));
    auto page = Page(page_id);
    uint64_t group_id = 0;
    Edit([&] {
      auto group = std::dynamic_pointer_cast<data::CWBObjGroup>(
          data::WBDataFactory::CreateWBObj(kGroupKind));
      page->AddObj(group);
      group->Group(members, true);
      group_id = group->GetID();
    });
    return group_id;
  }
  // The group's members go to its parent and the group goes, in one step, sent.
  void Ungroup(uint64_t page_id, uint64_t id) {
    auto group = std::dynamic_pointer_cast<data::CWBObjGroup>(Obj(id));
    auto page = Page(page_id);
    Edit([&] {
      group->Ungroup(true);
      page->DeleteObj(group);
    });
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
  std::map<uint64_t, std::list<uint64_t>> PageChildren() {
    std::map<uint64_t, std::list<uint64_t>> pages;
    for (const auto& page : doc->Pages()) page->GetChildren(pages[page->GetID()]);
    return pages;
  }

  // The pages and the objects on them, as their records.
  DocSnapshot Snapshot() {
    wbsdk::ScopedWBSdkContext scope(client->Context());
    return SnapshotOf(*doc);
  }

  WBStandInService& service;
  StderrLogger logger;
  SizeLimits limits;
  UserEvents users;
  wbsdk::CWBSDKClient* client = nullptr;
  uint32_t connection = 0;
  std::shared_ptr<data::CWBDoc> doc;
  std::vector<wbsdk::proto::WBMessage> received;
  std::set<std::string> fetched;  // the package references asked for
};

// Two participants of one stand-in service, both showing one page a made.
class TwoParticipantsTest : public ::testing::Test {
 public:
  void SetUp() override {
    page_ = a_.AddPage();
    Quiesce();
    b_.Edit([&] { b_.doc->SetActivePage(page_); });
  }
  // Hands out everything queued, also what is queued meanwhile.
  void Quiesce() {
    while (service_.Pump() != 0) {
    }
  }

  WBStandInService service_;
  Participant a_{service_, 11};
  Participant b_{service_, 12};
  uint64_t page_ = 0;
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
