// Received changes and page packages. Not applied yet: every received event and package is
// refused, logged, and leaves the documents as they are.
#include "wbsdk/src/data/wb_data.h"

#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::data {

uint32_t CWBData::LoadDataEvent(const proto::WBDataEvent& /*event*/) {
  util::SdkLog(3, "[CWBData::LoadDataEvent] received events are not applied yet.");
  return 7;
}

void CWBData::SetDocReceivingRemoteEvent(bool /*receiving*/) {}

uint32_t CWBData::LoadPagePackage(const void* /*bytes*/, uint64_t /*size*/, bool /*flag*/) {
  util::SdkLog(3, "[CWBData::LoadPagePackage] page packages are not loaded yet.");
  return 1;
}

}  // namespace wbsdk::data
