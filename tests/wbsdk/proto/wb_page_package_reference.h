// The page-package paths the direct writer and the fresh loading replaced, kept as the
// reference the tests compare against, and readers of what a page holds and what its document's
// observers were told.
#pragma once

#include <cmath>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "tests/wbsdk/data/wb_doc_test_support.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/proto/wb_data_proto.h"
#include "wbsdk/src/proto/wb_deterministic_bytes.h"

namespace wbsdk::proto::reference {

using data::CWBElement;
using data::CWBObj;
using data::CWBPage;
using data::test::RecordingObserver;

// The writer as it was: ToProto fills the message, protobuf serialises it (map entries in key
// order, as in every other byte comparison of the system).
inline std::string ReferencePackage(const WBMessageHeader* header, const std::string& doc_id,
                             const CWBElement* page, const std::vector<const CWBElement*>& objs) {
  WBMessage message;
  if (header != nullptr) *message.mutable_header() = *header;
  WBDataPageArchive* archive = message.mutable_page_archive();
  archive->set_doc_id(doc_id);
  if (page != nullptr) WBDataProto::ToProto(page, archive->mutable_page_element(), nullptr);
  for (const CWBElement* obj : objs) {
    if (obj != nullptr) WBDataProto::ToProto(obj, archive->add_obj_elements(), nullptr);
  }
  return Deterministic(message);
}

// The page loader as it was: every value through the typed updates.
inline void ReferenceLoadPage(std::shared_ptr<CWBPage>& page, const WBDataPageArchive& archive) {
  if (!page) page = std::dynamic_pointer_cast<CWBPage>(CWBPage::CreatePage());
  WBDataProto::LoadElementFromArchive(page, &archive.page_element(), WBLoadKind::kWhole);
  for (const WBDataElement& record : archive.obj_elements()) {
    std::shared_ptr<CWBObj> obj;
    WBDataProto::LoadWBObjFromArchive(obj, &record);
    if (!obj) continue;
    WBDataProto::InitLocalAttrFromArchive(obj, &record);
    if (page->InsertObj(obj) != 0) continue;
    page->UpdateObjInIndex(*obj);
  }
}

// ---- Reading what an element holds ----

inline void Print(std::ostream& out, const data::AttrUnion& value);
inline void Print(std::ostream& out, const std::shared_ptr<data::AttrUnion>& value);

template <typename V>
void Print(std::ostream& out, const V& value) {
  if constexpr (std::is_same_v<V, std::string>) {
    out << '"' << value << '"';
  } else if constexpr (requires { value.first; value.second; }) {
    out << '(';
    Print(out, value.first);
    out << ',';
    Print(out, value.second);
    out << ')';
  } else if constexpr (requires { value.begin(); }) {
    out << '[';
    for (const auto& item : value) {
      Print(out, item);
      out << ' ';
    }
    out << ']';
  } else if constexpr (std::is_floating_point_v<V>) {
    out << std::hexfloat << value << std::defaultfloat;  // every bit, -0 included
  } else {
    out << +value;
  }
}

template <typename V>
bool PrintIf(std::ostream& out, const data::IWBMutableAttrData* holder) {
  const auto* typed = data::AttrDataAs<V>(holder);
  if (typed == nullptr) return false;
  out << typeid(V).name() << ':';
  Print(out, typed->value);
  return true;
}

template <typename... V>
bool PrintHolder(std::ostream& out, const data::IWBMutableAttrData* holder) {
  return (PrintIf<V>(out, holder) || ...);
}

inline void PrintAny(std::ostream& out, const data::IWBMutableAttrData* holder) {
  if (holder == nullptr) {
    out << "empty";
    return;
  }
  const bool known =
      PrintHolder<bool, int32_t, int64_t, uint32_t, uint64_t, float, double, std::string,
                  std::vector<float>, std::vector<uint32_t>, std::vector<uint64_t>,
                  std::pair<float, uint32_t>, std::pair<float, float>,
                  std::pair<uint32_t, uint32_t>, std::map<uint64_t, std::string>,
                  std::list<uint64_t>, data::AttrUnion>(out, holder);
  if (!known) out << "holder of another class";
}

inline void Print(std::ostream& out, const std::shared_ptr<data::AttrUnion>& value) {
  if (value) Print(out, *value);
}

inline void Print(std::ostream& out, const data::AttrUnion& value) {
  out << '{' << value.id << ' ' << value.type << ' ';
  PrintAny(out, value.value.get());
  Print(out, value.children);
  out << '}';
}

// Every attribute, in key order, with its holder's class and value; an object's flag A too.
inline std::string Dump(const CWBElement& element) {
  std::ostringstream out;
  for (const auto& [key, holder] : element.Attributes()) {
    out << key << '=';
    PrintAny(out, holder.get());
    out << '\n';
  }
  if (const auto* obj = dynamic_cast<const CWBObj*>(&element)) {
    bool flag = false;
    obj->GetLocalFlagA(flag);
    out << "flag A " << flag << '\n';
  }
  return out.str();
}

// The page, then each object it holds, in the page's order.
inline std::string DumpPage(CWBPage& page) {
  std::string dump = Dump(page);
  std::list<std::shared_ptr<data::IWBObj>> objs;
  page.GetAllObjs(objs);
  for (const auto& obj : objs) dump += "--\n" + Dump(dynamic_cast<CWBElement&>(*obj));
  return dump;
}

inline std::string DescribeEvents(const RecordingObserver& observer) {
  std::ostringstream out;
  for (const auto& event : observer.events) {
    out << static_cast<int>(event->type_) << ' ' << event->element_id_ << ' ' << event->page_id_
        << ' ' << event->doc_id_ << ' ' << event->remote_ << " keys";
    for (uint32_t key : event->attr_keys_) out << ' ' << key;
    out << '\n';
  }
  return out.str();
}

// A registry in client mode holding document "doc-1" (with the given element id, so that pages
// name the same parent in every world) and one page of its own; a package loads into it as a
// download does now, or as the loaders did before.
struct PackageWorld {
  // The document takes the given element id, so that pages name the same parent in both.
  explicit PackageWorld(uint64_t doc_id) {
    data.SetSDKClient(&client);  // client mode
    data.AddDocObserver(&observer);
    data::DocMeta_s meta;
    meta.doc_id = "doc-1";
    meta.user_index = 7;
    doc = std::dynamic_pointer_cast<data::CWBDoc>(data.CreateWBDoc(meta));
    doc->SetElementID(doc_id);
    std::shared_ptr<data::IWBPage> made;
    doc->CreateAndAddPage(made);
    page = std::dynamic_pointer_cast<CWBPage>(made);
    doc->SetActivePage(page->GetID());
    doc->CommitOperations();
    observer.events.clear();
  }
  // The downloaded bytes through the registry, as the SDK client hands them over.
  uint32_t LoadDownloaded(const std::string& bytes, bool clear) {
    return data.LoadPagePackage(bytes.data(), bytes.size(), clear);
  }
  // What CWBDoc::LoadPagePackage did with the page loader as it was.
  void LoadAsBefore(const WBDataPageArchive& archive, bool clear) {
    std::shared_ptr<data::IWBPage> face;
    doc->GetPageByID(archive.page_element().id(), face);
    auto held = face ? std::dynamic_pointer_cast<CWBPage>(face->QueryElement()) : nullptr;
    if (held) {
      if (clear) {
        data.SetDocSizeNotify(false);
        held->ClearObjs();
        data.SetDocSizeNotify(true);
      }
      ReferenceLoadPage(held, archive);
      return;
    }
    std::shared_ptr<CWBPage> made;
    ReferenceLoadPage(made, archive);
    data::WBSendLocalEventsOff quiet(&data);
    doc->AddPage(made, false);
  }

  // The page loaded under the id, with everything on it.
  std::string Dump(uint64_t page_id) {
    std::shared_ptr<data::IWBPage> face;
    doc->GetPageByID(page_id, face);
    auto held = face ? std::dynamic_pointer_cast<CWBPage>(face->QueryElement()) : nullptr;
    return held ? DumpPage(*held) : "no page";
  }

  data::test::FakeSdkClient client;
  RecordingObserver observer;
  data::CWBData data;
  std::shared_ptr<data::CWBDoc> doc;
  std::shared_ptr<CWBPage> page;
};

}  // namespace wbsdk::proto::reference
