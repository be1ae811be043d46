// The notification centre: a list of observations under one mutex, matched at post time and
// called outside the lock, each with a flag that a removal sets so that a post in progress skips
// it from then on.
#include "port/rt/notification_center.h"

#include <algorithm>
#include <atomic>

#include "port/tkb/logger.h"

namespace port::rt {

struct NotificationCenter::Observer {
  Token token = 0;
  std::string name;      // empty: any name
  const void* object;    // null: any poster
  const void* owner;     // the tag remove_observers looks for
  Handler handler;
  std::atomic<bool> removed{false};

  bool matches(const Notification& notification) const {
    return (name.empty() || name == notification.name) &&
           (object == nullptr || object == notification.object);
  }
};

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

// Leaked on purpose: observers may be removed while the process runs its exit handlers.
NotificationCenter& NotificationCenter::default_center() {
  static auto* center = new NotificationCenter;
  return *center;
}

NotificationCenter::Token NotificationCenter::add_observer(std::string name, const void* object,
                                                           Handler handler, const void* owner) {
  if (!handler) {
    tkb::log("PORT", tkb::log_level::warning, "[NotificationCenter::add_observer] no handler");
    return 0;
  }
  auto observer = std::make_shared<Observer>();
  observer->name = std::move(name);
  observer->object = object;
  observer->owner = owner;
  observer->handler = std::move(handler);
  std::lock_guard<std::mutex> lock(mutex_);
  observer->token = next_token_++;
  observers_.push_back(observer);
  return observer->token;
}

bool NotificationCenter::remove_observer(Token token) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find_if(observers_.begin(), observers_.end(),
                         [token](const std::shared_ptr<Observer>& o) { return o->token == token; });
  if (it == observers_.end()) return false;
  (*it)->removed = true;
  observers_.erase(it);
  return true;
}

size_t NotificationCenter::remove_observers(const void* owner, std::string_view name,
                                            const void* object) {
  if (owner == nullptr) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  return std::erase_if(observers_, [&](const std::shared_ptr<Observer>& o) {
    const bool match = o->owner == owner && (name.empty() || o->name == name) &&
                       (object == nullptr || o->object == object);
    if (match) o->removed = true;
    return match;
  });
}

void NotificationCenter::remove_all_observers() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const std::shared_ptr<Observer>& observer : observers_) observer->removed = true;
  observers_.clear();
}

size_t NotificationCenter::observer_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return observers_.size();
}

void NotificationCenter::post(const Notification& notification) {
  std::vector<std::shared_ptr<Observer>> matching;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::shared_ptr<Observer>& observer : observers_) {
      if (observer->matches(notification)) matching.push_back(observer);
    }
  }
  for (const std::shared_ptr<Observer>& observer : matching) {
    if (!observer->removed) observer->handler(notification);
  }
}

void NotificationCenter::post(std::string name, const void* object, UserInfo user_info) {
  post(Notification{std::move(name), object, std::move(user_info)});
}

}  // namespace port::rt
