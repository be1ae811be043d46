// The sync-message registry: registration per code, removal from every code, delivery in
// registration order, and sinks that change the registry from inside their own call.
#include "whiteboard/app/dc_app_sync_msg_registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "whiteboard/app/dc_app_request_ids.h"

namespace {

using Journal = std::vector<std::string>;
using Sinks = std::vector<CDCSyncMsgSink*>;

// Journals every message it hears as "<name> <code> <a> <b>", then does what the test scripts.
class RecordingSink final : public CDCSyncMsgSink {
 public:
  RecordingSink(Journal* journal, std::string name) : journal_(journal), name_(std::move(name)) {}

  void OnSyncMsg(int32_t code, uint64_t a, uint64_t b) override {
    journal_->push_back(name_ + " " + std::to_string(code) + " " + std::to_string(a) + " " +
                        std::to_string(b));
    if (on_message) on_message();
  }

  std::function<void()> on_message;

 private:
  Journal* journal_;  // not owned
  std::string name_;
};

// A fresh application context, so every test starts with an empty registry.
class SyncMsgRegistryTest : public ::testing::Test {
 protected:
  CDCSyncMsgObservers& Registry() { return GetSyncMsgObservers(); }

  Journal journal_;
  RecordingSink first_{&journal_, "first"};
  RecordingSink second_{&journal_, "second"};
  RecordingSink third_{&journal_, "third"};

 private:
  CWbAppContext context_;
  ScopedWbAppContext scope_{context_};
};

TEST_F(SyncMsgRegistryTest, SinkRegisteredTwiceForOneCodeHearsEachMessageOnce) {
  AddEventObserver(Registry(), &first_, kSyncMsgEditorSelectionChanged);
  AddEventObserver(Registry(), &first_, kSyncMsgEditorSelectionChanged);
  EXPECT_EQ(Registry().ListOf(kSyncMsgEditorSelectionChanged), Sinks{&first_});

  NotifyEventObservers(Registry(), kSyncMsgEditorSelectionChanged, 0, 0);
  EXPECT_EQ(journal_, Journal{"first 3 0 0"});
}

// The text editor's registration, and its removal when it goes: nothing reaches it afterwards,
// and the codes keep their lists, empty.
TEST_F(SyncMsgRegistryTest, SinkRemovedAfterCodesZeroTwoFourHearsNothingAndListsStayEmpty) {
  const int32_t codes[] = {kSyncMsgStyleEditedText, kSyncMsgStyleWholeText,
                           kSyncMsgReadEditorStyles};
  for (int32_t code : codes) AddEventObserver(Registry(), &first_, code);
  for (int32_t code : codes) EXPECT_EQ(Registry().ListOf(code), Sinks{&first_}) << code;

  RemoveEventObserver(Registry(), &first_);
  for (int32_t code : codes) NotifyEventObservers(Registry(), code, 1, 2);
  EXPECT_TRUE(journal_.empty());
  for (int32_t code : codes) EXPECT_EQ(Registry().ListOf(code), Sinks{}) << code;
}

// Code 1 is never registered; notifying it (or any code without a list) reaches no one and makes
// no list.
TEST_F(SyncMsgRegistryTest, CodeNobodyRegisteredForReachesNoOne) {
  AddEventObserver(Registry(), &first_, kSyncMsgStyleEditedText);
  AddEventObserver(Registry(), &second_, kSyncMsgStyleWholeText);

  NotifyEventObservers(Registry(), 1, 5, 6);
  NotifyEventObservers(Registry(), -1, 5, 6);
  EXPECT_TRUE(journal_.empty());
  EXPECT_EQ(Registry().ListOf(1), std::nullopt);
  EXPECT_EQ(Registry().ListOf(-1), std::nullopt);
}

TEST_F(SyncMsgRegistryTest, SinksHearAMessageInTheOrderTheyRegisteredWithItsWords) {
  AddEventObserver(Registry(), &second_, kSyncMsgEditingBegan);
  AddEventObserver(Registry(), &first_, kSyncMsgEditingBegan);
  const uint64_t address = 0x00007F0012345678u;

  NotifyEventObservers(Registry(), kSyncMsgEditingBegan, address, 0);
  const std::string words = " 5 " + std::to_string(address) + " 0";
  EXPECT_EQ(journal_, (Journal{"second" + words, "first" + words}));
}

TEST_F(SyncMsgRegistryTest, MessageReachesOnlyTheSinksOfItsCode) {
  AddEventObserver(Registry(), &first_, kSyncMsgEditorSelectionChanged);
  AddEventObserver(Registry(), &second_, kSyncMsgEditingBegan);
  AddEventObserver(Registry(), &third_, kSyncMsgEditorSelectionChanged);

  NotifyEventObservers(Registry(), kSyncMsgEditorSelectionChanged, 0, 0);
  NotifyEventObservers(Registry(), kSyncMsgEditingBegan, 8, 0);
  EXPECT_EQ(journal_, (Journal{"first 3 0 0", "third 3 0 0", "second 5 8 0"}));
}

TEST_F(SyncMsgRegistryTest, NullSinkIsIgnored) {
  AddEventObserver(Registry(), nullptr, kSyncMsgEditorSelectionChanged);
  EXPECT_EQ(Registry().ListOf(kSyncMsgEditorSelectionChanged), std::nullopt);

  AddEventObserver(Registry(), &first_, kSyncMsgEditorSelectionChanged);
  AddEventObserver(Registry(), nullptr, kSyncMsgEditorSelectionChanged);
  RemoveEventObserver(Registry(), nullptr);
  EXPECT_EQ(Registry().ListOf(kSyncMsgEditorSelectionChanged), Sinks{&first_});
}

// The controller's removal when the bridge goes: it leaves every code, the others keep their
// places.
TEST_F(SyncMsgRegistryTest, RemovalTakesTheSinkFromEveryCodeAndKeepsTheOthersInOrder) {
  for (int32_t code : {kSyncMsgEditorSelectionChanged, kSyncMsgEditingBegan}) {
    AddEventObserver(Registry(), &first_, code);
    AddEventObserver(Registry(), &second_, code);
    AddEventObserver(Registry(), &third_, code);
  }

  RemoveEventObserver(Registry(), &second_);
  EXPECT_EQ(Registry().ListOf(kSyncMsgEditorSelectionChanged), (Sinks{&first_, &third_}));
  EXPECT_EQ(Registry().ListOf(kSyncMsgEditingBegan), (Sinks{&first_, &third_}));

  // Registered again, it goes to the end.
  AddEventObserver(Registry(), &second_, kSyncMsgEditingBegan);
  EXPECT_EQ(Registry().ListOf(kSyncMsgEditingBegan), (Sinks{&first_, &third_, &second_}));
}

// Each application context has a registry of its own: what a scope registers is gone with it,
// and the outer registry is untouched.
TEST_F(SyncMsgRegistryTest, EachContextHasARegistryOfItsOwn) {
  AddEventObserver(GetSyncMsgObservers(), &first_, kSyncMsgEditorSelectionChanged);
  CDCSyncMsgObservers* outer = &GetSyncMsgObservers();
  {
    CWbAppContext inner;
    ScopedWbAppContext scope(inner);
    EXPECT_NE(&GetSyncMsgObservers(), outer);
    EXPECT_EQ(GetSyncMsgObservers().ListOf(kSyncMsgEditorSelectionChanged), std::nullopt);
    AddEventObserver(GetSyncMsgObservers(), &second_, kSyncMsgEditorSelectionChanged);
    NotifyEventObservers(GetSyncMsgObservers(), kSyncMsgEditorSelectionChanged, 0, 0);
  }
  EXPECT_EQ(&GetSyncMsgObservers(), outer);
  NotifyEventObservers(GetSyncMsgObservers(), kSyncMsgEditorSelectionChanged, 0, 0);
  EXPECT_EQ(journal_, (Journal{"second 3 0 0", "first 3 0 0"}));
}

// A sink may change the registry from inside its own call (the bundle may release the bridge, and
// with it the controller's registration, while the controller tells it something). The message
// goes on to the sinks registered when it was sent that are still registered; a sink registered
// meanwhile first hears the next one.
struct ReentryCase {
  const char* name;
  // What the first sink does when it hears the first message.
  std::function<void(CDCSyncMsgObservers&, RecordingSink& first, RecordingSink& second,
                     RecordingSink& third)>
      during_first_message;
  Journal expected;  // two messages, code 3 with (1, 0) then (2, 0)
};

TEST_F(SyncMsgRegistryTest, SinkChangingTheRegistryFromInsideItsCall) {
  const ReentryCase cases[] = {
      {"removes itself",
       [](CDCSyncMsgObservers& registry, RecordingSink& first, RecordingSink&, RecordingSink&) {
         RemoveEventObserver(registry, &first);
       },
       {"first 3 1 0", "second 3 1 0", "second 3 2 0"}},
      {"removes a sink after it",
       [](CDCSyncMsgObservers& registry, RecordingSink&, RecordingSink& second, RecordingSink&) {
         RemoveEventObserver(registry, &second);
       },
       {"first 3 1 0", "first 3 2 0"}},
      {"registers another sink",
       [](CDCSyncMsgObservers& registry, RecordingSink&, RecordingSink&, RecordingSink& third) {
         AddEventObserver(registry, &third, kSyncMsgEditorSelectionChanged);
       },
       {"first 3 1 0", "second 3 1 0", "first 3 2 0", "second 3 2 0", "third 3 2 0"}},
      {"removes itself and registers again",
       [](CDCSyncMsgObservers& registry, RecordingSink& first, RecordingSink&, RecordingSink&) {
         RemoveEventObserver(registry, &first);
         AddEventObserver(registry, &first, kSyncMsgEditorSelectionChanged);
       },
       {"first 3 1 0", "second 3 1 0", "second 3 2 0", "first 3 2 0"}},
  };
  for (const ReentryCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    CWbAppContext context;
    ScopedWbAppContext scope(context);
    Journal journal;
    RecordingSink first(&journal, "first");
    RecordingSink second(&journal, "second");
    RecordingSink third(&journal, "third");
    bool done = false;
    first.on_message = [&] {
      if (std::exchange(done, true)) return;
      test_case.during_first_message(GetSyncMsgObservers(), first, second, third);
    };
    AddEventObserver(GetSyncMsgObservers(), &first, kSyncMsgEditorSelectionChanged);
    AddEventObserver(GetSyncMsgObservers(), &second, kSyncMsgEditorSelectionChanged);

    NotifyEventObservers(GetSyncMsgObservers(), kSyncMsgEditorSelectionChanged, 1, 0);
    NotifyEventObservers(GetSyncMsgObservers(), kSyncMsgEditorSelectionChanged, 2, 0);
    EXPECT_EQ(journal, test_case.expected);
  }
}

// A sink that removes every sink of the code, itself and those after it, ends the message there.
TEST_F(SyncMsgRegistryTest, SinkRemovingEveryoneEndsTheMessage) {
  first_.on_message = [this] {
    RemoveEventObserver(Registry(), &first_);
    RemoveEventObserver(Registry(), &second_);
    RemoveEventObserver(Registry(), &third_);
  };
  for (RecordingSink* sink : {&first_, &second_, &third_}) {
    AddEventObserver(Registry(), sink, kSyncMsgEditingBegan);
  }

  NotifyEventObservers(Registry(), kSyncMsgEditingBegan, 4, 0);
  EXPECT_EQ(journal_, Journal{"first 5 4 0"});
  EXPECT_EQ(Registry().ListOf(kSyncMsgEditingBegan), Sinks{});
}

}  // namespace
