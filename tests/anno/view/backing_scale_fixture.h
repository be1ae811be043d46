// The fixture of tests that draw labels at a chosen backing scale: the main screen's factor is
// set and the display scale read afresh; it goes back to the default after each test.
#pragma once

#include <gtest/gtest.h>

#include "engine/anno_dpi_scale.h"
#include "port/test/port_test.h"
#include "port/ui/screen.h"

namespace anno_test {

class BackingScaleTest : public port::test::PortTest {
 protected:
  void TearDown() override {
    PortTest::TearDown();
    ResetDpiScaleForTesting();
  }

  static void UseBackingScale(double factor) {
    ASSERT_TRUE(port::ui::set_main_screen_backing_scale_factor(factor));
    ResetDpiScaleForTesting();
    ASSERT_FLOAT_EQ(GetDpiScale().BackingScale(), static_cast<float>(factor));
  }
};

}  // namespace anno_test
