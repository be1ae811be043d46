// Screen and window capture: the composed screen against a source-over composition worked out
// pixel by pixel from the backing stores, level order, hidden windows and views, the backing scale,
// and the hosts' PNG snapshot (which also leaves a picture in the snapshot folder to look at).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "anno/port_host.h"
#include "port/gfx/bitmap_context.h"
#include "port/gfx/png_codec.h"
#include "port/test/port_test.h"
#include "port/ui/capture.h"
#include "port/ui/screen.h"
#include "port/ui/view.h"
#include "port/ui/window.h"

namespace {

using port::gfx::BitmapContext;
using port::gfx::Color;
using port::gfx::Image;
using port::gfx::Rect;
using port::ui::ScreenRect;
using port::ui::View;
using port::ui::Window;
using Pixel = std::array<uint8_t, 4>;  // B, G, R, A premultiplied

constexpr ScreenRect kScreen{0, 0, 200, 150};
constexpr Pixel kTransparent{0, 0, 0, 0};
// Composition rounds each product once; the reference below rounds the same way, and one unit
// is allowed for the order cairo takes.
constexpr int kTolerance = 1;

// a·b/255 rounded, as an 8-bit compositor computes it.
int multiply_un8(int a, int b) {
  const int t = a * b + 0x80;
  return ((t >> 8) + t) >> 8;
}

// Premultiplied source-over.
Pixel over(const Pixel& source, const Pixel& destination) {
  Pixel out{};
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<uint8_t>(source[i] + multiply_un8(destination[i], 255 - source[3]));
  }
  return out;
}

View::DrawRectHandler fill(Rect rect, Color colour) {
  return [rect, colour](BitmapContext& context, const Rect&) {
    context.set_fill_color(colour);
    context.fill_rect(rect);
  };
}

// The screen worked out pixel by pixel: windows back to front, each opaque one first covering its
// frame with its background, then every view's store over what lies below it, clipped to its
// ancestors. Scale 1 only.
class ReferenceScreen {
 public:
  ReferenceScreen(int width, int height)
      : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height) {}

  void add_window(const Window& window) {
    const ScreenRect& f = window.frame();
    const Rect area{f.x, f.y, f.width, f.height};
    if (window.is_opaque()) {
      const Color c = window.background_color();
      const Pixel background{to_byte(c.blue), to_byte(c.green), to_byte(c.red), 255};
      paint(area, [&](int, int) { return background; });
    }
    add_view(*window.content_view(), f.x, f.y, area);
  }

  const Pixel& at(int x, int y) const { return pixels_[index(x, y)]; }

 private:
  static uint8_t to_byte(double channel) { return static_cast<uint8_t>(channel * 255 + 0.5); }

  size_t index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }

  void add_view(const View& view, double dx, double dy, const Rect& clip) {
    if (view.is_hidden()) return;
    const Rect in_window = view.frame_in_window();
    const Rect frame{in_window.x + dx, in_window.y + dy, in_window.width, in_window.height};
    const Rect visible = frame.intersection(clip);
    if (visible.is_null()) return;
    const std::optional<Image> store = view.backing_image();
    if (store) {
      paint(visible, [&](int x, int y) {
        // Store rows count from the top of the view.
        const int column = x - static_cast<int>(frame.x);
        const int row = store->height() - 1 - (y - static_cast<int>(frame.y));
        return store->pixel_bytes(column, row);
      });
    }
    for (const std::shared_ptr<View>& subview : view.subviews()) {
      add_view(*subview, dx, dy, visible);
    }
  }

  void paint(const Rect& area, const std::function<Pixel(int, int)>& source) {
    const Rect on_screen = area.intersection({0, 0, double(width_), double(height_)});
    if (on_screen.is_null()) return;
    for (int y = int(on_screen.min_y()); y < int(on_screen.max_y()); ++y) {
      for (int x = int(on_screen.min_x()); x < int(on_screen.max_x()); ++x) {
        pixels_[index(x, y)] = over(source(x, y), pixels_[index(x, y)]);
      }
    }
  }

  int width_;
  int height_;
  std::vector<Pixel> pixels_;
};

// Every pixel of the image (row 0 at the top) within the tolerance of the reference (y-up).
::testing::AssertionResult MatchesReference(const Image& image, const ReferenceScreen& reference,
                                            int tolerance = kTolerance) {
  int mismatches = 0;
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const Pixel actual = image.pixel_bytes(x, image.height() - 1 - y);
      const Pixel& expected = reference.at(x, y);
      for (int i = 0; i < 4; ++i) {
        if (std::abs(actual[i] - expected[i]) <= tolerance) continue;
        if (mismatches++ < 5) {
          result = ::testing::AssertionFailure();
          result << "at (" << x << ", " << y << ") byte " << i << " is " << int(actual[i])
                 << ", expected " << int(expected[i]) << "; ";
        }
      }
    }
  }
  if (mismatches > 0) result << mismatches << " bytes differ";
  return mismatches == 0 ? ::testing::AssertionSuccess() : result;
}

Pixel screen_pixel(const Image& image, int x, int y) {
  return image.pixel_bytes(x, image.height() - 1 - y);
}

class CaptureTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    port::ui::remove_all_screens();
    ASSERT_NE(port::ui::add_screen(kScreen, kScreen, 1.0), 0u);
    make_scene();
  }

  // Below: an opaque white window, red on its left, translucent green on its right. Above, at a
  // higher level though brought front earlier: a clear window washed in translucent blue with an
  // opaque yellow subview.
  void make_scene() {
    lower_ = Window::create({20, 20, 100, 80});
    upper_ = Window::create({70, 50, 100, 80});
    ASSERT_TRUE(lower_ && upper_);
    ASSERT_TRUE(lower_->set_background_color({1, 1, 1, 1}));
    lower_->content_view()->set_draw_rect_handler([](BitmapContext& context, const Rect&) {
      context.set_fill_color({1, 0, 0, 1});
      context.fill_rect({0, 0, 60, 80});
      context.set_fill_color({0, 1, 0, 0.5});
      context.fill_rect({60, 40, 40, 40});
    });
    upper_->set_opaque(false);
    upper_->set_level(port::ui::kFloatingWindowLevel);
    upper_->content_view()->set_draw_rect_handler(fill({0, 0, 100, 80}, {0, 0, 1, 0.5}));
    yellow_ = View::create({10, 10, 20, 20});
    ASSERT_TRUE(yellow_);
    yellow_->set_draw_rect_handler(fill({0, 0, 20, 20}, {1, 1, 0, 1}));
    ASSERT_TRUE(upper_->content_view()->add_subview(yellow_));

    upper_->order_front();
    lower_->order_front();
    ASSERT_TRUE(lower_->display_if_needed());
    ASSERT_TRUE(upper_->display_if_needed());
  }

  ReferenceScreen reference_of(const std::vector<const Window*>& back_to_front) const {
    ReferenceScreen reference(int(kScreen.width), int(kScreen.height));
    for (const Window* window : back_to_front) reference.add_window(*window);
    return reference;
  }

  std::shared_ptr<Window> lower_;
  std::shared_ptr<Window> upper_;
  std::shared_ptr<View> yellow_;
};

TEST_F(CaptureTest, ScreenIsTheSourceOverCompositionOfTheWindowsByLevel) {
  const std::optional<Image> screen = port::ui::capture_screen();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->width(), 200);
  EXPECT_EQ(screen->height(), 150);
  EXPECT_TRUE(MatchesReference(*screen, reference_of({lower_.get(), upper_.get()})));

  // Spot checks that the reference itself is the scene described.
  EXPECT_EQ(screen_pixel(*screen, 5, 5), kTransparent);                    // no window
  EXPECT_EQ(screen_pixel(*screen, 30, 30), (Pixel{0, 0, 255, 255}));       // red, lower only
  EXPECT_EQ(screen_pixel(*screen, 85, 65), (Pixel{0, 255, 255, 255}));     // yellow on top
  const Pixel blue_over_red = screen_pixel(*screen, 75, 45 + 10);
  EXPECT_NEAR(blue_over_red[0], 128, 1);
  EXPECT_NEAR(blue_over_red[2], 127, 1);
  EXPECT_EQ(blue_over_red[3], 255);
  const Pixel blue_alone = screen_pixel(*screen, 160, 120);                // clear window only
  EXPECT_NEAR(blue_alone[0], 128, 1);
  EXPECT_NEAR(blue_alone[3], 128, 1);
}

TEST_F(CaptureTest, HiddenWindowsAndViewsAreNotComposed) {
  upper_->order_out();
  std::optional<Image> screen = port::ui::capture_screen();
  ASSERT_TRUE(screen);
  EXPECT_TRUE(MatchesReference(*screen, reference_of({lower_.get()})));
  EXPECT_EQ(screen_pixel(*screen, 160, 120), kTransparent);

  upper_->order_front();
  yellow_->set_hidden(true);
  screen = port::ui::capture_screen();
  ASSERT_TRUE(screen);
  EXPECT_TRUE(MatchesReference(*screen, reference_of({lower_.get(), upper_.get()})));
  EXPECT_NE(screen_pixel(*screen, 85, 65), (Pixel{0, 255, 255, 255}));
}

TEST_F(CaptureTest, LevelsOutrankRecencyAndRecencyOrdersEqualLevels) {
  upper_->set_level(port::ui::kNormalWindowLevel);  // same level: the one brought front last wins
  std::optional<Image> screen = port::ui::capture_screen();
  ASSERT_TRUE(screen);
  EXPECT_TRUE(MatchesReference(*screen, reference_of({upper_.get(), lower_.get()})));

  upper_->order_front();
  screen = port::ui::capture_screen();
  ASSERT_TRUE(screen);
  EXPECT_TRUE(MatchesReference(*screen, reference_of({lower_.get(), upper_.get()})));
}

// An area is the screen's pixels there; below a window it leaves that window and every one in
// front of it out.
TEST_F(CaptureTest, ScreenAreaIsTheScreenThereWithOrWithoutTheWindowsInFront) {
  const std::optional<Image> screen = port::ui::capture_screen();
  ASSERT_TRUE(screen);
  const port::ui::ScreenRect area = upper_->frame();  // (70, 50) 100 x 80
  const std::optional<Image> all = port::ui::capture_screen_area(area, 0);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->width(), 100);
  EXPECT_EQ(all->height(), 80);
  for (int y = 0; y < 80; y += 7) {
    for (int x = 0; x < 100; x += 7) {
      ASSERT_EQ(screen_pixel(*all, x, y), screen_pixel(*screen, 70 + x, 50 + y)) << x << "," << y;
    }
  }

  const std::optional<Image> below = port::ui::capture_screen_area(area, upper_->window_number());
  ASSERT_TRUE(below);
  EXPECT_EQ(screen_pixel(*below, 20, 5), (Pixel{255, 255, 255, 255}));  // the lower window's white
  EXPECT_EQ(screen_pixel(*below, 15, 60), kTransparent);                 // above the lower window
  EXPECT_NE(screen_pixel(*below, 15, 15), (Pixel{0, 255, 255, 255}));    // no yellow subview

  // Below the lower window nothing is left.
  const std::optional<Image> nothing = port::ui::capture_screen_area(area, lower_->window_number());
  ASSERT_TRUE(nothing);
  EXPECT_EQ(screen_pixel(*nothing, 20, 5), kTransparent);

  upper_->order_out();
  EXPECT_FALSE(port::ui::capture_screen_area(area, upper_->window_number()));
  EXPECT_TRUE(logs().contains("[capture_screen_area] no visible window numbered"));
}

TEST_F(CaptureTest, WindowSnapshotIsTheWindowAloneOverTransparency) {
  const std::optional<Image> alone = port::ui::snapshot_window(upper_->window_number());
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->width(), 100);
  EXPECT_EQ(alone->height(), 80);
  // The same window placed at the screen origin on an empty screen.
  ASSERT_TRUE(upper_->set_frame({0, 0, 100, 80}));
  ReferenceScreen reference(100, 80);
  reference.add_window(*upper_);
  EXPECT_TRUE(MatchesReference(*alone, reference));

  EXPECT_FALSE(port::ui::snapshot_window(upper_->window_number() + 1000));
  EXPECT_TRUE(logs().contains("no window"));
}

TEST_F(CaptureTest, CaptureFollowsTheBackingScale) {
  ASSERT_TRUE(port::ui::set_main_screen_backing_scale_factor(2.0));
  std::shared_ptr<Window> window = Window::create({10, 10, 40, 40});
  ASSERT_TRUE(window);
  window->set_level(port::ui::kStatusWindowLevel);
  window->content_view()->set_draw_rect_handler(fill({0, 0, 10, 10}, {1, 0, 0, 1}));
  window->order_front();
  ASSERT_TRUE(window->display_if_needed());

  const std::optional<Image> screen = port::ui::capture_screen();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->width(), 400);
  EXPECT_EQ(screen->height(), 300);
  // The square starts at point (10, 10), pixel (20, 20), and covers 20 × 20 pixels.
  const Pixel red{0, 0, 255, 255};
  EXPECT_EQ(screen_pixel(*screen, 20, 20), red);
  EXPECT_EQ(screen_pixel(*screen, 39, 39), red);
  EXPECT_NE(screen_pixel(*screen, 40, 39), red);
  EXPECT_NE(screen_pixel(*screen, 39, 40), red);
  EXPECT_NE(screen_pixel(*screen, 19, 20), red);
}

TEST_F(CaptureTest, ScalesThatGiveNoBitmapSizeAreRefusedBeforeAnyCast) {
  for (const double scale : {1e12, 1e300}) {
    SCOPED_TRACE(scale);
    logs().clear();
    ASSERT_TRUE(port::ui::set_main_screen_backing_scale_factor(scale));
    std::shared_ptr<Window> window = Window::create({10, 10, 40, 40});
    ASSERT_TRUE(window);
    window->order_front();
    EXPECT_FALSE(window->display_if_needed());
    EXPECT_EQ(window->content_view()->backing_pixel_width(), 0);
    EXPECT_FALSE(port::ui::capture_screen());
    EXPECT_TRUE(logs().contains("[View::ensure_backing_store] refused size"));
    EXPECT_TRUE(logs().contains("[capture_screen] refused size"));
    // A count cast past int's range would come out negative on common hardware.
    EXPECT_FALSE(logs().contains("refused size -")) << logs().text();
  }
}

TEST_F(CaptureTest, NoScreenNoCapture) {
  port::ui::remove_all_screens();
  EXPECT_FALSE(port::ui::capture_screen());
  EXPECT_TRUE(logs().contains("no screen"));
}

// ---- The hosts' PNG snapshot ------------------------------------------------------------------

std::filesystem::path snapshot_folder() {
  const std::filesystem::path folder = ANNO_GFX_SNAPSHOT_DIR;
  std::filesystem::create_directories(folder);
  return folder;
}

TEST_F(CaptureTest, HostSnapshotWritesThePngOfTheComposedPixels) {
  struct Case {
    const char* file;
    long window_number;
    std::optional<Image> expected;
  };
  const std::vector<Case> cases{
      {"ui_screen_two_windows.png", 0, port::ui::capture_screen()},
      {"ui_window_clear.png", upper_->window_number(),
       port::ui::snapshot_window(upper_->window_number())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(c.expected);
    const std::string path = (snapshot_folder() / c.file).string();
    ASSERT_EQ(anno_port_snapshot_png(c.window_number, path.c_str()), 0);

    const std::optional<Image> decoded = port::gfx::read_png_file(path);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width(), c.expected->width());
    ASSERT_EQ(decoded->height(), c.expected->height());
    // PNG keeps straight alpha: translucent pixels come back within a unit of what was composed.
    for (int row = 0; row < decoded->height(); ++row) {
      for (int column = 0; column < decoded->width(); ++column) {
        const Pixel got = decoded->pixel_bytes(column, row);
        const Pixel want = c.expected->pixel_bytes(column, row);
        for (int i = 0; i < 4; ++i) {
          ASSERT_LE(std::abs(got[i] - want[i]), 1) << "pixel " << column << ", " << row;
        }
      }
    }
  }
}

TEST_F(CaptureTest, HostSnapshotFailsForUnknownWindowsAndUnwritablePaths) {
  const std::string path = (snapshot_folder() / "ui_never_written.png").string();
  std::filesystem::remove(path);
  EXPECT_EQ(anno_port_snapshot_png(upper_->window_number() + 1000, path.c_str()), 1);
  EXPECT_EQ(anno_port_snapshot_png(-1, path.c_str()), 1);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(anno_port_snapshot_png(0, nullptr), 1);
  EXPECT_EQ(anno_port_snapshot_png(0, ""), 1);
  EXPECT_EQ(anno_port_snapshot_png(0, "/nonexistent-folder/for/sure/screen.png"), 1);
}

}  // namespace
