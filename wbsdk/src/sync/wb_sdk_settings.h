// The whiteboard SDK's settings record, with the document-size threshold among its values; the
// SDK client holds one with these defaults and copies it out on request.
#pragma once

#include <cstdint>

namespace wbsdk {

struct WBSDKSettings {
  // Values the SDK carries for its host and does not read itself.
  uint8_t value_1 = 1;
  uint8_t value_2 = 0;
  uint32_t value_3 = 1;
  uint32_t value_4 = 30;
  uint32_t value_5 = 180;
  uint32_t value_6 = 3;
  // The document-size threshold, in bytes of exported page packages.
  uint64_t doc_size_threshold = 500000000;
  uint32_t value_8 = 30;
  uint32_t value_9 = 100;
  uint32_t value_10 = 100;
};

// Something that can fill a settings record: it receives the defaults and may overwrite any
// field.
class IWBSDKSettingsProvider {
 public:
  virtual ~IWBSDKSettingsProvider() = default;
  virtual void FillSettings(WBSDKSettings& settings) = 0;
};

}  // namespace wbsdk
