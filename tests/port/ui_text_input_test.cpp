// Text input on the window server: the input context turning key events into commands and
// insertions for its client, editing commands climbing the responder chain to the first view
// with an action for them, and the input method's compositions and commits reaching the key
// window's first responder.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "port/test/input_injection.h"
#include "port/test/port_test.h"
#include "port/ui/input_injection.h"
#include "port/ui/key_codes.h"
#include "port/ui/text_input.h"
#include "port/ui/view.h"
#include "port/ui/window.h"
#include "tests/port/ui_test_support.h"

namespace {

using port::gfx::Rect;
using port::ui::Event;
using port::ui::EventType;
using port::ui::kInputDelivered;
using port::ui::kInputRefused;
using port::ui::kInputUnclaimed;
using port::ui::kNoTextRange;
using port::ui::TextCommand;
using port::ui::TextRange;
using port_ui_test::key_down_event;

// What a client was told, one line per call.
struct Call {
  std::string what;  // "insert", "mark" or "command"
  // UTF-16, as the client receives it; it stays empty for a command.
  std::u16string text;
  // A command is recorded with `{}` here, while a plain insertion carries kNoTextRange, so
  // expected rows must write the two differently.
  TextRange range;  // the replacement range; for "mark" the selected range
  std::optional<TextCommand> command;
  // Equality covers all four members, so comparing whole vectors of calls checks order, ranges and
  // count at once.
  friend bool operator==(const Call&, const Call&) = default;
};

// A view that takes text input and records what reaches it; it runs the commands listed in
// `actions` and leaves the others to the next responder.
class RecordingClient final : public port::ui::View, public port::ui::TextInputClient {
 public:
  // The constructor is private, so each client is owned by a shared_ptr from birth, as add_subview
  // is given one; make_shared could not reach the constructor.
  static std::shared_ptr<RecordingClient> Make(const Rect& frame) {
    return std::shared_ptr<RecordingClient>(new RecordingClient(frame));
  }

  bool accepts_first_responder() const override { return true; }
  // The context's verdict on whether it took the key is dropped here, so the table test calls
  // handle_event itself to see it.
  void key_down(const Event& event) override { context_.handle_event(event); }
  port::ui::TextInputContext* input_context() override { return &context_; }
  // Returning true ends the command's climb at this view, and false lets it go on to the
  // superview. Only listed commands are recorded, so one that passes through leaves no trace in
  // `calls`.
  bool try_to_perform(TextCommand command) override {
    for (const TextCommand action : actions) {
      if (action == command) {
        calls.push_back({"command", u"", {}, command});
        return true;
      }
    }
    return false;
  }

  // The view of the text is copied into a string because the recorded call is compared long after
  // this method has returned.
  void insert_text(std::u16string_view text, TextRange replacement) override {
    calls.push_back({"insert", std::u16string(text), replacement, std::nullopt});
  }
  // The third argument, the range to replace, is not recorded, so no expectation here says
  // anything about it.
  void set_marked_text(std::u16string_view text, TextRange selected, TextRange) override {
    calls.push_back({"mark", std::u16string(text), selected, std::nullopt});
  }
  void unmark_text() override {}
  // Always false, even during a composition: the tests see is_composing() turn true regardless, so
  // the context keeps that state without asking this client.
  bool has_marked_text() const override { return false; }
  TextRange marked_range() const override { return kNoTextRange; }
  TextRange selected_range() const override { return {}; }
  std::vector<std::string> valid_attributes_for_marked_text() const override { return {}; }
  std::optional<std::u16string> attributed_substring_for_proposed_range(TextRange,
                                                                        TextRange*) override {
    return std::nullopt;
  }
  size_t character_index_for_point(port::gfx::Point) override { return 0; }
  Rect first_rect_for_character_range(TextRange, TextRange*) override { return {}; }
  // View's version tries try_to_perform on this view first and then climbs, which is how a command
  // from the context can end up in the superview.
  void do_command_by_selector(TextCommand command) override {
    View::do_command_by_selector(command);
  }

  std::vector<TextCommand> actions;
  std::vector<Call> calls;

 private:
  explicit RecordingClient(const Rect& frame) : View(frame) {}
  // Built over this view as its client and held as a member, so view and context live and die
  // together.
  port::ui::TextInputContext context_{*this};
};

// A view that runs every command it is handed and records it.
class ActionView final : public port::ui::View {
 public:
  static std::shared_ptr<ActionView> Make(const Rect& frame) {
    return std::shared_ptr<ActionView>(new ActionView(frame));
  }
  // Accepts everything, so as the content view it ends each climb that the client did not, and
  // `performed` shows exactly what the client passed on.
  bool try_to_perform(TextCommand command) override {
    performed.push_back(command);
    return true;
  }
  std::vector<TextCommand> performed;

 private:
  explicit ActionView(const Rect& frame) : View(frame) {}
};

// Builds a key window whose content view is an ActionView, with a RecordingClient inside it as
// first responder. Input aimed at the key window thus reaches the client, and commands it declines
// reach the parent.
class TextInputTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    window_ = port::ui::Window::create({100, 100, 400, 300});
    ASSERT_NE(window_, nullptr);
    parent_ = ActionView::Make({0, 0, 400, 300});
    client_ = RecordingClient::Make({10, 10, 200, 100});
    ASSERT_TRUE(window_->set_content_view(parent_));
    ASSERT_TRUE(parent_->add_subview(client_));
    window_->set_style_mask(port::ui::kWindowStyleMaskTitled);
    window_->make_key_and_order_front();
    // Comes last, once the client is in the window's view tree and the window is key; input method
    // text is delivered to this responder.
    ASSERT_TRUE(window_->make_first_responder(client_.get()));
  }
  void TearDown() override {
    // The window goes before the base fixture is torn down, the reverse of the order in SetUp.
    window_->close();
    window_.reset();
    PortTest::TearDown();
  }

  std::shared_ptr<port::ui::Window> window_;
  std::shared_ptr<ActionView> parent_;
  std::shared_ptr<RecordingClient> client_;
};

// ---- The input context -------------------------------------------------------------------------

struct KeyCase {
  const char* name;
  Event event;
  // What handle_event must return, which is separate from `calls`: Esc is taken yet records
  // nothing at the client.
  bool taken;
  std::vector<Call> calls;
};

TEST_F(TextInputTest, TheContextTurnsKeysIntoCommandsAndInsertions) {
  using namespace port::ui;
  // kCancelOperation is left out on purpose, so that Esc has to pass the client and show up at the
  // parent.
  client_->actions = {TextCommand::kMoveLeft, TextCommand::kMoveLeftAndModifySelection,
                      TextCommand::kDeleteBackward, TextCommand::kDeleteForward,
                      TextCommand::kInsertNewline};
  Event key_up = key_down_event(0, "a");
  // The helper makes key-downs only, so the type is changed afterwards; the same key and character
  // must then do nothing.
  key_up.type = EventType::kKeyUp;
  // The arrow's bytes EF 9C 82 encode U+F702, a private-use character that must never be inserted
  // as text. With a binding it becomes a command; with Option or Command it is not taken at all.
  // Option with a letter still inserts, since the character it carries is ordinary text.
  const KeyCase cases[] = {
      {"a letter", key_down_event(0, "a"), true, {{"insert", u"a", kNoTextRange, std::nullopt}}},
      {"a letter with Shift", key_down_event(0, "A", kEventModifierFlagShift), true,
       {{"insert", u"A", kNoTextRange, std::nullopt}}},
      {"two characters of one key", key_down_event(0, "\xC3\xA9x"), true,
       {{"insert", u"\u00E9x", kNoTextRange, std::nullopt}}},
      {"left arrow", key_down_event(kVirtualKeyLeftArrow, "\xEF\x9C\x82"), true,
       {{"command", u"", {}, TextCommand::kMoveLeft}}},
      {"Shift left arrow", key_down_event(kVirtualKeyLeftArrow, "\xEF\x9C\x82", kEventModifierFlagShift),
       true, {{"command", u"", {}, TextCommand::kMoveLeftAndModifySelection}}},
      {"Backspace", key_down_event(kVirtualKeyDelete, "\x7F"), true,
       {{"command", u"", {}, TextCommand::kDeleteBackward}}},
      {"forward delete", key_down_event(kVirtualKeyForwardDelete, "\xEF\x9C\xA8"), true,
       {{"command", u"", {}, TextCommand::kDeleteForward}}},
      {"Return", key_down_event(kVirtualKeyReturn, "\r"), true,
       {{"command", u"", {}, TextCommand::kInsertNewline}}},
      // A command the client has no action for is still taken; the chain decides.
      {"Esc", key_down_event(kVirtualKeyEscape, "\x1B"), true, {}},
      {"Control and a letter", key_down_event(0, "\x01", kEventModifierFlagControl), false, {}},
      {"Command and a letter", key_down_event(0, "a", kEventModifierFlagCommand), false, {}},
      {"Command and an arrow", key_down_event(kVirtualKeyLeftArrow, "\xEF\x9C\x82",
                                              kEventModifierFlagCommand), false, {}},
      {"Option and an arrow", key_down_event(kVirtualKeyLeftArrow, "\xEF\x9C\x82",
                                             kEventModifierFlagOption), false, {}},
      {"Option and a letter", key_down_event(0, "\xC3\xA5", kEventModifierFlagOption), true,
       {{"insert", u"\u00E5", kNoTextRange, std::nullopt}}},
      {"a function key", key_down_event(122, "\xEF\x9C\x84"), false, {}},
      {"a key up", key_up, false, {}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the client's record is reset for each row. The parent's runs on through the whole
    // table, so the check after the loop also proves that no other row sent it a command.
    client_->calls.clear();
    EXPECT_EQ(client_->input_context()->handle_event(c.event), c.taken);
    EXPECT_EQ(client_->calls, c.calls);
  }
  // Esc, which the client has no action for, went on to its superview.
  EXPECT_EQ(parent_->performed, (std::vector<TextCommand>{TextCommand::kCancelOperation}));
}

// ---- The responder chain -----------------------------------------------------------------------

TEST_F(TextInputTest, ACommandGoesToTheFirstResponderWithAnActionForIt) {
  client_->actions = {TextCommand::kMoveRight};
  client_->do_command_by_selector(TextCommand::kMoveRight);
  client_->do_command_by_selector(TextCommand::kSelectAll);
  // Stops the test before calls[0] is read from an empty vector, and shows that kSelectAll left
  // nothing at the client.
  ASSERT_EQ(client_->calls.size(), 1u);
  EXPECT_EQ(client_->calls[0].command, TextCommand::kMoveRight);
  EXPECT_EQ(parent_->performed, (std::vector<TextCommand>{TextCommand::kSelectAll}));
}

TEST_F(TextInputTest, ACommandNoViewHasAnActionForIsDropped) {
  // A view with no superview and no window, so the climb has nowhere to go after it.
  const std::shared_ptr<port::ui::View> lone = port::ui::View::create({0, 0, 10, 10});
  ASSERT_NE(lone, nullptr);
  lone->do_command_by_selector(TextCommand::kPaste);  // reaches nobody, harms nothing
  // A plain view has no context, so callers of input_context() must expect null.
  EXPECT_EQ(lone->input_context(), nullptr);
}

// ---- The input method --------------------------------------------------------------------------

TEST_F(TextInputTest, ACompositionAndItsCommitReachTheKeyWindowsFirstResponder) {
  EXPECT_EQ(port::ui::inject_marked_text("k", 1, 0), kInputDelivered);
  EXPECT_TRUE(client_->input_context()->is_composing());
  // The selection counts UTF-16 units, not bytes: E3 81 8B is three bytes but the single unit
  // U+304B, so {0, 1} selects all of it.
  EXPECT_EQ(port::ui::inject_marked_text("\xE3\x81\x8B", 0, 1), kInputDelivered);
  EXPECT_EQ(port::ui::inject_committed_text("\xE3\x81\x8B"), kInputDelivered);
  // The commit alone ends the composition; no empty mark has to come first.
  EXPECT_FALSE(client_->input_context()->is_composing());
  EXPECT_EQ(client_->calls, (std::vector<Call>{{"mark", u"k", {1, 0}, std::nullopt},
                                               {"mark", u"\u304B", {0, 1}, std::nullopt},
                                               {"insert", u"\u304B", kNoTextRange, std::nullopt}}));
}

TEST_F(TextInputTest, AnEmptyCompositionEndsItAndDiscardingForgetsIt) {
  ASSERT_EQ(port::ui::inject_marked_text("ab", 2, 0), kInputDelivered);
  // The empty text still reaches the client as a mark, which is why three calls are counted below:
  // "ab", the empty one, and "ab" again.
  ASSERT_EQ(port::ui::inject_marked_text("", 0, 0), kInputDelivered);
  EXPECT_FALSE(client_->input_context()->is_composing());
  ASSERT_EQ(port::ui::inject_marked_text("ab", 2, 0), kInputDelivered);
  client_->input_context()->discard_marked_text();
  EXPECT_FALSE(client_->input_context()->is_composing());
  EXPECT_EQ(client_->calls.size(), 3u);  // discarding tells the client nothing
}

TEST_F(TextInputTest, TheTestHelperComposesStepByStepThenCommits) {
  // The helper puts the caret after each step's text, hence {1, 0} for both one-unit steps, and
  // the commit need not match the last step.
  ASSERT_EQ(port::test::compose({"s", "\xE3\x81\x99"}, "\xE5\xAF\xBF"), kInputDelivered);
  EXPECT_EQ(client_->calls, (std::vector<Call>{{"mark", u"s", {1, 0}, std::nullopt},
                                               {"mark", u"\u3059", {1, 0}, std::nullopt},
                                               {"insert", u"\u5BFF", kNoTextRange, std::nullopt}}));
}

TEST_F(TextInputTest, InputMethodTextWithoutAClientIsUnclaimedAndBadTextRefused) {
  // C3 opens a two-byte sequence but 28 is no continuation byte, and FF occurs nowhere in UTF-8.
  // The client is focused and ready here, so only the text can be the cause.
  EXPECT_EQ(port::ui::inject_committed_text("\xC3\x28"), kInputRefused);
  EXPECT_EQ(port::ui::inject_marked_text("\xFF", 0, 0), kInputRefused);
  EXPECT_TRUE(client_->calls.empty());
  // The first responder takes no text input.
  ASSERT_TRUE(window_->make_first_responder(nullptr));
  EXPECT_EQ(port::ui::inject_committed_text("a"), kInputUnclaimed);
  // No key window at all.
  ASSERT_TRUE(window_->make_first_responder(client_.get()));
  // The client was made first responder again just before, so the lack of a key window is the only
  // reason left for the text to go unclaimed.
  window_->order_out();
  EXPECT_EQ(port::ui::inject_committed_text("a"), kInputUnclaimed);
  EXPECT_TRUE(client_->calls.empty());
}

// Unlike the table test, this one starts at the injection helpers and so covers the way through
// the window and key_down as well.
TEST_F(TextInputTest, TypedKeysReachTheClientThroughItsContext) {
  client_->actions = {TextCommand::kDeleteBackward};
  ASSERT_EQ(port::test::type_text("Hi"), kInputDelivered);
  // The key carries the character 7F, yet it must arrive as a command and not as inserted text.
  ASSERT_EQ(port::test::press_key(port::ui::kVirtualKeyDelete, "\x7F"), kInputDelivered);
  EXPECT_EQ(client_->calls,
            (std::vector<Call>{{"insert", u"H", kNoTextRange, std::nullopt},
                               {"insert", u"i", kNoTextRange, std::nullopt},
                               {"command", u"", {}, TextCommand::kDeleteBackward}}));
}

}  // namespace
