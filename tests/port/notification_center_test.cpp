// The notification centre: matching by name and poster, user info, removal by token and by owner
// tag, handlers that remove observers or add new ones while a post runs, and posts from other
// threads.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "port/rt/notification_center.h"

namespace {

using port::rt::Notification;
using port::rt::NotificationCenter;

class NotificationCenterTest : public ::testing::Test {
 protected:
  NotificationCenter::Handler record(std::string tag) {
    return [this, tag](const Notification& n) { heard_.push_back(tag + ":" + n.name); };
  }
  NotificationCenter center_;
  std::vector<std::string> heard_;
};

TEST_F(NotificationCenterTest, ObserversHearTheNamesAndPostersTheyAskedFor) {
  int window_a = 0;
  int window_b = 0;
  center_.add_observer("Move", &window_a, record("a-moves"));
  center_.add_observer("Move", nullptr, record("any-moves"));
  center_.add_observer("", &window_b, record("all-of-b"));
  center_.add_observer("", nullptr, record("everything"));

  center_.post("Move", &window_a);
  center_.post("Move", &window_b);
  center_.post("Close", &window_b);
  center_.post("Close");

  EXPECT_EQ(heard_, (std::vector<std::string>{
                        "a-moves:Move", "any-moves:Move", "everything:Move",    // a moved
                        "any-moves:Move", "all-of-b:Move", "everything:Move",   // b moved
                        "all-of-b:Close", "everything:Close",                   // b closed
                        "everything:Close"}));                                  // no poster
}

TEST_F(NotificationCenterTest, UserInfoArrivesWithTheNotification) {
  std::string index;
  const void* poster = &index;
  center_.add_observer("ANNO_NOTIFICATION_SHAPE_EDITING_CURSOR", nullptr,
                       [&](const Notification& n) {
                         index = n.user_info.at("cursorImageIndex");
                         poster = n.object;
                       });
  center_.post("ANNO_NOTIFICATION_SHAPE_EDITING_CURSOR", nullptr, {{"cursorImageIndex", "108"}});
  EXPECT_EQ(index, "108");
  EXPECT_EQ(poster, nullptr);
}

TEST_F(NotificationCenterTest, RemovedObserversHearNothingMore) {
  const auto token = center_.add_observer("N", nullptr, record("x"));
  ASSERT_NE(token, 0u);
  EXPECT_TRUE(center_.remove_observer(token));
  EXPECT_FALSE(center_.remove_observer(token));
  EXPECT_FALSE(center_.remove_observer(0));
  center_.post("N");
  EXPECT_TRUE(heard_.empty());
  EXPECT_EQ(center_.observer_count(), 0u);
}

TEST_F(NotificationCenterTest, OwnerTagsRemoveByNameAndObject) {
  int controller = 0;
  int host_window = 0;
  int canvas_window = 0;
  center_.add_observer("DidMove", &host_window, record("host-move"), &controller);
  center_.add_observer("WillClose", &host_window, record("host-close"), &controller);
  center_.add_observer("DidMove", &canvas_window, record("canvas-move"), &controller);
  center_.add_observer("DidMove", nullptr, record("someone-else"));

  EXPECT_EQ(center_.remove_observers(&controller, "DidMove", &canvas_window), 1u);
  EXPECT_EQ(center_.remove_observers(&controller, "DidMove"), 1u);  // any object
  center_.post("DidMove", &host_window);
  center_.post("WillClose", &host_window);
  EXPECT_EQ(heard_, (std::vector<std::string>{"someone-else:DidMove", "host-close:WillClose"}));

  EXPECT_EQ(center_.remove_all_for(&controller), 1u);
  EXPECT_EQ(center_.remove_observers(nullptr), 0u);  // untagged observers are not found this way
  EXPECT_EQ(center_.observer_count(), 1u);
}

TEST_F(NotificationCenterTest, HandlerMayRemoveItselfAndLaterObserversDuringAPost) {
  NotificationCenter::Token self = 0;
  NotificationCenter::Token later = 0;
  self = center_.add_observer("N", nullptr, [&](const Notification&) {
    heard_.push_back("first");
    center_.remove_observer(self);
    center_.remove_observer(later);
  });
  center_.add_observer("N", nullptr, record("second"));
  later = center_.add_observer("N", nullptr, record("removed-before-its-turn"));

  center_.post("N");
  center_.post("N");
  EXPECT_EQ(heard_, (std::vector<std::string>{"first", "second:N", "second:N"}));
}

TEST_F(NotificationCenterTest, ObserverAddedDuringAPostHearsTheNextOne) {
  bool added = false;
  center_.add_observer("N", nullptr, [&](const Notification&) {
    if (!added) center_.add_observer("N", nullptr, record("new"));
    added = true;
  });
  center_.post("N");
  EXPECT_TRUE(heard_.empty());
  center_.post("N");
  EXPECT_EQ(heard_, std::vector<std::string>{"new:N"});
}

TEST_F(NotificationCenterTest, HandlersRunOnThePostingThread) {
  std::thread::id ran_on;
  center_.add_observer("N", nullptr, [&](const Notification&) { ran_on = std::this_thread::get_id(); });
  std::thread::id poster;
  std::thread other([&] {
    poster = std::this_thread::get_id();
    center_.post("N");
  });
  other.join();
  EXPECT_EQ(ran_on, poster);
}

TEST_F(NotificationCenterTest, AnEmptyHandlerIsRefused) {
  EXPECT_EQ(center_.add_observer("N", nullptr, nullptr), 0u);
  EXPECT_EQ(center_.observer_count(), 0u);
}

}  // namespace
