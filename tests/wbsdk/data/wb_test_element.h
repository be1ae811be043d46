// Test doubles of the whiteboard data model: an element kind that keeps the events and undo
// records it is handed, a logger that keeps lines, and a fixture with a fresh SDK context.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "wbsdk/src/data/wb_element.h"
#include "wbsdk/src/util/wb_sdk_context.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::data::test {

class RecordingElement : public CWBElement {
 public:
  uint32_t OnEvent(const std::shared_ptr<CWBData_Event>& event,
                   std::unique_ptr<UserOperation>& operation) override {
    events.push_back(event);
    if (take_records && operation) records.push_back(std::move(operation));
    else if (operation) records_left.push_back(operation.get());
    return 0;
  }

  std::vector<std::shared_ptr<CWBData_Event>> events;
  std::vector<std::unique_ptr<UserOperation>> records;
  std::vector<const UserOperation*> records_left;  // only compared, never dereferenced
  bool take_records = true;
};

class CapturingLogger : public util::IWBSdkLogger {
 public:
  void LogV(int level, const char* format, std::va_list args) override {
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    lines.emplace_back(level, line);
  }
  std::vector<std::pair<int, std::string>> lines;
};

class WBDataTest : public ::testing::Test {
 protected:
  WBDataTest() { context_.SetLogger(&logger_); }

  static std::shared_ptr<RecordingElement> MakeElement(uint64_t id) {
    auto element = std::make_shared<RecordingElement>();
    element->StoreAttribute(WBAttr::kElementID, std::make_shared<WBUint64Attr>(id));
    return element;
  }

  CapturingLogger logger_;
  WBSdkContext context_;
  ScopedWBSdkContext scope_{context_};
};

}  // namespace wbsdk::data::test

namespace wbsdk::data::test {

// A page or a document as far as recording asks: an element that answers its kind's query.
template <typename Face>
class RecordingKind : public RecordingElement, public Face {
 public:
  std::shared_ptr<IWBElement> QueryElement() override {
    return IWBEnableSharedFromThis<IWBElement>::SharedFromThis();
  }
  std::shared_ptr<IWBDoc> QueryDoc() override {
    if constexpr (std::is_same_v<Face, IWBDoc>) return IWBEnableSharedFromThis<IWBDoc>::SharedFromThis();
    return nullptr;
  }
  std::shared_ptr<IWBPage> QueryPage() override {
    if constexpr (std::is_same_v<Face, IWBPage>) return IWBEnableSharedFromThis<IWBPage>::SharedFromThis();
    return nullptr;
  }
  // The page face's registry (a page holds no objects here); unused by the document face.
  uint32_t GetObjByID(uint64_t /*id*/, std::shared_ptr<IWBObj>& obj) {
    obj.reset();
    return 3;
  }
};

}  // namespace wbsdk::data::test
