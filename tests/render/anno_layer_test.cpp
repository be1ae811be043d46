// Tests of drawing layers: process-wide ids, the z-order of a layer table, the rounding of rects
// into positions and bitmap sizes, draw sessions read back from the layer's pixels, resizing and
// scaling with their observer, the change flags a compositor consumes, and refused input.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "anno/doc/anno_transform.h"
#include "port/test/port_test.h"
#include "render/anno_device_context.h"
#include "render/anno_layer.h"
#include "render/anno_layer_desc.h"
#include "render/anno_layer_draw_session.h"

namespace {

using Bytes4 = std::array<uint8_t, 4>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr uint32_t kRgbWhite = 0xFFFFFF;
constexpr uint32_t kRgbBlue = 0xFF0000;  // 0x00BBGGRR
constexpr uint32_t kRgbRed = 0x0000FF;
// Memory bytes (B, G, R, A) of pixel format 1 after 8-bit conversion: off by one at most.
constexpr int kColorTolerance = 1;
// White at alpha 0 must read back as four zero bytes, because the stored colour bytes are scaled
// by alpha; a clear to kRgbWhite with alpha 0 is therefore compared with this value, not with 255,
// 255, 255, 0.
const Bytes4 kTransparent{0, 0, 0, 0};
// The first byte is blue in pixel format 1. In the RGBA format the same blue is 0, 0, 255, 255, so
// these two constants hold for BGRA layers only.
const Bytes4 kOpaqueBlueBgra{255, 0, 0, 255};
const Bytes4 kOpaqueRedBgra{0, 0, 255, 255};

// Stand-ins for the compositor and its owner record: layers only carry the pointers.
CAnnoCompositor* const kCompositorA = reinterpret_cast<CAnnoCompositor*>(0x1000);
CAnnoCompositor* const kCompositorB = reinterpret_cast<CAnnoCompositor*>(0x2000);
// Owners are told apart by the address of these two constants; the tests compare the pointers and
// never read the values through them.
const int kOwnerA = 1;
const int kOwnerB = 2;

// The rect starts at 0, 0, so width and height serve directly as its right and bottom edges. After
// the z-order come the clear colour, the clear alpha and the two flags for hidden and scalable.
tagAnnoLayerDesc CanvasDesc(float width, float height, uint32_t z_order = 0) {
  // What the canvas views ask for: transparent white, format 1, shown, not scalable.
  return {{0, 0, width, height}, kAnnoPixelFormatBgra, z_order, kRgbWhite, 0, 0, 0};
}

bool BytesNear(const Bytes4& actual, const Bytes4& expected) {
  // The bytes are promoted to int before the subtraction, so a difference can go below zero and
  // abs works as meant: 254 against 255 gives -1 and passes, 253 gives -2 and fails.
  for (size_t i = 0; i < actual.size(); ++i) {
    if (std::abs(actual[i] - expected[i]) > kColorTolerance) return false;
  }
  return true;
}

// Memory bytes of the layer's pixel in column x and memory row `row` (row 0 at the top).
Bytes4 PixelAt(const CAnnoLayer& layer, int x, int row) {
  // The layer must have a bitmap: Target() is null for a layer created without one, and this line
  // goes straight through the pointer.
  return layer.Target()->RetainBitmapContext()->pixel_bytes(x, row);
}

// True when every pixel of the layer has the bytes.
bool AllPixelsAre(const CAnnoLayer& layer, const Bytes4& expected) {
  // With a size of 0 x 0 the loops never run and the answer is true, so a test must also know the
  // size before this result says anything about pixels.
  const tagAnnoSize size = layer.Size();
  for (int row = 0; row < size.height; ++row) {
    for (int x = 0; x < size.width; ++x) {
      if (!BytesNear(PixelAt(layer, x, row), expected)) return false;
    }
  }
  return true;
}

// Records every call, answers `result`, and can destroy the layer from inside the call.
class RecordingObserver final : public CAnnoLayerObserver {
 public:
  // One notification as it arrived. The size stays packed in a single integer, to be compared with
  // what AnnoPackSize gives for the expected width and height.
  struct Call {
    uint64_t packed_size;
    uint32_t layer_id;
  };

  int32_t OnLayerResized(uint64_t packed_size, uint32_t layer_id) override {
    // The call is stored before the layer may be destroyed, and the return value comes from the
    // observer itself, so nothing here reads the layer once it is gone.
    calls.push_back({packed_size, layer_id});
    if (table_to_destroy_from != nullptr) table_to_destroy_from->DestroyLayer(layer_id);
    return result;
  }

  std::vector<Call> calls;
  int32_t result = 0;
  // While this is null the layer is left alone. When set, it must be the table that holds the
  // observed layer, since the layer is looked up there by its id.
  CAnnoLayerTable* table_to_destroy_from = nullptr;
};

// The table holds the layers and the tests work with bare pointers that they never delete. Such a
// pointer is good until DestroyLayer or RemoveAll takes its layer away.
class LayerTest : public port::test::PortTest {
 protected:
  CAnnoLayer* Make(const tagAnnoLayerDesc& desc) {
    CAnnoLayer* layer = table_.CreateLayer(kCompositorA, &kOwnerA, &desc);
    // A gtest ASSERT cannot be used in a function that returns a value, so a failed creation is
    // recorded here and null is still handed back; callers check for it before they use the layer.
    EXPECT_NE(layer, nullptr);
    return layer;
  }
  // A layer of width x height whose flags the creation set are cleared, as after a refresh.
  CAnnoLayer* MakeClean(int width, int height, uint32_t clear_color = kRgbWhite,
                        float clear_alpha = 0) {
    tagAnnoLayerDesc desc = CanvasDesc(static_cast<float>(width), static_cast<float>(height));
    desc.clear_color = clear_color;
    desc.clear_alpha = clear_alpha;
    CAnnoLayer* layer = Make(desc);
    // A new layer with a bitmap starts out dirty. Clearing that here lets a later IsDirty() check
    // speak only for the step under test.
    if (layer != nullptr) layer->ClearDirty();
    return layer;
  }
  // The engine's layer frame: user (x, y) lands in column x, memory row y.
  static void UseFlippedFrame(CAnnoLayer& layer) {
    // The matrix maps user (x, y) to device (x, height - y). Device y runs upward while memory
    // rows run downward, so the two flips cancel out: in a layer 20 high, user y 3 becomes device
    // y 17, which is the top edge of memory row 3. The height is read at the time of the call, so
    // the frame fits the size the layer has then.
    const float height = static_cast<float>(layer.Size().height);
    ASSERT_EQ(layer.DeviceContext()->SetTransform(CAnnoTransform({1, 0, 0, -1, 0, height})), 0u);
  }
  static uint32_t FillRect(CAnnoDeviceContext& context, const tagAnnoRectF& rect, uint32_t rgb) {
    // The colour is made with alpha 1 for this one fill and released again before returning. If it
    // cannot be made, the answer is 1 and nothing is drawn or invalidated.
    AnnoDCColor* color = context.CreateColor(&rgb, 1);
    if (color == nullptr) return 1;
    const uint32_t result = context.FillRectangle(rect, color);
    // Filling and growing the dirty rectangle are separate calls. The result was taken from the
    // fill beforehand, so it reports only whether painting worked.
    context.InvalidateDrawnRect(rect, 0);
    context.ReleaseColor(&color);
    return result;
  }

  CAnnoLayerTable table_;
};

// ---- Ids ---------------------------------------------------------------------------------------

TEST_F(LayerTest, Ids_CountAcrossTablesOfDifferentOwners) {
  CAnnoLayerTable other;
  const tagAnnoLayerDesc desc = CanvasDesc(8, 8);
  // The counter is shared by the whole process and earlier tests have moved it, so the expected
  // ids are all relative to the value read here.
  const uint32_t first = CAnnoLayerId::PeekNextLayerIdForTesting();
  CAnnoLayer* a1 = table_.CreateLayer(kCompositorA, &kOwnerA, &desc);
  CAnnoLayer* b1 = other.CreateLayer(kCompositorB, &kOwnerB, &desc);
  // Made in the first table after the other table has made one: the id first + 2, not first + 1,
  // shows that both draw from the same counter.
  CAnnoLayer* a2 = table_.CreateLayer(kCompositorA, &kOwnerA, &desc);
  ASSERT_TRUE(a1 && b1 && a2);
  EXPECT_EQ(a1->LayerId(), first);
  EXPECT_EQ(b1->LayerId(), first + 1);
  EXPECT_EQ(a2->LayerId(), first + 2);
  EXPECT_EQ(b1->Compositor(), kCompositorB);
  EXPECT_EQ(b1->CompositorOwner(), &kOwnerB);
  EXPECT_EQ(other.Find(first + 1), b1);
  EXPECT_EQ(table_.Find(first + 1), nullptr);

  // A destroyed layer's id is not handed out again.
  EXPECT_EQ(table_.DestroyLayer(a2->LayerId()), 0u);
  // The id first + 2 is free again at this point, yet the new layer must get first + 3, because
  // the counter only moves on and does not look for gaps.
  CAnnoLayer* a3 = table_.CreateLayer(kCompositorA, &kOwnerA, &desc);
  ASSERT_NE(a3, nullptr);
  EXPECT_EQ(a3->LayerId(), first + 3);
}

TEST_F(LayerTest, Ids_SkipTheNoLayerValueWhenTheCounterWraps) {
  const uint32_t saved = CAnnoLayerId::PeekNextLayerIdForTesting();
  // One below the reserved value is the last id before the wrap. The layer after it would get
  // kAnnoNoLayerId itself, so the counter has to pass over that and continue at 0.
  CAnnoLayerId::SetNextLayerIdForTesting(kAnnoNoLayerId - 1);
  const tagAnnoLayerDesc desc = CanvasDesc(4, 4);
  CAnnoLayer* last = Make(desc);
  CAnnoLayer* wrapped = Make(desc);
  // The counter is put back before the first ASSERT, since a failing ASSERT leaves the test at
  // once and would let the moved counter leak into later tests.
  CAnnoLayerId::SetNextLayerIdForTesting(saved);
  ASSERT_TRUE(last && wrapped);
  EXPECT_EQ(last->LayerId(), kAnnoNoLayerId - 1);
  EXPECT_EQ(wrapped->LayerId(), 0u);
}

TEST_F(LayerTest, Ids_ATakenIdIsRefusedAndTheLiveLayerKept) {
  const uint32_t saved = CAnnoLayerId::PeekNextLayerIdForTesting();
  const tagAnnoLayerDesc desc = CanvasDesc(4, 4, 3);
  CAnnoLayer* live = Make(desc);
  ASSERT_NE(live, nullptr);
  // Winding the counter back makes the next creation draw an id the table already holds. With
  // saved = n, the live layer has id n and the counter stands at n again.
  CAnnoLayerId::SetNextLayerIdForTesting(live->LayerId());
  logs().clear();
  EXPECT_EQ(table_.CreateLayer(kCompositorA, &kOwnerA, &desc), nullptr);
  // One past the live layer's id, which is where the counter stood before it was wound back.
  CAnnoLayerId::SetNextLayerIdForTesting(saved + 1);
  EXPECT_TRUE(logs().contains("[CAnnoLayerTable::CreateLayer]")) << logs().text();
  // The table offers its layers by id and by z-order, and a refused layer must show up in neither,
  // so both views are counted.
  EXPECT_EQ(table_.Count(), 1u);
  EXPECT_EQ(table_.LayersByZOrder().size(), 1u);
  EXPECT_EQ(table_.Find(live->LayerId()), live);
}

// ---- Z-order and the table ---------------------------------------------------------------------

TEST_F(LayerTest, ZOrder_LowerFirstAndEqualOnesInCreationOrder) {
  // The creation order is deliberately not the drawing order, and 4 and 1 each occur twice.
  // Sorted, that gives layer 3 (z 0), layers 1 and 4 (z 1), then layers 0 and 2 (z 4).
  const uint32_t z_orders[] = {4, 1, 4, 0, 1};
  std::vector<CAnnoLayer*> made;
  for (uint32_t z : z_orders) made.push_back(Make(CanvasDesc(4, 4, z)));
  const std::vector<CAnnoLayer*> expected = {made[3], made[1], made[4], made[0], made[2]};
  std::vector<CAnnoLayer*> drawn;
  for (const auto& [z, layer] : table_.LayersByZOrder()) {
    EXPECT_EQ(z, layer->ZOrder());
    drawn.push_back(layer);
  }
  EXPECT_EQ(drawn, expected);

  // Destroying one of two equal z-orders removes exactly that one.
  ASSERT_EQ(table_.DestroyLayer(made[1]->LayerId()), 0u);
  drawn.clear();
  for (const auto& entry : table_.LayersByZOrder()) drawn.push_back(entry.second);
  EXPECT_EQ(drawn, (std::vector<CAnnoLayer*>{made[3], made[4], made[0], made[2]}));
  EXPECT_EQ(table_.Count(), 4u);
}

TEST_F(LayerTest, Table_DestroyAndVisibilityOfUnknownIdsChangeNothing) {
  CAnnoLayer* layer = Make(CanvasDesc(4, 4));
  ASSERT_NE(layer, nullptr);
  const uint32_t unknown = layer->LayerId() + 1000;
  // In the table's calls 0 means done and 1 means there is no such layer; the reserved id is
  // treated like any other unknown one.
  EXPECT_EQ(table_.DestroyLayer(unknown), 1u);
  EXPECT_EQ(table_.DestroyLayer(kAnnoNoLayerId), 1u);
  EXPECT_EQ(table_.SetLayerVisible(unknown, false), 1u);
  EXPECT_EQ(table_.Count(), 1u);
  EXPECT_EQ(table_.CreateLayer(kCompositorA, &kOwnerA, nullptr), nullptr);

  // After this the pointer in `layer` must not be used any more.
  table_.RemoveAll();
  EXPECT_EQ(table_.Count(), 0u);
  EXPECT_TRUE(table_.LayersByZOrder().empty());
}

// ---- Creation ----------------------------------------------------------------------------------

TEST_F(LayerTest, Create_TakesTheDescriptionAndComesBackClearedAndDirty) {
  // The edges are fractions that a float holds exactly, so the position can be compared with
  // EXPECT_EQ. The sides are whole: 13.5 - 3.5 = 10 and 10.25 - 4.25 = 6. Both flags at the end
  // are set, so the layer starts hidden and scalable.
  const tagAnnoLayerDesc desc{{3.5f, 4.25f, 13.5f, 10.25f}, kAnnoPixelFormatBgra, 12, kRgbBlue, 1,
                              1, 1};
  CAnnoLayer* layer = Make(desc);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->Position().x, 3.5f);
  EXPECT_EQ(layer->Position().y, 4.25f);
  EXPECT_EQ(layer->Size().width, 10);
  EXPECT_EQ(layer->Size().height, 6);
  const tagAnnoRectF shown = layer->ShownRect();
  EXPECT_EQ(shown.left, 3.5f);
  EXPECT_EQ(shown.bottom, 10.25f);
  EXPECT_EQ(layer->ZOrder(), 12u);
  EXPECT_TRUE(layer->IsHidden());
  EXPECT_TRUE(layer->IsScalable());
  // The moved and visibility flags record changes made after creation. A layer created hidden at
  // 3.5, 4.25 has therefore neither moved nor changed its visibility.
  EXPECT_FALSE(layer->IsMoved());
  EXPECT_FALSE(layer->IsVisibilityChanged());
  EXPECT_EQ(layer->Observer(), nullptr);
  EXPECT_EQ(layer->Target()->GetPixelFormat(), kAnnoPixelFormatBgra);

  // Cleared to the clear colour, and the whole bitmap is the dirty rectangle.
  EXPECT_TRUE(AllPixelsAre(*layer, kOpaqueBlueBgra));
  EXPECT_TRUE(layer->IsDirty());
  const tagAnnoRect dirty = layer->DeviceContext()->DirtyRect();
  EXPECT_EQ(dirty.left, 0);
  EXPECT_EQ(dirty.top, 0);
  EXPECT_EQ(dirty.right, 10);
  EXPECT_EQ(dirty.bottom, 6);

  // One call resets both records of drawing: the layer's own flag and the dirty rectangle kept by
  // its device context.
  layer->ClearDirty();
  EXPECT_FALSE(layer->IsDirty());
  EXPECT_TRUE(layer->DeviceContext()->IsDirtyRectEmpty());
}

TEST_F(LayerTest, Create_WithoutABitmapKeepsTheLayerAndAResizeCannotGiveItOne) {
  // Wider than any bitmap the platform makes: the layer exists but has no target.
  CAnnoLayer* layer = Make(CanvasDesc(40000, 4));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->Target(), nullptr);
  EXPECT_FALSE(layer->IsDirty());
  const tagAnnoRectF bounds = layer->GetBounds();
  EXPECT_EQ(bounds.right, 0);
  EXPECT_EQ(bounds.bottom, 0);
  {
    // The layer still hands out a device context, but a fill on it reports failure, and the end of
    // the session must not mark a layer that has no pixels to show.
    CAnnoLayerDrawSession session(layer);
    EXPECT_NE(FillRect(*session.DeviceContext(), {0, 0, 2, 2}, kRgbRed), 0u);
  }
  EXPECT_FALSE(layer->IsDirty());

  // A resize only re-creates a bitmap the layer has.
  RecordingObserver observer;
  layer->SetObserver(&observer);
  // A refused resize answers 1 and does not call the observer, which would otherwise be asked to
  // redraw into a bitmap that does not exist.
  EXPECT_EQ(layer->Resize({8, 4}), 1);
  EXPECT_EQ(layer->Target(), nullptr);
  EXPECT_FALSE(layer->IsDirty());
  EXPECT_TRUE(observer.calls.empty());
  EXPECT_EQ(layer->SetRect({0, 0, 8, 4}), 1);
  EXPECT_EQ(layer->Target(), nullptr);
}

TEST_F(LayerTest, Create_WithoutAPositiveSizeGivesALayerWithoutBitmap) {
  struct Case {
    const char* name;
    tagAnnoRectF rect;
  };
  // The third rect is 1.1 wide and 0.9 high, so only its height truncates to 0. The layer still
  // reports 0 for both sides, since its size is that of a bitmap it does not have.
  const Case cases[] = {
      {"zero size", {0, 0, 0, 0}},
      {"zero width", {5, 5, 5, 20}},
      {"under one pixel high", {0.5f, 0.5f, 1.6f, 1.4f}},
      {"negative width", {10, 0, 2, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tagAnnoLayerDesc desc{c.rect, kAnnoPixelFormatBgra, 3, kRgbWhite, 0, 0, 0};
    CAnnoLayer* layer = table_.CreateLayer(kCompositorA, &kOwnerA, &desc);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(table_.Find(layer->LayerId()), layer);
    EXPECT_EQ(layer->Target(), nullptr);
    EXPECT_EQ(layer->Size().width, 0);
    EXPECT_EQ(layer->Size().height, 0);
    // The position and z-order are taken from the description even when no bitmap comes of it.
    EXPECT_EQ(layer->Position().x, c.rect.left);
    EXPECT_EQ(layer->ZOrder(), 3u);
    EXPECT_FALSE(layer->IsDirty());
  }
}

// ---- Rounding of rects into positions and bitmap sizes -----------------------------------------

struct RectCase {
  // The name goes into the failure trace; width and height are the whole pixels expected from the
  // rect.
  const char* name;
  tagAnnoRectF rect;
  int32_t width;
  int32_t height;
};

// The side is computed first and truncated afterwards. In the first case 110.5 - 10.7 = 99.8 gives
// 99, where truncating the edges first would give 110 - 10 = 100. In the second case 64.99 gives
// 64, where rounding to nearest would give 65.
const RectCase kRectCases[] = {
    {"fractions truncate", {10.7f, 20.2f, 110.5f, 70.9f}, 99, 50},
    {"just under a whole pixel more", {0.25f, 0.5f, 65.24f, 2.49f}, 64, 1},
    {"negative position", {-5.5f, -3.2f, 4.4f, 6.7f}, 9, 9},
    {"whole numbers", {1, 2, 33, 18}, 32, 16},
};

TEST_F(LayerTest, Rects_TruncateTheirSidesTowardZeroAtCreationAndInSetRect) {
  for (const RectCase& c : kRectCases) {
    SCOPED_TRACE(c.name);
    const tagAnnoLayerDesc desc{c.rect, kAnnoPixelFormatRgba, 0, kRgbWhite, 0, 0, 0};
    CAnnoLayer* made = Make(desc);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Size().width, c.width);
    EXPECT_EQ(made->Size().height, c.height);

    // No case has a size of 5 x 5 or a corner at 0, 0, so SetRect has to both resize and move this
    // layer every time.
    CAnnoLayer* moved = MakeClean(5, 5);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->SetRect(c.rect), 0);
    EXPECT_EQ(moved->Position().x, c.rect.left);
    EXPECT_EQ(moved->Position().y, c.rect.top);
    EXPECT_EQ(moved->Size().width, c.width);
    EXPECT_EQ(moved->Size().height, c.height);
    EXPECT_TRUE(moved->IsMoved());
    // The bounds span the bitmap, not the rect that was asked for: in the first case the right
    // edge is 10.7 + 99 = 109.7 instead of 110.5.
    const tagAnnoRectF bounds = moved->GetBounds();
    EXPECT_EQ(bounds.left, c.rect.left);
    EXPECT_EQ(bounds.top, c.rect.top);
    EXPECT_EQ(bounds.right, c.rect.left + static_cast<float>(c.width));
    EXPECT_EQ(bounds.bottom, c.rect.top + static_cast<float>(c.height));
  }
}

struct RefusedRectCase {
  RectCase rect_case;
  bool refused_at_creation;  // else the layer is made without bitmap
};

// The first three have finite sides that come to no whole pixel or less, which creation accepts
// without a bitmap. The last three have a side that no 32-bit integer can hold, such as 3e9 -
// (-3e9) = 6e9, and creation refuses them.
const RefusedRectCase kRefusedRects[] = {
    {{"zero width", {5, 5, 5, 20}, 0, 0}, false},
    {{"under one pixel high", {0.5f, 0.5f, 1.6f, 1.4f}, 0, 0}, false},
    {{"negative width", {10, 0, 2, 8}, 0, 0}, false},
    {{"NaN", {0, 0, kNaN, 8}, 0, 0}, true},
    {{"infinite", {-kInfinity, 0, 8, 8}, 0, 0}, true},
    {{"beyond the integer range", {-3e9f, 0, 3e9f, 8}, 0, 0}, true},
};

TEST_F(LayerTest, Rects_WithoutAPositiveFiniteSizeAreRefusedWithNothingChanged) {
  // The same layer goes through every case, so a SetRect that changed something despite refusing
  // would be caught at once or by the cases after it.
  CAnnoLayer* layer = MakeClean(6, 4);
  ASSERT_NE(layer, nullptr);
  // Counts the layer above as well; with the three cases that creation accepts, the table must end
  // up with four layers.
  size_t made = 1;
  for (const RefusedRectCase& refused : kRefusedRects) {
    const RectCase& c = refused.rect_case;
    SCOPED_TRACE(c.name);
    const tagAnnoLayerDesc desc{c.rect, kAnnoPixelFormatBgra, 0, kRgbWhite, 0, 0, 0};
    logs().clear();
    CAnnoLayer* created = table_.CreateLayer(kCompositorA, &kOwnerA, &desc);
    if (refused.refused_at_creation) {
      EXPECT_EQ(created, nullptr);
      EXPECT_TRUE(logs().contains("[CAnnoLayer::Create]")) << logs().text();
    } else {
      ASSERT_NE(created, nullptr);
      EXPECT_EQ(created->Target(), nullptr);
      ++made;
    }

    logs().clear();
    // SetRect is stricter than creation and refuses all six rects. It must decide before storing
    // anything: the rect with the negative width starts at x = 10, yet the position has to stay at
    // 0.
    EXPECT_EQ(layer->SetRect(c.rect), 1);
    EXPECT_TRUE(logs().contains("[CAnnoLayer::SetRect]")) << logs().text();
    EXPECT_EQ(layer->Position().x, 0);
    EXPECT_EQ(layer->Size().width, 6);
    EXPECT_EQ(layer->Size().height, 4);
    EXPECT_FALSE(layer->IsMoved());
    EXPECT_FALSE(layer->IsDirty());
  }
  EXPECT_EQ(table_.Count(), made);
}

TEST_F(LayerTest, Create_RefusesPixelFormatsAndClearAlphasThatCannotBeUsed) {
  tagAnnoLayerDesc desc = CanvasDesc(4, 4);
  desc.pixel_format = 3;
  EXPECT_EQ(table_.CreateLayer(kCompositorA, &kOwnerA, &desc), nullptr);
  desc.pixel_format = kAnnoPixelFormatUnknown;
  EXPECT_EQ(table_.CreateLayer(kCompositorA, &kOwnerA, &desc), nullptr);
  // The description is built afresh so that the NaN alpha is its only flaw; with the unknown
  // format still in place the refusal would prove nothing about alpha.
  desc = CanvasDesc(4, 4);
  desc.clear_alpha = kNaN;
  EXPECT_EQ(table_.CreateLayer(kCompositorA, &kOwnerA, &desc), nullptr);
  EXPECT_EQ(table_.Count(), 0u);
}

// ---- Position ----------------------------------------------------------------------------------

TEST_F(LayerTest, SetPosition_MovesOnlyBeyondTheTolerance) {
  CAnnoLayer* layer = MakeClean(4, 4);
  ASSERT_NE(layer, nullptr);
  // A step this small succeeds without being stored: the position stays exactly 0 and the layer
  // does not count as moved.
  EXPECT_EQ(layer->SetPosition({5e-7f, -5e-7f}), 0u);
  EXPECT_FALSE(layer->IsMoved());
  EXPECT_EQ(layer->Position().x, 0);

  // The tolerance lies between 5e-7 and 2e-6, and passing it on one axis is enough. The new value
  // is then stored as given.
  EXPECT_EQ(layer->SetPosition({0, 2e-6f}), 0u);
  EXPECT_TRUE(layer->IsMoved());
  EXPECT_EQ(layer->Position().y, 2e-6f);
  // Reset here so that the refused positions below can be seen not to raise the flag again.
  layer->ClearMoved();
  EXPECT_FALSE(layer->IsMoved());

  for (const tagAnnoPointF bad : {tagAnnoPointF{kNaN, 0}, tagAnnoPointF{0, kInfinity}}) {
    logs().clear();
    EXPECT_EQ(layer->SetPosition(bad), 1u);
    EXPECT_TRUE(logs().contains("[CAnnoLayer::SetPosition]")) << logs().text();
    EXPECT_FALSE(layer->IsMoved());
    EXPECT_EQ(layer->Position().y, 2e-6f);
  }
}

// ---- Draw sessions -----------------------------------------------------------------------------

TEST_F(LayerTest, DrawSession_DrawsIntoTheBitmapAndMarksTheLayerDirty) {
  CAnnoLayer* layer = MakeClean(20, 20);
  ASSERT_NE(layer, nullptr);
  // The frame is set before the session begins, so that the user coordinates used in it match
  // columns and memory rows.
  UseFlippedFrame(*layer);
  {
    CAnnoLayerDrawSession session(layer);
    EXPECT_EQ(session.Layer(), layer);
    ASSERT_EQ(session.DeviceContext(), layer->DeviceContext());
    EXPECT_EQ(session.BeginResult(), 0u);
    EXPECT_EQ(FillRect(*session.DeviceContext(), {2, 3, 6, 8}, kRgbRed), 0u);
    EXPECT_FALSE(layer->IsDirty());  // only the session's end marks it
  }
  EXPECT_TRUE(layer->IsDirty());
  // The rect is half-open and covers columns 2 to 5 and rows 3 to 7. The checks read its first and
  // last pixel, then the first pixel beyond each far edge.
  EXPECT_TRUE(BytesNear(PixelAt(*layer, 2, 3), kOpaqueRedBgra));
  EXPECT_TRUE(BytesNear(PixelAt(*layer, 5, 7), kOpaqueRedBgra));
  EXPECT_TRUE(BytesNear(PixelAt(*layer, 6, 7), kTransparent));
  EXPECT_TRUE(BytesNear(PixelAt(*layer, 2, 8), kTransparent));
  // Device space runs upward from the bottom row: user rows 3..8 are device rows 12..17.
  const tagAnnoRect dirty = layer->DeviceContext()->DirtyRect();
  EXPECT_EQ(dirty.left, 2);
  EXPECT_EQ(dirty.top, 12);
  EXPECT_EQ(dirty.right, 6);
  EXPECT_EQ(dirty.bottom, 17);

  // A second session grows the same rectangle.
  {
    CAnnoLayerDrawSession session(layer);
    // User rows 0 to 1 are device rows 19 to 20. Joined with the first rectangle, which was never
    // cleared, this gives 2, 12, 12, 20; the result is one bounding box, including the area
    // between the two fills.
    FillRect(*session.DeviceContext(), {10, 0, 12, 1}, kRgbBlue);
  }
  const tagAnnoRect grown = layer->DeviceContext()->DirtyRect();
  EXPECT_EQ(grown.left, 2);
  EXPECT_EQ(grown.top, 12);
  EXPECT_EQ(grown.right, 12);
  EXPECT_EQ(grown.bottom, 20);
}

TEST_F(LayerTest, DrawSession_ThatChangesNothingLeavesTheLayerClean) {
  CAnnoLayer* layer = MakeClean(8, 8);
  ASSERT_NE(layer, nullptr);
  {
    CAnnoLayerDrawSession session(layer);
    // The session is ended by hand twice and once more by its destructor. Ending alone must not
    // mark the layer; that takes something drawn in between.
    EXPECT_EQ(session.End(), 0u);
    EXPECT_EQ(session.End(), 0u);  // once only
  }
  EXPECT_FALSE(layer->IsDirty());
}

TEST_F(LayerTest, DrawSession_WithoutLayerOnlyBracketsTheContext) {
  CAnnoLayer* layer = MakeClean(8, 8);
  ASSERT_NE(layer, nullptr);
  {
    // The layer's context used bare: the layer is not marked.
    CAnnoLayerDrawSession session(layer->DeviceContext());
    EXPECT_EQ(session.Layer(), nullptr);
    // The clear invalidates the context's rectangle, but this session knows no layer to mark. The
    // layer's dirty flag is thus separate from the context's dirty rectangle.
    layer->DeviceContext()->ClearAndInvalidate(&kRgbWhite, 0);
  }
  EXPECT_FALSE(layer->IsDirty());

  // The cast picks the constructor, since a plain nullptr would fit both the layer and the context
  // overload. Without either, beginning and ending answer 1 and do nothing else.
  CAnnoLayerDrawSession no_layer(static_cast<CAnnoLayer*>(nullptr));
  EXPECT_EQ(no_layer.DeviceContext(), nullptr);
  EXPECT_EQ(no_layer.BeginResult(), 1u);
  EXPECT_EQ(no_layer.End(), 1u);
  CAnnoLayerDrawSession no_context(static_cast<CAnnoDeviceContext*>(nullptr));
  EXPECT_EQ(no_context.End(), 1u);
}

// ---- Resize ------------------------------------------------------------------------------------

TEST_F(LayerTest, Resize_ToTheCurrentSizeKeepsPixelsAndTellsNobody) {
  CAnnoLayer* layer = MakeClean(10, 10);
  ASSERT_NE(layer, nullptr);
  RecordingObserver observer;
  layer->SetObserver(&observer);
  UseFlippedFrame(*layer);
  {
    CAnnoLayerDrawSession session(layer);
    // Red differs from the layer's clear value, so a bitmap that had been rebuilt and cleared
    // would show up in the pixel check below.
    FillRect(*session.DeviceContext(), {0, 0, 10, 10}, kRgbRed);
  }
  layer->ClearDirty();
  const CAnnoBitmap* before = layer->Target();

  EXPECT_EQ(layer->Resize({10, 10}), 0);
  EXPECT_EQ(layer->Target(), before);
  EXPECT_TRUE(AllPixelsAre(*layer, kOpaqueRedBgra));
  EXPECT_TRUE(observer.calls.empty());
  EXPECT_FALSE(layer->IsDirty());
}

TEST_F(LayerTest, Resize_MakesAClearedBitmapOfTheSameFormatAndTellsTheObserver) {
  const tagAnnoLayerDesc desc{{0, 0, 10, 10}, kAnnoPixelFormatRgba, 0, kRgbBlue, 1, 0, 0};
  CAnnoLayer* layer = Make(desc);
  ASSERT_NE(layer, nullptr);
  UseFlippedFrame(*layer);
  {
    CAnnoLayerDrawSession session(layer);
    FillRect(*session.DeviceContext(), {0, 0, 10, 10}, kRgbRed);
  }
  layer->ClearDirty();
  RecordingObserver observer;
  // Neither 0 nor 1, the values Resize gives by itself, so a 7 can only be the observer's answer
  // passed on.
  observer.result = 7;
  layer->SetObserver(&observer);

  EXPECT_EQ(layer->Resize({16, 6}), 7);
  EXPECT_EQ(layer->Size().width, 16);
  EXPECT_EQ(layer->Size().height, 6);
  EXPECT_EQ(layer->Target()->GetPixelFormat(), kAnnoPixelFormatRgba);
  // The red drawing is gone: every pixel has the clear colour, blue in R, G, B, A order.
  EXPECT_TRUE(AllPixelsAre(*layer, Bytes4{0, 0, 255, 255}));
  ASSERT_EQ(observer.calls.size(), 1u);
  EXPECT_EQ(observer.calls[0].packed_size, AnnoPackSize(16, 6));
  EXPECT_EQ(observer.calls[0].layer_id, layer->LayerId());
  // The observer redraws; until it does, the layer is not dirty.
  EXPECT_FALSE(layer->IsDirty());
}

TEST_F(LayerTest, Resize_LeavesDirtyToWhatTheObserverDraws) {
  // An observer that redraws the new bitmap through a draw session, as the views do.
  class RedrawingObserver final : public CAnnoLayerObserver {
   public:
    explicit RedrawingObserver(CAnnoLayerTable& table) : table_(table) {}
    int32_t OnLayerResized(uint64_t, uint32_t layer_id) override {
      // Looked up by id and read before the session starts, since the session's end marks the
      // layer. The flag starts as true, so the test also fails if the observer is never called.
      was_dirty_when_told = table_.Find(layer_id)->IsDirty();
      CAnnoLayerDrawSession session(table_.Find(layer_id));
      const tagAnnoRectF rect{0, 0, 2, 2};
      // Invalidating is enough here, with no pixel painted. The session is a local, so it ends as
      // this function returns, and the layer is dirty by the time Resize returns.
      session.DeviceContext()->InvalidateDrawnRect(rect, 0);
      return 0;
    }
    bool was_dirty_when_told = true;

   private:
    CAnnoLayerTable& table_;
  };
  CAnnoLayer* layer = MakeClean(4, 4);
  ASSERT_NE(layer, nullptr);
  RedrawingObserver observer(table_);
  layer->SetObserver(&observer);
  EXPECT_EQ(layer->Resize({6, 6}), 0);
  EXPECT_FALSE(observer.was_dirty_when_told);
  EXPECT_TRUE(layer->IsDirty());
}

TEST_F(LayerTest, Resize_WithoutObserverSucceedsAndMarksTheLayerDirty) {
  CAnnoLayer* layer = MakeClean(4, 4);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->Resize({9, 3}), 0);
  EXPECT_EQ(layer->Size().width, 9);
  // With no observer to redraw, Resize marks the layer itself, as the new cleared pixels would
  // otherwise not be reported to anyone.
  EXPECT_TRUE(layer->IsDirty());
  EXPECT_TRUE(AllPixelsAre(*layer, kTransparent));
}

TEST_F(LayerTest, Resize_RefusesSizesThatAreNotPositiveOrCannotBeMade) {
  CAnnoLayer* layer = MakeClean(4, 4);
  ASSERT_NE(layer, nullptr);
  RecordingObserver observer;
  layer->SetObserver(&observer);
  const CAnnoBitmap* before = layer->Target();
  // The first four have a side that is not positive. The last is positive but too wide for a
  // bitmap, so the old bitmap may only be given up once the new one has been made.
  const tagAnnoSize refused[] = {{0, 4}, {4, 0}, {-1, 4}, {4, -8}, {40000, 4}};
  for (const tagAnnoSize size : refused) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    logs().clear();
    EXPECT_EQ(layer->Resize(size), 1);
    EXPECT_TRUE(logs().contains("[CAnnoLayer::Resize]")) << logs().text();
    EXPECT_EQ(layer->Target(), before);
    EXPECT_FALSE(layer->IsDirty());
  }
  EXPECT_TRUE(observer.calls.empty());
}

TEST_F(LayerTest, Resize_SurvivesAnObserverThatDestroysTheLayer) {
  CAnnoLayer* layer = MakeClean(4, 4);
  ASSERT_NE(layer, nullptr);
  // The id is copied because the layer is gone after Resize, and its pointer can no longer be
  // asked.
  const uint32_t id = layer->LayerId();
  RecordingObserver observer;
  observer.table_to_destroy_from = &table_;
  layer->SetObserver(&observer);
  // The layer is destroyed while its own Resize is still running. After the observer returns,
  // Resize may only pass on the answer and must not touch the layer's members.
  EXPECT_EQ(layer->Resize({5, 5}), 0);
  EXPECT_EQ(observer.calls.size(), 1u);
  EXPECT_EQ(table_.Find(id), nullptr);
}

// ---- Scale -------------------------------------------------------------------------------------

struct ScaleCase {
  const char* name;
  float factor;
  int32_t result;
  // The sides expected after the call; for a refused factor they are the starting ones.
  int32_t width;  // after, from 99 x 50
  int32_t height;
};

// Each side is multiplied and truncated: 99 x 0.5 = 49.5 gives 49. With 0.001 the width comes to
// 0.099 and truncates to 0, which is refused, and 1e30 goes beyond what an integer side can hold.
const ScaleCase kScaleCases[] = {
    {"double", 2, 0, 198, 100},
    {"half truncates", 0.5f, 0, 49, 25},
    {"within the tolerance of one", 1.0000005f, 0, 99, 50},
    {"zero", 0, 1, 99, 50},
    {"negative", -2, 1, 99, 50},
    {"NaN", kNaN, 1, 99, 50},
    {"infinite", kInfinity, 1, 99, 50},
    {"so small the bitmap vanishes", 0.001f, 1, 99, 50},
    {"beyond the integer range", 1e30f, 1, 99, 50},
};

TEST_F(LayerTest, ScaleBy_ResizesByTheFactorOrRefusesIt) {
  for (const ScaleCase& c : kScaleCases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new layer, so every factor applies to 99 x 50. The layer is created with
    // its scalable flag off, so ScaleBy works without regard to that flag.
    CAnnoLayer* layer = MakeClean(99, 50);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->ScaleBy(c.factor), c.result);
    EXPECT_EQ(layer->Size().width, c.width);
    EXPECT_EQ(layer->Size().height, c.height);
  }
}

TEST_F(LayerTest, ScaleBy_CompoundsOnTheCurrentSize) {
  CAnnoLayer* layer = MakeClean(10, 3);
  ASSERT_NE(layer, nullptr);
  // The fraction is dropped at each step and not carried over: 3 x 1.5 = 4.5 leaves 4, and the
  // next step computes 4 x 1.5 = 6 from that.
  EXPECT_EQ(layer->ScaleBy(1.5f), 0);  // 15 x 4
  EXPECT_EQ(layer->ScaleBy(1.5f), 0);  // 22 x 6
  EXPECT_EQ(layer->Size().width, 22);
  EXPECT_EQ(layer->Size().height, 6);
}

// ---- Visibility --------------------------------------------------------------------------------

TEST_F(LayerTest, Visibility_ChangesOnlyWhenHiddenFlips) {
  CAnnoLayer* layer = MakeClean(4, 4);
  ASSERT_NE(layer, nullptr);
  // The answer 0 says that the layer was found, not that anything changed; the flag checked next
  // tells the difference.
  EXPECT_EQ(table_.SetLayerVisible(layer->LayerId(), true), 0u);  // already shown
  EXPECT_FALSE(layer->IsVisibilityChanged());

  EXPECT_EQ(table_.SetLayerVisible(layer->LayerId(), false), 0u);
  EXPECT_TRUE(layer->IsHidden());
  EXPECT_TRUE(layer->IsVisibilityChanged());
  layer->ClearVisibilityChanged();
  // On the layer itself the result is a bool that says whether the state flipped, unlike the
  // table's 0 or 1. Hiding a hidden layer gives false and leaves the flag down.
  EXPECT_FALSE(layer->SetVisible(false));
  EXPECT_FALSE(layer->IsVisibilityChanged());

  EXPECT_TRUE(layer->SetVisible(true));
  EXPECT_FALSE(layer->IsHidden());
  EXPECT_TRUE(layer->IsVisibilityChanged());
}

}  // namespace
