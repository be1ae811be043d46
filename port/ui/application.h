// The application object of this process: whether it is the active application, activating and
// deactivating it, with the platform's notifications.
#pragma once

#include <cstdint>

namespace port::ui {

// The platform's activation options.
inline constexpr uint64_t kApplicationActivateAllWindows = 1;
inline constexpr uint64_t kApplicationActivateIgnoringOtherApps = 2;

// Posted on the default centre (port/rt/notification_center.h) with no object and no user info.
inline constexpr char kApplicationDidBecomeActiveNotification[] =
    "NSApplicationDidBecomeActiveNotification";
inline constexpr char kApplicationDidResignActiveNotification[] =
    "NSApplicationDidResignActiveNotification";

// The process starts active (a host with a window in front). The activity is the current
// application's entry in port/sys/running_applications.h. Main thread only.
//
// Becoming active makes every other running application inactive, shows the windows that were
// hidden with the deactivation, and posts did-become-active; resigning hides the windows that
// hide on deactivate and posts did-resign-active. Nothing is posted when nothing changes.
class Application {
 public:
  static Application& shared();

  bool is_active() const;
  // Activates the application (any options; ignoring other apps or not, this server has no other
  // application that could keep the activation). False, and nothing changed, while activation is
  // refused (tests).
  bool activate(uint64_t options = 0);
  // The other spelling of the platform; the flag makes no difference here.
  void activate_ignoring_other_apps(bool flag);
  // Another application took the activation (tests, hosts).
  void deactivate();

  // Tests: make activate() fail, as when the system keeps another application in front.
  void set_refuses_activation(bool refuses) { refuses_activation_ = refuses; }
  // Back to active, activation allowed, without notifications (tests).
  void reset();

 private:
  Application() = default;
  // Hides the windows that hide on deactivate (true), or shows them all again (false).
  static void set_deactivation_hiding(bool hidden);
  bool refuses_activation_ = false;
};

}  // namespace port::ui
