// Running applications and the application object: this process listed first, other
// applications set by tests and checked, look-up by bundle identifier, and activation with its
// notifications and its effect on the others.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/rt/notification_center.h"
#include "port/sys/running_applications.h"
#include "port/test/port_test.h"
#include "port/ui/application.h"

namespace {

using port::sys::RunningApplication;
using port::ui::Application;

// Checks the list of running applications together with the shared Application object, because
// activation changes both. This process is entry 0, and tests replace the entries after it as a
// whole list. Activating this process clears the active flag of the others, and each real change
// of state posts a notification, whose name the fixture collects in posted_.
constexpr char kPowerPoint[] = "com.microsoft.Powerpoint";

class RunningApplicationsTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    // The closure holds this, so it may only be called while the fixture object exists. Names are
    // kept in the order of posting.
    port::rt::NotificationCenter::default_center().add_observer(
        "", nullptr, [this](const port::rt::Notification& n) { posted_.push_back(n.name); });
  }
  std::vector<std::string> posted_;
};

TEST_F(RunningApplicationsTest, ThisProcessComesFirstThenTheOthersAsSet) {
  port::sys::set_current_process_name("Host");
  port::sys::set_current_bundle_identifier("com.example.host");
  ASSERT_TRUE(port::sys::set_other_running_applications(
      {{kPowerPoint, "Microsoft PowerPoint", 4242, true}, {"com.apple.iWork.Keynote", "Keynote", 4343, false}}));

  const std::vector<RunningApplication> apps = port::sys::running_applications();
  ASSERT_EQ(apps.size(), 3u);
  // The entry combines the name and identifier set above with the real process identifier. It
  // stays active even though the list just set also marks PowerPoint as active.
  EXPECT_EQ(apps[0], (RunningApplication{"com.example.host", "Host",
                                         port::sys::current_process_identifier(), true}));
  EXPECT_EQ(apps[1].localized_name, "Microsoft PowerPoint");
  // at(0) throws when nothing is found, which fails the test cleanly where [0] would be undefined.
  EXPECT_EQ(port::sys::running_applications_with_bundle_identifier(kPowerPoint).at(0).process_identifier,
            4242);
  EXPECT_TRUE(port::sys::running_applications_with_bundle_identifier("com.none").empty());
}

TEST_F(RunningApplicationsTest, EntriesThatCannotBeRealAreRefused) {
  // A good list goes in first, so the test can show that refused lists do not replace it.
  ASSERT_TRUE(port::sys::set_other_running_applications({{kPowerPoint, "PowerPoint", 10, false}}));
  // Each entry differs from the accepted one in a single field: an empty name, process identifier
  // 0, or the identifier of this process.
  const std::vector<RunningApplication> bad[] = {
      {{kPowerPoint, "", 10, false}},
      {{kPowerPoint, "PowerPoint", 0, false}},
      {{kPowerPoint, "PowerPoint", port::sys::current_process_identifier(), false}},
  };
  for (const auto& apps : bad) EXPECT_FALSE(port::sys::set_other_running_applications(apps));
  // Two means this process plus the one entry accepted at the start.
  EXPECT_EQ(port::sys::running_applications().size(), 2u);
}

TEST_F(RunningApplicationsTest, ActivatingTakesTheActivationFromTheOthersAndSaysSo) {
  ASSERT_TRUE(Application::shared().is_active());
  ASSERT_TRUE(port::sys::set_other_running_applications({{kPowerPoint, "PowerPoint", 10, true}}));
  Application::shared().deactivate();
  EXPECT_FALSE(Application::shared().is_active());
  EXPECT_FALSE(port::sys::current_application().is_active);

  EXPECT_TRUE(Application::shared().activate(port::ui::kApplicationActivateIgnoringOtherApps));
  EXPECT_TRUE(Application::shared().is_active());
  EXPECT_FALSE(port::sys::running_applications()[1].is_active);
  Application::shared().activate();  // already active: nothing posted
  // Comparing the whole list also shows that setting the other applications posted nothing.
  EXPECT_EQ(posted_, (std::vector<std::string>{"NSApplicationDidResignActiveNotification",
                                               "NSApplicationDidBecomeActiveNotification"}));
}

TEST_F(RunningApplicationsTest, RefusedActivationChangesNothing) {
  // The application starts out active, so it has to be deactivated before there is an activation
  // to refuse.
  Application::shared().deactivate();
  Application::shared().set_refuses_activation(true);
  EXPECT_FALSE(Application::shared().activate());
  EXPECT_FALSE(Application::shared().is_active());
  Application::shared().set_refuses_activation(false);
  Application::shared().activate_ignoring_other_apps(true);
  EXPECT_TRUE(Application::shared().is_active());
}

}  // namespace
