// The process-wide display scale (one CAnnoDpiScaleMac, set up once by InitDpiScale) and the
// functions that scale integers, floats and line widths by it.
#pragma once

#include <atomic>
#include <cstdint>

#include "port/ui/screen.h"

// What a view hands over when its canvas moves to another screen.
struct tagAnnoScreenRecord {
  const port::ui::Screen* screen;  // not owned
  bool whiteboard_mode;            // the settings' annotation mode is 2
};

// The platform-neutral face of the display scale. Results: 0 success, 1 refused.
class CAnnoDpiScale {
 public:
  virtual ~CAnnoDpiScale() = default;
  // The first scale and the display scale both become scale.
  virtual uint32_t SetScale(float scale) = 0;
  // Re-reads the backing scale from the record's screen.
  virtual uint32_t UpdateBackingScale(const tagAnnoScreenRecord* record) = 0;
  // The divisor applied to line widths before display scaling (the canvas frame's scale).
  virtual uint32_t SetLineWidthDivisor(float divisor) = 0;
};

class CAnnoDpiScaleMac final : public CAnnoDpiScale {
 public:
  static constexpr float kInitialScale = 1.0f;
  static constexpr float kInitialConstant = 2.6666667f;  // kept as set; nothing reads it

  CAnnoDpiScaleMac() = default;
  CAnnoDpiScaleMac(const CAnnoDpiScaleMac&) = delete;
  CAnnoDpiScaleMac& operator=(const CAnnoDpiScaleMac&) = delete;

  // A scale or divisor that is not finite is refused (1, logged, nothing changed): it would
  // reach every length the engine scales. Finite values always succeed.
  uint32_t SetScale(float scale) override;
  // 1 and nothing changed for a missing record or screen, or a screen factor that is no usable
  // single-precision scale. Outside whiteboard mode on systems where CachedIsUniqueCriterion
  // holds the backing scale becomes 1.0; otherwise the screen's factor.
  uint32_t UpdateBackingScale(const tagAnnoScreenRecord* record) override;
  uint32_t SetLineWidthDivisor(float divisor) override;

  float FirstScale() const { return first_scale_.load(std::memory_order_relaxed); }
  float DisplayScale() const { return display_scale_.load(std::memory_order_relaxed); }
  float BackingScale() const { return backing_scale_.load(std::memory_order_relaxed); }
  float Constant() const { return constant_.load(std::memory_order_relaxed); }
  float LineWidthDivisor() const { return line_width_divisor_.load(std::memory_order_relaxed); }

  // Every field back to its initial value, the backing scale to backing_scale.
  void Initialise(float backing_scale);

 private:
  // Atomic because canvas frames may be applied on another thread than the one drawing.
  std::atomic<float> first_scale_{kInitialScale};
  std::atomic<float> display_scale_{kInitialScale};
  std::atomic<float> backing_scale_{kInitialScale};
  std::atomic<float> constant_{kInitialConstant};
  std::atomic<float> line_width_divisor_{kInitialScale};
};

// Sets up the display-scale object once per process (thread-safe). Its backing scale is 1.0 when
// CachedIsUniqueCriterion holds, else the main screen's factor (1.0 without a usable one).
void InitDpiScale();
// InitDpiScale, then the object (it lives as long as the process).
CAnnoDpiScaleMac& GetDpiScale();

// v times the display scale, rounded half away from zero; v unchanged when the scale counts as 0
// or 1, or when the product is not a number. Products beyond the i32 range are clamped to it.
int32_t DpiScaleInt(int32_t v);
// v times the display scale; v unchanged when the scale counts as 0 or 1.
float DpiScaleFloat(float v);
// DpiScaleFloat(w) when the line-width divisor counts as 0, else at least 1.0 of
// DpiScaleFloat(w / divisor).
float DpiScaleLineWidth(float w);

// Tests: the next InitDpiScale sets the object up again from the current screens and facts.
void ResetDpiScaleForTesting();
