// Placing the annotation application's canvas: which canvas frames it refuses (and what it still
// does then), the host-window rules of each mode, what an accepted frame changes in view, layers,
// window and display scale, and how a screen rectangle becomes a canvas frame.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/anno_dpi_scale.h"
#include "tests/engine/anno_app_fixture.h"

namespace anno_test {
namespace {

using AnnoAppCanvasTest = AnnoAppFixture;

int g_host_window;  // its address stands for a host window handle
void* const kHostWindow = &g_host_window;

// The fixed offset (3, 4) has two different values that are not zero, so a lost or swapped offset
// would show.
tagAnnoWindow Frame(tagAnnoRect rect, float scale = 1.0f, void* handle = nullptr) {
  tagAnnoWindow frame{};
  frame.native_window = handle;
  frame.rect = rect;
  frame.offset = {3.0f, 4.0f};
  frame.scale = scale;
  return frame;
}

bool SameRect(const tagAnnoRect& a, const tagAnnoRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// ---- ApplyCanvasFrame ---------------------------------------------------------------------------

TEST_F(AnnoAppCanvasTest, UnusableFramesOnlyMarkTheCanvasPlaced) {
  StartApp(0, true);
  struct Case {
    const char* name;
    tagAnnoWindow frame;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  tagAnnoWindow nan_offset = Frame({0, 0, 100, 100});
  nan_offset.offset.x = nan;
  // A scale of 5e-7 is not zero but counts as such. The inverted rectangles have a negative width
  // or height, so testing for zero size alone would let them through.
  const std::vector<Case> cases = {
      {"scale that counts as zero", Frame({0, 0, 100, 100}, 0.0000005f)},
      {"no width", Frame({10, 0, 10, 100})},
      {"no height", Frame({0, 20, 100, 20})},
      {"right left of left", Frame({410, 20, 10, 320})},
      {"bottom above top", Frame({10, 320, 410, 20})},
      {"scale not a number", Frame({0, 0, 100, 100}, nan)},
      {"offset not a number", nan_offset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAnnoApp& app = app_;
    EXPECT_EQ(app.ApplyCanvasFrame(&c.frame), 1u);
    // Even after a refusal the canvas counts as placed, while rectangle, window, layers, tool and
    // line width stay as they were.
    EXPECT_TRUE(app.CanvasPlaced());
    EXPECT_TRUE(SameRect(parts_.view->canvas_frame.rect, {0, 0, 0, 0}));
    EXPECT_TRUE(parts_.window->frames.empty());
    EXPECT_EQ(parts_.view->relayouts, 0);
    EXPECT_TRUE(parts_.journal.empty());  // the tool's input is left alone too
    // A refused frame must not leave its scale behind: dividing line widths by 5e-7 or NaN would
    // ruin lines drawn later.
    EXPECT_EQ(GetDpiScale().LineWidthDivisor(), 1.0f);
  }
  EXPECT_EQ(app_.ApplyCanvasFrame(nullptr), 1u);
}

TEST_F(AnnoAppCanvasTest, FramesNoScreenCanShowAreRefusedWithTheReasonLogged) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  const float infinity = std::numeric_limits<float>::infinity();
  StartApp(0, true);  // the presenter's canvas, placed by its screen rectangle
  struct Case {
    const char* name;
    tagAnnoWindow frame;
  };
  tagAnnoWindow far_offset = Frame({0, 0, 100, 100});
  far_offset.offset = {1e30f, 0};
  tagAnnoWindow infinite_offset = Frame({0, 0, 100, 100});
  infinite_offset.offset.y = -infinity;
  // In the first case the width is 2147483647 + 2147483648 = 4294967295, so a size computed in
  // int32_t would overflow before it could be judged. The last three have an ordinary size and
  // fail by their position or offset alone.
  const std::vector<Case> cases = {
      {"the whole integer range", Frame({kMin, kMin, kMax, kMax})},
      {"a vast scale on a vast frame", Frame({0, 0, 100000, 100000}, 1e30f)},
      {"a vast scale", Frame({0, 0, 100, 100}, 1e30f)},
      {"an infinite scale", Frame({0, 0, 100, 100}, infinity)},
      {"a negative scale", Frame({0, 0, 100, 100}, -2.0f)},
      {"a scale too small to see", Frame({0, 0, 100, 100}, 1e-4f)},
      {"wider than any canvas", Frame({0, 0, 100000, 100})},
      {"taller than any canvas", Frame({0, 0, 100, 100000})},
      {"far off every screen", Frame({5000000, 0, 5000100, 100})},
      {"an offset far off every screen", far_offset},
      {"an infinite offset", infinite_offset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logs().clear();
    EXPECT_EQ(app_.SetCanvasFrame(&c.frame), 1u);
    EXPECT_TRUE(logs().contains("[CAnnoApp::ApplyCanvasFrame]")) << logs().text();
    EXPECT_TRUE(app_.CanvasPlaced());
    EXPECT_TRUE(SameRect(parts_.view->canvas_frame.rect, {0, 0, 0, 0}));
    EXPECT_TRUE(parts_.window->frames.empty());
    EXPECT_EQ(parts_.view->relayouts, 0);
    EXPECT_EQ(GetDpiScale().LineWidthDivisor(), 1.0f);
  }
}

TEST_F(AnnoAppCanvasTest, LargeButShowableFramesAreTaken) {
  StartApp(0, true);
  struct Case {
    const char* name;
    tagAnnoWindow frame;
  };
  // With the refusals above these bracket the limits: a width of 15360 is taken and 100000
  // refused, a scale of 0.05 is taken and 1e-4 refused. A screen to the left of the main one makes
  // the left edge negative, which must not count against the frame.
  const std::vector<Case> cases = {
      {"three 5K screens side by side", Frame({-5120, 0, 10240, 2880}, 2.0f)},
      {"a thumbnail of a shared screen", Frame({0, 0, 320, 180}, 0.05f)},
      {"a close zoom", Frame({0, 0, 1920, 1080}, 16.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app_.SetCanvasFrame(&c.frame), 0u);
    EXPECT_TRUE(SameRect(parts_.view->canvas_frame.rect, c.frame.rect));
  }
}

TEST_F(AnnoAppCanvasTest, AnAcceptedFrameReachesViewLayersWindowAndLineWidths) {
  StartApp(0, false);
  // An attendee's canvas needs a host window handle, so this frame carries one; without it the
  // call would be refused.
  const tagAnnoWindow frame = Frame({10, 20, 410, 320}, 2.0f, kHostWindow);
  EXPECT_EQ(app_.SetCanvasFrame(&frame), 0u);
  const tagAnnoWindow& stored = parts_.view->canvas_frame;
  EXPECT_TRUE(SameRect(stored.rect, frame.rect));
  EXPECT_EQ(stored.native_window, kHostWindow);
  EXPECT_EQ(stored.scale, 2.0f);
  EXPECT_EQ(stored.offset.x, 3.0f);
  EXPECT_EQ(stored.offset.y, 4.0f);
  // The frame's own scale becomes the divisor for line widths, in place of the 1 that holds before
  // a frame is accepted.
  EXPECT_EQ(GetDpiScale().LineWidthDivisor(), 2.0f);
  EXPECT_EQ(parts_.view->transformed_layers,
            (std::vector<uint32_t>{RecordingPartsFactory::kLayerIds.begin(),
                                   RecordingPartsFactory::kLayerIds.end()}));
  EXPECT_EQ(parts_.view->relayouts, 1);
  ASSERT_EQ(parts_.window->frames.size(), 1u);
  EXPECT_TRUE(SameRect(parts_.window->frames[0], frame.rect));
  EXPECT_EQ(parts_.window->handles[0], kHostWindow);
  // An accepted frame makes the tool end its editing, once and with no other call to it; refused
  // frames leave the journal empty.
  EXPECT_EQ(parts_.journal, Journal{"tool0.EndEditing"});

  // The same rectangle again: layers are laid out again, the window stays where it is.
  EXPECT_EQ(app_.ApplyCanvasFrame(&frame), 0u);
  EXPECT_EQ(parts_.view->relayouts, 2);
  EXPECT_EQ(parts_.window->frames.size(), 1u);
  // An inverted rectangle is refused: the view keeps the frame it has and the window stays.
  const tagAnnoWindow inverted = Frame({410, 20, 10, 320}, 1.0f, kHostWindow);
  EXPECT_EQ(app_.ApplyCanvasFrame(&inverted), 1u);
  EXPECT_TRUE(SameRect(parts_.view->canvas_frame.rect, frame.rect));
  EXPECT_EQ(parts_.view->relayouts, 2);
  EXPECT_EQ(parts_.window->frames.size(), 1u);
}

TEST_F(AnnoAppCanvasTest, WithoutCompositorTheLayersAreLeftAlone) {
  StartApp(0, true);
  parts_.view->has_compositor = false;
  const tagAnnoWindow frame = Frame({0, 0, 100, 100});
  // Transform and layout concern the layers and are skipped without a compositor; the window does
  // not depend on it and is still placed.
  EXPECT_EQ(app_.ApplyCanvasFrame(&frame), 0u);
  EXPECT_TRUE(parts_.view->transformed_layers.empty());
  EXPECT_EQ(parts_.view->relayouts, 0);
  EXPECT_EQ(parts_.window->frames.size(), 1u);
}

TEST_F(AnnoAppCanvasTest, TheHostWindowHandleMustFitTheMode) {
  struct Case {
    const char* name;
    uint32_t mode;
    bool sharer;
    bool with_handle;
    uint32_t expected;
  };
  // In mode 0 the handle must be missing for the sharer and present for an attendee; mode 3 takes
  // a frame with or without one; modes 2 and 4 are refused even without a handle.
  const std::vector<Case> cases = {
      {"sharer over the screen, no handle", 0, true, false, 0},
      {"sharer over the screen, handle", 0, true, true, 1},
      {"attendee, handle", 0, false, true, 0},
      {"attendee, no handle", 0, false, false, 1},
      {"mode 3, handle", 3, true, true, 0},
      {"mode 3, no handle", 3, false, false, 0},
      {"mode 2", 2, true, false, 1},
      {"mode 4", 4, true, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh application, because mode and role come from the record given to
    // Init. The parts are declared first, since the application works on them and must be
    // destroyed before them.
    RecordingPartsFactory parts;
    CAnnoApp app(parts);
    const tagAnnoCreateRecord record = CreateRecord(c.mode, c.sharer);
    ASSERT_EQ(app.Init(&record, 0, 0, 0), 0u);
    void* handle = c.with_handle ? kHostWindow : nullptr;
    const tagAnnoWindow frame = Frame({0, 0, 100, 100}, 1.0f, handle);
    EXPECT_EQ(app.ApplyCanvasFrame(&frame), c.expected);
    EXPECT_EQ(parts.window->frames.size(), c.expected == 0 ? 1u : 0u);
    // The right edge stands for the whole frame: 100 if the view stored it, 0 if it still has its
    // empty one.
    EXPECT_EQ(parts.view->canvas_frame.rect.right, c.expected == 0 ? 100 : 0);
  }
}

TEST_F(AnnoAppCanvasTest, TheSecondApplicationTakesNoFrame) {
  BeginApp(true);
  const tagAnnoWindow frame = Frame({0, 0, 100, 100});
  // This application reports success and counts its canvas as placed, but passes nothing on to
  // window or view; a caller cannot tell from the result that the frame was dropped.
  EXPECT_EQ(app_.ApplyCanvasFrame(&frame), 0u);
  EXPECT_TRUE(app_.CanvasPlaced());
  EXPECT_TRUE(parts_.window->frames.empty());
  EXPECT_EQ(parts_.view->canvas_frame.rect.right, 0);
}

TEST_F(AnnoAppCanvasTest, OffTheCreatingThreadTheToolsInputIsLeftAlone) {
  StartApp(0, true);
  const tagAnnoWindow frame = Frame({0, 0, 100, 100});
  // Neither 0 nor 1, so a 0 afterwards was written by the thread.
  uint32_t result = 9;
  std::thread other([&] { result = app_.ApplyCanvasFrame(&frame); });
  other.join();
  EXPECT_EQ(result, 0u);
  // The frame itself is accepted from this thread; only the end of editing is left out, which on
  // the creating thread would appear in the journal.
  EXPECT_TRUE(parts_.journal.empty());
  EXPECT_EQ(parts_.view->canvas_frame.rect.right, 100);
}

// ---- MakeCanvasFrame and SetCanvasRect ----------------------------------------------------------

TEST_F(AnnoAppCanvasTest, MakeCanvasFrameScalesAroundTheScreenOrigin) {
  struct Case {
    const char* name;
    float display_scale;
    tagAnnoCanvasRect input;
    tagAnnoRect expected;
  };
  // Each edge is scaled and, at half scale, half the screen origin is added: left is 0 * 0.5 + 50
  // = 50, right 200 * 0.5 + 50 = 150. At double scale nothing is added, so 10 becomes 20. In the
  // last case left is -4 * 0.5 + 0.5 = -1.5, which rounds to -2, and top is 0.5, which rounds to
  // 1.
  const std::vector<Case> cases = {
      {"half scale moves towards the origin", 0.5f, {100, 50, {}, {0, 0, 200, 100}},
       {50, 25, 150, 75}},
      {"double scale only scales", 2.0f, {100, 50, {}, {10, 20, 30, 40}}, {20, 40, 60, 80}},
      {"halves round away from zero", 0.5f, {1, 1, {}, {-4, 0, 3, 0}}, {-2, 1, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(GetDpiScale().SetScale(c.display_scale), 0u);
    tagAnnoWindow out{};
    EXPECT_EQ(app_.MakeCanvasFrame(&c.input, &out), 0u);
    EXPECT_TRUE(SameRect(out.rect, c.expected))
        << out.rect.left << "," << out.rect.top << "," << out.rect.right << "," << out.rect.bottom;
    EXPECT_EQ(out.scale, c.display_scale);
  }
}

TEST_F(AnnoAppCanvasTest, MakeCanvasFrameAtTheOriginCopiesTheRectangle) {
  ASSERT_EQ(GetDpiScale().SetScale(0.5f), 0u);
  const tagAnnoCanvasRect input{0, 0, {}, {1, 2, 3, 4}};
  tagAnnoWindow out{};
  // A marker unlike the display scale of 0.5: with a zero origin neither the rectangle is scaled
  // nor the scale written, so the caller has to set the scale itself.
  out.scale = 7.0f;
  EXPECT_EQ(app_.MakeCanvasFrame(&input, &out), 0u);
  EXPECT_TRUE(SameRect(out.rect, {1, 2, 3, 4}));
  EXPECT_EQ(out.scale, 7.0f);  // untouched
}

TEST_F(AnnoAppCanvasTest, MakeCanvasFrameRefusesResultsOutsideTheIntegerRange) {
  ASSERT_EQ(GetDpiScale().SetScale(2.0f), 0u);
  // The origin is not zero, so the rectangle gets scaled: 2147483647 * 2 = 4294967294 lies beyond
  // int32_t.
  const tagAnnoCanvasRect input{1, 1, {}, {0, 0, std::numeric_limits<int32_t>::max(), 10}};
  tagAnnoWindow out{};
  out.rect = {5, 6, 7, 8};
  EXPECT_EQ(app_.MakeCanvasFrame(&input, &out), 1u);
  // A refused conversion leaves the output as it was, so a caller's earlier frame survives.
  EXPECT_TRUE(SameRect(out.rect, {5, 6, 7, 8}));
  EXPECT_EQ(app_.MakeCanvasFrame(nullptr, &out), 1u);
  EXPECT_EQ(app_.MakeCanvasFrame(&input, nullptr), 1u);
}

TEST_F(AnnoAppCanvasTest, SetCanvasRectRefusesRectanglesNoScreenCanShow) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  StartApp(0, true);
  // The second rectangle starts at 0 and is refused for its width alone; the last is only 1000 by
  // 1000 and is refused for its position.
  const tagAnnoCanvasRect cases[] = {
      {0, 0, {}, {kMin, kMin, kMax, kMax}},
      {0, 0, {}, {0, 0, kMax, 100}},
      {kMax, kMin, {}, {kMin, 0, 0, kMax}},
      {1, 1, {}, {-2000000, -2000000, -1999000, -1999000}},
  };
  for (const tagAnnoCanvasRect& input : cases) {
    SCOPED_TRACE(testing::Message() << input.rect.left << ", " << input.rect.right);
    EXPECT_EQ(app_.SetCanvasRect(&input), 1u);
  }
  EXPECT_TRUE(parts_.window->frames.empty());
  EXPECT_TRUE(SameRect(parts_.view->canvas_frame.rect, {0, 0, 0, 0}));
}

TEST_F(AnnoAppCanvasTest, SetCanvasRectPlacesTheCanvasAtScaleOne) {
  StartApp(0, true);
  const tagAnnoCanvasRect input{0, 0, {}, {10, 20, 110, 220}};
  EXPECT_EQ(app_.SetCanvasRect(&input), 0u);
  ASSERT_EQ(parts_.window->frames.size(), 1u);
  EXPECT_TRUE(SameRect(parts_.window->frames[0], {10, 20, 110, 220}));
  // No handle, as the sharer's canvas over the screen requires.
  EXPECT_EQ(parts_.window->handles[0], nullptr);
  EXPECT_EQ(parts_.view->canvas_frame.scale, 1.0f);
  EXPECT_EQ(app_.SetCanvasRect(nullptr), 1u);
}

}  // namespace
}  // namespace anno_test
