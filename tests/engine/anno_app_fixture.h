// An annotation application over recording parts, with a recording observer in the engine's
// place, the main queue on the test thread and the display scale reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/anno_app.h"
#include "engine/anno_dpi_scale.h"
#include "port/test/port_test.h"
#include "tests/engine/recording_app_parts.h"

namespace anno_test {

class RecordingAppObserver : public CAnnoAppObserver {
 public:
  struct Event {
    uint32_t code;
    uint64_t data;
    uint64_t value;

    friend bool operator==(const Event&, const Event&) = default;
  };

  uint32_t OnAppEvent(uint32_t code, uint64_t data, uint64_t value, uint64_t) override {
    events.push_back({code, data, value});
    return 0;
  }
  uint32_t OnSendData(uint32_t dest, const uint8_t*, uint32_t length) override {
    sent.push_back({dest, length});
    return 0;
  }
  uint32_t OnAppRequest(void*, uint64_t, uint64_t) override { return 0; }
  uint32_t OnAppCall3(void*, uint64_t, uint64_t) override { return 0; }
  uint32_t OnAppCall4(uint32_t, uint64_t, uint64_t) override { return 0; }
  uint32_t OnAppCall5(uint64_t, uint64_t) override { return 0; }

  std::vector<uint32_t> Codes() const {
    std::vector<uint32_t> codes;
    for (const Event& event : events) codes.push_back(event.code);
    return codes;
  }

  std::vector<Event> events;
  std::vector<std::pair<uint32_t, uint32_t>> sent;
};

inline tagAnnoCreateRecord CreateRecord(uint32_t mode, bool sharer, uint32_t user_id = 0x1C00) {
  tagAnnoCreateRecord record{};
  record.mode = mode;
  record.sharer = sharer ? 1 : 0;
  record.user_id = user_id;
  return record;
}

class AnnoAppFixture : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    ResetDpiScaleForTesting();
  }
  void TearDown() override {
    ResetDpiScaleForTesting();
    PortTest::TearDown();
  }

  // Starts the application with an observer attached and forgets what the start did.
  void StartApp(uint32_t mode, bool sharer) {
    app_.SetObserver(&observer_);
    const tagAnnoCreateRecord record = CreateRecord(mode, sharer);
    ASSERT_EQ(app_.Start(&record, 0), 0u);
    Forget();
  }

  // Begins the second application's annotation and forgets what it did.
  void BeginApp(bool sharer) {
    app_.SetObserver(&observer_);
    const tagAnnoCreateRecord record = CreateRecord(1, sharer);
    uint32_t value = 0;
    ASSERT_EQ(app_.BeginAnnotate(&record, &value), 0u);
    Forget();
  }

  void Forget() {
    observer_.events.clear();
    parts_.journal.clear();
  }

  // Declared before the application, which reports to them until it is gone.
  RecordingPartsFactory parts_;
  RecordingAppObserver observer_;
  CAnnoApp app_{parts_};
};

}  // namespace anno_test
