// Screen and window capture: composes windows, and the views inside them, from their backing
// stores into a bitmap context whose user space is in screen (or window) points.
#include "port/ui/capture.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "port/gfx/bitmap_context.h"
#include "port/gfx/gfx_types.h"
#include "port/tkb/logger.h"
#include "port/ui/screen.h"
#include "port/ui/window.h"

namespace port::ui {
namespace {

constexpr char kLoggerName[] = "PORT";
constexpr double kPixelRoundingSlack = 1e-9;

// The pixels covering `points` at `scale`. A count no bitmap may have (or no number at all) comes
// back as one more than the largest side, before any cast, so that the size check refuses it
// with its reason logged.
int pixels_for(double points, double scale) {
  const double pixels = std::ceil(points * scale - kPixelRoundingSlack);
  if (!(pixels >= 0 && pixels <= gfx::kMaxBitmapSide)) return gfx::kMaxBitmapSide + 1;
  return static_cast<int>(pixels);
}

// A context whose user space is in points, `scale` pixels per point.
struct Target {
  gfx::BitmapContext& context;
  double scale;
};

std::unique_ptr<gfx::BitmapContext> make_target(double width, double height, double scale,
                                                const char* caller) {
  const int pixel_width = pixels_for(width, scale);
  const int pixel_height = pixels_for(height, scale);
  if (!gfx::is_valid_bitmap_size(pixel_width, pixel_height, caller)) return nullptr;
  std::unique_ptr<gfx::BitmapContext> context = gfx::BitmapContext::create(
      pixel_width, pixel_height, gfx::PixelFormat::kPremultipliedFirst32Little);
  if (context) context->scale_ctm(scale, scale);
  return context;
}

// Draws `view` and its subviews, with the window's origin at (dx, dy) in the target's points.
void compose_view(Target& target, const View& view, double dx, double dy) {
  if (view.is_hidden()) return;
  const gfx::Rect in_window = view.frame_in_window();
  const gfx::Rect frame{in_window.x + dx, in_window.y + dy, in_window.width, in_window.height};
  target.context.save_gstate();
  target.context.clip_to_rect(frame);
  const std::optional<gfx::Image> store = view.backing_image();
  if (store) {
    // The store holds the view from its bottom-left corner; rounding up may make it a little
    // larger than the frame, and the clip cuts that off.
    const double store_scale = view.backing_store_scale();
    const gfx::Rect placed{frame.x, frame.y, store->width() / store_scale,
                           store->height() / store_scale};
    target.context.set_interpolation_quality(store_scale == target.scale
                                                 ? gfx::InterpolationQuality::kNone
                                                 : gfx::InterpolationQuality::kHigh);
    target.context.draw_image(placed, *store);
  }
  for (const std::shared_ptr<View>& subview : view.subviews()) {
    compose_view(target, *subview, dx, dy);
  }
  target.context.restore_gstate();
}

// Draws the window with its frame's origin at (dx, dy) in the target's points.
void compose_window(Target& target, const Window& window, double dx, double dy) {
  const ScreenRect& frame = window.frame();
  const gfx::Rect area{dx, dy, frame.width, frame.height};
  target.context.save_gstate();
  target.context.clip_to_rect(area);
  if (window.is_opaque()) {
    gfx::Color background = window.background_color();
    background.alpha = 1;
    target.context.set_fill_color(background);
    target.context.fill_rect(area);
  }
  if (const View* content = window.content_view()) compose_view(target, *content, dx, dy);
  target.context.restore_gstate();
}

}  // namespace

std::optional<gfx::Image> capture_screen() {
  constexpr char kCaller[] = "capture_screen";
  const std::optional<Screen> main = Screen::main_screen();
  if (!main) {
    tkb::logf(kLoggerName, tkb::log_level::warning, "[%s] there is no screen", kCaller);
    return std::nullopt;
  }
  const ScreenRect& screen = main->frame();
  const double scale = main->backing_scale_factor();
  std::unique_ptr<gfx::BitmapContext> context =
      make_target(screen.width, screen.height, scale, kCaller);
  if (!context) return std::nullopt;

  Target target{*context, scale};
  const std::vector<std::shared_ptr<Window>> front_to_back = Window::window_list();
  for (auto it = front_to_back.rbegin(); it != front_to_back.rend(); ++it) {
    const ScreenRect& frame = (*it)->frame();
    compose_window(target, **it, frame.x - screen.x, frame.y - screen.y);
  }
  return context->create_image();
}

std::optional<gfx::Image> capture_screen_area(const ScreenRect& area, long below_window) {
  constexpr char kCaller[] = "capture_screen_area";
  const std::optional<Screen> main = Screen::main_screen();
  if (!main) {
    tkb::logf(kLoggerName, tkb::log_level::warning, "[%s] there is no screen", kCaller);
    return std::nullopt;
  }
  const double scale = main->backing_scale_factor();
  std::unique_ptr<gfx::BitmapContext> context = make_target(area.width, area.height, scale, kCaller);
  if (!context) return std::nullopt;

  Target target{*context, scale};
  const std::vector<std::shared_ptr<Window>> front_to_back = Window::window_list();
  // Only the windows behind below_window: those after it, front to back.
  auto first = front_to_back.begin();
  if (below_window != 0) {
    first = std::find_if(front_to_back.begin(), front_to_back.end(),
                         [&](const auto& window) { return window->window_number() == below_window; });
    if (first == front_to_back.end()) {
      tkb::logf(kLoggerName, tkb::log_level::warning, "[%s] no visible window numbered %ld",
                kCaller, below_window);
      return std::nullopt;
    }
    ++first;
  }
  for (auto it = front_to_back.rbegin(); it != std::make_reverse_iterator(first); ++it) {
    const ScreenRect& frame = (*it)->frame();
    compose_window(target, **it, frame.x - area.x, frame.y - area.y);
  }
  return context->create_image();
}

std::optional<gfx::Image> snapshot_window(long window_number) {
  constexpr char kCaller[] = "snapshot_window";
  if (window_number == 0) return capture_screen();
  const std::shared_ptr<Window> window = Window::with_number(window_number);
  if (!window) {
    tkb::logf(kLoggerName, tkb::log_level::warning, "[%s] no window numbered %ld", kCaller,
              window_number);
    return std::nullopt;
  }
  const double scale = window->backing_scale_factor();
  std::unique_ptr<gfx::BitmapContext> context =
      make_target(window->frame().width, window->frame().height, scale, kCaller);
  if (!context) return std::nullopt;

  Target target{*context, scale};
  compose_window(target, *window, 0, 0);
  return context->create_image();
}

}  // namespace port::ui
