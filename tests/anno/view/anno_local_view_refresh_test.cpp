// What each document event makes the local view redraw or clear, for the presenter and for an
// attendee; the name tag of a received object; the 60 ms merge of redraw requests; the attendee's
// redraw after the presenter's acknowledgements; and the fading of transient objects.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "anno/doc/anno_objs.h"
#include "engine/anno_ms_clock.h"
#include "engine/anno_timer.h"
#include "tests/anno/view/anno_local_view_fixture.h"

namespace anno_view_test {
namespace {

using View = CAnnoLocalViewImpl;
using Kind = AnnoDocEventKind;

// An object that counts how often the document draws it: one per redraw.
class CountingObj final : public CAnnoObj {
 public:
  CountingObj() : CAnnoObj(AnnoObjKind::kPen) {}
  void Destroy() override { delete this; }
  uint32_t Draw(CAnnoDeviceContext*) override {
    ++draws;
    return 0;
  }
  uint32_t UpdateBounds() override { return 0; }
  uint32_t UpdateGeometry() override { return 0; }

  int draws = 0;
};

class LocalViewRefreshTest : public LocalViewTest {
 protected:
  // A canvas whose document holds a counting object on its current page (the viewer document's,
  // on an attendee).
  void BuildCounting(const ViewSetup& setup = {}) {
    BuildWithCanvas(setup);
    counter_ = MakeAnnoRef<CountingObj>();
    CAnnoDoc& doc = setup.sharer ? *document_ : static_cast<CAnnoDoc&>(*viewer_);
    ASSERT_EQ(doc.InsertObj(*doc.CurrentPage(), counter_.Get()), 0u);
  }
  int Redraws() const { return counter_->draws; }

  CAnnoRefPtr<CountingObj> counter_;
};

tagAnnoDocEvent Event(uint32_t received = 0, CAnnoObj* object = nullptr) {
  tagAnnoDocEvent event;
  event.received = received;
  event.object = object;
  event.user_id = 0x5400;
  event.page_id = 0x77;
  return event;
}

// ---- The presenter's table ----------------------------------------------------------------------

TEST_F(LocalViewRefreshTest, EachDocumentEventRedrawsTheMainLayerAtOnceMergedOrNotAtAll) {
  enum class Redraw { kNone, kNow, kMerged, kObjectOnly };
  struct Case {
    const char* name;
    Kind kind;
    uint32_t received;
    bool with_object;
    Redraw redraw;
    uint32_t result;
  };
  const std::vector<Case> cases = {
      {"page added", Kind::kAddPage, 0, false, Redraw::kNow, 0},
      {"page switched", Kind::kSwitchWhiteboard, 1, false, Redraw::kNow, 0},
      {"object added", Kind::kAddObj, 0, true, Redraw::kObjectOnly, 0},
      {"object added without object", Kind::kAddObj, 0, false, Redraw::kNone, 1},
      {"object removed here", Kind::kRemoveObj, 0, false, Redraw::kNow, 0},
      {"object removed by a PDU", Kind::kRemoveObj, 1, false, Redraw::kMerged, 0},
      {"object restored by a PDU", Kind::kRestoreObj, 1, false, Redraw::kMerged, 0},
      {"editing began", Kind::kBeginEditObj, 0, false, Redraw::kNow, 0},
      {"page entry unmarked", Kind::kEndEditPageObj, 0, false, Redraw::kNow, 0},
      {"change redone", Kind::kRedoChangeObj, 0, false, Redraw::kNow, 0},
      {"change done", Kind::kChangeObj, 0, true, Redraw::kNow, 0},
      {"change done without object", Kind::kChangeObj, 0, false, Redraw::kNone, 1},
      {"change undone", Kind::kUndoChangeObj, 0, false, Redraw::kNow, 0},
      {"one user's removed", Kind::kRemoveUserObj, 0, false, Redraw::kNow, 0},
      {"others' restored by a PDU", Kind::kRestoreOthersObj, 1, false, Redraw::kMerged, 0},
      {"all removed", Kind::kRemoveAllObj, 0, false, Redraw::kNow, 0},
      {"all restored here", Kind::kRestoreAllObj, 0, false, Redraw::kNow, 0},
      {"all restored by a PDU", Kind::kRestoreAllObj, 1, false, Redraw::kMerged, 0},
      {"page synchronised", Kind::kSyncPage, 0, false, Redraw::kNone, 0},
      {"object acknowledged", Kind::kAddObjAck, 0, false, Redraw::kNone, 0},
      {"host removed all", Kind::kRemoveAllObjByHost, 0, false, Redraw::kNone, 0},
      {"host restored all", Kind::kRestoreAllObjByHost, 0, false, Redraw::kNone, 0},
      {"unused 32", Kind::kUnused32, 0, false, Redraw::kNone, 0},
      {"draw request", Kind::kDocRequestDraw, 0, false, Redraw::kNone, 0},
      {"draw acknowledgement", Kind::kDocRequestDrawAck, 0, false, Redraw::kNone, 0},
      {"arrow added", Kind::kAddArrow, 0, true, Redraw::kNone, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Destroy();
    BuildCounting();
    CAnnoLayer* main = Layer(View::kMainLayer);
    Smudge(main, 5, 5);
    CAnnoRefPtr<CAnnoObj> stroke = Stroke({{10, 20}, {50, 20}});
    const uint32_t result =
        View().OnDocEvent(c.kind, Event(c.received, c.with_object ? stroke.Get() : nullptr));
    // Arrows draw themselves; a stroke handed in as one says it has no device context.
    if (c.kind != Kind::kAddArrow) {
      EXPECT_EQ(result, c.result);
    }
    const int now = Redraws();
    const bool smudged_now = Painted(main, 5, 5);
    advance(View::kRefreshMergePeriodMs);
    switch (c.redraw) {
      case Redraw::kNone:
        EXPECT_EQ(Redraws(), 0);
        EXPECT_TRUE(Painted(main, 5, 5));
        EXPECT_FALSE(main->IsDirty());
        break;
      case Redraw::kNow:
        EXPECT_EQ(now, 1);
        EXPECT_FALSE(smudged_now);
        EXPECT_EQ(Redraws(), 1);
        break;
      case Redraw::kMerged:
        EXPECT_EQ(now, 0);
        EXPECT_TRUE(smudged_now);
        EXPECT_EQ(Redraws(), 1);
        EXPECT_FALSE(Painted(main, 5, 5));
        break;
      case Redraw::kObjectOnly:
        EXPECT_EQ(Redraws(), 0);
        EXPECT_TRUE(Painted(main, 5, 5));
        EXPECT_TRUE(Painted(main, 30, 20));
        EXPECT_TRUE(main->IsDirty());
        break;
    }
  }
}

// ---- Redrawing only where one object went ------------------------------------------------------

class LocalViewAreaRedrawTest : public LocalViewTest {
 protected:
  // Every byte of the main layer.
  std::vector<uint8_t> MainPixels() {
    std::vector<uint8_t> bytes;
    CAnnoLayer* main = Layer(View::kMainLayer);
    for (int y = 0; y < kCanvasHeight; ++y) {
      for (int x = 0; x < kCanvasWidth; ++x) {
        const Pixel p = PixelOf(main, x, y);
        bytes.insert(bytes.end(), p.begin(), p.end());
      }
    }
    return bytes;
  }
  void Add(const CAnnoRefPtr<CAnnoObj>& object) {
    tagAnnoDocEvent event;
    event.object = object.Get();
    event.page_id = document_->CurrentPageId();
    ASSERT_EQ(document_->AddObj(event), 0u);
  }
  uint32_t Change(bool remove, CAnnoObj* object) {
    tagAnnoDocEvent event;
    event.object = object;
    event.page_id = document_->CurrentPageId();
    uint32_t count = 0;
    return remove ? document_->RemoveObj(event, count) : document_->RestoreObj(event, count);
  }
};

// Removing or restoring one object redraws only the pixels its drawing covered: they are cleared
// and every object that reaches them drawn again, clipped there, so that translucent strokes are
// not laid twice. The result equals a full redraw of the page, byte for byte give or take 1 for
// rounding, and the rest of the layer is left alone.
TEST_F(LocalViewAreaRedrawTest, RemovingOrRestoringAnObjectRedrawsItsAreaAsAFullRedrawWould) {
  constexpr int kTolerance = 1;
  BuildWithCanvas();
  const CAnnoRefPtr<CAnnoObj> removed = Stroke({{8, 10}, {30, 10}});
  const CAnnoRefPtr<CAnnoObj> crossing = Stroke({{20, 2}, {20, 40}});
  const CAnnoRefPtr<CAnnoObj> shading =
      Stroke({{4, 18}, {44, 18}, {40, 30}}, AnnoObjKind::kHighlighter, 0.5f);
  const CAnnoRefPtr<CAnnoObj> smooth =
      Stroke({{2, 22}, {16, 30}, {34, 20}, {46, 26}}, AnnoObjKind::kSmoothPen, 0.6f);
  const CAnnoRefPtr<CAnnoObj> far_away = Stroke({{52, 44}, {62, 44}});
  for (const auto* object : {&removed, &crossing, &shading, &smooth, &far_away}) Add(*object);
  CAnnoDeviceContext* context = Layer(View::kMainLayer)->DeviceContext();
  ASSERT_NE(context, nullptr);

  for (const bool remove : {true, false}) {
    SCOPED_TRACE(remove ? "removed" : "restored");
    context->ResetDirtyRect();
    Consume(Layer(View::kMainLayer));
    ASSERT_EQ(Change(remove, removed.Get()), 0u);
    EXPECT_TRUE(Layer(View::kMainLayer)->IsDirty());
    // Only the area was marked for presenting: the far stroke's corner is outside it.
    const tagAnnoRect dirty = context->DirtyRect();
    EXPECT_GT(dirty.right - dirty.left, 0);
    EXPECT_LT(dirty.right, kCanvasWidth);
    EXPECT_GT(dirty.bottom, kCanvasHeight - 10);  // device rows run upward: y 10 is row 37
    EXPECT_GT(dirty.top, 0);
    // The crossing stroke is still drawn where it crosses the removed one.
    EXPECT_TRUE(Painted(Layer(View::kMainLayer), 20, 10));
    EXPECT_EQ(Painted(Layer(View::kMainLayer), 26, 10), !remove);
    const std::vector<uint8_t> partial = MainPixels();
    ASSERT_EQ(View().Refresh(), 0u);
    const std::vector<uint8_t> full = MainPixels();
    ASSERT_EQ(partial.size(), full.size());
    int worst = 0;
    size_t worst_at = 0;
    for (size_t i = 0; i < full.size(); ++i) {
      const int difference = std::abs(int{partial[i]} - int{full[i]});
      if (difference > worst) {
        worst = difference;
        worst_at = i;
      }
    }
    EXPECT_LE(worst, kTolerance) << "pixel " << worst_at / 4 % kCanvasWidth << ", "
                                 << worst_at / 4 / kCanvasWidth;
  }
}

TEST_F(LocalViewRefreshTest, AChangeStillBeingEditedAndAnUndoneChange) {
  BuildCounting();
  View().SetCurrentTool(&Tool(9));
  CAnnoRefPtr<CAnnoObj> stroke = Stroke({{10, 20}, {50, 20}});
  stroke->SetEditingFlag(true);
  Forget();
  EXPECT_EQ(View().OnDocEvent(Kind::kChangeObj, Event(0, stroke.Get())), 0u);
  EXPECT_EQ(Redraws(), 0);  // the editing tool draws it
  EXPECT_EQ(View().OnDocEvent(Kind::kUndoChangeObj, Event()), 0u);
  EXPECT_EQ(journal_, Journal{"tool9.EndEditing"});
  EXPECT_EQ(Redraws(), 1);
  // A removal made here ends the tool's edit before the redraw too.
  Forget();
  View().OnDocEvent(Kind::kRemoveObj, Event());
  EXPECT_EQ(journal_, Journal{"tool9.EndEditing"});
}

TEST_F(LocalViewRefreshTest, ArrowEventsRedrawEverythingInTheSecondAnnotationOrWhenAsked) {
  struct Case {
    const char* name;
    uint32_t mode;
    uint32_t flags;
    uint32_t received;
    int redraws_now;
    int redraws_after_tick;
  };
  for (const Case& c :
       {Case{"over the shared screen", 0, 0, 0, 0, 0}, Case{"second annotation", 1, 0, 0, 1, 1},
        Case{"flag 8, here", 0, 8, 0, 1, 1}, Case{"flag 8, by a PDU", 0, 8, 1, 0, 1}}) {
    SCOPED_TRACE(c.name);
    Destroy();
    BuildCounting({.mode = c.mode, .flags = c.flags});
    CAnnoRefPtr<CAnnoObj> stroke = Stroke({{10, 20}, {50, 20}});
    View().OnDocEvent(Kind::kChangeArrow, Event(c.received, stroke.Get()));
    EXPECT_EQ(Redraws(), c.redraws_now);
    advance(View::kRefreshMergePeriodMs);
    EXPECT_EQ(Redraws(), c.redraws_after_tick);
  }
}

TEST_F(LocalViewRefreshTest, PageEventsReportThePageTheNumberAndTheCount) {
  BuildCounting();
  uint8_t handled = 0;
  ASSERT_EQ(document_->DoCommand(38, 0, handled), 0u);  // a second page, now current
  CAnnoPage* second = document_->CurrentPage();
  ASSERT_EQ(second->PageNumber(), 2u);
  Forget();
  EXPECT_EQ(View().OnDocEvent(Kind::kAddPage, Event()), 0u);
  std::vector<ViewEventRecord> changes = observer_.Of(12);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].words, (std::array<uint32_t, 4>{1, 0x77, 2, 2}));

  // A removal reports a second time: code 4 and the page now shown.
  Forget();
  EXPECT_EQ(View().OnDocEvent(Kind::kRemovePage, Event()), 0u);
  changes = observer_.Of(12);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].words, (std::array<uint32_t, 4>{2, 0x77, 2, 2}));
  EXPECT_EQ(changes[1].words, (std::array<uint32_t, 4>{4, second->GetPageId(), 2, 2}));

  View().observer = nullptr;
  EXPECT_EQ(View().OnDocEvent(Kind::kRestorePage, Event()), 1u);
}

TEST_F(LocalViewRefreshTest, UserEventsBecomeViewEvents) {
  BuildCounting();
  struct Case {
    Kind kind;
    uint32_t event;
  };
  for (const Case& c : {Case{Kind::kUnused31, 11}, Case{Kind::kRemoveAllObjByHostNotice, 23},
                        Case{Kind::kRestoreAllObjByHostNotice, 24}}) {
    SCOPED_TRACE(c.event);
    Forget();
    EXPECT_EQ(View().OnDocEvent(c.kind, Event()), 0u);
    EXPECT_EQ(observer_.events, (std::vector<ViewEventRecord>{{c.event, 0x5400, 0}}));
  }
  View().observer = nullptr;
  EXPECT_EQ(View().OnDocEvent(Kind::kUnused31, Event()), 1u);
}

TEST_F(LocalViewRefreshTest, AReceivedObjectShowsItsAuthorsNameBesideIt) {
  BuildCounting();
  name_tags_->names[0x5400] = L"Ada";
  CAnnoRefPtr<CAnnoObj> stroke = Stroke({{10, 20}, {50, 20}});
  EXPECT_EQ(View().OnDocEvent(Kind::kAddObj, Event(1, stroke.Get())), 0u);
  FakeNameTag& tag = name_tags_->tags[0x5400];
  ASSERT_EQ(tag.moves.size(), 1u);
  const tagAnnoPointF label = stroke->GetLabelPoint();
  EXPECT_FLOAT_EQ(tag.moves[0].x, label.x);
  EXPECT_FLOAT_EQ(tag.moves[0].y, label.y + 5);
  EXPECT_EQ(tag.shows, std::vector<bool>{true});  // hidden again after a while

  // A local object shows no tag; an author without a name gets none and the view asks for it.
  EXPECT_EQ(View().OnDocEvent(Kind::kAddObj, Event(0, stroke.Get())), 0u);
  EXPECT_EQ(tag.moves.size(), 1u);
  tagAnnoDocEvent unnamed = Event(1, stroke.Get());
  unnamed.user_id = 0x9900;
  Forget();
  EXPECT_EQ(View().OnDocEvent(Kind::kAddObj, unnamed), 1u);
  EXPECT_EQ(observer_.events, (std::vector<ViewEventRecord>{{21, 0x9900, 0}}));
  EXPECT_TRUE(Painted(Layer(View::kMainLayer), 30, 20));  // drawn all the same
}

TEST_F(LocalViewRefreshTest, ViewsOfOtherModesRefuseEveryEvent) {
  struct Case {
    const char* name;
    uint32_t mode;
    bool sharer;
  };
  for (const Case& c :
       {Case{"presenter on the whiteboard", 2, true}, Case{"presenter in mode 4", 4, true},
        Case{"attendee of the second annotation", 1, false},
        Case{"attendee in mode 3", 3, false}}) {
    SCOPED_TRACE(c.name);
    Destroy();
    Build({.mode = c.mode, .sharer = c.sharer});
    for (Kind kind : {Kind::kAddPage, Kind::kAddObj, Kind::kAddObjAck, Kind::kUnused31}) {
      EXPECT_EQ(View().OnDocEvent(kind, Event()), 1u);
    }
  }
}

// ---- An attendee's view -------------------------------------------------------------------------

TEST_F(LocalViewRefreshTest, AnAttendeeRedrawsOnlyForReceivedPagesAndClearsForRemovedStrokes) {
  struct Case {
    const char* name;
    Kind kind;
    uint32_t received;
    bool redrawn;
    bool cleared;
  };
  const std::vector<Case> cases = {
      {"received page", Kind::kAddPage, 1, true, true},
      {"own page", Kind::kAddPage, 0, false, false},
      {"received switch", Kind::kSwitchWhiteboard, 1, true, true},
      {"object added", Kind::kAddObj, 1, false, false},
      {"own strokes removed", Kind::kRemoveUserObj, 1, false, true},
      {"all removed", Kind::kRemoveAllObj, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Destroy();
    BuildCounting({.sharer = false});
    CAnnoLayer* feedback = Layer(View::kFeedbackLayer);
    Smudge(feedback, 5, 5);
    CAnnoRefPtr<CAnnoObj> stroke = Stroke({{10, 20}, {50, 20}});
    EXPECT_EQ(View().OnDocEvent(c.kind, Event(c.received, stroke.Get())), 0u);
    EXPECT_EQ(Redraws(), c.redrawn ? 1 : 0);
    EXPECT_EQ(Painted(feedback, 5, 5), !c.cleared);
    EXPECT_FALSE(Painted(feedback, 30, 20));  // an attendee draws no received object itself
  }
}

TEST_F(LocalViewRefreshTest, TheDrawAcknowledgementHandsTheHostsScaleOn) {
  BuildCounting({.sharer = false});
  tagAnnoDocEvent event = Event(1);
  event.scale = 2.0f;
  EXPECT_EQ(View().OnDocEvent(Kind::kDocRequestDrawAck, event), 0u);
  ASSERT_EQ(observer_.Of(7).size(), 1u);
  EXPECT_EQ(*reinterpret_cast<const float*>(static_cast<uintptr_t>(observer_.Of(7)[0].data)), 2.0f);
  View().observer = nullptr;
  EXPECT_EQ(View().OnDocEvent(Kind::kDocRequestDrawAck, event), 1u);
}

// ---- The 60 ms merge ----------------------------------------------------------------------------

TEST_F(LocalViewRefreshTest, RequestsWithinOneTickBecomeOneRedrawAtTheTick) {
  BuildCounting();
  advance(10);
  View().RequestRefresh();
  View().OnRefreshRequested();
  View().OnDocEvent(Kind::kRestoreAllObj, Event(1));
  advance(View::kRefreshMergePeriodMs - 11);
  EXPECT_EQ(Redraws(), 0);
  advance(1);
  EXPECT_EQ(Redraws(), 1);
  advance(3 * View::kRefreshMergePeriodMs);
  EXPECT_EQ(Redraws(), 1);  // nothing was asked since
  // A request from another thread is merged the same way.
  std::thread([this] { View().RequestRefresh(); }).join();
  advance(View::kRefreshMergePeriodMs);
  EXPECT_EQ(Redraws(), 2);
}

// ---- The attendee's acknowledgement throttle ----------------------------------------------------

class LocalViewAttendeeThrottleTest : public LocalViewRefreshTest {
 protected:
  void SetUp() override {
    LocalViewRefreshTest::SetUp();
    BuildCounting({.sharer = false});
  }
  // The presenter's acknowledgement of a PDU stamped `age` ms ago, with its rate byte.
  void Acknowledge(uint32_t age, uint32_t rate = 10) {
    tagAnnoDocEvent event = Event(1);
    event.ack_time = AnnoMsClockNow() - age;
    event.ack_value = rate;
    EXPECT_EQ(View().OnDocEvent(Kind::kAddObjAck, event), 0u);
  }
};

TEST_F(LocalViewAttendeeThrottleTest, AnAcknowledgementThirtyMillisecondsOldWaits340) {
  Acknowledge(30);
  EXPECT_EQ(View().PendingAttendeeRefreshes(), 1u);
  // 1000 / 10 + 8 x 30 = 340 ms; the controller looks every 50 ms, so at 350.
  advance(349);
  EXPECT_EQ(Redraws(), 0);
  advance(1);
  EXPECT_EQ(Redraws(), 1);
  EXPECT_EQ(View().PendingAttendeeRefreshes(), 0u);
  advance(500);
  EXPECT_EQ(Redraws(), 1);
}

TEST_F(LocalViewAttendeeThrottleTest, TwoAcknowledgementsGiveOneRedrawAfterTheLater) {
  Acknowledge(0);   // due after 100 ms
  Acknowledge(50);  // due after 100 + 400 ms
  advance(499);
  EXPECT_EQ(Redraws(), 0);
  EXPECT_EQ(View().PendingAttendeeRefreshes(), 1u);  // the first has gone
  advance(1);
  EXPECT_EQ(Redraws(), 1);
  advance(1000);
  EXPECT_EQ(Redraws(), 1);
}

TEST_F(LocalViewAttendeeThrottleTest, NoRedrawInTheMiddleOfTheParticipantsStroke) {
  View().SetCurrentTool(&Tool(1));
  Tool(1).SetDrawing(true);
  Acknowledge(0);
  advance(300);
  EXPECT_EQ(Redraws(), 0);
  EXPECT_EQ(View().PendingAttendeeRefreshes(), 1u);  // not due while the stroke goes on
  // Nor does the merged refresh wipe the stroke.
  View().RequestRefresh();
  advance(View::kRefreshMergePeriodMs);
  EXPECT_EQ(Redraws(), 0);
  Tool(1).SetDrawing(false);
  advance(50);
  EXPECT_EQ(Redraws(), 1);
  EXPECT_EQ(View().PendingAttendeeRefreshes(), 0u);
}

TEST_F(LocalViewAttendeeThrottleTest, ARateOfZeroCountsAsTheUsualTen) {
  Acknowledge(0, 0);
  advance(99);
  EXPECT_EQ(Redraws(), 0);
  advance(1);
  EXPECT_EQ(Redraws(), 1);
  // Only the low byte is the rate: 0x100 is a rate of 0 as well; 50 gives 20 ms.
  Acknowledge(0, 0x100);
  advance(100);
  EXPECT_EQ(Redraws(), 2);
  Acknowledge(0, 50);
  advance(50);
  EXPECT_EQ(Redraws(), 3);
}

// An acknowledgement time the clock cannot have given for a real round trip (ahead of now, or
// far older than any delay) counts as now: the redraw waits 1000 / rate and no more, instead of
// an interval that would hold every later acknowledgement back for weeks. Reported once a view.
TEST_F(LocalViewAttendeeThrottleTest, AnAcknowledgementTimeAheadOrFarBackCountsAsNow) {
  constexpr uint32_t kNowMs = 20'000;
  advance(kNowMs);  // the clock stands well inside its range, away from the wrap
  ASSERT_EQ(AnnoMsClockNow(), kNowMs);
  // Times relative to the clock at each acknowledgement, or stamps no clock reading can be.
  struct Case {
    const char* name;
    int64_t from_now;
    bool relative;
  };
  const Case cases[] = {
      {"one millisecond ahead", 1, true},
      {"five seconds ahead", 5'000, true},
      {"an hour back", -3'600'000, true},
      {"past the clock's range", int64_t{kAnnoMsClockWrapMs} + 7, false},
      {"the largest stamp", 0xFFFFFFFF, false},
  };
  int redraws = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tagAnnoDocEvent event = Event(1);
    const int64_t now = AnnoMsClockNow();
    // An hour back lies before the clock's last wrap: the stamp a clock reading then gave.
    const int64_t stamp = c.relative ? now + c.from_now : c.from_now;
    event.ack_time = static_cast<uint32_t>(stamp < 0 ? stamp + kAnnoMsClockWrapMs : stamp);
    event.ack_value = 10;
    EXPECT_EQ(View().OnDocEvent(Kind::kAddObjAck, event), 0u);
    advance(99);
    EXPECT_EQ(Redraws(), redraws);
    advance(1);
    EXPECT_EQ(Redraws(), ++redraws);
    EXPECT_EQ(View().PendingAttendeeRefreshes(), 0u);
  }
  const std::string text = logs().text();
  const std::string line = "[CAnnoLocalView::ScheduleAttendeeRefresh]";
  const size_t first = text.find(line);
  EXPECT_NE(first, std::string::npos);
  EXPECT_EQ(text.find(line, first + 1), std::string::npos);  // once, not for every acknowledgement
}

// Real delays keep the formula, up to the oldest plausible one.
TEST_F(LocalViewAttendeeThrottleTest, RealDelaysUpToTheOldestPlausibleKeepTheFormula) {
  constexpr uint32_t kOldest = View::kMaxPlausibleAckAgeMs;
  advance(kOldest + 1'000);
  Acknowledge(kOldest);  // waits 100 + 8 x the oldest delay
  const uint32_t interval = 1000 / 10 + 8 * kOldest;
  advance(interval - 50);
  EXPECT_EQ(Redraws(), 0);
  advance(50);
  EXPECT_EQ(Redraws(), 1);
  EXPECT_FALSE(logs().contains("[CAnnoLocalView::ScheduleAttendeeRefresh]"));
}

// The view is made a second before the millisecond clock wraps.
class LocalViewThrottleAtTheWrapTest : public LocalViewRefreshTest {
 protected:
  static constexpr uint32_t kBeforeWrapMs = 1000;
  void SetUp() override {
    LocalViewRefreshTest::SetUp();
    clock().step(kAnnoMsClockWrapMs - kBeforeWrapMs);
    BuildCounting({.sharer = false});
  }
};

TEST_F(LocalViewThrottleAtTheWrapTest, ADelayAcrossTheWrapKeepsItsInterval) {
  // Stamped 50 ms before the clock wrapped, acknowledged 50 ms after it (on a tick of the
  // controller): 100 ms old, a wait of 100 + 800 ms.
  advance(kBeforeWrapMs + 50);
  ASSERT_EQ(AnnoMsClockNow(), 50u);
  tagAnnoDocEvent event = Event(1);
  event.ack_time = kAnnoMsClockWrapMs - 50;
  event.ack_value = 10;
  EXPECT_EQ(View().OnDocEvent(Kind::kAddObjAck, event), 0u);
  advance(899);
  EXPECT_EQ(Redraws(), 0);
  advance(1);
  EXPECT_EQ(Redraws(), 1);
  EXPECT_FALSE(logs().contains("[CAnnoLocalView::ScheduleAttendeeRefresh]"));
}

TEST_F(LocalViewAttendeeThrottleTest, PendingAcknowledgementsDieWithTheView) {
  Acknowledge(0);
  Acknowledge(10);
  document_->RemoveObserver(view_.get());
  viewer_->RemoveObserver(view_.get());
  const size_t timers = AnnoTimerRegistrySize();
  view_.reset();
  EXPECT_EQ(AnnoTimerRegistrySize(), timers - 2);  // the controller's and the merge's
  advance(1000);                                   // no tick reaches the gone view
}

// ---- Fading -------------------------------------------------------------------------------------

class LocalViewFadingTest : public LocalViewRefreshTest {
 protected:
  void SetUp() override {
    LocalViewRefreshTest::SetUp();
    BuildCounting();
  }
  // A fading stroke put in the page's transient collection, as the fading pen does.
  CAnnoRefPtr<CAnnoObj> AddFading(float alpha, AnnoObjKind kind = AnnoObjKind::kFadePen) {
    CAnnoRefPtr<CAnnoObj> stroke = Stroke({{10, 20}, {50, 20}}, kind, alpha);
    uint8_t handled = 0;
    EXPECT_EQ(document_->DoCommand(44, reinterpret_cast<uintptr_t>(stroke.Get()), handled), 0u);
    return stroke;
  }
  static float Alpha(const CAnnoObj& object) {
    return object.LineFormat()->Record().color_line.alpha;
  }
  CAnnoObjs& Fading() { return *document_->CurrentPage()->Transient(); }
};

TEST_F(LocalViewFadingTest, AStrokeFadesInTenthsLeavesOnTheTenthTickAndTheTimerStopsAfter) {
  const size_t timers = AnnoTimerRegistrySize();
  CAnnoRefPtr<CAnnoObj> stroke = AddFading(1.0f);
  CAnnoLayer* fade = Layer(View::kFadeLayer);
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->ZOrder(), 3u);
  EXPECT_FALSE(fade->IsHidden());
  EXPECT_TRUE(View().IsFading());
  EXPECT_EQ(AnnoTimerRegistrySize(), timers + 1);
  EXPECT_EQ(PixelOf(fade, 30, 20)[3], 255);

  for (int tick = 1; tick <= 9; ++tick) {
    SCOPED_TRACE(tick);
    advance(View::kFadePeriodMs);
    const float expected = 1.0f - 0.1f * static_cast<float>(tick);
    EXPECT_NEAR(Alpha(*stroke), expected, 1e-5);
    EXPECT_EQ(Fading().EntryCount(), 1u);
    // The layer is drawn afresh at the new opacity.
    EXPECT_NEAR(PixelOf(fade, 30, 20)[3], 255 * expected, 2.0);
  }
  advance(View::kFadePeriodMs);  // the tenth
  EXPECT_EQ(Fading().EntryCount(), 0u);
  EXPECT_EQ(stroke->RefCount(), 1u);  // only the test's reference is left
  EXPECT_FALSE(Painted(fade, 30, 20));
  EXPECT_TRUE(View().IsFading());
  EXPECT_FALSE(fade->IsHidden());

  advance(View::kFadePeriodMs);  // nothing left to fade
  EXPECT_FALSE(View().IsFading());
  EXPECT_EQ(AnnoTimerRegistrySize(), timers);
  EXPECT_TRUE(fade->IsHidden());
  EXPECT_EQ(Layer(View::kFadeLayer), fade);  // kept for the next fading stroke

  // The next fading stroke shows the layer again and starts a new timer.
  AddFading(0.5f);
  EXPECT_FALSE(fade->IsHidden());
  EXPECT_EQ(AnnoTimerRegistrySize(), timers + 1);
}

TEST_F(LocalViewFadingTest, AQuarterOpacityFadesTwiceAndLeavesOnTheThirdTick) {
  CAnnoRefPtr<CAnnoObj> stroke = AddFading(0.25f);
  advance(View::kFadePeriodMs);
  EXPECT_NEAR(Alpha(*stroke), 0.15f, 1e-6);
  advance(View::kFadePeriodMs);
  EXPECT_NEAR(Alpha(*stroke), 0.05f, 1e-6);
  EXPECT_EQ(Fading().EntryCount(), 1u);
  advance(View::kFadePeriodMs);
  EXPECT_EQ(Fading().EntryCount(), 0u);
}

TEST_F(LocalViewFadingTest, AnObjectWithoutLineFormatIsSkippedAndTheOthersStillFade) {
  CAnnoRefPtr<CAnnoObj> bare = Stroke({{5, 5}, {6, 6}});
  bare->SetLineFormat(nullptr);
  uint8_t handled = 0;
  document_->DoCommand(44, reinterpret_cast<uintptr_t>(bare.Get()), handled);
  CAnnoRefPtr<CAnnoObj> first = AddFading(0.1f);   // leaves on this step
  CAnnoRefPtr<CAnnoObj> second = AddFading(0.5f);  // after the one that leaves
  EXPECT_EQ(View().AdvanceFading(), 1u);
  EXPECT_NEAR(Alpha(*second), 0.4f, 1e-6);
  ASSERT_EQ(Fading().EntryCount(), 2u);  // the bare object stays, first left
  std::vector<CAnnoObj*> members;
  Fading().ForEachMember([&](CAnnoObj& member) { members.push_back(&member); });
  EXPECT_EQ(members, (std::vector<CAnnoObj*>{bare.Get(), second.Get()}));  // order kept
  EXPECT_EQ(second->Observer(), document_->CurrentPage());  // still reporting to its page
}

TEST_F(LocalViewFadingTest, FadingWithoutPageOrDocumentFails) {
  AddFading(1.0f);
  View().document = nullptr;
  EXPECT_EQ(View().AdvanceFading(), 1u);
  EXPECT_TRUE(View().IsFading());
}

}  // namespace
}  // namespace anno_view_test
