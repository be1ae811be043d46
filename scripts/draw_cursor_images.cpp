// Draws the tool and shape-editing cursor images of the plug-in into a folder, as 32 x 32 PNG
// files named "anno_cursor_<short name>.png". Run it again after changing a drawing and commit
// the files it writes (platform/mac/Resources):
//   cmake --build build --target anno_draw_cursor_images
//   build/engine/anno_draw_cursor_images platform/mac/Resources
// Each drawing is a white halo under a dark line, so that it reads on light and dark pages; the
// hot spots the cursor centre gives them (the pen's tip, the arrow's point) are where the
// drawings put them.
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "port/gfx/bitmap_context.h"
#include "port/gfx/png_codec.h"

namespace {

using port::gfx::BitmapContext;
using port::gfx::Color;
using port::gfx::Point;

constexpr int kSide = 32;
constexpr Color kHalo{1, 1, 1, 1};
constexpr Color kInk{0.1, 0.1, 0.12, 1};

using Shape = std::function<void(BitmapContext&)>;

// A path stroked twice: wide in white, then narrow in ink.
void Outline(BitmapContext& context, const Shape& path, double width) {
  for (const auto& [colour, line] : {std::pair{kHalo, width + 2.5}, std::pair{kInk, width}}) {
    context.begin_path();
    path(context);
    context.set_stroke_color(colour);
    context.set_line_width(line);
    context.stroke_path();
  }
}

void Polyline(BitmapContext& context, std::initializer_list<Point> points) {
  bool first = true;
  for (const Point& point : points) {
    if (first) {
      context.move_to(point);
    } else {
      context.add_line_to(point);
    }
    first = false;
  }
}

// A straight line from a to b with an arrow head at both ends.
void DoubleArrow(BitmapContext& context, Point a, Point b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  const double ux = dx / length;
  const double uy = dy / length;
  constexpr double kHead = 4.5;
  auto head = [&](Point tip, double sign) {
    const Point back{tip.x - sign * ux * kHead, tip.y - sign * uy * kHead};
    Polyline(context, {{back.x - uy * kHead, back.y + ux * kHead},
                       tip,
                       {back.x + uy * kHead, back.y - ux * kHead}});
  };
  Polyline(context, {a, b});
  head(b, 1);
  head(a, -1);
}

void Pen(BitmapContext& context) {
  Outline(context, [](BitmapContext& c) { Polyline(c, {{6, 25}, {10, 17}, {24, 3}, {28, 7},
                                                      {14, 21}, {6, 25}}); }, 1.5);
}

void Highlighter(BitmapContext& context) {
  Outline(context, [](BitmapContext& c) { Polyline(c, {{9, 23}, {9, 18}, {22, 5}, {27, 10},
                                                      {14, 23}, {9, 23}}); }, 2.5);
}

void ArrowTool(BitmapContext& context) {
  Outline(context, [](BitmapContext& c) {
    Polyline(c, {{4, 16}, {29, 16}});
    Polyline(c, {{21, 9}, {29, 16}, {21, 23}});
  }, 2);
}

void Text(BitmapContext& context) {
  Outline(context, [](BitmapContext& c) {
    Polyline(c, {{15, 6}, {15, 24}});
    Polyline(c, {{11, 5}, {15, 7}, {19, 5}});
    Polyline(c, {{11, 25}, {15, 23}, {19, 25}});
  }, 1.5);
}

void Rectangle(BitmapContext& context) {
  Outline(context, [](BitmapContext& c) {
    Polyline(c, {{15, 4}, {15, 12}});
    Polyline(c, {{15, 18}, {15, 26}});
    Polyline(c, {{4, 15}, {12, 15}});
    Polyline(c, {{18, 15}, {26, 15}});
  }, 1.5);
}

void Eraser(BitmapContext& context) {
  Outline(context, [](BitmapContext& c) {
    Polyline(c, {{12, 20}, {24, 8}, {30, 14}, {18, 26}, {12, 20}});
    Polyline(c, {{16, 16}, {22, 22}});
  }, 1.5);
}

void Note(BitmapContext& context) {
  Outline(context, [](BitmapContext& c) {
    Polyline(c, {{7, 7}, {24, 7}, {24, 18}, {18, 24}, {7, 24}, {7, 7}});
    Polyline(c, {{24, 18}, {18, 18}, {18, 24}});
  }, 1.5);
}

// Arrows to all four sides from (centre, centre), reaching `reach` points out.
void FourWayArrow(BitmapContext& context, double centre, double reach) {
  Outline(context, [centre, reach](BitmapContext& c) {
    DoubleArrow(c, {centre, centre - reach}, {centre, centre + reach});
    DoubleArrow(c, {centre - reach, centre}, {centre + reach, centre});
  }, 1.5);
}

void Pan(BitmapContext& context) { FourWayArrow(context, 15, 11); }

void Panning(BitmapContext& context) {
  Pan(context);
  context.set_fill_color(kInk);
  context.begin_path();
  context.add_ellipse_in_rect({11, 11, 8, 8});
  context.fill_path();
}

void Move(BitmapContext& context) { FourWayArrow(context, 16, 13); }

void SizeH(BitmapContext& context) {
  Outline(context, [](BitmapContext& c) { DoubleArrow(c, {4, 16}, {28, 16}); }, 1.5);
}

void SizeV(BitmapContext& context) {
  Outline(context, [](BitmapContext& c) { DoubleArrow(c, {16, 4}, {16, 28}); }, 1.5);
}

void SizeL(BitmapContext& context) {  // top-left to bottom-right
  Outline(context, [](BitmapContext& c) { DoubleArrow(c, {7, 7}, {25, 25}); }, 1.5);
}

void SizeR(BitmapContext& context) {  // top-right to bottom-left
  Outline(context, [](BitmapContext& c) { DoubleArrow(c, {25, 7}, {7, 25}); }, 1.5);
}

void Rotate(BitmapContext& context) {
  Outline(context, [](BitmapContext& c) {
    constexpr double kPi = 3.14159265358979323846;
    bool first = true;
    for (int step = 0; step <= 24; ++step) {
      const double angle = -kPi / 2 + step * (1.5 * kPi / 24);
      const Point point{16 + 9 * std::cos(angle), 16 + 9 * std::sin(angle)};
      if (first) {
        c.move_to(point);
      } else {
        c.add_line_to(point);
      }
      first = false;
    }
    Polyline(c, {{11, 3}, {16, 7}, {11, 11}});
  }, 1.5);
}

struct Drawing {
  const char* name;
  void (*draw)(BitmapContext&);
};

constexpr Drawing kDrawings[] = {
    {"pen", Pen},           {"highlighter", Highlighter}, {"arrow", ArrowTool},
    {"text", Text},         {"rectangle", Rectangle},     {"eraser", Eraser},
    {"note", Note},         {"pan", Pan},                 {"paning", Panning},
    {"move", Move},         {"size_h", SizeH},            {"size_v", SizeV},
    {"size_l", SizeL},      {"size_r", SizeR},            {"rotate", Rotate},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  for (const Drawing& drawing : kDrawings) {
    std::unique_ptr<BitmapContext> context =
        BitmapContext::create(kSide, kSide, port::gfx::PixelFormat::kPremultipliedFirst32Little);
    if (context == nullptr) return 1;
    // The drawings are given from the top-left corner, y downward, as hot spots are.
    context->translate_ctm(0, kSide);
    context->scale_ctm(1, -1);
    context->set_line_cap(port::gfx::LineCap::kRound);
    context->set_line_join(port::gfx::LineJoin::kRound);
    drawing.draw(*context);
    const std::optional<port::gfx::Image> image = context->create_image();
    const std::string path = std::string(argv[1]) + "/anno_cursor_" + drawing.name + ".png";
    if (!image.has_value() || !port::gfx::write_png_file(*image, path)) {
      std::fprintf(stderr, "could not write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
