// The application object: activation over the current application's entry in port/sys, with the
// windows that hide on deactivation and the activation notifications.
#include "port/ui/application.h"

#include <memory>
#include <vector>

#include "port/rt/notification_center.h"
#include "port/sys/running_applications.h"
#include "port/ui/window.h"

namespace port::ui {

void Application::set_deactivation_hiding(bool hidden) {
  for (const std::shared_ptr<Window>& window : Window::all_windows()) {
    window->set_hidden_by_deactivation(hidden && window->hides_on_deactivate());
  }
}

Application& Application::shared() {
  static auto* application = new Application;  // leaked: asked for during exit handlers too
  return *application;
}

bool Application::is_active() const { return sys::current_application().is_active; }

bool Application::activate(uint64_t options) {
  (void)options;
  if (refuses_activation_) return false;
  sys::deactivate_other_applications();
  if (is_active()) return true;
  sys::set_current_application_active(true);
  set_deactivation_hiding(false);
  rt::NotificationCenter::default_center().post(kApplicationDidBecomeActiveNotification);
  return true;
}

void Application::activate_ignoring_other_apps(bool flag) {
  activate(flag ? kApplicationActivateIgnoringOtherApps : 0);
}

void Application::deactivate() {
  if (!is_active()) return;
  sys::set_current_application_active(false);
  set_deactivation_hiding(true);
  rt::NotificationCenter::default_center().post(kApplicationDidResignActiveNotification);
}

void Application::reset() {
  refuses_activation_ = false;
  sys::set_current_application_active(true);
  set_deactivation_hiding(false);
}

}  // namespace port::ui
