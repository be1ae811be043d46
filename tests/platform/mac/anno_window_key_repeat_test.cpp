// Keys the keyboard repeats while held: the whiteboard canvas hands each repeated press to its
// observer marked as a repeat, so a held key (Space holding the pan tool) acts once.
#include <gtest/gtest.h>

#include <memory>

#include "engine/anno_app_settings.h"
#include "platform/mac/anno_platform_facts.h"
#include "platform/mac/anno_window_controller_base.h"
#include "platform/mac/anno_window_mac.h"
#include "port/test/input_injection.h"
#include "port/test/port_test.h"
#include "port/ui/input_injection.h"
#include "port/ui/window.h"
#include "tests/platform/mac/recording_window_observer.h"

namespace {

constexpr uint16_t kMacKeySpace = 49;
constexpr uint32_t kEngineKeySpace = 17;

class KeyRepeatTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    ResetPlatformFactsForTesting();
  }
  void TearDown() override {
    window_.reset();
    ResetPlatformFactsForTesting();
    PortTest::TearDown();
  }

  CAnnoAppSettings settings_;
  RecordingWindowObserver observer_;
  std::unique_ptr<CAnnoWindowMac> window_;
};

TEST_F(KeyRepeatTest, ARepeatedPressReachesTheObserverMarkedAsARepeat) {
  settings_.mode = kAnnoModeWhiteboard;
  port::test::move_mouse({500, 500});  // the whiteboard window goes on the screen under it
  window_ = std::make_unique<CAnnoWindowMac>(settings_);
  window_->SetObserver(&observer_);
  const tagAnnoWindow where{nullptr, {100, 100, 900, 700}, {0, 0}, 1.0f, 0};
  ASSERT_EQ(window_->CreateCanvas(&where), 0u);
  ASSERT_EQ(window_->SetVisible(true), 0u);
  ASSERT_EQ(window_->RunInput(), 0u);
  // A press on the canvas makes it the first responder.
  const port::ui::ScreenRect frame = window_->controller()->AnnoCanvasWindow()->frame();
  port::test::click({frame.x + 20, frame.y + 20});
  observer_.keys.clear();

  port::ui::inject_key(true, kMacKeySpace, " ");
  port::ui::inject_key(true, kMacKeySpace, " ", 0, /*is_repeat=*/true);
  port::ui::inject_key(false, kMacKeySpace, " ");

  ASSERT_EQ(observer_.keys.size(), 3u);
  for (const AnnoKeyEvent& key : observer_.keys) EXPECT_EQ(key.key, kEngineKeySpace);
  EXPECT_FALSE(observer_.keys[0].repeat);
  EXPECT_TRUE(observer_.keys[1].repeat);
  EXPECT_EQ(observer_.keys[1].is_key_up, 0u);
  EXPECT_EQ(observer_.keys[2].is_key_up, 1u);
}

}  // namespace
