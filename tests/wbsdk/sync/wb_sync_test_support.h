// A transport that keeps every message the SDK sends, for the sync and SDK client tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wbsdk/src/wb_sdk_client.h"

namespace wbsdk::test {

class RecordingTransport : public IWBCommWrapper {
 public:
  uint32_t SendWBMessage(const void* data, uint32_t size, bool join_or_leave) override {
    sent.emplace_back(static_cast<const char*>(data), size);
    flags.push_back(join_or_leave);
    return 0;
  }
  proto::WBMessage Parsed(size_t i) const {
    proto::WBMessage message;
    EXPECT_TRUE(message.ParseFromString(sent.at(i)));
    return message;
  }
  // The last sent data event of the type.
  size_t LastOfType(uint32_t type) const {
    for (size_t i = sent.size(); i-- > 0;) {
      if (Parsed(i).data_event().data_event_type() == type) return i;
    }
    ADD_FAILURE() << "no data event of type " << type;
    return 0;
  }
  std::vector<std::string> sent;
  std::vector<bool> flags;
};

}  // namespace wbsdk::test
