// Element ids from the current SDK context's counter and user index.
#include "wbsdk/src/data/wb_element_id.h"

#include <chrono>

#include "wbsdk/src/util/wb_sdk_context.h"

namespace wbsdk::data {

uint64_t GenerateElementID() {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  WBSdkContext& context = CurrentContext();
  const uint64_t counter = context.NextIdCounter(static_cast<uint64_t>(now));
  const uint64_t user = context.MyUserIndex() & 0xFFFFu;
  return (user << 48) | ((counter & 0xFFFFFFFFu) << 16);
}

void SetMyUserIndex(uint32_t index) { CurrentContext().SetMyUserIndex(index); }

uint32_t GetMyUserIndex() { return CurrentContext().MyUserIndex(); }

}  // namespace wbsdk::data
