// Downloaded page packages into the open document, and element records for sending.
#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/proto/wb_data_proto.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::data {
namespace {

constexpr int kLogInfo = 0;
constexpr int kLogError = 3;

}  // namespace

uint32_t CWBData::LoadPagePackage(const void* bytes, uint64_t size, bool flag) {
  proto::WBMessage message;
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
  const uint32_t result = doc->LoadPagePackage(&archive, flag);
  if (result == 0 && sdk_client_ != nullptr) LoadPageMsgQueue(archive.page_element().id());
  return result;
}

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
  WBSendLocalEventsOff quiet(wbdata_);
  return AddPage(page, false);
}

}  // namespace wbsdk::data
