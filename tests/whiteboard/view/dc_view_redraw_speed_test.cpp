// The content layer's fast routes end in the plain full redraw's pixels: a changed object drawn
// again by its old and new areas at the next tick matches the page drawn whole (within one level
// per channel), at backing scale 1 and 2, and every case the record cannot vouch for gets the full
// redraw at that tick.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "render/anno_path_sink.h"
#include "tests/whiteboard/view/dc_view_test_support.h"

namespace dc_view_test {
namespace {

using wbsdk::data::CWBObj;
using wbsdk::data::IWBObj;
using wbsdk::data::WBObjRect;

// ---- Stand-ins that stroke with antialiased edges ---------------------------------------------

// A shape drawn as strokes of its own width on fractional coordinates: a rectangle, an ellipse
// or a zigzag across its box (by id), so that edge pixels are only partly covered and an area
// that cut them, or blended them differently, would show.
class StrokedShape final : public CDCObjShape {
 public:
  using CDCObjShape::CDCObjShape;

  uint32_t DrawWithDecorations(CAnnoLayerDrawSession& session, bool, const uint32_t*) override {
    CAnnoDeviceContext* context = session.DeviceContext();
    const CDCObjOutline box = GetTransformedOrientedBounds();
    if (context == nullptr || box.points.size() < 4) return 1;
    const tagAnnoRectF rect{box.points[0].x, box.points[0].y, box.points[2].x, box.points[2].y};
    const uint64_t id = GetObjID();
    const uint32_t rgb = static_cast<uint32_t>(id * 0x9E3779B1u) & 0xFFFFFFu;
    const float width = 1.3f + static_cast<float>(id % 5);
    AnnoDCColor* color = context->CreateColor(&rgb, 0.8f);
    // Round joins keep the zigzag's corners inside the widened box it reports (mitred ones
    // would reach past it).
    const uint32_t round_cap = kAnnoCapRound;
    const uint32_t round_join = kAnnoJoinRound;
    AnnoDCStrokeStyle* style = context->CreateStrokeStyle(&round_cap, &round_join, nullptr);
    uint32_t result = 0;
    switch (id % 3) {
      case 0:
        result = context->DrawRectangle(rect, color, style, width);
        break;
      case 1:
        result = context->DrawEllipse({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2,
                                       (rect.right - rect.left) / 2, (rect.bottom - rect.top) / 2},
                                      color, style, width);
        break;
      default:
        result = DrawZigzag(*context, rect, color, style, width);
        break;
    }
    context->InvalidateDrawnRect(rect, width);
    context->ReleaseStrokeStyle(&style);
    context->ReleaseColor(&color);
    return result;
  }

 private:
  static uint32_t DrawZigzag(CAnnoDeviceContext& context, const tagAnnoRectF& rect,
                             const AnnoDCColor* color, AnnoDCStrokeStyle* style, float width) {
    CAnnoPathGeometry geometry;
    CAnnoPathGeometrySink sink(&geometry);
    constexpr int kCorners = 9;
    sink.BeginFigure({rect.left, rect.top});
    for (int i = 1; i < kCorners; ++i) {
      const float x = rect.left + (rect.right - rect.left) * static_cast<float>(i) / (kCorners - 1);
      sink.AddLine({x, i % 2 == 0 ? rect.top : rect.bottom});
    }
    return context.DrawGeometry(geometry, color, style, nullptr, width);
  }
};

class StrokedMaker final : public CDCObjMaker {
 public:
  std::shared_ptr<CDCObj> Make(const std::shared_ptr<IWBObj>& obj, uint32_t type) override {
    auto built_in = MakeBuiltInDCObj(obj, type);
    if (type != 1 || built_in == nullptr) return built_in;
    return std::make_shared<StrokedShape>(obj);
  }
};

// ---- The fixture ---------------------------------------------------------------------------------

// The layer's pixels, row after row.
using Pixels = std::vector<Pixel>;

class DCViewRedrawSpeedTest : public DCViewTest {
 protected:
  void SetUp() override {
    DCViewTest::SetUp();
    SetDCObjMaker(&stroked_);
  }

  // A crowd of overlapping objects on fractional coordinates around (300, 250), the changed one
  // in the middle of the drawing order, drawn whole once.
  void BuildCrowd(double backing_scale) {
    DCViewSetup setup;
    setup.backing_scale = backing_scale;
    BuildWithCanvas(setup);
    for (int i = 0; i < 24; ++i) {
      const float x = 150.3f + 17.7f * static_cast<float>(i % 8);
      const float y = 140.6f + 41.1f * static_cast<float>(i / 8);
      AddObj(1, {x, y, x + 60.5f + static_cast<float>(i), y + 45.25f});
      if (i == 11) changed_ = AddObj(1, kFirstShape);
    }
    ASSERT_EQ(View().RedrawContent(), 0u);
  }
  // The changed object's box moved to the rectangle (page coordinates).
  void Reshape(const WBObjRect& r) {
    auto* base = dynamic_cast<CWBObj*>(changed_.get());
    base->UpdateFloatPairAttr(wbsdk::data::WBAttr::kSize, {r.right - r.left, r.bottom - r.top},
                              false);
    base->SetTransformEx({1, 0, 0, 1, (r.left + r.right) / 2, (r.top + r.bottom) / 2}, false);
  }
  // The document's redraw event for the object, with the layer's dirty rectangle emptied first
  // (as a present would), then the ticks that follow it.
  uint32_t SendRedrawEvent(const std::shared_ptr<IWBObj>& obj) {
    DCDocEventData data;
    data.object = doc_->GetActivePage()->FindObj(IdOf(obj));
    ContentLayer()->DeviceContext()->ResetDirtyRect();
    const uint32_t result = View().OnDocEvent(kDCDocEventRedrawPage, data);
    advance(CDCView::kRefreshPeriodMs);
    pump();
    return result;
  }
  // Whether what was drawn since the event was less than the whole layer.
  bool DrewByArea() const {
    const tagAnnoRect dirty = ContentLayer()->DeviceContext()->DirtyRect();
    const uint64_t size = ContentLayer()->Target()->GetSize();
    return !ContentLayer()->DeviceContext()->IsDirtyRectEmpty() &&
           (dirty.left > 0 || dirty.top > 0 || dirty.right < AnnoPackedWidth(size) ||
            dirty.bottom < AnnoPackedHeight(size));
  }
  Pixels Snapshot() const {
    Pixels pixels;
    auto context = ContentLayer()->Target()->RetainBitmapContext();
    for (int y = 0; y < context->height(); ++y) {
      for (int x = 0; x < context->width(); ++x) pixels.push_back(context->pixel_bytes(x, y));
    }
    return pixels;
  }
  // The pixels the plain full redraw makes now.
  Pixels FullRedraw() {
    EXPECT_EQ(View().RedrawContent(), 0u);
    return Snapshot();
  }
  // How many pixels differ by more than one level in some channel.
  static size_t PixelsApart(const Pixels& a, const Pixels& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t apart = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      for (size_t c = 0; c < 4; ++c) {
        if (std::abs(int{a[i][c]} - int{b[i][c]}) > 1) {
          ++apart;
          break;
        }
      }
    }
    return apart;
  }

  void ExpectAreasMatchTheFullRedraw();

  static constexpr WBObjRect kFirstShape{260.4f, 200.2f, 330.9f, 262.7f};
  StrokedMaker stroked_;
  std::shared_ptr<IWBObj> changed_;
};

// ---- One object drawn again by area -------------------------------------------------------------

// Each change of the changed object, from its first shape drawn whole, redrawn by area and then
// whole: the two pictures match.
void DCViewRedrawSpeedTest::ExpectAreasMatchTheFullRedraw() {
  struct Case {
    const char* name;
    WBObjRect to;
  };
  const Case cases[] = {
      {"nudged by a fraction", {262.1f, 201.7f, 332.6f, 264.2f}},
      {"moved clear of its old area", {480.5f, 380.25f, 551.0f, 442.75f}},
      {"grown past every side", {240.3f, 180.9f, 360.7f, 290.1f}},
      {"shrunk inside its old area", {280.2f, 215.6f, 300.1f, 230.3f}},
      {"moved partly off the canvas", {770.5f, 560.5f, 841.0f, 623.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reshape(kFirstShape);
    ASSERT_EQ(View().RedrawContent(), 0u);
    const Pixels before = Snapshot();
    Reshape(c.to);
    ASSERT_EQ(SendRedrawEvent(changed_), 0u);
    EXPECT_TRUE(DrewByArea());
    const Pixels by_area = Snapshot();
    EXPECT_NE(PixelsApart(before, by_area), 0u);
    EXPECT_EQ(PixelsApart(by_area, FullRedraw()), 0u);
  }
}

TEST_F(DCViewRedrawSpeedTest, AChangedObjectsAreasMatchTheFullRedrawAtBackingScale1) {
  BuildCrowd(1.0);
  ExpectAreasMatchTheFullRedraw();
}

TEST_F(DCViewRedrawSpeedTest, AChangedObjectsAreasMatchTheFullRedrawAtBackingScale2) {
  BuildCrowd(2.0);
  ExpectAreasMatchTheFullRedraw();
}

TEST_F(DCViewRedrawSpeedTest, ChangesOneAfterAnotherKeepMatchingTheFullRedraw) {
  BuildCrowd(1.0);
  // Each change starts from where the last area redraw left the record.
  for (float step = 1; step <= 6; ++step) {
    SCOPED_TRACE(step);
    Reshape({260.4f + 13.3f * step, 200.2f + 7.1f * step, 330.9f + 13.3f * step,
             262.7f + 9.9f * step});
    ASSERT_EQ(SendRedrawEvent(changed_), 0u);
    EXPECT_TRUE(DrewByArea());
  }
  const Pixels by_area = Snapshot();
  EXPECT_EQ(PixelsApart(by_area, FullRedraw()), 0u);
}

TEST_F(DCViewRedrawSpeedTest, TheAreaBecomesTheLayersDirtyRectangle) {
  BuildCrowd(1.0);
  Reshape({262.1f, 201.7f, 332.6f, 264.2f});
  ASSERT_EQ(SendRedrawEvent(changed_), 0u);
  const tagAnnoRect dirty = ContentLayer()->DeviceContext()->DirtyRect();
  // Around the object's box (layer pixels, y up from the bottom row of 600), not the whole layer.
  EXPECT_LE(dirty.left, 260);
  EXPECT_GE(dirty.right, 333);
  EXPECT_LE(dirty.top, 600 - 265);
  EXPECT_GE(dirty.bottom, 600 - 200);
  EXPECT_LT(dirty.right - dirty.left, 120);
  EXPECT_LT(dirty.bottom - dirty.top, 120);
  EXPECT_TRUE(ContentLayer()->IsDirty());
}

// ---- What the record cannot vouch for waits for the full redraw ------------------------------

TEST_F(DCViewRedrawSpeedTest, UnknownOrStaleCasesLeaveTheLayerForTheRefresh) {
  struct Case {
    const char* name;
    // Runs between the full redraw and the change; answers the object the event names.
    std::function<std::shared_ptr<IWBObj>()> before_change;
  };
  const Case cases[] = {
      {"an object added since, drawn by no full redraw",
       [this] { return AddObj(1, {600, 100, 650, 140}); }},
      {"another object added since (the page's count moved)",
       [this] {
         AddObj(1, {600, 100, 650, 140});
         return changed_;
       }},
      {"a refresh asked for and not run",
       [this] {
         View().RequestRefresh();
         return changed_;
       }},
      {"the layer's transform changed",
       [this] {
         tagAnnoTransform shifted = View().GetDeviceTransform();
         shifted.tx += 7;
         View().SetLayerTransform(View().ContentLayerId(), shifted);
         return changed_;
       }},
      {"the page background changed",
       [this] {
         doc_->GetActivePage()->SetBackground(0x00AA5533, 1.0f);
         return changed_;
       }},
      {"the content layer cleared since, as when a document is left",
       [this] {
         View().ClearContentLayer(0x00FFFFFF, 1.0f);
         return changed_;
       }},
  };
  BuildCrowd(1.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reshape(kFirstShape);
    View().SetLayerTransform(View().ContentLayerId(), View().GetDeviceTransform());
    doc_->GetActivePage()->SetBackground(0x00FFFFFF, 1.0f);
    ASSERT_EQ(View().RedrawContent(), 0u);
    const std::shared_ptr<IWBObj> named = c.before_change();
    const Pixels before = Snapshot();
    Reshape({480.5f, 380.25f, 551.0f, 442.75f});
    ASSERT_EQ(SendRedrawEvent(named), 0u);
    // The tick brought the whole page.
    EXPECT_FALSE(DrewByArea());
    const Pixels refreshed = Snapshot();
    EXPECT_EQ(PixelsApart(refreshed, FullRedraw()), 0u);
    EXPECT_NE(PixelsApart(before, refreshed), 0u);
  }
}

TEST_F(DCViewRedrawSpeedTest, AnEventWithoutObjectAsksForTheRefresh) {
  BuildCrowd(1.0);
  const Pixels before = Snapshot();
  Reshape({480.5f, 380.25f, 551.0f, 442.75f});
  ContentLayer()->DeviceContext()->ResetDirtyRect();
  EXPECT_EQ(View().OnDocEvent(kDCDocEventRedrawPage, DCDocEventData{}), 0u);
  advance(CDCView::kRefreshPeriodMs);
  pump();
  EXPECT_FALSE(DrewByArea());
  EXPECT_NE(PixelsApart(before, Snapshot()), 0u);
}

}  // namespace
}  // namespace dc_view_test
