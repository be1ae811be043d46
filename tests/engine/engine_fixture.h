// An engine created through AnnoEngineCreate with recording applications behind it, the main
// queue on the test thread and logs captured.
#pragma once

#include <gtest/gtest.h>

#include "anno/anno_engine.h"
#include "engine/anno_app_factory.h"
#include "engine/anno_base_impl.h"
#include "engine/bounded_copy.h"
#include "engine/worker_thread.h"
#include "port/test/fake_host_sink.h"
#include "port/test/port_test.h"
#include "tests/engine/recording_app.h"

namespace anno_test {

inline constexpr int kWorkerWaitMs = 10000;

inline void DrainWorker() {
  tkb::thread_wrapper_t* worker = EngineWorker();
  if (worker != nullptr) {
    ASSERT_TRUE(worker->wait_idle(kWorkerWaitMs));
  }
}

class EngineTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    SetAnnoAppFactory(&factory_);
    // A second application starts as a real one does when the host asks in the right mode.
    factory_.annotation_results[kOpBeginAnnotate] = 0;
    CreateEngine();
  }

  void TearDown() override {
    DrainWorker();
    DestroyEngine();
    SetAnnoAppFactory(nullptr);
    PortTest::TearDown();
  }

  void CreateEngine() {
    ASSERT_EQ(AnnoEngineCreate(&engine_), 0u);
    ASSERT_EQ(engine_->GetAnnoBase(&base_), 0u);
  }

  // A fresh engine for the next case of a table.
  void RecreateEngine() {
    DestroyEngine();
    CreateEngine();
  }

  void DestroyEngine() {
    if (base_ != nullptr) base_->Release();
    base_ = nullptr;
    if (engine_ != nullptr) {
      EXPECT_EQ(engine_->Release(), 0u);
    }
    engine_ = nullptr;
  }

  // Starts the first annotation application and forgets the calls that made it.
  std::shared_ptr<RecordingApp::Log> StartFirst() {
    tagAnnoCreateRecord record{};
    record.user_id = 7;
    base_->StartAnnotation(&record, 0);
    auto log = factory_.annotation_logs.back();
    ClearCalls(log);
    return log;
  }

  std::shared_ptr<RecordingApp::Log> StartWhiteboardApp() {
    tagAnnoCreateRecord record{};
    record.mode = 2;
    record.user_id = 9;
    uint32_t flags = 0x40;
    base_->StartWhiteboard(&record, &flags);
    auto log = factory_.whiteboard_logs.back();
    ClearCalls(log);
    return log;
  }

  RecordingAppFactory factory_;
  AnnoEngine* engine_ = nullptr;
  AnnoBase* base_ = nullptr;
  port::test::FakeHostSink sink_;
};

}  // namespace anno_test
