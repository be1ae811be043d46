// The display-scale object's operations, its one-time set-up and the scaling functions. The
// object is made once and kept for the process's life; a test reset only sets it up again.
#include "engine/anno_dpi_scale.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>

#include "engine/anno_log.h"
#include "platform/mac/anno_platform_facts.h"

namespace {

constexpr float kZeroTolerance = 1e-6f;
constexpr float kMinLineWidth = 1.0f;
constexpr float kUniqueCriterionBackingScale = 1.0f;
constexpr float kFallbackBackingScale = 1.0f;
// 2^31: every integral value below it in magnitude, and -2^31 itself, fits an i32.
constexpr double kInt32Bound = 2147483648.0;

std::atomic<bool> g_ready{false};
std::mutex g_init_mutex;

CAnnoDpiScaleMac& Instance() {
  static auto* object = new CAnnoDpiScaleMac;  // kept: scaling runs until the process ends
  return *object;
}

bool CountsAsZero(float value) { return value > -kZeroTolerance && value < kZeroTolerance; }

bool LeavesValuesUnchanged(float scale) {
  return CountsAsZero(scale) || CountsAsZero(scale - 1.0f);
}

// A screen's factor as a single-precision scale: finite, above zero and representable.
std::optional<float> ToUsableScale(double factor) {
  if (!std::isfinite(factor) || factor <= 0 || factor > FLT_MAX) return std::nullopt;
  const auto scale = static_cast<float>(factor);
  if (!(scale > 0)) return std::nullopt;
  return scale;
}

float MainScreenBackingScale() {
  const std::optional<port::ui::Screen> main = port::ui::Screen::main_screen();
  if (!main.has_value()) {
    ANNO_LOG_WARNING("[InitDpiScale] no main screen, backing scale %g", kFallbackBackingScale);
    return kFallbackBackingScale;
  }
  return ToUsableScale(main->backing_scale_factor()).value_or(kFallbackBackingScale);
}

float InitialBackingScale() {
  if (CachedIsUniqueCriterion()) return kUniqueCriterionBackingScale;
  return MainScreenBackingScale();
}

// Half away from zero, clamped to the i32 range. The half is added in double precision, where
// it is exact for every float: added in float it would round odd values from 2^23 up to the next
// even one and carry 0.49999997 up to 1.
int32_t RoundHalfAwayToInt32(float value) {
  const double widened = value;
  const double rounded = std::trunc(widened + (widened < 0 ? -0.5 : 0.5));
  if (rounded >= kInt32Bound) return std::numeric_limits<int32_t>::max();
  if (rounded < -kInt32Bound) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(rounded);
}

}  // namespace

uint32_t CAnnoDpiScaleMac::SetScale(float scale) {
  if (!std::isfinite(scale)) {
    ANNO_LOG_WARNING("[CAnnoDpiScaleMac::SetScale] refused scale %g", scale);
    return 1;
  }
  first_scale_.store(scale, std::memory_order_relaxed);
  display_scale_.store(scale, std::memory_order_relaxed);
  return 0;
}

uint32_t CAnnoDpiScaleMac::UpdateBackingScale(const tagAnnoScreenRecord* record) {
  if (record == nullptr || record->screen == nullptr) return 1;
  if (!record->whiteboard_mode && CachedIsUniqueCriterion()) {
    backing_scale_.store(kUniqueCriterionBackingScale, std::memory_order_relaxed);
    return 0;
  }
  const double factor = record->screen->backing_scale_factor();
  const std::optional<float> scale = ToUsableScale(factor);
  if (!scale.has_value()) {
    ANNO_LOG_WARNING("[CAnnoDpiScaleMac::UpdateBackingScale] refused factor %g", factor);
    return 1;
  }
  backing_scale_.store(*scale, std::memory_order_relaxed);
  return 0;
}

uint32_t CAnnoDpiScaleMac::SetLineWidthDivisor(float divisor) {
  if (!std::isfinite(divisor)) {
    ANNO_LOG_WARNING("[CAnnoDpiScaleMac::SetLineWidthDivisor] refused divisor %g", divisor);
    return 1;
  }
  line_width_divisor_.store(divisor, std::memory_order_relaxed);
  return 0;
}

void CAnnoDpiScaleMac::Initialise(float backing_scale) {
  first_scale_.store(kInitialScale, std::memory_order_relaxed);
  display_scale_.store(kInitialScale, std::memory_order_relaxed);
  backing_scale_.store(backing_scale, std::memory_order_relaxed);
  constant_.store(kInitialConstant, std::memory_order_relaxed);
  line_width_divisor_.store(kInitialScale, std::memory_order_relaxed);
}

void InitDpiScale() {
  if (g_ready.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(g_init_mutex);
  if (g_ready.load(std::memory_order_relaxed)) return;
  Instance().Initialise(InitialBackingScale());
  g_ready.store(true, std::memory_order_release);
}

CAnnoDpiScaleMac& GetDpiScale() {
  InitDpiScale();
  return Instance();
}

int32_t DpiScaleInt(int32_t v) {
  const float scale = GetDpiScale().DisplayScale();
  if (LeavesValuesUnchanged(scale)) return v;
  const float product = scale * static_cast<float>(v);
  if (std::isnan(product)) return v;
  return RoundHalfAwayToInt32(product);
}

float DpiScaleFloat(float v) {
  const float scale = GetDpiScale().DisplayScale();
  if (LeavesValuesUnchanged(scale)) return v;
  return scale * v;
}

float DpiScaleLineWidth(float w) {
  const float divisor = GetDpiScale().LineWidthDivisor();
  if (CountsAsZero(divisor)) return DpiScaleFloat(w);
  return std::max(kMinLineWidth, DpiScaleFloat(w / divisor));
}

void ResetDpiScaleForTesting() {
  std::lock_guard<std::mutex> lock(g_init_mutex);
  g_ready.store(false, std::memory_order_release);
}
