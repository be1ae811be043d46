// Name tags and their pool: the feature switch, names asked of the view, the tag's hidden layer at
// the backing scale and the label read back from its pixels, showing and hiding with the auto-hide
// countdown on the manual clock, placement inside the canvas, redraws after a resize, and teardown.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "anno/view/anno_name_tag.h"
#include "anno/view/anno_name_tag_label.h"
#include "anno/view/anno_name_tag_pool.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_timer.h"
#include "port/test/port_test.h"
#include "tests/anno/view/backing_scale_fixture.h"
#include "render/anno_bitmap.h"
#include "render/anno_compositor.h"

namespace {

using Bytes4 = std::array<uint8_t, 4>;

// Tests that need one tag per backing scale use kUser + scale as the id: scale 1 gives 0x1002, the
// same value as kOtherUser, and scale 2 gives 0x1003. Both differ from kUser, so they don't meet a
// tag made for it.
constexpr uint32_t kUser = 0x1001;
constexpr uint32_t kOtherUser = 0x1002;
constexpr uint32_t kCanvasWidth = 400;
constexpr uint32_t kCanvasHeight = 300;
// Where the fake view puts document points: shifted by this much.
constexpr tagAnnoPointF kViewOffset{10, 5};
// The value expected in each of the blue, green and red bytes. With a tolerance of 1, IsGrey
// accepts 0x4F to 0x51.
constexpr uint8_t kLabelGrey = 0x50;
constexpr int kColorTolerance = 1;
// A label pixel counts as text when it is clearly brighter than the grey background.
constexpr int kTextBrightness = 0xA0;

// Presents nothing anywhere; counts the presents asked of it.
class CountingCompositor final : public CAnnoCompositor {
 public:
  CountingCompositor() : CAnnoCompositor(nullptr, nullptr) {}
  // The area is ignored, so tests can tell when a present was asked for but not which rectangle it
  // covered.
  int32_t Present(const tagAnnoRectF& /*area*/) override {
    ++presents;
    return 0;
  }
  int presents = 0;
};

// The view's face: names it knows are stored into the pool when asked; the canvas size and the
// document-to-view mapping are fixed.
class FakeView final : public CAnnoNameTagPoolObserver {
 public:
  // Calls back into the pool before it returns, so GetNameTag may find the name already stored
  // when the answer arrives. An id without a known name stores nothing, yet it is recorded and
  // answered like the others.
  uint32_t RequestUserName(uint32_t user_id) override {
    requests.push_back(user_id);
    const auto it = known_names.find(user_id);
    if (pool != nullptr && it != known_names.end()) {
      pool->SetUserName(user_id, it->second);
      // The name has to be stored before this nested call. Without it the pool would ask the view
      // again and the two would call each other without end.
      if (asks_for_the_tag_while_answering) tag_made_while_answering = pool->GetNameTag(user_id);
    }
    // The answer doesn't depend on whether a name was stored, which lets a test combine a stored
    // name with a refusal.
    return request_result;
  }
  // The size is filled in even when size_result reports a failure, so a caller that skipped the
  // result would still get a plausible canvas.
  uint32_t GetCanvasPixelSize(uint32_t& width, uint32_t& height) override {
    width = canvas_width;
    height = canvas_height;
    return size_result;
  }
  // The shift is in points and ignores the backing scale: document point (390, 10) becomes (400,
  // 15) at scale 1 and at scale 2 alike. Turning it into pixels is left to the tag.
  tagAnnoPointF DocPointToView(const tagAnnoPointF& point) override {
    return {point.x + kViewOffset.x, point.y + kViewOffset.y};
  }

  // Borrowed. It is set once the pool exists and must be cleared before a test destroys the pool,
  // because RequestUserName calls through it.
  CAnnoNameTagPool* pool = nullptr;
  std::map<uint32_t, std::wstring> known_names;
  std::vector<uint32_t> requests;
  uint32_t request_result = 0;
  bool asks_for_the_tag_while_answering = false;
  CAnnoNameTag* tag_made_while_answering = nullptr;
  uint32_t canvas_width = kCanvasWidth;
  uint32_t canvas_height = kCanvasHeight;
  uint32_t size_result = 0;
};

class NameTagTest : public anno_test::BackingScaleTest {
 protected:
  // Builds a switched-on pool at scale 1, where one point is one pixel. kUser's name is known to
  // the view but not yet to the pool, so the first GetNameTag has to ask for it.
  void SetUp() override {
    BackingScaleTest::SetUp();
    UseBackingScale(1.0);
    settings_.mode = 0;
    // With mode 0 the switch reads this word, and 0x200 is the bit that turns name tags on.
    settings_.flags = 0x200;
    view_.known_names[kUser] = L"Ann";
    pool_ = CreateAnnoNameTagPool(&view_, &compositor_, &settings_);
    ASSERT_NE(pool_, nullptr);
    // Creating the pool takes the view's address, so the view can learn the pool's address only
    // afterwards.
    view_.pool = pool_.get();
    // Timer checks compare with this count instead of zero, so timers that already exist don't
    // disturb them.
    timers_before_ = AnnoTimerRegistrySize();
  }
  void TearDown() override {
    // The pool goes first, so its tags give up their layers and countdowns while the base fixture
    // is still set up. For a test that has already reset the pool this does nothing.
    pool_.reset();
    BackingScaleTest::TearDown();
  }

  // Goes through GetNameTag each time: the first call for a user makes the tag, later calls return
  // the kept one. A null answer stays null through the cast.
  CAnnoNameTagImpl* Tag(uint32_t user_id = kUser) {
    return static_cast<CAnnoNameTagImpl*>(pool_->GetNameTag(user_id));
  }
  // The tag must not be null. The result is null when the compositor has no layer with the tag's
  // id.
  CAnnoLayer* LayerOf(CAnnoNameTag* tag) {
    return compositor_.FindLayer(static_cast<CAnnoNameTagImpl*>(tag)->LayerId());
  }
  // Needs a tag whose layer exists, since the layer is dereferenced without a check.
  bool IsShown(CAnnoNameTag* tag) { return !LayerOf(tag)->IsHidden(); }

  // The pool receives the addresses of the compositor, the view and the settings. They are
  // declared before pool_, so they are destroyed after it.
  CountingCompositor compositor_;
  FakeView view_;
  CAnnoAppSettings settings_;
  std::unique_ptr<CAnnoNameTagPool> pool_;
  size_t timers_before_ = 0;
};

// What a label's pixels show, read from the layer's bitmap at scale s (point (x, y) is memory
// column x·s, row y·s).
struct LabelReading {
  int text_pixels = 0;          // brighter than the background
  int text_pixels_outside = 0;  // of those, outside the text rectangle 2, 2, 78, 18
  Bytes4 body;                  // inside the label, below the text line
  Bytes4 top_edge_middle;
  // In the order top left, top right, bottom left, bottom right.
  std::array<Bytes4, 4> corners;
};

// The text rectangle and the corner positions assume a label of 80 x 20 points. On a layer of
// another width, such as the one resized to 90, only text_pixels and the body sample keep their
// meaning.
LabelReading ReadLabel(CAnnoLayer& layer, int scale) {
  port::gfx::BitmapContext& pixels = *layer.Target()->RetainBitmapContext();
  LabelReading reading;
  for (int row = 0; row < pixels.height(); ++row) {
    for (int column = 0; column < pixels.width(); ++column) {
      const Bytes4 bgra = pixels.pixel_bytes(column, row);
      // Only the red byte is looked at, which is enough to part white text from grey: the
      // background's 0x50 lies below 0xA0 and white's 0xFF above it. Faint edge pixels of a letter
      // may fall below the limit and are then not counted.
      if (bgra[2] < kTextBrightness) continue;
      ++reading.text_pixels;
      // The right and bottom limits are exclusive. At scale 2 the rectangle covers columns 4 to
      // 155 and rows 4 to 35.
      const bool inside = column >= 2 * scale && column < 78 * scale && row >= 2 * scale &&
                          row < 18 * scale;
      if (!inside) ++reading.text_pixels_outside;
    }
  }
  reading.body = pixels.pixel_bytes(40 * scale, 16 * scale);
  reading.top_edge_middle = pixels.pixel_bytes(40 * scale, 0);
  // The last column and row that belong to the label: 79 and 19 at scale 1, 159 and 39 at scale 2.
  const int right = 80 * scale - 1;
  const int bottom = 20 * scale - 1;
  reading.corners = {pixels.pixel_bytes(0, 0), pixels.pixel_bytes(right, 0),
                     pixels.pixel_bytes(0, bottom), pixels.pixel_bytes(right, bottom)};
  return reading;
}

::testing::AssertionResult IsGrey(const Bytes4& bgra) {
  // Covers blue, green and red. The bytes are promoted to int before the subtraction, so 0x4F
  // gives -1 and not 255, and the absolute value works in both directions.
  for (int i = 0; i < 3; ++i) {
    if (std::abs(bgra[i] - kLabelGrey) > kColorTolerance) {
      return ::testing::AssertionFailure() << "byte " << i << " is " << int(bgra[i]);
    }
  }
  // Alpha has to match exactly, so a half-transparent pixel of the right grey still fails.
  if (bgra[3] != 255) return ::testing::AssertionFailure() << "alpha " << int(bgra[3]);
  return ::testing::AssertionSuccess();
}

// ---- The switch and the names -------------------------------------------------------------------

TEST_F(NameTagTest, SwitchDependsOnTheModesFlagsWord) {
  struct Case {
    uint32_t mode;
    uint32_t flags;
    uint32_t second_flags;
    bool on;
  };
  // Modes 0, 3 and 4 go by bit 0x200 of flags, modes 1 and 2 by bit 0x80 of second_flags. The
  // values 0x1FF and 0x7F set every bit below the deciding one and must still leave the feature
  // off. Rows with the right bit in the other word show that each mode reads just its own.
  const Case cases[] = {
      {0, 0x200, 0, true},   {0, 0, 0x80, false},  {3, 0x200, 0, true},    {4, 0xFFFF, 0, true},
      {1, 0, 0x80, true},    {2, 0, 0x80, true},   {1, 0x200, 0, false},   {2, 0x200, 0x7F, false},
      {0, 0x1FF, 0, false},  {0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", flags 0x" << std::hex << c.flags
                                      << ", second 0x" << c.second_flags);
    CAnnoAppSettings settings;
    settings.mode = c.mode;
    settings.flags = c.flags;
    settings.second_flags = c.second_flags;
    view_.requests.clear();
    const std::unique_ptr<CAnnoNameTagPool> pool =
        CreateAnnoNameTagPool(&view_, &compositor_, &settings);
    pool->SetUserName(kUser, L"Ann");  // known: only the switch decides
    EXPECT_EQ(pool->GetNameTag(kUser) != nullptr, c.on);
    EXPECT_TRUE(view_.requests.empty());
  }
  EXPECT_EQ(CreateAnnoNameTagPool(&view_, &compositor_, nullptr)->GetNameTag(kUser), nullptr);
}

TEST_F(NameTagTest, UnknownNameIsAskedOnceAndATagIsMadeAtOnce) {
  CAnnoNameTag* tag = pool_->GetNameTag(kUser);
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(view_.requests, std::vector<uint32_t>{kUser});
  EXPECT_EQ(pool_->GetNameTag(kUser), tag);  // kept: neither asked nor made again
  EXPECT_EQ(view_.requests.size(), 1u);
  EXPECT_EQ(compositor_.Layers().Count(), 1u);
}

TEST_F(NameTagTest, ViewThatAsksForTheTagWhileAnsweringGetsTheSameOne) {
  view_.asks_for_the_tag_while_answering = true;
  CAnnoNameTag* tag = pool_->GetNameTag(kUser);
  EXPECT_NE(tag, nullptr);
  // The outer call has to notice the tag that the nested call made while the view was answering.
  // Making its own would give two tags for one user and a second layer, which the layer count
  // below rules out.
  EXPECT_EQ(view_.tag_made_while_answering, tag);
  EXPECT_EQ(compositor_.Layers().Count(), 1u);
}

TEST_F(NameTagTest, NoTagUntilANameCanBeHad) {
  struct Case {
    const char* name;
    uint32_t request_result;
  };
  const Case cases[] = {
      {"handled without a name", 0},
      {"refused", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With no known names the fake view stores nothing, so the first row answers 0 and still
    // leaves the pool without a name.
    view_.known_names.clear();
    view_.request_result = c.request_result;
    view_.requests.clear();
    EXPECT_EQ(pool_->GetNameTag(kOtherUser), nullptr);
    EXPECT_EQ(pool_->GetNameTag(kOtherUser), nullptr);
    EXPECT_EQ(view_.requests.size(), 2u);  // each request asks again
  }
  EXPECT_EQ(compositor_.Layers().Count(), 0u);
  // A refusal is a refusal, even when the view stored the name before it answered; the name is
  // there for the next request.
  view_.known_names[kOtherUser] = L"Bo";
  view_.request_result = 1;
  EXPECT_EQ(pool_->GetNameTag(kOtherUser), nullptr);
  view_.requests.clear();
  // The name stored during the refused request is enough now. The view would still refuse, but it
  // isn't asked.
  EXPECT_NE(pool_->GetNameTag(kOtherUser), nullptr);
  EXPECT_TRUE(view_.requests.empty());

  const std::unique_ptr<CAnnoNameTagPool> without_view =
      CreateAnnoNameTagPool(nullptr, &compositor_, &settings_);
  EXPECT_EQ(without_view->GetNameTag(kUser), nullptr);
}

// ---- The layer and the label --------------------------------------------------------------------

TEST_F(NameTagTest, TagIsMadeHiddenOnItsOwnLayerWithTheLabelDrawn) {
  CAnnoNameTag* tag = Tag();
  ASSERT_NE(tag, nullptr);
  CAnnoLayer* layer = LayerOf(tag);
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(layer->IsHidden());
  EXPECT_EQ(layer->Size().width, 80);
  EXPECT_EQ(layer->Size().height, 20);
  EXPECT_EQ(layer->ZOrder(), kAnnoNameTagLayerKind);
  EXPECT_EQ(layer->PixelFormat(), kAnnoPixelFormatBgra);
  // The cast gives the address of the tag's observer base, which may differ from the address of
  // the tag itself. Tag() returns the kept tag here and makes no second one.
  EXPECT_EQ(layer->Observer(), static_cast<CAnnoLayerObserver*>(Tag()));
  EXPECT_TRUE(layer->IsDirty());
  EXPECT_EQ(compositor_.presents, 0);  // hidden: nothing to present yet
}

TEST_F(NameTagTest, LabelIsADarkRoundedRectangleWithTheNameInWhite) {
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(::testing::Message() << "backing scale " << scale);
    // Has to come before the tag is made, because the layer is created in the pixels of the
    // current scale. The new user id on each pass forces a new tag and layer.
    UseBackingScale(scale);
    const uint32_t user = kUser + static_cast<uint32_t>(scale);
    pool_->SetUserName(user, L"Annabel");
    CAnnoLayer* layer = LayerOf(Tag(user));
    ASSERT_NE(layer, nullptr);
    // The layer is 80 x 20 points in pixels of the backing scale.
    EXPECT_EQ(layer->Size().width, 80 * scale);
    EXPECT_EQ(layer->Size().height, 20 * scale);
    const LabelReading label = ReadLabel(*layer, scale);
    EXPECT_TRUE(IsGrey(label.body));
    EXPECT_TRUE(IsGrey(label.top_edge_middle));  // the straight part of the edge
    for (const Bytes4& corner : label.corners) EXPECT_EQ(corner[3], 0);  // rounded off
    // The number of text pixels grows with the area, hence the squared scale: more than 15 at
    // scale 1 and more than 60 at scale 2.
    EXPECT_GT(label.text_pixels, 15 * scale * scale);
    EXPECT_EQ(label.text_pixels_outside, 0);
  }
}

TEST_F(NameTagTest, RedrawAfterAResizeShowsTheNameThePoolHasNow) {
  CAnnoNameTagImpl* tag = Tag();
  CAnnoLayer* layer = LayerOf(tag);
  const int short_name = ReadLabel(*layer, 1).text_pixels;
  pool_->SetUserName(kUser, L"Maximilian");
  // SetUserName changes the pool's entry alone; the label's pixels stay until something makes the
  // tag draw again.
  EXPECT_EQ(ReadLabel(*layer, 1).text_pixels, short_name);  // not drawn again yet

  ASSERT_EQ(layer->Resize({90, 20}), 0);  // a new, cleared bitmap: the tag redraws
  const LabelReading long_name = ReadLabel(*layer, 1);
  EXPECT_TRUE(IsGrey(long_name.body));
  // The longer name must light over one and a half times as many pixels. If the short one had 41,
  // the limit would be 41 + 20 = 61.
  EXPECT_GT(long_name.text_pixels, short_name + short_name / 2);

  // Changed after the pool was created, so this also shows that the settings are read when the
  // label is drawn.
  settings_.flags = 0;  // switched off: the label keeps its background, without a name
  EXPECT_EQ(tag->OnLayerResized(AnnoPackSize(90, 20), tag->LayerId()), 0);
  EXPECT_EQ(ReadLabel(*layer, 1).text_pixels, 0);
  EXPECT_TRUE(IsGrey(ReadLabel(*layer, 1).body));

  // A notice that carries another layer's id is turned down with 1.
  EXPECT_EQ(tag->OnLayerResized(AnnoPackSize(90, 20), tag->LayerId() + 1), 1);
}

TEST_F(NameTagTest, DrawingTheLabelNeedsTheLayer) {
  EXPECT_EQ(DrawNameTagLabel(&compositor_, 0x7777, L"Ann"), 1u);
  EXPECT_EQ(DrawNameTagLabel(nullptr, 0, L"Ann"), 1u);
}

TEST_F(NameTagTest, TagWithoutLayerIsKeptAndAnswersOne) {
  // The next layer id is already taken, so the compositor refuses the tag's layer.
  const tagAnnoLayerDesc desc{{0, 0, 10, 10}, kAnnoPixelFormatBgra, 0, 0, 0, 0, 0};
  CAnnoLayer* taken = compositor_.CreateLayer(&desc);
  ASSERT_NE(taken, nullptr);
  // The next id handed out is now one that a layer already has, which makes creating the tag's
  // layer fail.
  CAnnoLayerId::SetNextLayerIdForTesting(taken->LayerId());
  CAnnoNameTag* tag = pool_->GetNameTag(kUser);
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(static_cast<CAnnoNameTagImpl*>(tag)->LayerId(), kAnnoNoLayerId);
  // The tag without a layer stays in the pool, so a second request doesn't try to create the layer
  // again.
  EXPECT_EQ(pool_->GetNameTag(kUser), tag);
  EXPECT_EQ(tag->Show(true), 1u);
  EXPECT_EQ(tag->Hide(), 1u);
  EXPECT_EQ(tag->MoveTo({10, 10}), 1u);
  EXPECT_EQ(AnnoTimerRegistrySize(), timers_before_);
  // The one layer left is the one the test created itself.
  EXPECT_EQ(compositor_.Layers().Count(), 1u);
}

// ---- Showing, hiding and the countdown ----------------------------------------------------------

TEST_F(NameTagTest, ShowAndHidePresentAtOnce) {
  CAnnoNameTag* tag = Tag();
  EXPECT_EQ(tag->Show(false), 0u);
  EXPECT_TRUE(IsShown(tag));
  EXPECT_EQ(compositor_.presents, 1);
  // A present follows a change of visibility, not each call. The same holds for the second Hide
  // below.
  EXPECT_EQ(tag->Show(false), 0u);  // already shown: nothing to present
  EXPECT_EQ(compositor_.presents, 1);
  EXPECT_EQ(tag->Hide(), 0u);
  EXPECT_FALSE(IsShown(tag));
  EXPECT_EQ(compositor_.presents, 2);
  EXPECT_EQ(tag->Hide(), 0u);
  EXPECT_EQ(compositor_.presents, 2);
}

TEST_F(NameTagTest, AutoHideComesThreeSecondsAfterTheLastShow) {
  CAnnoNameTag* tag = Tag();
  ASSERT_EQ(tag->Show(true), 0u);
  advance(2000);
  // Starts the countdown afresh. The tag hides at 2000 + kAnnoNameTagAutoHideMs on the clock, not
  // at kAnnoNameTagAutoHideMs.
  ASSERT_EQ(tag->Show(true), 0u);
  advance(kAnnoNameTagAutoHideMs - 1);
  EXPECT_TRUE(IsShown(tag));
  advance(1);
  EXPECT_FALSE(IsShown(tag));
  EXPECT_EQ(AnnoTimerRegistrySize(), timers_before_);  // the countdown is gone with it
}

TEST_F(NameTagTest, ShowWithoutAutoHideOrHideStopsTheCountdown) {
  struct Case {
    const char* name;
    void (*stop)(CAnnoNameTag&);
  };
  const Case cases[] = {
      {"Show without auto hide", [](CAnnoNameTag& tag) { EXPECT_EQ(tag.Show(false), 0u); }},
      {"Hide, then Show without auto hide",
       [](CAnnoNameTag& tag) {
         EXPECT_EQ(tag.Hide(), 0u);
         EXPECT_EQ(tag.Show(false), 0u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAnnoNameTag* tag = Tag();
    ASSERT_EQ(tag->Show(true), 0u);
    advance(1000);
    c.stop(*tag);
    // Checked before the clock moves, so the countdown must be removed by the call itself and not
    // run out later.
    EXPECT_EQ(AnnoTimerRegistrySize(), timers_before_);
    advance(10 * kAnnoNameTagAutoHideMs);
    EXPECT_TRUE(IsShown(tag));
    // Both rows use the same kept tag, so it is hidden again for the next one.
    tag->Hide();
  }
}

// ---- Placement ----------------------------------------------------------------------------------

TEST_F(NameTagTest, MoveToKeepsTheWholeTagInsideTheCanvas) {
  struct Case {
    const char* name;
    int scale;
    tagAnnoPointF doc_point;
    tagAnnoPointF position;
  };
  // The view adds (10, 5), the scale turns points into pixels, and the result is limited to 0 and
  // canvas minus tag. Near the right edge: 385 + 10 = 395, limited to 400 - 80 = 320. The far
  // corner gives exactly (320, 280) and stays as it is. At scale 2: (390 + 10) * 2 = 800, limited
  // to 800 - 160 = 640, and (10 + 5) * 2 = 30.
  const Case cases[] = {
      {"inside", 1, {100, 100}, {110, 105}},
      {"near the right edge", 1, {385, 100}, {320, 105}},
      {"near the bottom edge", 1, {100, 290}, {110, 280}},
      {"right at the far corner", 1, {310, 275}, {320, 280}},
      {"left of the canvas", 1, {-50, 100}, {0, 105}},
      {"above the canvas", 1, {100, -30}, {110, 0}},
      {"at scale 2, near the right edge", 2, {390, 10}, {640, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseBackingScale(c.scale);
    // The view reports pixels, so the canvas grows with the scale, to 800 x 600 at scale 2.
    view_.canvas_width = kCanvasWidth * static_cast<uint32_t>(c.scale);
    view_.canvas_height = kCanvasHeight * static_cast<uint32_t>(c.scale);
    const uint32_t user = kUser + static_cast<uint32_t>(c.scale);  // a layer of this scale
    pool_->SetUserName(user, L"Ann");
    CAnnoNameTag* tag = pool_->GetNameTag(user);
    ASSERT_EQ(tag->MoveTo(c.doc_point), 0u);
    const tagAnnoPointF position = LayerOf(tag)->Position();
    EXPECT_FLOAT_EQ(position.x, c.position.x);
    EXPECT_FLOAT_EQ(position.y, c.position.y);
  }
}

TEST_F(NameTagTest, MoveToWithoutCanvasSizeOrViewLeavesTheTag) {
  CAnnoNameTag* tag = Tag();
  ASSERT_EQ(tag->MoveTo({100, 100}), 0u);
  view_.size_result = 1;
  EXPECT_EQ(tag->MoveTo({200, 200}), 1u);
  // Still 100 + 10 from the first move; the failed one would have led to 210.
  EXPECT_FLOAT_EQ(LayerOf(tag)->Position().x, 110);

  const std::unique_ptr<CAnnoNameTagPool> without_view =
      CreateAnnoNameTagPool(nullptr, &compositor_, &settings_);
  // The name is stored directly because there is no view to ask. The tag can then be made, but
  // nothing can map the point for MoveTo.
  without_view->SetUserName(kUser, L"Ann");
  EXPECT_EQ(without_view->GetNameTag(kUser)->MoveTo({10, 10}), 1u);
}

// ---- Teardown -----------------------------------------------------------------------------------

TEST_F(NameTagTest, DestroyingThePoolTakesTheLayersAndCountdownsAlong) {
  pool_->SetUserName(kOtherUser, L"Bo");
  ASSERT_EQ(Tag(kUser)->Show(true), 0u);
  // This tag stays hidden and has no countdown, which is why two layers go with just one extra
  // timer.
  ASSERT_NE(Tag(kOtherUser), nullptr);
  EXPECT_EQ(compositor_.Layers().Count(), 2u);
  EXPECT_EQ(AnnoTimerRegistrySize(), timers_before_ + 1);
  // Cleared first so that the view never holds a pointer to a destroyed pool.
  view_.pool = nullptr;
  pool_.reset();
  EXPECT_EQ(compositor_.Layers().Count(), 0u);
  EXPECT_EQ(AnnoTimerRegistrySize(), timers_before_);
  advance(kAnnoNameTagAutoHideMs);  // no tick reaches a tag that is gone
}

TEST_F(NameTagTest, ClearDropsTheTagsAndKeepsTheNames) {
  CAnnoNameTag* first = Tag();
  ASSERT_EQ(first->Show(true), 0u);
  pool_->Clear();
  EXPECT_EQ(compositor_.Layers().Count(), 0u);
  EXPECT_EQ(AnnoTimerRegistrySize(), timers_before_);
  view_.requests.clear();
  CAnnoNameTag* again = Tag();
  ASSERT_NE(again, nullptr);
  // The new tag was made without asking the view, so Clear left the name in place. The pointer in
  // first is dead since Clear and must not be used.
  EXPECT_TRUE(view_.requests.empty());
  EXPECT_TRUE(LayerOf(again)->IsHidden());
}

}  // namespace
