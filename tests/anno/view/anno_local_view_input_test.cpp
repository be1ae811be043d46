// The local view's window input: pointer points mapped into the document (and clamped to the
// packed range), touch records, the key shortcuts of each application mode with the modifier
// state that follows every key, window notifications that switch tools, and window moves,
// resizes, closing and screen changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "anno/doc/anno_obj_scribble.h"
#include "tests/anno/view/anno_local_view_fixture.h"

namespace anno_view_test {
namespace {

using View = CAnnoLocalViewImpl;

// Puts the point into the packed field that the tools later see as lParam, and leaves the field
// before it 0. Key codes are sent through here too, where the packed value is just a payload that
// has to arrive unchanged.
AnnoInputEvent PointerInput(uint32_t code, int32_t x, int32_t y) {
  return {code, 0, AnnoPackMessagePoint(x, y)};
}

// ---- Pointer input ------------------------------------------------------------------------------

TEST_F(LocalViewTest, PointerInputReachesTheToolInDocumentCoordinates) {
  struct Case {
    const char* name;
    float scale;
    tagAnnoPointF offset;
    tagAnnoPoint view_point;
    tagAnnoPoint doc_point;
  };
  // The expected point is (view point - offset) / scale, rounded. With scale 0.5 and offset (4,
  // 6), (10, 7) becomes (6 / 0.5, 1 / 0.5) = (12, 2); dividing before subtracting would give (16,
  // 8). At scale 2, 7 gives 3.5 and so 4, and -3 gives -1.5 and so -2. 20000 / 0.5 = 40000 does
  // not fit a signed 16-bit half and stops at 32767, while the other coordinate is still mapped
  // normally.
  const std::vector<Case> cases = {
      {"identity", 1.0f, {0, 0}, {10, 7}, {10, 7}},
      {"halves round away from zero", 2.0f, {0, 0}, {10, 7}, {5, 4}},
      {"negative halves too", 2.0f, {0, 0}, {-3, -7}, {-2, -4}},
      {"offset first, then scale", 0.5f, {4, 6}, {10, 7}, {12, 2}},
      {"beyond the packed range x", 0.5f, {0, 0}, {20000, 5}, {32767, 10}},
      {"beyond the packed range y", 0.5f, {0, 0}, {-3, -20000}, {-6, -32768}},
  };
  Build();
  View().SetCurrentTool(&Tool(1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View().canvas_frame.scale = c.scale;
    View().canvas_frame.offset = c.offset;
    // The tool is shared by all the cases, so the count and index 0 below mean this case's message
    // only if the earlier ones are dropped.
    Tool(1).messages.clear();
    bool handled = false;
    EXPECT_EQ(View().OnInputEvent(PointerInput(kAnnoInputMouseMove, c.view_point.x, c.view_point.y),
                                  handled),
              0u);
    ASSERT_EQ(Tool(1).messages.size(), 1u);
    EXPECT_EQ(Tool(1).messages[0].lParam, AnnoPackMessagePoint(c.doc_point.x, c.doc_point.y));
  }
}

TEST_F(LocalViewTest, OnlyMessagesWithAPointAreMapped) {
  Build();
  View().SetCurrentTool(&Tool(1));
  View().canvas_frame.scale = 2.0f;
  struct Case {
    uint32_t code;
    bool mapped;
  };
  // At scale 2 the packed (10, 20) becomes (5, 10) for a code that carries a point. For the other
  // codes the same bits must pass untouched, since dividing them would corrupt whatever else they
  // hold.
  for (const Case& c : {Case{kAnnoInputSetCursor, true}, Case{kAnnoInputLeftDoubleClick, true},
                        Case{kAnnoInputGlobalMove, true}, Case{kAnnoInputGlobalOther, false},
                        Case{kAnnoInputKeyDown, false}}) {
    SCOPED_TRACE(c.code);
    Tool(1).messages.clear();
    bool handled = false;
    View().OnInputEvent(PointerInput(c.code, 10, 20), handled);
    ASSERT_FALSE(Tool(1).messages.empty());
    // The last message is compared rather than the first, so the check holds for a code that makes
    // the tool receive more than one message.
    EXPECT_EQ(Tool(1).messages.back().lParam,
              c.mapped ? AnnoPackMessagePoint(5, 10) : AnnoPackMessagePoint(10, 20));
  }
}

TEST_F(LocalViewTest, AZeroViewScaleLeavesThePointAndReportsFailure) {
  Build();
  bool handled = false;
  EXPECT_EQ(View().OnInputEvent(PointerInput(kAnnoInputMouseMove, 1, 1), handled), 0u);  // no tool
  View().SetCurrentTool(&Tool(1));
  // The scale is not exactly 0 but close enough to be treated as 0. Used as a divisor it would
  // turn 10 into 20,000,000, which would clamp to 32767. Instead the tool still gets its message,
  // with the view point as it came, and the result 1 is the sign that no mapping took place.
  View().canvas_frame.scale = 0.0000005f;
  EXPECT_EQ(View().OnInputEvent(PointerInput(kAnnoInputMouseMove, 10, 7), handled), 1u);
  ASSERT_EQ(Tool(1).messages.size(), 1u);
  EXPECT_EQ(Tool(1).messages[0].lParam, AnnoPackMessagePoint(10, 7));
}

TEST_F(LocalViewTest, TheMappingIsTheSameAtDisplayScaleTwo) {
  Build({.backing_scale = 2.0});
  View().SetCurrentTool(&Tool(1));
  // Guards the premise: if the display scale had stayed 1, the check below would pass without
  // showing anything about it.
  ASSERT_EQ(GetDpiScale().BackingScale(), 2.0f);
  View().canvas_frame.scale = 2.0f;
  bool handled = false;
  View().OnInputEvent(PointerInput(kAnnoInputLeftDown, 10, 7), handled);
  ASSERT_FALSE(Tool(1).messages.empty());
  // Only the canvas scale divides the point: (10, 7) / 2 gives (5, 3.5) and so (5, 4). Dividing by
  // the display scale as well would give (2.5, 1.75) and so (3, 2).
  EXPECT_EQ(Tool(1).messages.back().lParam, AnnoPackMessagePoint(5, 4));
  // The left press also captured the pointer through the view.
  EXPECT_NE(std::find(journal_.begin(), journal_.end(), "window.SetCapture 1"), journal_.end());
}

TEST_F(LocalViewTest, TouchPointsAreMappedExceptForTheSpotlight) {
  Build();
  View().canvas_frame.scale = 2.0f;
  bool handled = false;
  const AnnoPointerEvent touch{kAnnoPointerDown, 3, 10, 7};
  EXPECT_EQ(View().OnPointerEvent(&touch, handled), 0u);  // no tool: nothing
  View().SetCurrentTool(&Tool(1));
  EXPECT_EQ(View().OnPointerEvent(&touch, handled), 0u);
  const AnnoPointerEvent other{600, 3, 10, 7};
  View().OnPointerEvent(&other, handled);
  // Two records and not three: the touch sent before a tool was set is dropped, not kept for the
  // next tool.
  ASSERT_EQ(Tool(1).pointer_events.size(), 2u);
  EXPECT_EQ(Tool(1).pointer_events[0].x, 5);
  EXPECT_EQ(Tool(1).pointer_events[0].y, 4);
  EXPECT_EQ(Tool(1).pointer_events[1].x, 10);  // not a touch code
  // A null record is refused with 1 even though a tool is set, whereas a missing tool counts as
  // success with nothing done.
  EXPECT_EQ(View().OnPointerEvent(nullptr, handled), 1u);

  // Tool 3 gets the same touch as tool 1 did, at the same scale of 2, but must see the raw (10, 7)
  // instead of (5, 4).
  View().SetCurrentTool(&Tool(3));
  View().OnPointerEvent(&touch, handled);
  ASSERT_EQ(Tool(3).pointer_events.size(), 1u);
  EXPECT_EQ(Tool(3).pointer_events[0].x, 10);
  EXPECT_EQ(Tool(3).pointer_events[0].y, 7);
}

TEST_F(LocalViewTest, TouchPointsBeyondThePackedRangeReachAFollowingToolClamped) {
  // A tool that has touch records turned into mouse messages.
  class FollowingTool final : public CAnnoTool {
   public:
    FollowingTool() : CAnnoTool(1, nullptr) {}
    // Only this method is overridden, so a touch record takes the path CAnnoTool gives it and
    // shows up here as a mouse message. The fixture's tools record touches in pointer_events
    // instead and would not show the packing.
    uint32_t HandleMessage(const AnnoToolMessage& message, bool&) override {
      messages.push_back(message);
      return 0;
    }
    std::vector<AnnoToolMessage> messages;
  };
  Build();
  FollowingTool tool;
  View().SetCurrentTool(&tool);
  View().canvas_frame.scale = 0.5f;
  bool handled = false;
  const AnnoPointerEvent down{kAnnoPointerDown, 3, 20000, -20000};  // (40000, -40000) in the page
  View().OnPointerEvent(&down, handled);
  // Searched for by its code because the conversion may deliver other messages around it. The
  // point must be clamped before it is packed: 40000 cut to 16 bits would read back as -25536, on
  // the opposite side of the page.
  const auto reached = std::find_if(tool.messages.begin(), tool.messages.end(),
                                    [](const AnnoToolMessage& m) { return m.message == 0x201; });
  ASSERT_NE(reached, tool.messages.end());
  EXPECT_EQ(AnnoMessagePointX(reached->lParam), 32767);
  EXPECT_EQ(AnnoMessagePointY(reached->lParam), -32768);
  // The tool lives on this function's stack while the view belongs to the fixture, so the view has
  // to let go of the pointer before the tool is destroyed.
  View().SetCurrentTool(nullptr);
}

// ---- Key shortcuts ------------------------------------------------------------------------------

AnnoKeyEvent Key(uint32_t key, std::initializer_list<AnnoKeyModifier> modifiers) {
  AnnoKeyEvent event;
  event.key = key;
  for (AnnoKeyModifier modifier : modifiers) event.Add(modifier);
  return event;
}

constexpr uint32_t kKeyEscape = 2;
constexpr uint32_t kKeyY = 633;
constexpr uint32_t kKeyZ = 634;

TEST_F(LocalViewTest, ControlZUndoesAndControlYOrControlShiftZRedoInTheAnnotationModes) {
  enum class Expect { kNothing, kUndo, kRedo };
  struct Case {
    const char* name;
    uint32_t mode;
    bool undone_first;  // the stroke is already undone, so that a redo shows
    AnnoKeyEvent key;
    Expect expect;
    uint32_t result;
  };
  const std::vector<Case> cases = {
      {"Control+Z", 0, false, Key(kKeyZ, {kAnnoKeyModifierControl}), Expect::kUndo, 0},
      {"Control+Z, second annotation", 1, false, Key(kKeyZ, {kAnnoKeyModifierControl}),
       Expect::kUndo, 0},
      {"Control+Z, mode 3", 3, false, Key(kKeyZ, {kAnnoKeyModifierControl}), Expect::kUndo, 0},
      {"Control+Z on the whiteboard", 2, false, Key(kKeyZ, {kAnnoKeyModifierControl}),
       Expect::kNothing, 0},
      {"Control+Shift+Z", 0, true, Key(kKeyZ, {kAnnoKeyModifierControl, kAnnoKeyModifierShift}),
       Expect::kRedo, 0},
      {"Control+Y", 0, true, Key(kKeyY, {kAnnoKeyModifierControl}), Expect::kRedo, 0},
      {"Command+Z is no shortcut", 0, false, Key(kKeyZ, {kAnnoKeyModifierCommand}),
       Expect::kNothing, 0},
      {"Z alone", 0, false, Key(kKeyZ, {}), Expect::kNothing, 0},
      {"Y alone", 0, true, Key(kKeyY, {}), Expect::kNothing, 0},
      {"Escape is the host's", 0, false, Key(kKeyEscape, {}), Expect::kNothing, 124008},
      {"Escape on the whiteboard", 2, false, Key(kKeyEscape, {}), Expect::kNothing, 124008},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The mode is fixed when the view is built, so each case starts with a new view and document,
    // and no stroke or undo step carries over from the case before.
    Destroy();
    Build({.mode = c.mode});
    CAnnoRefPtr<CAnnoObj> stroke = Stroke({{10, 20}, {50, 20}});
    uint8_t handled = 0;
    // (A presenter's view on the whiteboard refuses the document's reports; the stroke is added.)
    document_->DoCommand(1, reinterpret_cast<uintptr_t>(stroke.Get()), handled);
    // Command 29 takes the added stroke off the page again, so LiveCount goes from 1 to 0 and a
    // redo has something to bring back.
    if (c.undone_first) document_->DoCommand(29, 0, handled);
    // Checks the starting point. Without it an undo case whose stroke was never added would find 0
    // live objects and pass for the wrong reason.
    ASSERT_EQ(document_->CurrentPage()->Objects()->LiveCount(), c.undone_first ? 0u : 1u);
    const uint32_t live_before = document_->CurrentPage()->Objects()->LiveCount();
    bool key_handled = false;
    bool post_key_up = false;
    EXPECT_EQ(View().OnKeyEvent(c.key, key_handled, post_key_up), c.result);
    const uint32_t live = document_->CurrentPage()->Objects()->LiveCount();
    switch (c.expect) {
      case Expect::kNothing:
        // Compared with the count before the key, because the start differs: "Z alone" must stay
        // at 1, "Y alone" at 0.
        EXPECT_EQ(live, live_before);
        break;
      case Expect::kUndo:
        EXPECT_EQ(live, 0u);
        break;
      case Expect::kRedo:
        EXPECT_EQ(live, 1u);
        break;
    }
  }
}

TEST_F(LocalViewTest, EveryKeyEndsWithTheControlAndShiftStateForTheTool) {
  struct Case {
    const char* name;
    AnnoKeyEvent key;
    uint32_t control_message;
    uint32_t shift_message;
  };
  const std::vector<Case> cases = {
      {"no modifiers, unknown key", Key(4, {}), kAnnoMsgKeyUp, kAnnoMsgKeyUp},
      {"Control", Key(kKeyZ, {kAnnoKeyModifierControl}), kAnnoMsgKeyDown, kAnnoMsgKeyUp},
      {"Shift", Key(0, {kAnnoKeyModifierShift}), kAnnoMsgKeyUp, kAnnoMsgKeyDown},
      {"Command and Option are neither", Key(0, {kAnnoKeyModifierCommand, kAnnoKeyModifierOption}),
       kAnnoMsgKeyUp, kAnnoMsgKeyUp},
  };
  Build();
  View().SetCurrentTool(&Tool(1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tool(1).messages.clear();
    bool handled = false;
    bool post_key_up = false;
    View().OnKeyEvent(c.key, handled, post_key_up);
    // Exactly two messages, the control state first and then the shift state, whether or not a
    // modifier is held. A modifier that is up is reported as a key-up, so a tool that missed a
    // release is put right by the next key. Control+Z is a shortcut as well, yet it adds no third
    // message.
    ASSERT_EQ(Tool(1).messages.size(), 2u);
    EXPECT_EQ(Tool(1).messages[0].message, c.control_message);
    EXPECT_EQ(Tool(1).messages[0].wParam, 0x11u);
    EXPECT_EQ(Tool(1).messages[1].message, c.shift_message);
    EXPECT_EQ(Tool(1).messages[1].wParam, 0x10u);
    EXPECT_EQ(Tool(1).messages[1].lParam, 0u);
  }
}

TEST_F(LocalViewTest, AKeyReleaseRepeatsNoShortcut) {
  Build();
  CAnnoRefPtr<CAnnoObj> stroke = Stroke({{10, 20}, {50, 20}});
  uint8_t handled = 0;
  document_->DoCommand(1, reinterpret_cast<uintptr_t>(stroke.Get()), handled);
  AnnoKeyEvent release = Key(kKeyZ, {kAnnoKeyModifierControl});
  // Same key and modifier as the undo shortcut, differing only in this flag. If releases counted,
  // one press and release of Control+Z would undo two steps.
  release.is_key_up = 1;
  bool key_handled = false;
  bool post_key_up = false;
  EXPECT_EQ(View().OnKeyEvent(release, key_handled, post_key_up), 0u);
  EXPECT_EQ(document_->CurrentPage()->Objects()->LiveCount(), 1u);
}

TEST_F(LocalViewTest, KeyCommandsOtherThanUndoAndRedoAreIgnored) {
  Build();
  bool handled = false;
  // Command 1 is the one other tests hand to the document to add an object, with a pointer as its
  // argument. A key command has no such argument, so it must not get through to the document.
  for (uint32_t command : {0u, 1u, 15u, 23u, 56u}) {
    EXPECT_EQ(View().OnKeyCommand(command, handled), 0u);
  }
  EXPECT_TRUE(observer_.events.empty());  // no document command ran
  EXPECT_EQ(View().OnKeyCommand(20, handled), 0u);
  // This test added nothing that could be undone, so the proof that command 20 got through is the
  // document's report, not a change on the page.
  EXPECT_FALSE(observer_.Of(8).empty());  // the document reported after its undo
}

// ---- Window notifications -----------------------------------------------------------------------

class LocalViewWindowNoticeTest : public LocalViewTest {
 protected:
  // The application's answer to view event 1: the tool of that type becomes current.
  void BuildSelecting() {
    Build();
    // The view asks for a tool with event 1, whose data is the tool type, and the switch is made
    // in this callback. SetCurrentTool therefore runs while OnWindowEvent is still on the stack,
    // and the view must have its state in order before it sends the event.
    observer_.on_event = [this](uint32_t id, const tagAnnoViewEvent& record) {
      if (id == 1) View().SetCurrentTool(&Tool(static_cast<uint32_t>(record.data)));
    };
  }
  void Select(uint32_t previous, uint32_t current) {
    // Two switches in a row make the first tool the previous one. Forget() then drops what they
    // recorded, so a case sees just the events of its own notice.
    View().SetCurrentTool(&Tool(previous));
    View().SetCurrentTool(&Tool(current));
    Forget();
  }
};

TEST_F(LocalViewWindowNoticeTest, PenNoticesSwitchBetweenThePensAndKeepThePreviousTool) {
  struct Case {
    const char* name;
    uint32_t notice;
    uint32_t previous;
    uint32_t current;
    std::vector<ViewEventRecord> events;
    uint32_t current_after;
    uint32_t previous_after;
  };
  // Notices 2 and 3 swap tools 1 and 30 without touching the previous tool: from 30 with 5 before
  // it, notice 2 gives 1 and still 5, where an ordinary switch would leave 30. Notices 4 and 5 are
  // ordinary switches: from 2 to the eraser 7 the previous tool becomes 2, and a second notice 4
  // would go back to it.
  const std::vector<Case> cases = {
      {"thickness pen ends", 2, 5, 30, {{1, 1, 0}}, 1, 5},
      {"not the thickness pen", 2, 5, 1, {}, 1, 5},
      {"smooth pen ends", 3, 5, 1, {{1, 30, 0}}, 30, 5},
      {"not the smooth pen", 3, 5, 2, {}, 2, 5},
      {"eraser from a pen", 4, 5, 2, {{1, 7, 0}}, 7, 2},
      {"eraser back to the previous tool", 4, 5, 7, {{1, 5, 0}}, 5, 7},
      {"back to the previous tool", 5, 9, 2, {{1, 9, 0}}, 9, 2},
  };
  BuildSelecting();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Select(c.previous, c.current);
    EXPECT_EQ(View().OnWindowEvent(c.notice), 0u);
    std::vector<ViewEventRecord> selections = observer_.Of(1);
    EXPECT_EQ(selections, c.events);
    EXPECT_EQ(View().GetToolType(), c.current_after);
    EXPECT_EQ(View().PreviousToolType(), c.previous_after);
  }
}

TEST_F(LocalViewWindowNoticeTest, OtherNoticesReportRedrawOrPresent) {
  struct Case {
    uint32_t notice;
    int32_t event;  // -1: none
    uint32_t result;
  };
  BuildSelecting();
  ASSERT_EQ(View().CreateWindow(false), 0u);
  // Notice 10 is accepted but reports nothing, so its result is 0 without an event. 0 and 11 lie
  // just outside the accepted numbers and give 1.
  for (const Case& c : {Case{1, 10, 0}, Case{6, 15, 0}, Case{9, 18, 0}, Case{10, -1, 0},
                        Case{0, -1, 1}, Case{11, -1, 1}}) {
    SCOPED_TRACE(c.notice);
    Forget();
    EXPECT_EQ(View().OnWindowEvent(c.notice), c.result);
    if (c.event < 0) {
      EXPECT_TRUE(observer_.events.empty());
    } else {
      EXPECT_EQ(observer_.events,
                (std::vector<ViewEventRecord>{{static_cast<uint32_t>(c.event), 0, 0}}));
    }
  }
  // 7 redraws, 8 presents.
  Smudge(Layer(View::kMainLayer), 5, 5);
  EXPECT_EQ(View().OnWindowEvent(7), 0u);
  // The smudge belongs to no object in the document, so it disappears only if the layer is cleared
  // before the page is drawn.
  EXPECT_FALSE(Painted(Layer(View::kMainLayer), 5, 5));
  // Compared as a difference because the steps above may already have presented.
  const int presents = compositor_->presents;
  EXPECT_EQ(View().OnWindowEvent(8), 0u);
  EXPECT_EQ(compositor_->presents, presents + 1);

  View().observer = nullptr;
  // Notice 1 succeeded above; with no observer to take its event it must fail rather than pass
  // silently.
  EXPECT_EQ(View().OnWindowEvent(1), 1u);
}

// ---- Window geometry ----------------------------------------------------------------------------

TEST_F(LocalViewTest, AMovedWindowStoresItsPlaceAndTheSecondAnnotationTellsTheHost) {
  BuildWithCanvas({.mode = 1});
  View().SetCurrentTool(&Tool(1));
  // Sets the stored place to the origin, so the next two calls are compared with a known
  // rectangle.
  View().canvas_frame.rect = {0, 0, kCanvasWidth, kCanvasHeight};
  Forget();
  EXPECT_EQ(View().OnWindowPlacementChanged(true), 0u);  // minimised
  window_->content_rect = {0, 0, 40, 40};                // same place, other size
  EXPECT_EQ(View().OnWindowPlacementChanged(false), 0u);
  // Neither call may end the tool's edit: a minimised window or an unchanged origin is not a move.
  EXPECT_TRUE(journal_.empty());

  window_->content_rect = {100, 50, 164, 98};
  EXPECT_EQ(View().OnWindowPlacementChanged(false), 0u);
  EXPECT_EQ(View().canvas_frame.rect.left, 100);
  EXPECT_EQ(View().canvas_frame.rect.bottom, 98);
  // The edit ends before anything else in the journal.
  EXPECT_EQ(journal_.front(), "tool1.EndEditing");
  // Event 20 carries a code and the window number. The code is 4 for a move, 5 for a resize and 6
  // for closing, as the tests below show.
  EXPECT_EQ(
      observer_.Of(20),
      (std::vector<ViewEventRecord>{{20, 4, static_cast<uint64_t>(FakeWindow::kWindowNumber)}}));
}

TEST_F(LocalViewTest, AResizedWindowResizesTheLayers) {
  for (uint32_t mode : {0u, 1u}) {
    SCOPED_TRACE(mode);
    Destroy();
    BuildWithCanvas({.mode = mode});
    window_->content_rect = {0, 0, 32, 24};
    EXPECT_EQ(View().OnWindowResized({32, 24}), 0u);
    EXPECT_EQ(Layer(View::kFeedbackLayer)->Size().width, 32);
    EXPECT_EQ(Layer(View::kMainLayer)->Size().height, 24);
    EXPECT_EQ(compositor_->sizes.back(), AnnoPackSize(32, 24));
    // Both modes resize the layers and the compositor; the report to the host is what mode 1 adds.
    EXPECT_EQ(observer_.Of(20).size(), mode == 1 ? 1u : 0u);
    if (mode == 1) {
      EXPECT_EQ(observer_.Of(20)[0].data, 5u);
    }
  }
}

TEST_F(LocalViewTest, OnlyTheSecondAnnotationReportsItsWindowClosing) {
  Build();
  EXPECT_EQ(View().OnWindowWillClose(), 0u);
  EXPECT_TRUE(observer_.events.empty());
  Destroy();
  Build({.mode = 1});
  EXPECT_EQ(View().OnWindowWillClose(), 1u);  // no window
  ASSERT_EQ(View().CreateWindow(false), 0u);
  // Drops what creating the window recorded, since the whole event list is compared below.
  Forget();
  EXPECT_EQ(View().OnWindowWillClose(), 0u);
  EXPECT_EQ(
      observer_.events,
      (std::vector<ViewEventRecord>{{20, 6, static_cast<uint64_t>(FakeWindow::kWindowNumber)}}));
}

TEST_F(LocalViewTest, MovingToAScreenOfTwiceTheScaleRescalesTheLayers) {
  BuildWithCanvas();
  const uint32_t screen_number =
      port::ui::add_screen({1920, 0, 1000, 800}, {1920, 0, 1000, 775}, 2.0);
  ASSERT_NE(screen_number, 0u);
  std::optional<port::ui::Screen> wide;
  for (const port::ui::Screen& screen : port::ui::Screen::screens()) {
    // The match is copied out of the loop, so the pointer given to OnScreenChanged does not depend
    // on how long the list lives.
    if (screen.screen_number() == screen_number) wide = screen;
  }
  ASSERT_TRUE(wide.has_value());
  EXPECT_EQ(View().OnScreenChanged(&*wide), 0u);
  EXPECT_EQ(GetDpiScale().BackingScale(), 2.0f);
  // Layer sizes are in pixels: the canvas keeps its size in points and each layer doubles. The
  // transform has to follow, or drawing would fill just a quarter of the new layer.
  EXPECT_EQ(Layer(View::kMainLayer)->Size().width, 2 * kCanvasWidth);
  EXPECT_EQ(Layer(View::kFeedbackLayer)->Size().height, 2 * kCanvasHeight);
  EXPECT_FLOAT_EQ(View().GetTransform().a, 2.0f);

  view_->window.reset();
  EXPECT_EQ(View().OnScreenChanged(&*wide), 1u);
}

TEST_F(LocalViewTest, TheToolRecordIsKeptAndViewEventsAreRelayed) {
  Build();
  const uint32_t record[4] = {1, 2, 3, 4};
  EXPECT_EQ(View().SetToolRecord(record), 0u);
  EXPECT_EQ(View().ToolRecord(), (std::array<uint32_t, 4>{1, 2, 3, 4}));
  const uint64_t words[2] = {7, 8};
  EXPECT_EQ(View().ForwardViewEvent(17, words), 0u);
  // The two words become the two values of the event, and the id 17 passes through unchanged.
  EXPECT_EQ(observer_.events, (std::vector<ViewEventRecord>{{17, 7, 8}}));
  View().observer = nullptr;
  EXPECT_EQ(View().ForwardViewEvent(17, words), 1u);
}

}  // namespace
}  // namespace anno_view_test
