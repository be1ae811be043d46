// The notification centre: observers registered for a notification name and, optionally, one
// posting object; posting runs the matching handlers at once, on the posting thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace port::rt {

// A small string map carried with a notification (numbers are written out in decimal).
using UserInfo = std::map<std::string, std::string>;

struct Notification {
  std::string name;
  const void* object = nullptr;  // the poster, compared by address only; may be null
  UserInfo user_info;
};

// Adding, removing and posting may happen on any thread. Handlers run synchronously on the
// thread that posts, in the order they were added, without the centre's lock held: a handler may
// add or remove observers (itself too) and post. An observer removed on the thread of a running
// post (by one of its handlers, say) is not called by it after the removal; one removed on any
// other thread may still be called once by a post that was already under way, so its handler
// must stay callable until no such post can be running. One added during a post first hears the
// next post.
class NotificationCenter {
 public:
  using Token = uint64_t;  // 0 is never a valid token
  using Handler = std::function<void(const Notification& notification)>;

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  static NotificationCenter& default_center();

  // Observes notifications named `name` (empty: every name) from `object` (null: any poster).
  // `owner` (not owned, may be null) tags the observation so that remove_observers can find it:
  // the platform's observer argument. Returns 0 (logged) for a handler that is empty.
  Token add_observer(std::string name, const void* object, Handler handler,
                     const void* owner = nullptr);
  // False when the token is unknown or already removed.
  bool remove_observer(Token token);
  // Removes the observations tagged with `owner` (not null) that match `name` (empty: any name)
  // and `object` (null: any object), as the platform's removeObserver:name:object: does. Returns
  // how many went.
  size_t remove_observers(const void* owner, std::string_view name = {},
                          const void* object = nullptr);
  // Every observation tagged with owner.
  size_t remove_all_for(const void* owner) { return remove_observers(owner); }
  // Drops every observation (tests).
  void remove_all_observers();
  size_t observer_count() const;

  void post(const Notification& notification);
  void post(std::string name, const void* object = nullptr, UserInfo user_info = {});

 private:
  struct Observer;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Observer>> observers_;
  Token next_token_ = 1;
};

}  // namespace port::rt
