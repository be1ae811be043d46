// Downloaded page packages into the open document, and element records for sending.
#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/proto/wb_data_proto.h"
#include "wbsdk/src/proto/wb_received_archive.h"
#include "wbsdk/src/sync/wb_wire_scan.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::data {
namespace {

// Turns serialized pages and objects into content of the open document, and reads its metadata
// back out. CWBData parses and checks a whole page package, then CWBDoc fills the page it already
// holds or builds a new one and adds it through AddPage. The piecemeal path, LoadPage and
// LoadObject, feeds raw object bytes to CWBPage::LoadWBObj one at a time. On both paths a new page
// is added under a WBSendLocalEventsOff guard. The meta getters copy stored attributes and page
// ids into plain structs.
constexpr int kLogInfo = 0;
constexpr int kLogError = 3;

}  // namespace

uint32_t CWBData::LoadPagePackage(const void* bytes, uint64_t size, bool flag) {
  proto::WBArenaMessage parsed;
  return LoadPagePackage(bytes, size, flag, parsed.Message());
}

// The result codes tell the stages apart: 4 for bytes that do not parse, 6 for a wrong kind of
// message or a document that does not match, 7 for a refused package, and otherwise whatever
// CWBDoc::LoadPagePackage returned.
uint32_t CWBData::LoadPagePackage(const void* bytes, uint64_t size, bool flag,
                                  proto::WBMessage& message) {
  if (!proto::ParseWBMessage(bytes, static_cast<size_t>(size), message)) {
    util::SdkLog(kLogError, "[CWBData::LoadPagePackage] deserialization failed");
    return 4;
  }
  switch (message.proto_msg_case()) {
    case proto::WBMessage::kPageArchive: break;
    case proto::WBMessage::kDocArchive:
      util::SdkLog(kLogError, "[CWBData::LoadPagePackage] unsupported kDocArchive");
      return 6;
    case proto::WBMessage::kDataEvent:
      util::SdkLog(kLogError, "[CWBData::LoadPagePackage] unsupported kDataEvent");
      return 6;
    case proto::WBMessage::kUserEvent:
      util::SdkLog(kLogError, "[CWBData::LoadPagePackage] unsupported kUserEvent");
      return 6;
    default:
      util::SdkLog(kLogError, "[CWBData::LoadPagePackage] error proto_msg: unexpected proto_msg %d.",
                   static_cast<int>(message.proto_msg_case()));
      return 6;
  }
  const proto::WBDataPageArchive& archive = message.page_archive();
  std::string first_id;
  std::shared_ptr<IWBDoc> face;
  std::shared_ptr<CWBDoc> doc;
  // Only the first document is a candidate: with documents A and B held, A first, a package for B
  // leaves doc null and ends in 6.
  if (GetFirstDocID(first_id) == 0 && first_id == archive.doc_id() &&
      GetDoc(first_id, face) == 0 && face) {
    doc = std::dynamic_pointer_cast<CWBDoc>(face->QueryElement());
  }
  if (!doc) {
    util::SdkLog(kLogError,
                 "[CWBData::LoadPagePackage] document not found received package's doc_id:{E}%s{/E}",
                 archive.doc_id().c_str());
    return 6;
  }
  // Downloaded bytes: a package that would not hang together with the document is refused
  // before anything changes.
  std::shared_ptr<IWBPage> held;
  // The result is not tested because held stays null when the id is unknown; the null page then
  // tells the check below that the package brings a new page.
  doc->GetPageByID(archive.page_element().id(), held);
  auto page = held ? std::dynamic_pointer_cast<CWBPage>(held->QueryElement()) : nullptr;
  if (const std::string refusal = proto::RefusalOfPagePackage(*this, page.get(), archive, flag);
      !refusal.empty()) {
    util::SdkLog(kLogError, "[CWBData::LoadPagePackage] package refused: %s", refusal.c_str());
    return 7;
  }
  const uint32_t result = doc->LoadPagePackage(&archive, flag);
  if (result == 0 && sdk_client_ != nullptr) LoadPageMsgQueue(archive.page_element().id());
  return result;
}

// Unknown ids and elements that fail to convert are skipped and the result is still true, so a
// caller must compare sizes to notice a gap. Records are appended in ascending id order: for 5, 7
// and 9 with 7 unknown, two are added, 5 then 9.
bool CWBData::GetElementArchive(const std::set<uint64_t>& ids,
                                std::vector<std::unique_ptr<::WBDataElement>>& records) {
  for (uint64_t id : ids) {
    auto element = std::dynamic_pointer_cast<CWBElement>(FindElement(id));
    if (!element) continue;
    auto record = std::make_unique<::WBDataElement>();
    if (proto::WBDataProto::ToProto(element.get(), record.get(), nullptr) != 0) continue;
    records.push_back(std::move(record));
  }
  return true;
}

// The page id in the archive picks the path: a held page is filled in place, an unknown one is
// built by the loader and added. The clear flag matters for a held page only.
uint32_t CWBDoc::LoadPagePackage(const proto::WBDataPageArchive* archive, bool clear) {
  util::SdkLog(kLogInfo, "[CWBDoc::LoadPagePackage] start");
  if (archive == nullptr) return 2;
  std::shared_ptr<IWBPage> face;
  GetPageByID(archive->page_element().id(), face);
  if (face) {
    util::SdkLog(kLogInfo, "[CWBDoc::LoadPagePackage] existing page loading");
    auto page = std::dynamic_pointer_cast<CWBPage>(face->QueryElement());
    if (!page) {
      util::SdkLog(kLogError, "[CWBDoc::LoadPagePackage] page type error");
      return 2;
    }
    if (clear) {
      // The notify switch is off just while the page is emptied; it has to be on again before the
      // load, whose failure returns early.
      if (wbdata_ != nullptr) wbdata_->SetDocSizeNotify(false);
      page->ClearObjs();
      if (wbdata_ != nullptr) wbdata_->SetDocSizeNotify(true);
    }
    const int loaded = proto::WBDataProto::LoadWBPageFromArchive(page, archive);
    if (loaded != 0) {
      util::SdkLog(kLogError, "[CWBDoc::LoadPagePackage] failed to load a page archive");
      return static_cast<uint32_t>(loaded);
    }
    return 0;
  }
  util::SdkLog(kLogInfo, "[CWBDoc::LoadPagePackage] new page loading");
  std::shared_ptr<CWBPage> page;
  const int loaded = proto::WBDataProto::LoadWBPageFromArchive(page, archive);
  if (loaded != 0 || !page) {
    util::SdkLog(kLogError, "[CWBDoc::LoadPagePackage] failed to load a page archive");
    return loaded != 0 ? static_cast<uint32_t>(loaded) : 2;
  }
  // AddPage has a guard of its own, but that one ends before the add event goes out. This outer
  // one lasts until AddPage returns, so it covers that event and the object notices too.
  WBSendLocalEventsOff quiet(wbdata_);
  return AddPage(page, false);
}

}  // namespace wbsdk::data

namespace wbsdk::data {
namespace {

template <typename T>
T StoredOr(const CWBElement& element, int32_t key, T fallback = T{}) {
  // A missing key and a value that AttrDataAs does not give as T both yield the fallback, so a
  // caller cannot tell them from a stored default: key 12 read as uint32_t is 0 when unset.
  auto it = element.Attributes().find(key);
  if (it == element.Attributes().end()) return fallback;
  const auto* held = AttrDataAs<T>(it->second.get());
  return held == nullptr ? fallback : held->value;
}

}  // namespace

uint32_t CWBPage::LoadWBObj(const void* data, uint64_t size) {
  util::SdkLog(kLogInfo, "[CWBPage::LoadWBObj] Loading an object");
  if (size == 0 || data == nullptr) return 2;
  ::WBDataElement record;
  // The order of the three tests counts: the size is capped before it is narrowed to size_t and
  // int, and the memory bound scan runs over the raw bytes before protobuf builds a record from
  // them.
  if (size > proto::WBWireLimits::kMaxMessageBytes ||
      !sync::ParseFitsMemoryBound(sync::WireRoot::kDataElement, data, static_cast<size_t>(size),
                                  "CWBPage::LoadWBObj") ||
      !record.ParseFromArray(data, static_cast<int>(size))) {
    util::SdkLog(kLogError, "[CWBPage::LoadWBObj] failed to load a object binary");
    return 1;
  }
  std::shared_ptr<CWBObj> obj;
  const int loaded =
      proto::WBDataProto::LoadWBObjFromArchive(obj, &record, nullptr, proto::WBLoadKind::kFresh);
  if (loaded != 0 || !obj) {
    util::SdkLog(kLogError, "[CWBPage::LoadWBObj] failed to load a object binary");
    return loaded != 0 ? static_cast<uint32_t>(loaded) : 1;
  }
  const uint32_t added = AddObj(obj, false);
  if (added != 0) util::SdkLog(kLogError, "[CWBPage::LoadWBObj] failed to add an object");
  return added;
}

uint32_t CWBData::LoadPage(const PageLoadInfo_s& info) {
  util::SdkLog(kLogInfo, "[CWBData::LoadPage] start loading a page...");
  WBSendLocalEventsOff quiet(this);
  std::shared_ptr<CWBDoc> doc;
  std::shared_ptr<CWBPage> page;
  // The result is ignored because a known document with an unknown page is a normal case here; the
  // two pointers are tested one by one instead.
  GetDocPage(info.doc_id, info.page_id, doc, page);
  if (!doc) {
    util::SdkLog(kLogError, "[CWBData::LoadPage] document doesn't exsit doc_id: {E}%s{/E}",
                 info.doc_id.c_str());
    return 6;
  }
  if (page) {
    util::SdkLog(kLogInfo, "[CWBData::LoadPage] page exist...");
  } else {
    std::shared_ptr<IWBPage> made;
    CreateWBPage(made);
    page = made ? std::dynamic_pointer_cast<CWBPage>(made->QueryElement()) : nullptr;
  }
  util::SdkLog(kLogInfo, "[CWBData::LoadPage] loadding page meta");
  if (!page) {
    util::SdkLog(kLogInfo, "[CWBData::LoadPage] ERROR page not created");
    return 1;
  }
  // The id has to be in place before AddPage, which checks it for duplicates and writes it into
  // the document's child list.
  page->SetElementID(info.page_id);
  page->SetParent(doc->QueryElement());
  page->SetAttr5(info.attr5);
  page->SetAttr2(info.attr2);
  util::SdkLog(kLogInfo, "[CWBData::LoadPage] loading objects size: %d",
               static_cast<int>(info.objs.size()));
  // Objects go in before the page joins the document, so that AddPage can announce them along with
  // it. An object that fails neither stops the others nor changes the result.
  for (const ObjLoadInfo_s& obj : info.objs) page->LoadWBObj(obj.data, obj.size);
  doc->AddPage(page, true);  // a page the document holds already is refused there
  util::SdkLog(kLogInfo, "[CWBData::LoadPage] start loading a page...END");
  return 0;
}

uint32_t CWBData::LoadObject(const ObjLoadInfo_s& info) {
  WBSendLocalEventsOff quiet(this);
  std::shared_ptr<CWBDoc> doc;
  std::shared_ptr<CWBPage> page;
  // Unlike in LoadPage, an unknown page is not created here: the call ends in 6.
  if (!GetDocPage(info.doc_id, info.page_id, doc, page)) return 6;
  page->LoadWBObj(info.data, info.size);
  return 0;
}

uint32_t CWBData::GetDocMeta(const std::string& doc_id, DocMeta_s& meta) {
  auto it = docs_.find(doc_id);
  if (it == docs_.end()) {
    util::SdkLog(kLogError, "[CWBData::GetDocMeta] Fail to find doc: {E}%s{/E}", doc_id.c_str());
    return 3;
  }
  auto doc = it->second ? std::dynamic_pointer_cast<CWBDoc>(it->second->QueryElement()) : nullptr;
  if (!doc) return 3;
  meta.attr10 = StoredOr<std::string>(*doc, 10);
  meta.attr2 = StoredOr<std::string>(*doc, 2);
  meta.attr12 = StoredOr<uint32_t>(*doc, 12);
  meta.attr13 = StoredOr<bool>(*doc, 13);
  meta.attr57 = StoredOr<bool>(*doc, 57);
  meta.attr58 = StoredOr<bool>(*doc, 58);
  meta.attr14 = StoredOr<uint32_t>(*doc, 14);
  doc->GetChildren(meta.page_ids);
  for (uint64_t id : meta.page_ids) {
    util::SdkLog(kLogInfo, "[CWBData::GetDocMeta] page_id found : %llu",
                 static_cast<unsigned long long>(id));
  }
  meta.active_page_id = doc->ActivePageId();
  meta.attr4 = StoredOr<uint64_t>(*doc, 4);
  meta.attr5 = StoredOr<uint64_t>(*doc, 5);
  meta.removed_page_ids.clear();
  // A page deleted here and brought back by a peer can sit in both lists; the child list wins.
  // With children 5 and 7 and removed pages 7 and 9, removed_page_ids ends up as 9 alone.
  const std::set<uint64_t> listed(meta.page_ids.begin(), meta.page_ids.end());
  for (const auto& page : doc->RemovedPages()) {
    if (!page || listed.count(page->GetID()) != 0) continue;
    meta.removed_page_ids.insert(page->GetID());
  }
  for (uint64_t id : meta.removed_page_ids) {
    util::SdkLog(kLogInfo, "[CWBData::GetDocMeta] removed page_id : %llu",
                 static_cast<unsigned long long>(id));
  }
  meta.doc_id = doc_id;
  return 0;
}

uint32_t CWBData::GetPageMeta(uint64_t page_id, PageMeta_s& meta) {
  auto element = std::dynamic_pointer_cast<CWBElement>(FindElement(page_id));
  if (!element) {
    util::SdkLog(kLogError, "[CWBData::GetPageMeta] page not found: %lld",
                 static_cast<long long>(page_id));
    return 6;
  }
  util::SdkLog(kLogInfo, "[CWBData::GetPageMeta] page exist...");
  auto page = std::dynamic_pointer_cast<CWBPage>(element);
  if (!page) {
    util::SdkLog(kLogError, "[CWBData::GetPageMeta] page type error");
    return 6;
  }
  meta.page_id = page_id;
  meta.attr16 = StoredOr<std::string>(*page, 16);
  meta.version.assign(1, '0');
  return 0;
}

// Gives the child id list of the first document, not the ids of its page objects; 3 means there
// was no document to read.
uint32_t CWBData::GetDocPageIDs(std::list<uint64_t>& ids) {
  std::shared_ptr<IWBDoc> face;
  GetFirstDoc(face);
  auto doc = face ? std::dynamic_pointer_cast<CWBDoc>(face->QueryElement()) : nullptr;
  if (!doc) return 3;
  return doc->GetChildren(ids);
}

}  // namespace wbsdk::data
