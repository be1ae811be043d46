// The spotlight's radial spot: the two looks as gradient stop tables, drawn over the whole target.
#include "render/anno_radial_spot.h"

#include <array>
#include <span>

#include "render/anno_bitmap.h"
#include "render/anno_device_context.h"
#include "render/anno_layer_draw_session.h"

namespace {

// One call paints the whole picture: clear the target, read its size, build a gradient from the
// chosen stop table, fill, mark the target dirty and release the gradient. The pressed flag
// selects the table and nothing else. No state is kept between calls, so each call starts from a
// cleared target.
constexpr uint32_t kFailed = 1;
constexpr uint32_t kWhite = 0xFFFFFF;  // 0x00BBGGRR
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kClearColor = 0;
constexpr float kClearAlpha = 0.0f;
constexpr float kDirtyWidening = 2.0f;

// A look: its stops from the centre (position 0) out to the rim (position 1).
struct SpotStops {
  // The spans view the constexpr tables below, which live as long as the program, so a look can be
  // returned by value. All three must have the same length, because the count passed on comes from
  // colors alone: 5 pressed, 4 released.
  std::span<const uint32_t> colors;
  std::span<const float> alphas;
  std::span<const float> positions;
};

// Read the three tables by column: the third stop is red at alpha 0.5 and position 0.35. Alpha
// then drops to 0.15 by position 0.4, which gives the pressed spot a steep edge.
constexpr std::array<uint32_t, 5> kPressedColors{kWhite, kRed, kRed, kRed, kWhite};
constexpr std::array<float, 5> kPressedAlphas{1.0f, 0.85f, 0.5f, 0.15f, 0.0f};
constexpr std::array<float, 5> kPressedPositions{0.0f, 0.1f, 0.35f, 0.4f, 1.0f};

constexpr std::array<uint32_t, 4> kReleasedColors{kWhite, kRed, kRed, kWhite};
constexpr std::array<float, 4> kReleasedAlphas{1.0f, 0.85f, 0.45f, 0.15f};
constexpr std::array<float, 4> kReleasedPositions{0.0f, 0.3f, 0.55f, 1.0f};

SpotStops StopsOf(bool pressed) {
  if (pressed) return {kPressedColors, kPressedAlphas, kPressedPositions};
  return {kReleasedColors, kReleasedAlphas, kReleasedPositions};
}

}  // namespace

uint32_t AnnoDrawRadialSpot(const CAnnoLayerDrawSession& session, bool pressed) {
  CAnnoDeviceContext* dc = session.DeviceContext();
  if (dc == nullptr) return kFailed;
  uint32_t result = dc->ClearAndInvalidate(&kClearColor, kClearAlpha);
  const CAnnoBitmap* target = dc->Target();
  // A null target is not dereferenced; its size is taken as 0.
  const uint64_t size = target != nullptr ? target->GetSize() : 0;
  const int32_t width = AnnoPackedWidth(size);
  const int32_t height = AnnoPackedHeight(size);
  if (width <= 0 || height <= 0) return kFailed;

  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const SpotStops stops = StopsOf(pressed);
  AnnoDCGradient* gradient =
      dc->CreateGradient(stops.colors.data(), stops.alphas.data(), stops.positions.data(),
                         static_cast<int32_t>(stops.colors.size()));
  if (gradient == nullptr) return kFailed;
  // Centre x, centre y, radius: a 200 x 100 target gives {100, 50, 100}, so the circle reaches
  // past the top and bottom edges.
  result |= dc->FillRadialGradient({w / 2, h / 2, w / 2}, gradient);
  dc->InvalidateDrawnRect({0, 0, w, h}, kDirtyWidening);
  // The gradient is released even when the fill failed, and the result is 0 only if clear, fill
  // and release all gave 0.
  return result | dc->ReleaseGradient(&gradient);
}
