// The data event that would add elements to a page, written as the sync client writes the ones
// it sends: what a picture of an object is made from.
#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/proto/wb_data_proto.h"
#include "wbsdk/src/sync/wb_proto_factory.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::data {
namespace {

constexpr int kLogError = 3;

}  // namespace

uint32_t CWBData::CreateWBDataAddObj(const std::string& doc_id, uint64_t page_id,
                                     const std::vector<uint64_t>& ids, const WBMatrix* transform,
                                     std::string& bytes) {
  std::vector<std::shared_ptr<IWBElement>> elements;
  elements.reserve(ids.size());
  for (uint64_t id : ids) {
    std::shared_ptr<IWBElement> element = FindElement(id);
    if (!element) {
      util::SdkLog(kLogError, "[CWBData::CreateWBDataAddObj] cannot find the obj ");
      return 1;
    }
    elements.push_back(std::move(element));
  }
  return PrepareDataEventMessage(doc_id, page_id, elements, transform, bytes);
}

uint32_t CWBData::PrepareDataEventMessage(const std::string& doc_id, uint64_t page_id,
                                          const std::vector<std::shared_ptr<IWBElement>>& elements,
                                          const WBMatrix* transform, std::string& bytes) {
  if (elements.empty()) return 6;
  auto message =
      sync::ProtoFactory::CreateWBMessage(static_cast<uint32_t>(sync::WBMessageType::kDataEvent));
  if (!message) return 1;
  message->mutable_header()->set_msg_uid("");
  proto::WBDataEvent* event = message->mutable_data_event();
  sync::ProtoFactory::PrepareDataEvent(event, doc_id, page_id,
                                       static_cast<uint32_t>(WBDataEventType::kAddObj));
  for (size_t i = 0; i < elements.size(); ++i) {
    const auto* element = dynamic_cast<const CWBElement*>(elements[i].get());
    if (element == nullptr) {
      if (elements[i]) {
        util::SdkLog(kLogError, "[CWBData::PrepareDataEventMessage] element %zu is not one of "
                                "the data model's", i);
      }
      return 2;
    }
    // Only the first element is placed by the transform: the others are below it.
    proto::WBDataProto::ToProto(element, event->add_elements(), i == 0 ? transform : nullptr);
  }
  message->mutable_header()->set_msg_uid("");
  message->SerializePartialToString(&bytes);
  return 0;
}

}  // namespace wbsdk::data
