// A whiteboard user indicator: its colour and label from the user's name, the speech-bubble
// drawing, and its placement inside the canvas.
#include "anno/view/anno_wb_indicator.h"

#include <array>
#include <cmath>

#include "anno/view/anno_name_tag_label.h"
#include "anno/view/anno_wb_indicator_mgr.h"
#include "anno/view/anno_wb_indicator_p.h"
#include "engine/anno_log.h"
#include "engine/anno_ms_clock.h"
#include "port/rt/main_queue.h"
#include "port/ui/utf8.h"
#include "render/anno_compositor.h"
#include "render/anno_layer_draw_session.h"
#include "render/anno_path_geometry.h"
#include "render/anno_path_sink.h"
#include "render/anno_session_draw_routines.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

// Light green, light yellow, light violet, light blue, light red.
constexpr std::array<uint32_t, 5> kColourTable = {0xFFB8E0B8, 0xFFFFEB99, 0xFFCFB2FF, 0xFF99BEFF,
                                                  0xFFF7A1A1};

constexpr wchar_t kDefaultLabelPrefix[] = L"wb user ";

constexpr uint32_t kTextRgb = 0x000000;
// What the layer is cleared to before each drawing: transparent.
constexpr uint32_t kClearRgb = 0xFFFFFF;
constexpr float kOpaque = 1.0f;
// Leaves a margin of 4 points on each side of the text, as the body spans 4 to 90 across and 0 to
// 24 down.
constexpr tagAnnoRectF kTextRect{8, 4, 86, 20};

// The label's outline in points, y downward.
constexpr float kCornerRadius = 2;
// Two radii make 21.5 of the body's 24 points of height; the remaining 2.5 are the straight sides
// from 10.75 to 13.25.
constexpr float kBodyRadius = 10.75f;

// A quarter circle to `end`, turning the way the outline runs (clockwise on screen).
uint32_t QuarterCircle(CAnnoPathGeometrySink& sink, tagAnnoPointF end, float radius) {
  // The end point must lie one radius away from the current point on both axes for this to be a
  // quarter circle, as from (79.25, 0) to (90, 10.75). Changing a radius means moving the points
  // around it too.
  return sink.AddArc(end, /*large_arc=*/0, /*sweep=*/1, radius, radius, 0);
}

uint32_t RecordTail(CAnnoPathGeometrySink& sink) {
  uint32_t result = sink.BeginFigure({2, 20});
  result |= sink.AddLine({8, 26});
  result |= QuarterCircle(sink, {6, 28}, kCornerRadius);
  result |= sink.AddLine({2, 28});
  result |= QuarterCircle(sink, {0, 26}, kCornerRadius);
  result |= sink.AddLine({0, 22});
  result |= QuarterCircle(sink, {2, 20}, kCornerRadius);
  return result | sink.Close();
}

uint32_t RecordBody(CAnnoPathGeometrySink& sink) {
  uint32_t result = sink.BeginFigure({14.75f, 0});
  result |= sink.AddLine({79.25f, 0});
  result |= QuarterCircle(sink, {90, 10.75f}, kBodyRadius);
  result |= sink.AddLine({90, 13.25f});
  result |= QuarterCircle(sink, {79.25f, 24}, kBodyRadius);
  result |= sink.AddLine({14.75f, 24});
  result |= QuarterCircle(sink, {4, 13.25f}, kBodyRadius);
  result |= sink.AddLine({4, 10.75f});
  result |= QuarterCircle(sink, {14.75f, 0}, kBodyRadius);
  return result | sink.Close();
}

tagAnnoFillFormat ColourFill(uint32_t rgb) {
  tagAnnoFillFormat fill{};
  fill.kind = 1;  // colour fill
  fill.color_fill.color = rgb;
  fill.color_fill.alpha = kOpaque;
  return fill;
}

// The code points of well-formed UTF-8 as UTF-16 units, one element each; empty for anything
// else.
std::wstring UnitsFromUtf8(std::string_view text) {
  // The decoding below reads continuation bytes without checking the end of the text, so it
  // depends on this test having ruled out cut-off sequences.
  if (!port::ui::is_valid_utf8(text)) return {};
  std::wstring units;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four. For C3 A9, C3 gives 3, and 3 << 6 | 0x29 is 0xE9.
    uint32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      code_point = (code_point << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    }
    i += length;
    if (code_point < 0x10000) {
      units.push_back(static_cast<wchar_t>(code_point));
    } else {
      // U+1F600 becomes 0xF600 here, which splits into 0xD83D and 0xDE00. Pairs are made even
      // where wchar_t could hold the whole code point, so the label limit counts UTF-16 units.
      code_point -= 0x10000;
      units.push_back(static_cast<wchar_t>(0xD800 | (code_point >> 10)));
      units.push_back(static_cast<wchar_t>(0xDC00 | (code_point & 0x3FF)));
    }
  }
  return units;
}

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

bool WbIndicatorOnMainThread(const char* caller) {
  const port::rt::MainQueue& queue = port::rt::MainQueue::instance();
  // While no main queue is attached there is no thread to compare with, and each caller passes.
  if (!queue.is_attached() || queue.is_main_thread()) return true;
  ANNO_LOG_ERROR("[%s] called off the main thread; refused", caller);
  return false;
}

size_t WbIndicatorColourIndex(std::string_view utf8_name) {
  uint32_t r = 0;
  for (const char byte : utf8_name) {
    // Bytes from 0x80 up are negative here and wrap around as unsigned 32-bit values. For C3 A9
    // the first step adds 4294967235 and leaves 0, the second adds 4294967209 and leaves 4.
    r += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(byte)));
    // Reducing after each byte is part of the result: the same two bytes summed first and reduced
    // once would give 3, not 4. An empty name gives 0, the colour the constructor starts with.
    r %= kColourTable.size();
  }
  return r;
}

uint32_t WbIndicatorColourEntry(size_t index) {
  return kColourTable[index < kColourTable.size() ? index : 0];
}

// Swaps red and blue and drops the alpha byte, because the fill format wants red in the lowest
// byte: 0xFFCFB2FF becomes 0x00FFB2CF.
uint32_t WbIndicatorFillRgb(uint32_t entry) {
  const uint32_t red = (entry >> 16) & 0xFF;
  const uint32_t green = (entry >> 8) & 0xFF;
  const uint32_t blue = entry & 0xFF;
  return red | (green << 8) | (blue << 16);
}

std::wstring WbIndicatorLabel(std::string_view utf8_name, uint32_t user_id) {
  std::wstring label = UnitsFromUtf8(utf8_name);
  // Covers a name that is not valid UTF-8 as well as an empty one, since both arrive here as an
  // empty string.
  if (label.empty()) label = kDefaultLabelPrefix + std::to_wstring(user_id);
  if (label.size() > kWbIndicatorMaxLabelUnits) {
    size_t cut = kWbIndicatorMaxLabelUnits;
    if (IsHighSurrogate(label[cut - 1])) --cut;  // keep the pair whole: leave it out
    label.resize(cut);
  }
  return label;
}

float WbIndicatorScale() { return AnnoLabelScale(); }

CAnnoTransform WbIndicatorTransform(float scale) {
  return AnnoLabelTransform(scale, kWbIndicatorHeight);
}

// ---- The indicator ----------------------------------------------------------------------------

CWbIndicator::CWbIndicator(CWbIndicatorMgr* manager, CAnnoCompositor* compositor,
                           uint32_t layer_id, uint32_t user_id)
    : manager_(manager),
      compositor_(compositor),
      layer_id_(layer_id),
      label_(WbIndicatorLabel({}, user_id)),
      colour_(kColourTable[0]),
      last_activity_(AnnoMsClockNow()),
      user_id_(user_id) {}

CWbIndicator::~CWbIndicator() { Detach(); }

void CWbIndicator::Detach() {
  // The layer has to be looked up before the fields are cleared, as Layer() needs them. Its
  // observer is removed only if it is still this indicator. Afterwards drawing and moving fail,
  // and a second call changes nothing.
  CAnnoLayer* layer = Layer();
  if (layer != nullptr && layer->Observer() == this) layer->SetObserver(nullptr);
  manager_ = nullptr;
  compositor_ = nullptr;
  layer_id_ = kAnnoNoLayerId;
}

// The indicator keeps an id and looks the layer up on each use instead of holding a pointer, so
// callers must handle null every time.
CAnnoLayer* CWbIndicator::Layer() const {
  if (compositor_ == nullptr || layer_id_ == kAnnoNoLayerId) return nullptr;
  return compositor_->FindLayer(layer_id_);
}

uint32_t CWbIndicator::SetUser(std::string_view utf8_name, uint32_t user_id) {
  if (!WbIndicatorOnMainThread("CWbIndicator::SetUser")) return kFailed;
  colour_ = WbIndicatorColourEntry(WbIndicatorColourIndex(utf8_name));
  label_ = WbIndicatorLabel(utf8_name, user_id);
  const uint32_t old_id = user_id_;
  // Stored before Rekey so that the manager finds the new id if it asks the indicator. Colour and
  // label are set by then too, and stay set if the drawing fails, ready for the redraw after a
  // resize.
  user_id_ = user_id;
  if (manager_ != nullptr && old_id != user_id) manager_->Rekey(this, old_id, user_id);
  last_activity_ = AnnoMsClockNow();
  return DrawLabel();
}

uint32_t CWbIndicator::DrawLabel() {
  if (!WbIndicatorOnMainThread("CWbIndicator::DrawLabel")) return kFailed;
  CAnnoLayer* layer = Layer();
  if (layer == nullptr) return kFailed;
  // A layer the platform gave no bitmap has nothing to draw into.
  if (layer->Target() == nullptr) return kOk;
  CAnnoLayerDrawSession session(layer);
  CAnnoDeviceContext& dc = *session.DeviceContext();
  // Drawn from scratch: a reused layer still shows the previous user's label.
  uint32_t result = dc.ClearAndInvalidate(&kClearRgb, 0);
  const tagAnnoFillFormat fill = ColourFill(WbIndicatorFillRgb(colour_));
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  result |= RecordTail(sink);
  result |= AnnoDrawFillGeometry(session, geometry, fill);
  // The same geometry now holds tail and body; filled as one.
  result |= RecordBody(sink);
  result |= AnnoDrawFillGeometry(session, geometry, fill);
  // The text goes last because the fills would otherwise cover it.
  return result | DrawLabelText(dc, kTextRect, kTextRgb, label_);
}

uint32_t CWbIndicator::MoveTo(float x, float y) {
  if (!WbIndicatorOnMainThread("CWbIndicator::MoveTo")) return kFailed;
  if (!std::isfinite(x) || !std::isfinite(y)) {
    ANNO_LOG_WARNING("[CWbIndicator::MoveTo] refused a point that is not finite for user %u",
                     user_id_);
    return kFailed;
  }
  CWbIndicatorMgrObserver* observer = manager_ != nullptr ? manager_->Observer() : nullptr;
  if (Layer() == nullptr || observer == nullptr) return kFailed;
  float view_x = x;
  float view_y = y;
  observer->DocToView(&view_x, &view_y);
  const tagAnnoRectF bounds = observer->GetCanvasBounds();
  const float scale = WbIndicatorScale();
  float px = scale * view_x;
  // The height is taken off before scaling, which puts the indicator's lower left corner on the
  // point. At scale 2, view point (100, 50) gives px 200 and py 100 minus twice the height.
  float py = scale * (view_y - kWbIndicatorHeight);
  // Finite input can still overflow in the conversion or the scaling. A NaN would also fail every
  // comparison below and reach SetPosition unclamped.
  if (!std::isfinite(px) || !std::isfinite(py) || !std::isfinite(bounds.left) ||
      !std::isfinite(bounds.top) || !std::isfinite(bounds.right) ||
      !std::isfinite(bounds.bottom)) {
    ANNO_LOG_WARNING("[CWbIndicator::MoveTo] the view gave a point or canvas that is not finite"
                     " for user %u; the indicator stays",
                     user_id_);
    return kFailed;
  }
  // Looked up again: the observer's answers may have changed the compositor's layers.
  CAnnoLayer* layer = Layer();
  if (layer == nullptr) return kFailed;
  const tagAnnoSize size = layer->Size();
  // The clamp works on the scaled position and the layer's own size. On a canvas from 0 to 800
  // with a layer 90 wide, 760 is pulled back to 710 and -5 becomes 0.
  if (bounds.left > px) {
    px = bounds.left;
  } else if (px > bounds.right - size.width) {
    px = bounds.right - size.width;
  }
  if (bounds.top > py) {
    py = bounds.top;
  } else if (py > bounds.bottom - size.height) {
    py = bounds.bottom - size.height;
  }
  const uint32_t result = layer->SetPosition({px, py});
  // Counts as activity even if SetPosition failed, while the refusals above return without
  // touching the time.
  last_activity_ = AnnoMsClockNow();
  return result;
}

int32_t CWbIndicator::OnLayerResized(uint64_t /*packed_size*/, uint32_t layer_id) {
  if (!WbIndicatorOnMainThread("CWbIndicator::OnLayerResized")) return kFailed;
  if (layer_id != layer_id_) return kFailed;
  CAnnoLayer* layer = Layer();
  if (layer == nullptr) return kFailed;
  // The transform must be in place before DrawLabel, whose outline and text box are given in
  // unscaled points.
  layer->DeviceContext()->SetTransform(WbIndicatorTransform(WbIndicatorScale()));
  return static_cast<int32_t>(DrawLabel());
}
