// Whiteboard user indicators and their manager: colour and label from the name, the label read
// back from the layer's pixels at scales 1 and 2, placement inside the canvas, the idle sweep on
// the manual clock (across the millisecond clock's wrap), the six slots and their reuse, redraws
// after a rebuilt layer, teardown, and refusals off the main thread.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "anno/view/anno_wb_indicator.h"
#include "anno/view/anno_wb_indicator_mgr.h"
#include "engine/anno_ms_clock.h"
#include "port/test/port_test.h"
#include "render/anno_bitmap.h"
#include "render/anno_compositor.h"
#include "tests/render/quiet_compositor.h"
#include "render/anno_layer_desc.h"
#include "tests/anno/view/backing_scale_fixture.h"

namespace {

using Bytes4 = std::array<uint8_t, 4>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr uint32_t kLocalUser = 1;
constexpr int kColorTolerance = 1;
// A pixel counts as text when it is opaque (text lies on the body; the body's soft edges are not)
// and clearly darker than every label colour.
constexpr int kTextDarkness = 0x60;

// The view's face: a scaled and shifted mapping, settable bounds, the local user.
class FakeView final : public CWbIndicatorMgrObserver {
 public:
  tagAnnoRectF GetCanvasBounds() override { return bounds; }
  // Maps in place, so one bad factor spoils the result: a view_scale of 10 turns 3e38 into
  // infinity, and a NaN scale makes both coordinates NaN.
  void DocToView(float* x, float* y) override {
    *x = *x * view_scale + offset.x;
    *y = *y * view_scale + offset.y;
  }
  uint32_t GetLocalUserIndex() override { return kLocalUser; }

  // Counted in the pixels of layer positions and fixed whatever the backing scale is, so the
  // placement case at scale 2 sets 1600 by 1200 itself.
  tagAnnoRectF bounds{0, 0, 800, 600};
  float view_scale = 1;
  tagAnnoPointF offset{0, 0};
};

class WbIndicatorTest : public anno_test::BackingScaleTest {
 protected:
  void SetUp() override {
    BackingScaleTest::SetUp();
    UseBackingScale(1.0);
    manager_ = std::make_unique<CWbIndicatorMgr>(&compositor_, &view_);
  }
  void TearDown() override {
    // Goes first, while the compositor still exists and the base fixture has not yet reset the
    // display scale, because the manager's destructor takes its layers out of the compositor.
    manager_.reset();
    BackingScaleTest::TearDown();
  }

  // What the whiteboard's cursor handler does with one user's position: move the user's
  // indicator, else reuse a hidden one, else make one; false when none could be had.
  bool ShowCursor(uint32_t user_id, std::string_view name, float x, float y) {
    std::shared_ptr<CWbIndicator> indicator = manager_->FindByUser(user_id);
    if (indicator != nullptr) return indicator->MoveTo(x, y) == 0;
    indicator = manager_->FindHidden();
    if (indicator == nullptr) indicator = manager_->CreateIndicator(user_id);
    if (indicator == nullptr) return false;
    // Name and position are set before the layer is shown, so a reused indicator never appears
    // with its former user's label or place. On this path the return value tells only that an
    // indicator was had, not that the move worked.
    indicator->SetUser(name, user_id);
    indicator->MoveTo(x, y);
    manager_->SetShown(*indicator, true);
    return true;
  }

  anno_test::QuietCompositor compositor_;
  FakeView view_;
  std::unique_ptr<CWbIndicatorMgr> manager_;
};

// ---- Colour and label -------------------------------------------------------------------------

TEST_F(WbIndicatorTest, ColourComesFromTheSignedByteSumOfTheName) {
  struct Case {
    const char* name;
    size_t entry;
  };
  // For plain ASCII the expected entry is the byte sum modulo 5: A is 65 and gives 0, AB is 65 +
  // 66 = 131 and gives 1, Bob is 275 and gives 0. The names with bytes above 0x7F pin down how
  // such bytes are added, and a lone C3 byte still gets a colour although it is not valid UTF-8.
  const Case cases[] = {
      {"", 0}, {"A", 0}, {"AB", 1}, {"\xC3", 0}, {"\xC3\xA9", 4}, {"Bob", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WbIndicatorColourIndex(c.name), c.entry) << c.name;
    std::shared_ptr<CWbIndicator> indicator = manager_->CreateIndicator(42);
    ASSERT_NE(indicator, nullptr);
    indicator->SetUser(c.name, 42);
    EXPECT_EQ(indicator->Colour(), WbIndicatorColourEntry(c.entry)) << c.name;
    manager_->ExpireIndicators(true);
  }
  // The table holds alpha, red, green and blue from the top byte down, the fill value blue, green
  // and red. Entry 1 is FF FF EB 99, so dropping the alpha and swapping the ends gives 00 99 EB
  // FF.
  EXPECT_EQ(WbIndicatorColourEntry(1), 0xFFFFEB99u);
  EXPECT_EQ(WbIndicatorFillRgb(WbIndicatorColourEntry(1)), 0x0099EBFFu);  // red in the low byte
  EXPECT_EQ(WbIndicatorFillRgb(WbIndicatorColourEntry(3)), 0x00FFBE99u);
}

TEST_F(WbIndicatorTest, LabelIsTheNameOrTheUserNumberCutOnACodePoint) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600: D83D DE00
  struct Case {
    const char* what;
    std::string name;
    // Holds UTF-16 units, one per wchar_t, even where wchar_t is wider: U+1F600 takes two
    // elements.
    std::wstring label;
  };
  // Text that is not valid UTF-8 is treated like an empty name and gives the user number. The
  // limit is 64 units: 63 letters and a surrogate pair make 65, and cutting at 64 would leave half
  // a pair, so the whole pair goes and 63 remain; 62 letters and a pair make exactly 64 and stay.
  const Case cases[] = {
      {"empty", "", L"wb user 42"},
      {"a lone lead byte", "\xC3", L"wb user 42"},
      {"an overlong slash", "\xC0\xAF", L"wb user 42"},
      {"a surrogate", "\xED\xA0\x80", L"wb user 42"},
      {"plain", "Ann", L"Ann"},
      {"two-byte", "\xC3\xA9", std::wstring(1, wchar_t{0xE9})},
      {"beyond the plane", "a" + emoji, std::wstring{L'a', wchar_t{0xD83D}, wchar_t{0xDE00}}},
      {"too long", std::string(70, 'x'), std::wstring(64, L'x')},
      {"a pair across the cut", std::string(63, 'x') + emoji, std::wstring(63, L'x')},
      {"a pair just inside", std::string(62, 'x') + emoji,
       std::wstring(62, L'x') + std::wstring{wchar_t{0xD83D}, wchar_t{0xDE00}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WbIndicatorLabel(c.name, 42), c.label);
    std::shared_ptr<CWbIndicator> indicator = manager_->CreateIndicator(42);
    ASSERT_NE(indicator, nullptr);
    indicator->SetUser(c.name, 42);
    EXPECT_EQ(indicator->Label(), c.label);
    // Ten cases share six slots: without this, CreateIndicator would return null at the seventh.
    manager_->ExpireIndicators(true);
  }
}

// ---- The label's pixels -----------------------------------------------------------------------

bool IsColour(const Bytes4& bgra, uint32_t rgb) {
  // The fill value has blue in bits 16 to 23 and red in the low byte, so reading it from the top
  // down gives the byte order of a BGRA pixel: 0x0099EBFF becomes 99, EB, FF.
  const int expected[] = {int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)};
  for (int i = 0; i < 3; ++i) {
    if (std::abs(bgra[i] - expected[i]) > kColorTolerance) return false;
  }
  return bgra[3] == 255;
}

// The memory bytes under label point (x, y) at scale s.
Bytes4 PixelAt(CAnnoLayer& layer, float x, float y, int scale) {
  // The first pixel of the block that the point covers: (47, 12) is pixel (94, 24) at scale 2.
  return layer.Target()->RetainBitmapContext()->pixel_bytes(int(x * scale), int(y * scale));
}

struct TextReading {
  int dark = 0;
  int dark_outside = 0;  // outside the text rectangle (8, 4)-(86, 20)
};

TextReading ReadText(CAnnoLayer& layer, int scale) {
  port::gfx::BitmapContext& pixels = *layer.Target()->RetainBitmapContext();
  TextReading reading;
  for (int row = 0; row < pixels.height(); ++row) {
    for (int column = 0; column < pixels.width(); ++column) {
      const Bytes4 bgra = pixels.pixel_bytes(column, row);
      if (bgra[3] != 255 || bgra[0] > kTextDarkness || bgra[1] > kTextDarkness ||
          bgra[2] > kTextDarkness) {
        continue;
      }
      ++reading.dark;
      // The rectangle is half-open: at scale 2 the text may lie in columns 16 to 171 and rows 8 to
      // 39.
      if (column < 8 * scale || column >= 86 * scale || row < 4 * scale || row >= 20 * scale) {
        ++reading.dark_outside;
      }
    }
  }
  return reading;
}

// Names whose centred text leaves the middle of the body free: three spaces between two words.
constexpr char kNameOfEntry1[] = "Al   Bo";
constexpr char kNameOfEntry4[] = "\xC3\xA9   \xC3\xA9";

// Checks a drawn label at the scale: body, tail and a rounded corner in the colour, the corner
// outside both clear, dark text only inside the text rectangle.
void ExpectLabel(CAnnoLayer& layer, uint32_t rgb, int scale) {
  // (47, 12) is the centre of the text rectangle, where the three spaces of the test names leave
  // the body bare; another name could put a letter there and fail this check.
  EXPECT_TRUE(IsColour(PixelAt(layer, 47, 12, scale), rgb)) << "body";
  EXPECT_TRUE(IsColour(PixelAt(layer, 2, 25, scale), rgb)) << "tail";
  EXPECT_TRUE(IsColour(PixelAt(layer, 82, 2, scale), rgb)) << "inside the top right curve";
  EXPECT_EQ(PixelAt(layer, 89, 1, scale)[3], 0) << "outside the top right curve";
  EXPECT_EQ(PixelAt(layer, 1, 2, scale)[3], 0) << "above the tail, left of the body";
  const TextReading text = ReadText(layer, scale);
  EXPECT_GT(text.dark, 10);
  EXPECT_EQ(text.dark_outside, 0);
}

TEST_F(WbIndicatorTest, LabelIsDrawnInTheUsersColourAtScalesOneAndTwo) {
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    // Must come before CreateIndicator, which sizes the layer by the current scale. The layer of
    // the scale 1 pass still waits hidden in its slot, so the size checks below also show that the
    // scale 2 pass does not get it at its old size.
    UseBackingScale(scale);
    std::shared_ptr<CWbIndicator> indicator = manager_->CreateIndicator(42);
    ASSERT_NE(indicator, nullptr);
    CAnnoLayer* layer = indicator->Layer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Size().width, 90 * scale);
    EXPECT_EQ(layer->Size().height, 28 * scale);
    EXPECT_EQ(layer->ZOrder(), kWbIndicatorLayerZOrder);
    EXPECT_EQ(layer->Observer(), static_cast<CAnnoLayerObserver*>(indicator.get()));
    // SetUser draws at once: the pixels are read below without any call to DrawLabel.
    ASSERT_EQ(indicator->SetUser(kNameOfEntry1, 42), 0u);
    EXPECT_EQ(indicator->Colour(), WbIndicatorColourEntry(1));
    EXPECT_TRUE(layer->IsDirty());
    ExpectLabel(*layer, 0x0099EBFF, scale);
    // Another user on the same layer: drawn afresh in the new colour.
    ASSERT_EQ(indicator->SetUser(kNameOfEntry4, 43), 0u);
    EXPECT_EQ(indicator->Colour(), WbIndicatorColourEntry(4));
    ExpectLabel(*layer, WbIndicatorFillRgb(WbIndicatorColourEntry(4)), scale);
    manager_->ExpireIndicators(true);
  }
}

TEST_F(WbIndicatorTest, ARebuiltLayerShowsTheLabelAgain) {
  std::shared_ptr<CWbIndicator> indicator = manager_->CreateIndicator(42);
  ASSERT_NE(indicator, nullptr);
  ASSERT_EQ(indicator->SetUser(kNameOfEntry1, 42), 0u);
  CAnnoLayer* layer = indicator->Layer();
  UseBackingScale(2);
  // No call to the indicator follows: the layer tells its observer about the new size, and the
  // label has to be there again at 180 by 56, the doubled 90 by 28.
  ASSERT_EQ(layer->Resize({180, 56}), 0);
  ExpectLabel(*layer, 0x0099EBFF, 2);
  // Another layer's resize is not this indicator's.
  EXPECT_EQ(indicator->OnLayerResized(AnnoPackSize(180, 56), indicator->LayerId() + 1), 1);
}

// ---- Placement --------------------------------------------------------------------------------

TEST_F(WbIndicatorTest, PlacementPutsTheAnchorOnThePointInsideTheCanvas) {
  struct Case {
    int scale;
    tagAnnoRectF canvas;
    tagAnnoPointF point;
    tagAnnoPointF position;
  };
  // The anchor is the layer's bottom left corner, so y is the point's y less the height: 50 - 28 =
  // 22. The result is then clamped: x -10 becomes 0, x 790 becomes 800 - 90 = 710, y 5 - 28 = -23
  // becomes 0, and y 700 - 28 = 672 becomes 600 - 28 = 572. At scale 2 the point is doubled first:
  // (200, 100 - 56) is (200, 44).
  const Case cases[] = {
      {1, {0, 0, 800, 600}, {100, 50}, {100, 22}},
      {1, {0, 0, 800, 600}, {-10, 50}, {0, 22}},
      {1, {0, 0, 800, 600}, {790, 5}, {710, 0}},
      {1, {0, 0, 800, 600}, {100, 700}, {100, 572}},
      {2, {0, 0, 1600, 1200}, {100, 50}, {200, 44}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "scale " << c.scale << ", point " << c.point.x << ", "
                                      << c.point.y);
    UseBackingScale(c.scale);
    view_.bounds = c.canvas;
    std::shared_ptr<CWbIndicator> indicator = manager_->CreateIndicator(42);
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->Layer()->Size().width, 90 * c.scale);
    ASSERT_EQ(indicator->MoveTo(c.point.x, c.point.y), 0u);
    EXPECT_FLOAT_EQ(indicator->Layer()->Position().x, c.position.x);
    EXPECT_FLOAT_EQ(indicator->Layer()->Position().y, c.position.y);
    manager_->ExpireIndicators(true);
  }
}

TEST_F(WbIndicatorTest, APointThatIsNotFiniteGivenOrMappedLeavesTheIndicatorUnstamped) {
  std::shared_ptr<CWbIndicator> indicator = manager_->CreateIndicator(42);
  ASSERT_NE(indicator, nullptr);
  ASSERT_EQ(indicator->MoveTo(100, 50), 0u);
  const uint32_t stamp = indicator->LastActivity();
  // Without this step a wrongly renewed stamp would equal the old one and go unnoticed.
  advance(500);
  struct Case {
    const char* what;
    tagAnnoPointF point;
    float view_scale;
  };
  // The first two points are bad as given; the other two are finite and turn bad only in
  // DocToView, where 3e38 * 10 exceeds the float range. So the mapped point has to be checked too.
  const Case cases[] = {
      {"x NaN", {kNaN, 50}, 1},
      {"y infinite", {100, -kInfinity}, 1},
      {"mapped to infinity", {3e38f, 50}, 10},
      {"mapped to NaN", {100, 50}, kNaN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view_.view_scale = c.view_scale;
    logs().clear();
    EXPECT_EQ(indicator->MoveTo(c.point.x, c.point.y), 1u);
    EXPECT_FLOAT_EQ(indicator->Layer()->Position().x, 100);
    EXPECT_FLOAT_EQ(indicator->Layer()->Position().y, 22);
    EXPECT_EQ(indicator->LastActivity(), stamp);
    EXPECT_TRUE(logs().contains("[CWbIndicator::MoveTo]")) << logs().text();
  }
}

// ---- Expiry -----------------------------------------------------------------------------------

TEST_F(WbIndicatorTest, AnIndicatorIdleFor2000MsSurvivesAndFor2001MsIsHiddenAndDropped) {
  ASSERT_TRUE(ShowCursor(42, "Ann", 100, 50));
  const std::shared_ptr<CWbIndicator> held = manager_->FindByUser(42);
  const uint32_t layer_id = held->LayerId();
  // The age counts from the stamp that MoveTo set inside ShowCursor. Exactly 2000 ms is still
  // allowed; the limit has to be exceeded.
  advance(2000);
  manager_->ExpireIndicators(false);
  EXPECT_EQ(manager_->FindByUser(42), held);
  EXPECT_FALSE(compositor_.FindLayer(layer_id)->IsHidden());
  advance(1);
  manager_->ExpireIndicators(false);
  EXPECT_EQ(manager_->FindByUser(42), nullptr);
  ASSERT_NE(compositor_.FindLayer(layer_id), nullptr);  // kept, hidden, for the next indicator
  EXPECT_TRUE(compositor_.FindLayer(layer_id)->IsHidden());
  EXPECT_EQ(manager_->FreeSlotCount(), kWbMaxIndicators);
  // The dropped indicator lets go of the layer: it cannot move another user's label.
  EXPECT_EQ(held->Layer(), nullptr);
  EXPECT_EQ(held->MoveTo(300, 300), 1u);
}

TEST_F(WbIndicatorTest, AStampFromBeforeTheClocksWrapAgesAcrossIt) {
  // Puts the stamp 500 ms before the wrap. The clock restarts after 1'048'576'000 ms, not at 2^32,
  // so 2000 ms later it reads 1'500.
  advance(1'048'575'500);
  ASSERT_EQ(AnnoMsClockNow(), 1'048'575'500u);
  ASSERT_TRUE(ShowCursor(42, "Ann", 100, 50));
  ASSERT_EQ(manager_->FindByUser(42)->LastActivity(), 1'048'575'500u);
  advance(2000);
  ASSERT_EQ(AnnoMsClockNow(), 1'500u);
  // The age is 1'500 - 1'048'575'500 taken around the clock's own period, which is 2000. Plain
  // 32-bit subtraction would give more than three billion and hide the indicator here.
  manager_->ExpireIndicators(false);
  EXPECT_NE(manager_->FindByUser(42), nullptr);
  advance(1);
  manager_->ExpireIndicators(false);
  EXPECT_EQ(manager_->FindByUser(42), nullptr);
}

TEST_F(WbIndicatorTest, ExpiringAllDropsEveryIndicatorHoweverFresh) {
  for (uint32_t user = 10; user < 13; ++user) ASSERT_TRUE(ShowCursor(user, "U", 10, 10));
  manager_->ExpireIndicators(true);
  EXPECT_EQ(manager_->IndicatorCount(), 0u);
  EXPECT_EQ(manager_->FreeSlotCount(), kWbMaxIndicators);
  // Expiring all hides the layers but does not destroy them; they stay in the compositor for later
  // indicators.
  for (const auto& [id, layer] : compositor_.Layers().LayersById()) EXPECT_TRUE(layer->IsHidden());
}

// ---- Slots ------------------------------------------------------------------------------------

TEST_F(WbIndicatorTest, SixUsersFillTheSlotsASeventhGetsNoneAndAfterExpirySixMoreDo) {
  // Layers with the ids 6 to 11 exist already: the slot numbers are no layer ids.
  CAnnoLayerId::SetNextLayerIdForTesting(6);
  const tagAnnoLayerDesc content{{0, 0, 8, 8}, kAnnoPixelFormatBgra, 2, 0xFFFFFF, 0, 0, 0};
  for (int i = 0; i < 6; ++i) ASSERT_NE(compositor_.CreateLayer(&content), nullptr);

  std::set<uint32_t> first_layers;
  for (uint32_t user = 100; user < 106; ++user) {
    ASSERT_TRUE(ShowCursor(user, "U", 10, 10)) << user;
    first_layers.insert(manager_->FindByUser(user)->LayerId());
  }
  EXPECT_EQ(first_layers.size(), kWbMaxIndicators);
  for (uint32_t slot = kWbFirstIndicatorSlot; slot <= kWbLastIndicatorSlot; ++slot) {
    EXPECT_TRUE(first_layers.contains(manager_->SlotLayerId(slot))) << slot;
  }
  for (uint32_t id = 6; id <= 11; ++id) {
    EXPECT_FALSE(first_layers.contains(id)) << id;
    EXPECT_EQ(compositor_.FindLayer(id)->Observer(), nullptr);  // nobody took the content layers
    EXPECT_FALSE(compositor_.FindLayer(id)->IsHidden());
  }
  // With all six shown, FindHidden has nothing to offer and CreateIndicator finds no free slot, so
  // ShowCursor reports false.
  EXPECT_FALSE(ShowCursor(106, "Seventh", 10, 10));
  EXPECT_EQ(manager_->FindByUser(106), nullptr);

  advance(2001);
  manager_->ExpireIndicators(false);
  EXPECT_EQ(manager_->IndicatorCount(), 0u);
  std::set<uint32_t> second_layers;
  for (uint32_t user = 200; user < 206; ++user) {
    ASSERT_TRUE(ShowCursor(user, "V", 10, 10)) << user;
    const std::shared_ptr<CWbIndicator> indicator = manager_->FindByUser(user);
    second_layers.insert(indicator->LayerId());
    EXPECT_FALSE(indicator->Layer()->IsHidden());
    EXPECT_EQ(indicator->Layer()->Observer(), static_cast<CAnnoLayerObserver*>(indicator.get()));
  }
  EXPECT_EQ(second_layers, first_layers);  // the hidden layers were reused
  EXPECT_EQ(compositor_.Layers().Count(), 12u);
  EXPECT_FALSE(ShowCursor(206, "Seventh", 10, 10));
}

TEST_F(WbIndicatorTest, AHiddenIndicatorIsReusedUnderItsNewUser) {
  ASSERT_TRUE(ShowCursor(100, "Ann", 10, 10));
  const std::shared_ptr<CWbIndicator> first = manager_->FindByUser(100);
  EXPECT_EQ(manager_->FindHidden(), nullptr);
  // Hiding an indicator is not expiry: the manager keeps it and offers it through FindHidden.
  ASSERT_EQ(manager_->SetShown(*first, false), 0u);
  EXPECT_EQ(manager_->FindHidden(), first);
  // User 101 is unknown and a hidden indicator exists, so ShowCursor renames that one instead of
  // taking a second slot.
  ASSERT_TRUE(ShowCursor(101, "Bob", 20, 20));
  EXPECT_EQ(manager_->FindByUser(101), first);
  EXPECT_EQ(manager_->FindByUser(100), nullptr);
  EXPECT_EQ(first->Label(), L"Bob");
  EXPECT_FALSE(first->Layer()->IsHidden());
  EXPECT_EQ(manager_->IndicatorCount(), 1u);
  EXPECT_TRUE(manager_->IsLocalUser(kLocalUser));
  EXPECT_FALSE(manager_->IsLocalUser(101));
}

// ---- Teardown and threads ---------------------------------------------------------------------

TEST_F(WbIndicatorTest, TeardownLeavesTheCompositorNoIndicatorLayer) {
  for (uint32_t user = 100; user < 104; ++user) ASSERT_TRUE(ShowCursor(user, "U", 10, 10));
  const std::shared_ptr<CWbIndicator> held = manager_->FindByUser(100);
  advance(2001);
  manager_->ExpireIndicators(false);  // their layers now wait hidden in the slots
  ASSERT_TRUE(ShowCursor(200, "V", 10, 10));
  // One layer is shown for user 200, who took over a waiting one, and three still wait hidden;
  // DestroyLayers has to remove both kinds.
  EXPECT_EQ(compositor_.Layers().Count(), 4u);
  manager_->DestroyLayers();
  EXPECT_EQ(compositor_.Layers().Count(), 0u);
  EXPECT_EQ(manager_->IndicatorCount(), 0u);
  EXPECT_EQ(manager_->CreateIndicator(300), nullptr);
  EXPECT_EQ(held->Layer(), nullptr);

  // The destructor tears down the same way.
  auto other = std::make_unique<CWbIndicatorMgr>(&compositor_, &view_);
  // Outlives its manager, which must cut it off from the layer; later calls then return 1 instead
  // of reaching a destroyed layer.
  const std::shared_ptr<CWbIndicator> kept = other->CreateIndicator(7);
  ASSERT_NE(kept, nullptr);
  other.reset();
  EXPECT_EQ(compositor_.Layers().Count(), 0u);
  EXPECT_EQ(kept->MoveTo(1, 1), 1u);
  EXPECT_EQ(kept->DrawLabel(), 1u);
}

TEST_F(WbIndicatorTest, CallsOffTheMainThreadAreRefusedAndLogged) {
  ASSERT_TRUE(ShowCursor(42, "Ann", 100, 50));
  const std::shared_ptr<CWbIndicator> indicator = manager_->FindByUser(42);
  // Idle well past 2000 ms, so even an ordinary sweep would drop the indicator if the call were
  // let through.
  advance(5000);
  uint32_t set_user = 0;
  uint32_t move = 0;
  std::shared_ptr<CWbIndicator> made;
  std::thread other([&] {
    set_user = indicator->SetUser("Bob", 43);
    move = indicator->MoveTo(300, 300);
    manager_->ExpireIndicators(true);
    made = manager_->CreateIndicator(44);
  });
  other.join();
  EXPECT_EQ(set_user, 1u);
  EXPECT_EQ(move, 1u);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(indicator->Label(), L"Ann");
  EXPECT_EQ(manager_->FindByUser(42), indicator);  // not swept
  EXPECT_FLOAT_EQ(indicator->Layer()->Position().x, 100);
  EXPECT_TRUE(logs().contains("[CWbIndicator::SetUser] called off the main thread")) << logs().text();
  EXPECT_TRUE(logs().contains("[CWbIndicatorMgr::ExpireIndicators] called off the main thread"));
}

}  // namespace
