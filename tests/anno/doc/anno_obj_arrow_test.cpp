// Tests of the remote-pointer arrow: its section against hand-written bytes, readers that refuse
// what the received bytes cannot hold, the outline and label rectangle following the tip, the
// hit tests, the name colour, and the arrow drawn into a bitmap.
#include "anno/doc/anno_obj_arrow.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "anno/doc/anno_obj_factory.h"
#include "engine/anno_buf.h"
#include "engine/anno_ref_ptr.h"
#include "tests/anno/doc/anno_obj_test_support.h"
#include "tests/anno/doc/anno_stroke_canvas_fixture.h"

namespace {

using anno_test::AppendLE;
using anno_test::Bytes;
using anno_test::Concat;
using anno_test::Serialized;
using anno_test::StreamOf;

constexpr uint32_t kId = 0x00040005;

CAnnoRefPtr<CAnnoObjArrow> NewArrow() {
  CAnnoArrowFactory factory(0x1C00, 1, 0);
  CAnnoRefPtr<CAnnoObj> object = CreateAnnoObjFromDesc(factory, nullptr);
  return CAnnoRefPtr<CAnnoObjArrow>::AddRef(dynamic_cast<CAnnoObjArrow*>(object.Get()));
}

tagAnnoArrowRecord Record(int32_t x, int32_t y, uint32_t color = 0x0000FF, uint16_t alpha = 255,
                          std::wstring name = L"Al") {
  tagAnnoArrowRecord record;
  record.tip = {x, y};
  record.width = 30;
  record.height = 20;
  record.color = color;
  record.alpha = alpha;
  record.name = std::move(name);
  return record;
}

bool RectIs(const tagAnnoRect& rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return rect.left == left && rect.top == top && rect.right == right && rect.bottom == bottom;
}

// ---- Hand-written bytes -----------------------------------------------------------------------

Bytes ObjSection(uint8_t kind) {
  return {
      0x12, 0x00,              // header length 18
      0x12, 0x00, 0x00, 0x00,  // section length 18
      kind, 0x00, 0x00, 0x00,  // kind
      0x00, 0x00, 0x00, 0x00,  // format mask
      0x05, 0x00, 0x04, 0x00,  // id
  };
}

// Tip (100, 50), colour 0x00112233, alpha 200, size 30 x 20, name "Al".
const Bytes kArrowSection{
    0x1C, 0x00,              // header length 28
    0x24, 0x00, 0x00, 0x00,  // section length 36
    0x64, 0x00, 0x00, 0x00,  // tip x 100
    0x32, 0x00, 0x00, 0x00,  // tip y 50
    0x33, 0x22, 0x11, 0x00,  // colour
    0xC8, 0x00,              // alpha 200
    0x1E, 0x00, 0x00, 0x00,  // width 30
    0x14, 0x00, 0x00, 0x00,  // height 20
    0x02, 0x00, 0x00, 0x00,  // 2 name units
    0x41, 0x00, 0x6C, 0x00,  // "Al"
};

// An arrow section with the given name units (no checks of its own on the count).
Bytes SectionWithName(uint32_t count, const std::u16string& units, uint16_t header = 28) {
  Bytes fixed;
  AppendLE(fixed, int32_t{1});
  AppendLE(fixed, int32_t{2});
  AppendLE(fixed, uint32_t{0x00445566});
  AppendLE(fixed, uint16_t{255});
  AppendLE(fixed, int32_t{3});
  AppendLE(fixed, int32_t{4});
  while (fixed.size() + 6 < header) fixed.push_back(0xEE);  // a newer peer's fields
  Bytes payload;
  AppendLE(payload, count);
  for (const char16_t unit : units) AppendLE(payload, static_cast<uint16_t>(unit));
  Bytes section;
  AppendLE(section, header);
  AppendLE(section, static_cast<uint32_t>(6 + fixed.size() + payload.size()));
  return Concat({section, fixed, payload});
}

TEST(ArrowSerializeTest, ATwoCharacterNameGivesA36ByteSection) {
  auto arrow = NewArrow();
  arrow->SetObjId(kId);
  arrow->SetArrow(Record(100, 50, 0x00112233, 200));
  EXPECT_EQ(Serialized(*arrow), Concat({ObjSection(6), kArrowSection}));
}

TEST(ArrowSerializeTest, ReadsBackAndWritesTheSameBytes) {
  // A peer's window arrow carries the same sections and reads into a plain arrow.
  for (const uint8_t kind : {uint8_t{6}, uint8_t{7}}) {
    const Bytes wire = Concat({ObjSection(kind), kArrowSection});
    auto arrow = NewArrow();
    CAnnoBuf stream = StreamOf(wire);
    ASSERT_EQ(arrow->Deserialize(stream), 0u) << int{kind};
    EXPECT_EQ(stream.Position(), wire.size());
    EXPECT_EQ(arrow->GetObjId(), kId);
    EXPECT_EQ(arrow->Record().tip.x, 100);
    EXPECT_EQ(arrow->Record().tip.y, 50);
    EXPECT_EQ(arrow->Record().color, 0x00112233u);
    EXPECT_EQ(arrow->Record().alpha, 200);
    EXPECT_EQ(arrow->Record().width, 30);
    EXPECT_EQ(arrow->Record().height, 20);
    EXPECT_EQ(arrow->Record().name, L"Al");
    EXPECT_TRUE(RectIs(arrow->LabelRect(), 18, 42, 84, 58));
    EXPECT_EQ(Serialized(*arrow), wire);
  }
}

TEST(ArrowSerializeTest, ANewerPeersLongerHeaderAndTrailingDataAreSkipped) {
  Bytes section = SectionWithName(1, u"Z", 32);
  section.insert(section.end(), {0xAB, 0xCD});  // trailing data inside the section
  const uint32_t length = static_cast<uint32_t>(section.size());
  std::memcpy(&section[2], &length, sizeof(length));
  const Bytes wire = Concat({ObjSection(6), section, Bytes{0x99}});
  auto arrow = NewArrow();
  CAnnoBuf stream = StreamOf(wire);
  ASSERT_EQ(arrow->Deserialize(stream), 0u);
  EXPECT_EQ(stream.Position(), wire.size() - 1);
  EXPECT_EQ(arrow->Record().height, 4);
  EXPECT_EQ(arrow->Record().name, L"Z");
}

TEST(ArrowSerializeTest, BrokenNamesAreRefusedAndLeaveTheArrowAsItWas) {
  const std::u16string too_long(CAnnoObjArrow::kMaxNameUnits + 1, u'x');
  struct tagCase {
    const char* what;
    Bytes section;
  };
  const tagCase cases[] = {
      {"count beyond the section", SectionWithName(3, u"ab")},
      {"count far beyond the data", SectionWithName(0xFFFFFFFF, u"ab")},
      {"longer than a name may be", SectionWithName(too_long.size(), too_long)},
      {"no count at all", Bytes(kArrowSection.begin(), kArrowSection.begin() + 28)},
  };
  for (const tagCase& test : cases) {
    Bytes section = test.section;
    if (section.size() == 28) {  // the cut one: its section length must match
      const uint32_t length = 28;
      std::memcpy(&section[2], &length, sizeof(length));
    }
    auto arrow = NewArrow();
    arrow->SetArrow(Record(7, 8));
    const Bytes before = Serialized(*arrow);
    CAnnoBuf stream = StreamOf(Concat({ObjSection(6), section}));
    EXPECT_EQ(arrow->Deserialize(stream), 1u) << test.what;
    EXPECT_EQ(Serialized(*arrow), before) << test.what;
  }
  // The longest name taken.
  const std::u16string longest(CAnnoObjArrow::kMaxNameUnits, u'x');
  auto arrow = NewArrow();
  CAnnoBuf stream = StreamOf(Concat({ObjSection(6), SectionWithName(longest.size(), longest)}));
  EXPECT_EQ(arrow->Deserialize(stream), 0u);
  EXPECT_EQ(arrow->Record().name.size(), CAnnoObjArrow::kMaxNameUnits);
}

TEST(ArrowSerializeTest, NameUnitsAreCheckedBothWays) {
  struct tagCase {
    const char* what;
    std::u16string received;
    std::wstring name;
  };
  const tagCase cases[] = {
      {"a pair is kept", u"a\xD83D\xDE00", std::wstring{L'a', wchar_t{0xD83D}, wchar_t{0xDE00}}},
      {"a lone high surrogate", u"a\xD83D", std::wstring{L'a', wchar_t{0xFFFD}}},
      {"a lone low surrogate", u"\xDE00z", std::wstring{wchar_t{0xFFFD}, L'z'}},
      {"two highs", u"\xD83D\xD83D", std::wstring{wchar_t{0xFFFD}, wchar_t{0xFFFD}}},
  };
  for (const tagCase& test : cases) {
    auto arrow = NewArrow();
    CAnnoBuf stream = StreamOf(
        Concat({ObjSection(6), SectionWithName(test.received.size(), test.received)}));
    ASSERT_EQ(arrow->Deserialize(stream), 0u) << test.what;
    EXPECT_EQ(arrow->Record().name, test.name) << test.what;
  }
  // A name handed over as code points goes out as UTF-16, not cut to the low 16 bits.
  auto arrow = NewArrow();
  arrow->SetObjId(kId);
  arrow->SetArrow(Record(1, 2, 0x00445566, 255, std::wstring{wchar_t{0x1F600}}));
  const Bytes wire = Serialized(*arrow);
  const Bytes expected_name{0x02, 0x00, 0x00, 0x00, 0x3D, 0xD8, 0x00, 0xDE};
  ASSERT_GE(wire.size(), expected_name.size());
  EXPECT_EQ(Bytes(wire.end() - 8, wire.end()), expected_name);
}

// ---- Position and geometry --------------------------------------------------------------------

TEST(ArrowGeometryTest, ANewArrowIsTheTemplatePointingRight) {
  auto arrow = NewArrow();
  ASSERT_TRUE(arrow);
  EXPECT_EQ(arrow->Kind(), AnnoObjKind::kArrow);
  EXPECT_EQ(arrow->Outline().size(), 8u);
  EXPECT_TRUE(RectIs(arrow->GetLocalBounds(), -82, -16, 0, 16));
  EXPECT_TRUE(RectIs(arrow->LabelRect(), -82, -8, -16, 8));
  EXPECT_TRUE(arrow->IsShown());
}

TEST(ArrowGeometryTest, MovingTheTipMovesTheOutlineAndTheLabel) {
  auto arrow = NewArrow();
  const std::vector<tagAnnoPoint> before = arrow->Outline();
  EXPECT_EQ(arrow->SetArrow(Record(100, 50)), 0u);
  ASSERT_EQ(arrow->Outline().size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(arrow->Outline()[i].x, before[i].x + 100) << i;
    EXPECT_EQ(arrow->Outline()[i].y, before[i].y + 50) << i;
  }
  EXPECT_TRUE(RectIs(arrow->LabelRect(), 18, 42, 84, 58));
  EXPECT_TRUE(RectIs(arrow->GetLocalBounds(), 18, 34, 100, 66));
  EXPECT_TRUE(RectIs(arrow->GetSelectionRect(), 18, 34, 100, 66));
  EXPECT_TRUE(RectIs(arrow->GetBounds(0), 16, 32, 102, 68));
  // The same tip again moves nothing.
  arrow->SetArrow(Record(100, 50, 0x00FF00, 10, L"Bo"));
  EXPECT_TRUE(RectIs(arrow->LabelRect(), 18, 42, 84, 58));
  EXPECT_EQ(arrow->Record().name, L"Bo");
}

TEST(ArrowGeometryTest, ATipAtTheEndOfTheRangeSqueezesTheArrowWithoutWrapping) {
  auto arrow = NewArrow();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  arrow->SetArrow(Record(kMax, kMin));
  arrow->SetArrow(Record(kMin, kMax));
  for (const tagAnnoPoint& point : arrow->Outline()) {
    EXPECT_LE(point.x, -2147483647 + 82);
    EXPECT_GE(point.y, kMax - 32);
  }
}

TEST(ArrowGeometryTest, TheHitRectangleIsAtLeastTwentySquare) {
  auto arrow = NewArrow();
  auto transform = MakeAnnoRef<CAnnoTransform>();
  transform->SetMatrix({0.1f, 0.0f, 0.0f, 0.1f, 0.0f, 0.0f});  // the arrow shrunk to 9 x 4
  arrow->SetTransform(transform.Get());
  const tagAnnoRect hit = arrow->GetBounds(0);
  EXPECT_EQ(hit.right - hit.left, 20);
  EXPECT_EQ(hit.bottom - hit.top, 20);
}

TEST(ArrowGeometryTest, SettingTheSameNameChangesNothing) {
  auto arrow = NewArrow();
  arrow->SetArrow(Record(10, 10, 0x0000FF, 255, L"Al"));
  EXPECT_FALSE(arrow->SetArrowName(L"Al"));
  EXPECT_TRUE(arrow->SetArrowName(L"Bea"));
  EXPECT_EQ(arrow->Record().name, L"Bea");
  EXPECT_EQ(arrow->Record().tip.x, 10);
}

// ---- Hit tests --------------------------------------------------------------------------------

TEST(ArrowHitTest, PointsNeverHitAnArrow) {
  auto arrow = NewArrow();
  arrow->SetArrow(Record(100, 50));
  for (const tagAnnoPoint point : {tagAnnoPoint{50, 50}, tagAnnoPoint{99, 50}}) {
    EXPECT_FALSE(arrow->HitTestPoint(point));
    EXPECT_FALSE(arrow->HitTestBounds(point));
    EXPECT_FALSE(arrow->HitTestShape(point));
  }
}

TEST(ArrowHitTest, RectanglesAreTestedAgainstTheOutline) {
  auto arrow = NewArrow();
  arrow->SetArrow(Record(100, 50));  // shaft x 18 to 84, y 42 to 58; head x 84 to 100
  struct tagCase {
    const char* what;
    tagAnnoRect rect;
    bool hit;
  };
  const tagCase cases[] = {
      {"top-left corner in the shaft", {40, 45, 200, 200}, true},
      {"bottom-right corner in the shaft", {0, 0, 40, 45}, true},
      {"diagonal crosses the shaft", {30, 20, 40, 80}, true},
      {"above the tail, no side crossed", {18, 34, 22, 38}, false},
      {"inside the hit rectangle, above the shaft", {20, 35, 70, 40}, false},
      {"far away", {300, 300, 310, 310}, false},
  };
  for (const tagCase& test : cases) {
    EXPECT_EQ(arrow->HitTestRect(test.rect), test.hit) << test.what;
  }
}

// ---- Name colour ------------------------------------------------------------------------------

TEST(ArrowNameColorTest, BlackOnLightColoursWhiteOnDarkOnes) {
  struct tagCase {
    uint32_t color;
    uint32_t text;
  };
  const tagCase cases[] = {
      {0x00FFFF, 0x000000},  // yellow
      {0x800000, 0xFFFFFF},  // dark blue
      {0xFFFFFF, 0x000000},
      {0x000000, 0xFFFFFF},
      {0x828282, 0xFFFFFF},  // luma exactly 128 is not above it
      {0x838383, 0x000000},  // luma 129
  };
  for (const tagCase& test : cases) {
    EXPECT_EQ(CAnnoObjArrow::NameColor(test.color), test.text) << std::hex << test.color;
  }
}

// ---- Drawing ----------------------------------------------------------------------------------

// The arrow's tip at (110, 32): outline x 28 to 110, y 16 to 48; label (28, 24, 94, 40).
class ArrowDrawTest : public anno_test::BitmapCanvasTest<128, 64> {
 protected:
  static constexpr tagAnnoRect kLabel{28, 24, 94, 40};

  CAnnoRefPtr<CAnnoObjArrow> Drawn(uint32_t color, uint16_t alpha, uint32_t* result = nullptr) {
    auto arrow = NewArrow();
    arrow->SetArrow(Record(110, 32, color, alpha, L"WWWW"));
    const uint32_t drawn = arrow->Draw(&dc_);
    if (result != nullptr) *result = drawn;
    return arrow;
  }

  static bool InLabel(int x, int y) {
    return x >= kLabel.left && x < kLabel.right && y >= kLabel.top && y < kLabel.bottom;
  }
};

TEST_F(ArrowDrawTest, TheOutlineIsFilledInTheArrowsColour) {
  uint32_t result = 1;
  Drawn(0x0000FF, 255, &result);
  EXPECT_EQ(result, 0u);
  // In the head, outside the label; colour bytes may be off by one after premultiplication.
  for (const auto& [x, y] : {std::pair{100, 30}, std::pair{96, 20}, std::pair{104, 32}}) {
    EXPECT_TRUE(IsRed(x, y)) << x << "," << y;
  }
  EXPECT_EQ(At(112, 32)[3], 0);  // beyond the tip
  EXPECT_EQ(At(60, 12)[3], 0);   // above the shaft
}

// The name is the only thing an arrow of alpha 0 draws: every pixel outside the label rectangle
// stays fully transparent (no tolerance), and some inside it carry the text.
TEST_F(ArrowDrawTest, AlphaZeroDrawsOnlyTheName) {
  uint32_t result = 1;
  Drawn(0x0000FF, 0, &result);
  EXPECT_EQ(result, 0u);
  int inside = 0;
  int outside = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (At(x, y)[3] == 0) continue;
      (InLabel(x, y) ? inside : outside) += 1;
    }
  }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
}

// On the filled arrow the text's strongest pixels are near black on yellow and near white on dark
// blue (within 64 of the extreme on every channel: anti-aliased glyph edges blend with the fill).
TEST_F(ArrowDrawTest, TheNameIsDrawnBlackOnLightAndWhiteOnDark) {
  struct tagCase {
    uint32_t color;
    bool black;
  };
  for (const tagCase& test : {tagCase{0x00FFFF, true}, tagCase{0x800000, false}}) {
    const uint32_t clear = 0;
    ASSERT_EQ(dc_.ClearAndInvalidate(&clear, 0.0f), 0u);
    Drawn(test.color, 255);
    int text_pixels = 0;
    for (int y = kLabel.top; y < kLabel.bottom; ++y) {
      for (int x = kLabel.left; x < kLabel.right; ++x) {
        const auto p = At(x, y);
        const bool near_black = p[0] < 64 && p[1] < 64 && p[2] < 64;
        const bool near_white = p[0] > 191 && p[1] > 191 && p[2] > 191;
        if (test.black ? near_black : near_white) ++text_pixels;
      }
    }
    EXPECT_GT(text_pixels, 0) << std::hex << test.color;
  }
}

TEST_F(ArrowDrawTest, ARemovedArrowDrawsNothingAndNoContextIsAFailure) {
  auto arrow = NewArrow();
  arrow->SetArrow(Record(110, 32));
  EXPECT_EQ(arrow->Draw(nullptr), 1u);
  arrow->SetRemovedFlag(1);
  EXPECT_FALSE(arrow->IsShown());
  EXPECT_EQ(arrow->Draw(&dc_), 0u);
  EXPECT_EQ(arrow->Draw(nullptr), 0u);
  EXPECT_TRUE(dc_.IsDirtyRectEmpty());
}

}  // namespace
