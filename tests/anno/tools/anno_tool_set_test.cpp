// Tests of the tool set and the tool factory: which codes get a tool, host
// formats reaching the tools (the ignored code, codes out of range, forced
// solid lines) and formats across a display scale change.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>

#include "anno/tools/anno_tool.h"
#include "anno/tools/anno_tool_factory.h"
#include "anno/tools/anno_tool_format.h"
#include "anno/tools/anno_tool_set_impl.h"
#include "engine/anno_app_settings.h"
#include "port/test/port_test.h"

namespace {

// The codes that have a classic tool in this build.
const std::set<int32_t> kAvailableClassicCodes = {0,  1,  2,  3,  4,  5,  7,  9,  11, 12, 13, 14,
                                                  15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                                                  27, 28, 29, 30, 31, 32, 33, 34, 36, 38, 39, 41};

// A tool that records the set-up calls it receives.
class StubTool final : public CAnnoTool {
 public:
  StubTool(uint32_t code, const CAnnoAppSettings* settings, int* destroyed)
      : CAnnoTool(code, settings), destroyed_(destroyed) {}
  // The count lives outside the stub because a test reads it after the stub is gone.
  ~StubTool() override {
    if (destroyed_ != nullptr) ++*destroyed_;
  }
  // Succeeds for each code but 5, whose result of 1 lets a test see that a single failing set-up
  // reaches the value CreateTools returns.
  uint32_t InitFormat() override {
    ++init_calls;
    return ToolType() == kFailingCode ? 1 : 0;
  }

  static constexpr uint32_t kFailingCode = 5;
  int init_calls = 0;

 private:
  // Borrowed and possibly null. The counter must outlive the stub, because the destructor writes
  // to it.
  int* destroyed_;
};

// Builds on the empty format, so the fill keeps its empty values. The alpha of 1 is the upper end
// of the accepted range and passes through SetToolFormat unclamped.
tagAnnoToolFormat DashedLine(int32_t dash_style, uint32_t width) {
  tagAnnoToolFormat format = AnnoEmptyToolFormat();
  format.line.kind = 1;
  format.line.color_line.dash_style = dash_style;
  format.line.color_line.width = width;
  format.line.color_line.color = 0x0000FF;
  format.line.color_line.alpha = 1.0f;
  return format;
}

class AnnoToolSetTest : public port::test::PortTest {
 protected:
  // A set whose maker gives every code a stub tool.
  CAnnoToolSetImpl StubSet() {
    // The lambda captures the fixture and not the set, so returning the set by value is fine. The
    // set must still die before the fixture, since its stubs count their destruction in
    // destroyed_.
    return CAnnoToolSetImpl(&settings_, [this](int32_t code, const CAnnoAppSettings* settings) {
      return new StubTool(static_cast<uint32_t>(code), settings, &destroyed_);
    });
  }

  CAnnoAppSettings settings_;
  int destroyed_ = 0;
};

TEST_F(AnnoToolSetTest, FactoryBuildsExactlyTheAvailableClassicTools) {
  CAnnoToolSetImpl set(&settings_);
  // A result of 0 also shows that codes without a tool do not count as failed set-ups.
  EXPECT_EQ(set.CreateTools(), 0u);
  for (int32_t code = kAnnoFirstToolCode; code <= kAnnoLastToolCode; ++code) {
    CAnnoTool* tool = set.FindTool(code);
    // Comparing the two conditions catches both a missing tool and one that appears for a code
    // outside the list.
    EXPECT_EQ(tool != nullptr, kAvailableClassicCodes.contains(code)) << "code " << code;
    if (tool == nullptr) continue;
    EXPECT_EQ(tool->ToolType(), static_cast<uint32_t>(code));
    EXPECT_EQ(tool->RefCount(), 1u);
  }
  EXPECT_EQ(set.ToolCount(), kAvailableClassicCodes.size());
}

TEST_F(AnnoToolSetTest, FactoryRefusesCodesOutOfRangeInEitherFamily) {
  for (uint32_t mode : {4u, kAnnoModeWhiteboard}) {
    settings_.mode = mode;
    // With 92 as the last code, -1 and 93 sit just outside the range. The two extremes catch a
    // range check whose arithmetic or cast would wrap.
    for (int32_t code : {-1, 93, INT32_MIN, INT32_MAX}) {
      EXPECT_EQ(AnnoCreateTool(code, &settings_), nullptr) << mode << " " << code;
    }
  }
}

TEST_F(AnnoToolSetTest, CreateToolsOrsSetUpResultsAndFilesEveryToolAnyway) {
  CAnnoToolSetImpl set = StubSet();
  EXPECT_EQ(set.CreateTools(), 1u);  // the stub of code 5 fails its InitFormat
  // Codes 0 to 92 make 93 tools, so the stub of code 5 is filed although its set-up failed.
  EXPECT_EQ(set.ToolCount(), 93u);
  for (int32_t code : {0, 5, 92}) {
    // The downcast holds because the maker of StubSet builds nothing but StubTool.
    auto* tool = static_cast<StubTool*>(set.FindTool(code));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->init_calls, 1);
    EXPECT_EQ(tool->RefCount(), 1u);
  }
  // A second fill keeps the tools already there.
  CAnnoTool* before = set.FindTool(3);
  set.CreateTools();
  EXPECT_EQ(set.FindTool(3), before);
  // An equal address alone could come from a freed tool whose memory was reused; a destruction
  // count of 0 rules that out.
  EXPECT_EQ(destroyed_, 0);
}

TEST_F(AnnoToolSetTest, ClearReleasesEveryToolAndAnExtraReferenceKeepsOneAlive) {
  {
    CAnnoToolSetImpl set = StubSet();
    set.CreateTools();
    CAnnoTool* kept = set.FindTool(2);
    // Raises the count of this tool from 1 to 2, so Clear brings it back to 1 and destroys the
    // other 92. The ReleaseRef below then destroys the last one, after which the pointer must not
    // be used.
    kept->AddRef();
    set.Clear();
    EXPECT_EQ(set.ToolCount(), 0u);
    EXPECT_EQ(set.FindTool(2), nullptr);
    EXPECT_EQ(destroyed_, 92);
    kept->ReleaseRef();
    EXPECT_EQ(destroyed_, 93);
    // Fills the cleared set again, so that the end of the block has 93 more tools to destroy: 93 +
    // 93 = 186.
    set.CreateTools();
  }
  EXPECT_EQ(destroyed_, 186);  // the destructor clears as well
}

TEST_F(AnnoToolSetTest, SetToolFormatResultsByCode) {
  CAnnoToolSetImpl stubs = StubSet();
  stubs.CreateTools();
  // With a maker that returns null, the set has no tools. This separates results that depend on
  // the tool from those fixed by the code alone.
  CAnnoToolSetImpl empty(&settings_, [](int32_t, const CAnnoAppSettings*) {
    return static_cast<CAnnoTool*>(nullptr);
  });
  empty.CreateTools();
  const tagAnnoRect size{1, 2, 3, 4};
  const tagAnnoToolFormat format = DashedLine(2, 5);
  struct Case {
    CAnnoToolSetImpl* set;
    int32_t code;
    uint32_t expected;
  };
  // Code 8 gives 0 with or without a tool, and codes out of range give 1 in a full set too. Code
  // 40 depends on the tool: 0 when the stub is there, 1 when it is not.
  const Case cases[] = {
      {&stubs, 8, 0u},  {&empty, 8, 0u},  {&stubs, -1, 1u}, {&stubs, 93, 1u},
      {&stubs, 40, 0u}, {&empty, 40, 1u}, {&empty, 11, 1u}, {&stubs, INT32_MIN, 1u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.set->SetToolFormat(c.code, size, format), c.expected) << "code " << c.code;
  }
  // Code 8 is accepted without touching its tool.
  const tagAnnoToolFormat untouched = stubs.FindTool(8)->Format();
  EXPECT_EQ(stubs.SetToolFormat(8, size, format), 0u);
  EXPECT_EQ(stubs.FindTool(8)->Format().line.color_line.width, untouched.line.color_line.width);
  // The size passed in has a right edge of 3, so a 0 here means that neither the call in the loop
  // nor the one above stored it.
  EXPECT_EQ(stubs.FindTool(8)->SizeRect().right, 0);
}

TEST_F(AnnoToolSetTest, ClassicLinesAndSingleArrowsAreForcedSolid) {
  struct Case {
    uint32_t mode;
    int32_t code;
    int32_t expected_dash;
  };
  // The host asks for dash style 3 in each case. Codes 11, 12 and 20 end up with 0 in modes 0 and
  // 4, while 13 and 2 keep the 3, as do 11 and 20 in whiteboard mode.
  const Case cases[] = {
      {4, 11, 0},
      {4, 12, 0},
      {4, 20, 0},
      {0, 11, 0},
      {4, 13, 3},
      {4, 2, 3},
      {kAnnoModeWhiteboard, 11, 3},
      {kAnnoModeWhiteboard, 20, 3},
  };
  for (const Case& c : cases) {
    settings_.mode = c.mode;
    // A new set per case keeps a format stored under one mode from showing up in the next.
    CAnnoToolSetImpl set = StubSet();
    set.CreateTools();
    const tagAnnoToolFormat host = DashedLine(3, 4);
    EXPECT_EQ(set.SetToolFormat(c.code, {}, host), 0u);
    EXPECT_EQ(set.FindTool(c.code)->Format().line.color_line.dash_style, c.expected_dash)
        << "mode " << c.mode << " code " << c.code;
    EXPECT_EQ(host.line.color_line.dash_style, 3);
  }
}

TEST_F(AnnoToolSetTest, FormatSetAtDisplayScaleTwoReadsBackUnscaled) {
  CAnnoToolSetImpl set = StubSet();
  set.CreateTools();
  EXPECT_EQ(set.SetScale(2.0f), 0u);
  EXPECT_FLOAT_EQ(set.FindTool(1)->ToolScale(), 2.0f);
  EXPECT_EQ(set.SetToolFormat(1, {10, 20, 30, 40}, DashedLine(0, 3)), 0u);
  EXPECT_EQ(set.FindTool(1)->Format().line.color_line.width,
            6u);  // device units

  // Both records start empty, so the values checked below must have come from the tool.
  tagAnnoRect size{};
  tagAnnoToolFormat format = AnnoEmptyToolFormat();
  set.UnscaleRect(1, size, format);
  EXPECT_EQ(format.line.color_line.width, 3u);
  EXPECT_EQ(size.left, 10);
  EXPECT_EQ(size.bottom, 40);

  // Back to 1: the stored format follows.
  EXPECT_EQ(set.SetScale(1.0f), 0u);
  // Going from scale 2 to 1 halves the stored width, 6 to 3, without the host sending its format
  // again.
  EXPECT_EQ(set.FindTool(1)->Format().line.color_line.width, 3u);
  EXPECT_EQ(set.FindTool(1)->SizeRect().right, 30);
}

TEST_F(AnnoToolSetTest, ScalesThatCountAsZeroOrAreNotFiniteChangeNothing) {
  CAnnoToolSetImpl set = StubSet();
  set.CreateTools();
  // Tiny values of either sign are refused like 0. NaN needs its own case because ordinary
  // comparisons with it are false, so a plain threshold test can let it through.
  for (float bad : {0.0f, 5e-7f, -5e-7f, std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(set.SetScale(bad), 1u) << bad;
  }
  EXPECT_FLOAT_EQ(set.CurrentScale(), 1.0f);
  EXPECT_FLOAT_EQ(set.FindTool(0)->ToolScale(), 1.0f);
}

TEST_F(AnnoToolSetTest, ScalePassedToAnEmptySetStillReachesToolsBuiltLater) {
  CAnnoToolSetImpl set = StubSet();
  EXPECT_EQ(set.SetScale(2.0f), 0u);
  set.CreateTools();
  // The same scale is passed a second time on purpose. If the empty set had noted 2 as already
  // applied, this call could pass for no change and leave the new tools at 1.
  EXPECT_EQ(set.SetScale(2.0f), 0u);
  EXPECT_FLOAT_EQ(set.FindTool(7)->ToolScale(), 2.0f);
}

TEST_F(AnnoToolSetTest, ToolsBuiltAgainAfterAClearTakeTheDisplayScaleAgain) {
  // An application that stops and starts again on a screen of scale 2.
  CAnnoToolSetImpl set = StubSet();
  set.CreateTools();
  ASSERT_EQ(set.SetScale(2.0f), 0u);
  set.Clear();
  // Clear has to reset the scale along with the tools; otherwise the later SetScale(2) would
  // compare equal to a scale that the rebuilt tools do not have.
  EXPECT_FLOAT_EQ(set.CurrentScale(), 1.0f);  // no tool is at any other scale now
  set.CreateTools();
  EXPECT_EQ(set.SetScale(2.0f), 0u);
  EXPECT_FLOAT_EQ(set.FindTool(1)->ToolScale(), 2.0f);
  EXPECT_EQ(set.SetToolFormat(1, {}, DashedLine(0, 3)), 0u);
  EXPECT_EQ(set.FindTool(1)->Format().line.color_line.width, 6u);  // device units
}

TEST_F(AnnoToolSetTest, HostAlphasAndWidthsBeyondWhatToolsDrawAreClampedAndLogged) {
  struct Case {
    const char* name;
    float line_alpha, fill_alpha;
    uint32_t width;
    float stored_line_alpha, stored_fill_alpha;
    uint32_t stored_width;
    bool logged;
  };
  // Alphas are held to 0 through 1 and widths to at most 32, with both ends accepted silently. A
  // width of 33 becomes 32 and is logged.
  const Case cases[] = {
      {"in range", 0.38f, 0.25f, 16, 0.38f, 0.25f, 16, false},
      {"the ends", 0.0f, 1.0f, 32, 0.0f, 1.0f, 32, false},
      {"alphas above one", 1.5f, 7.0f, 2, 1.0f, 1.0f, 2, true},
      {"alphas below zero", -0.25f, -1e30f, 2, 0.0f, 0.0f, 2, true},
      {"a width past the widest pen", 0.5f, 0.5f, 33, 0.5f, 0.5f, 32, true},
      {"the largest width", 0.5f, 0.5f, 0xFFFFFFFF, 0.5f, 0.5f, 32, true},
  };
  CAnnoToolSetImpl set = StubSet();
  set.CreateTools();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log carries over between cases, so an earlier clamp would otherwise satisfy or spoil the
    // check at the end of this one.
    logs().clear();
    tagAnnoToolFormat host = DashedLine(0, c.width);
    host.line.color_line.alpha = c.line_alpha;
    host.fill.kind = 1;
    host.fill.color_fill.alpha = c.fill_alpha;
    EXPECT_EQ(set.SetToolFormat(1, {}, host), 0u);
    const tagAnnoToolFormat& stored = set.FindTool(1)->Format();
    EXPECT_EQ(stored.line.color_line.alpha, c.stored_line_alpha);
    EXPECT_EQ(stored.fill.color_fill.alpha, c.stored_fill_alpha);
    EXPECT_EQ(stored.line.color_line.width, c.stored_width);
    EXPECT_EQ(host.line.color_line.alpha, c.line_alpha);  // the host's record stays as it is
    EXPECT_EQ(logs().contains("[CAnnoToolSet::SetToolFormat]"), c.logged) << logs().text();
  }
}

TEST_F(AnnoToolSetTest, ClampedWidthsStillScaleIntoDeviceUnits) {
  CAnnoToolSetImpl set = StubSet();
  set.CreateTools();
  ASSERT_EQ(set.SetScale(2.0f), 0u);
  EXPECT_EQ(set.SetToolFormat(2, {}, DashedLine(0, 500)), 0u);
  // The clamp comes before the scaling: 500 becomes 32, then 32 * 2 = 64. In the other order 1000
  // would be cut to 32 and read back below as 16.
  EXPECT_EQ(set.FindTool(2)->Format().line.color_line.width, 64u);
  tagAnnoRect size{};
  tagAnnoToolFormat back = AnnoEmptyToolFormat();
  set.UnscaleRect(2, size, back);
  EXPECT_EQ(back.line.color_line.width, 32u);
}

TEST_F(AnnoToolSetTest, UnscaleRectLeavesTheCallersRecordForCodesWithoutTool) {
  CAnnoToolSetImpl set(&settings_);
  set.CreateTools();
  // Two codes lie outside the range, and 8 and 60 lie inside it but have no tool from the factory.
  // The 7s and the 9 are markers that any write would disturb.
  for (int32_t code : {-1, 8, 93, 60}) {
    tagAnnoRect size{7, 7, 7, 7};
    tagAnnoToolFormat format = DashedLine(1, 9);
    set.UnscaleRect(code, size, format);
    EXPECT_EQ(size.left, 7);
    EXPECT_EQ(format.line.color_line.width, 9u);
  }
}

}  // namespace
