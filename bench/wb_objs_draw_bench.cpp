// Benchmarks of drawing a whiteboard page: a 1920 x 1080 layer holding 1,000 objects (350 shapes
// of mixed types, 300 strokes of kinds 1 and 2 with 20 to 200 points, 150 connectors of every
// line type with heads, a third of them labelled, 150 one-block texts and sticky notes, 50 images
// of 8 picture files) drawn in page order by one collection of drawables; the same paths drawn
// straight through cairo, the floor the drawables are measured against; and the marks of one
// selected shape as the picker redraws them.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "anno/doc/anno_transform.h"
#include "port/gfx/image.h"
#include "port/gfx/png_codec.h"
#include "render/anno_bitmap.h"
#include "render/anno_device_context_quartz.h"
#include "render/anno_layer_draw_session.h"
#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_obj_kinds.h"
#include "wbsdk/src/data/wb_obj_line.h"
#include "wbsdk/src/data/wb_obj_note.h"
#include "wbsdk/src/data/wb_obj_scribble.h"
#include "wbsdk/src/data/wb_obj_shape.h"
#include "wbsdk/src/data/wb_obj_text.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/util/wb_sdk_context.h"
#include "whiteboard/app/dc_app_request_ids.h"
#include "whiteboard/objs/dc_obj.h"
#include "whiteboard/objs/dc_objs.h"

namespace {

using namespace wbsdk::data;  // NOLINT: the model's holder names

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kShapes = 350;
constexpr int kStrokes = 300;
constexpr int kConnectors = 150;
constexpr int kTexts = 150;
constexpr int kImages = 50;
constexpr int kPictureFiles = 8;
constexpr unsigned kSeed = 20261230;
constexpr float kStrokeWidth = 3;
constexpr float kLineWidth = 2;
constexpr float kPenStep = 6;
constexpr float kPi = 3.14159265358979f;
// Stroke format codes: caps and joins counted from 1 (butt or miter), 2 is round.
constexpr int32_t kButtCap = 1, kMiterJoin = 1, kRoundCap = 2, kRoundJoin = 2;
constexpr uint32_t kShapeTypes[] = {1, 2, 3, 4, 6, 10, 12, 2000};
constexpr uint32_t kHeadStyles[] = {3, 4};

// What the cairo floor draws for each object: the page path of its outline or polyline, and
// how it is painted. Built once, beside the data object it stands for.
struct RawPath {
  enum Kind { kRect, kEllipse, kPolyline, kSmoothed, kCubic, kQuadratic, kPicture } kind;
  std::vector<WBObjPoint> points;  // page coordinates
  double fill[4] = {0, 0, 0, 0};
  double stroke[4] = {0, 0, 0, 1};
  double width = 0;
  int picture = -1;
  bool heads = false;
  bool round = false;  // round caps and joins (pen strokes), else butt and miter
};

// Colours 0xRRGGBBAA as the data model stores them, and as cairo's unit components.
struct Rgba {
  uint32_t packed;
  void Into(double out[4]) const {
    for (int i = 0; i < 4; ++i) out[i] = ((packed >> (24 - 8 * i)) & 0xFF) / 255.0;
  }
};

// A page of every kind in a document of its own, and the picture files its images show.
class DrawBoard {
 public:
  DrawBoard() : random_(kSeed) {
    DocMeta_s meta;
    meta.doc_id = "doc";
    doc_ = std::dynamic_pointer_cast<CWBDoc>(data_.CreateWBDoc(meta));
    std::shared_ptr<IWBPage> face;
    doc_->CreateAndAddPage(face);
    page_ = std::dynamic_pointer_cast<CWBPage>(face->QueryElement());
    WritePictures();
    AddObjects();
  }
  ~DrawBoard() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  const std::vector<std::shared_ptr<IWBObj>>& Objects() const { return objects_; }
  const std::vector<RawPath>& RawPaths() const { return raw_; }
  const std::vector<std::string>& PicturePaths() const { return pictures_; }
  // A shape like the page's, made alone so that its drawable can be selected.
  std::shared_ptr<IWBObj> AddSelectedShape() {
    auto obj = NewObj(kWBObjShape, 400, 300, 160, 100);
    obj->QueryShape()->SetShapeType(1);
    obj->SetAttr23(2, 0x000000FF, 0, 1, 1, 0);
    obj->SetFillColor(0x3366CCFF);
    page_->AddObj(obj, false);
    obj->SetSelectState(3, false);
    return obj;
  }

 private:
  float Uniform(float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random_);
  }
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
  uint32_t Colour() { return (static_cast<uint32_t>(random_()) & 0xFFFFFF00u) | 0xFFu; }

  // Eight plain pictures of 32 to 256 pixels, each of its own colour.
  void WritePictures() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wb_objs_draw_XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    for (int i = 0; i < kPictureFiles; ++i) {
      const int side = 32 << (i % 4);
      const uint32_t colour = 0xFF000000u | (0x1F3F7Fu * static_cast<uint32_t>(i + 1));
      std::vector<uint8_t> bytes(static_cast<size_t>(side) * side * 4);
      for (size_t at = 0; at < bytes.size(); at += 4) {
        for (int c = 0; c < 4; ++c) bytes[at + c] = (colour >> (8 * c)) & 0xFF;
      }
      auto picture = port::gfx::Image::create(
          side, side, static_cast<size_t>(side) * 4,
          port::gfx::PixelFormat::kPremultipliedFirst32Little, bytes);
      const std::string path = (folder_ / ("picture" + std::to_string(i) + ".png")).string();
      if (picture && port::gfx::write_png_file(*picture, path)) pictures_.push_back(path);
    }
  }

  // The kinds in a shuffled page order, so that the drawing switches kinds as a real page does.
  void AddObjects() {
    std::vector<int> kinds;
    for (int kind = 0; kind < 5; ++kind) {
      const int counts[] = {kShapes, kStrokes, kConnectors, kTexts, kImages};
      kinds.insert(kinds.end(), static_cast<size_t>(counts[kind]), kind);
    }
    std::shuffle(kinds.begin(), kinds.end(), random_);
    int connectors = 0, texts = 0, images = 0;
    for (int kind : kinds) {
      switch (kind) {
        case 0: AddShape(); break;
        case 1: AddStroke(); break;
        case 2: AddConnector(connectors++); break;
        case 3: AddText(texts++); break;
        default: AddImage(images++); break;
      }
    }
  }

  std::shared_ptr<CWBObj> NewObj(uint32_t type, float cx, float cy, float w, float h) {
    auto obj = std::dynamic_pointer_cast<CWBObj>(WBDataFactory::CreateWBObj(type));
    obj->SetParentID(page_->GetID());
    obj->UpdateFloatPairAttr(WBAttr::kSize, {w, h}, false);
    obj->SetTransformEx({1, 0, 0, 1, cx, cy}, false);
    return obj;
  }
  void Place(const std::shared_ptr<CWBObj>& obj, RawPath raw) {
    page_->AddObj(obj, false);
    objects_.push_back(obj);
    raw_.push_back(std::move(raw));
  }
  static std::vector<WBObjPoint> Box(float cx, float cy, float w, float h) {
    return {{cx - w / 2, cy - h / 2}, {cx + w / 2, cy + h / 2}};
  }

  void AddShape() {
    const float w = Uniform(60, 220), h = Uniform(40, 160);
    const float cx = Uniform(w / 2, kWidth - w / 2), cy = Uniform(h / 2, kHeight - h / 2);
    const uint32_t type = kShapeTypes[Pick(std::size(kShapeTypes))];
    const uint32_t stroke = Colour(), fill = Colour();
    auto obj = NewObj(kWBObjShape, cx, cy, w, h);
    obj->QueryShape()->SetShapeType(type);
    obj->SetAttr23(static_cast<uint32_t>(kLineWidth), stroke, 0, kButtCap, kMiterJoin, 0);
    obj->SetFillColor(fill);
    RawPath raw{type == 2 ? RawPath::kEllipse : RawPath::kRect, Box(cx, cy, w, h)};
    Rgba{fill}.Into(raw.fill);
    Rgba{stroke}.Into(raw.stroke);
    raw.width = kLineWidth;
    Place(obj, std::move(raw));
  }

  // A pen stroke of 20 to 200 points 6 apart whose heading wanders as a hand's does; kind 1
  // plain segments, kind 2 smoothed.
  void AddStroke() {
    const int n = 20 + Pick(181);
    std::vector<WBObjPoint> page_points;
    float x = Uniform(100, kWidth - 100), y = Uniform(100, kHeight - 100);
    float heading = Uniform(0, 2 * kPi);
    float min_x = x, max_x = x, min_y = y, max_y = y;
    for (int i = 0; i < n; ++i) {
      page_points.push_back({x, y});
      heading += Uniform(-0.35f, 0.35f);
      x = std::clamp(x + kPenStep * std::cos(heading), 0.0f, float{kWidth});
      y = std::clamp(y + kPenStep * std::sin(heading), 0.0f, float{kHeight});
      min_x = std::min(min_x, x), max_x = std::max(max_x, x);
      min_y = std::min(min_y, y), max_y = std::max(max_y, y);
    }
    const float cx = (min_x + max_x) / 2, cy = (min_y + max_y) / 2;
    const uint32_t kind = 1 + static_cast<uint32_t>(Pick(2));
    const uint32_t colour = Colour();
    auto obj = NewObj(kWBObjScribble, cx, cy, max_x - min_x, max_y - min_y);
    std::vector<WBObjPoint> local;
    for (const WBObjPoint& p : page_points) local.push_back({p.x - cx, p.y - cy});
    obj->QueryScribble()->SetAttr34(kind);
    obj->QueryScribble()->SetPoints(local);
    obj->SetAttr23(static_cast<uint32_t>(kStrokeWidth), colour, 0, kRoundCap, kRoundJoin, 0);
    RawPath raw{kind == 1 ? RawPath::kPolyline : RawPath::kSmoothed, page_points};
    Rgba{colour}.Into(raw.stroke);
    raw.width = kStrokeWidth;
    raw.round = true;
    Place(obj, std::move(raw));
  }

  // Line types 1 to 4 in turn (2, 5, 4 and 3 points), heads at both ends, every third labelled.
  void AddConnector(int index) {
    const uint32_t type = 1 + static_cast<uint32_t>(index % 4);
    const float x0 = Uniform(50, kWidth - 250), y0 = Uniform(50, kHeight - 250);
    const float dx = Uniform(60, 200), dy = Uniform(60, 200);
    std::vector<WBObjPoint> page_points;
    switch (type) {
      case 1: page_points = {{x0, y0}, {x0 + dx, y0 + dy}}; break;
      case 2:
        page_points = {{x0, y0}, {x0 + dx / 2, y0}, {x0 + dx / 2, y0 + dy / 2},
                       {x0 + dx / 2, y0 + dy}, {x0 + dx, y0 + dy}};
        break;
      case 3: page_points = {{x0, y0}, {x0, y0 + dy}, {x0 + dx, y0}, {x0 + dx, y0 + dy}}; break;
      default: page_points = {{x0, y0}, {x0 + dx / 2, y0 + dy}, {x0 + dx, y0}}; break;
    }
    const float cx = x0 + dx / 2, cy = y0 + dy / 2;
    const uint32_t colour = Colour();
    auto obj = NewObj(kWBObjLine, cx, cy, dx, dy);
    auto line = obj->QueryLine();
    std::vector<WBObjPoint> local;
    for (const WBObjPoint& p : page_points) local.push_back({p.x - cx, p.y - cy});
    line->SetLineType(type);
    line->SetPoints(local);
    line->SetAttr32(kHeadStyles[index % 2]);
    line->SetAttr33(kHeadStyles[(index / 2) % 2]);
    obj->SetAttr23(static_cast<uint32_t>(kLineWidth), colour, 0, kButtCap, kMiterJoin, 0);
    if (index % 3 == 0) {
      if (auto label = obj->QueryText()) label->SetText("label " + std::to_string(index));
    }
    const RawPath::Kind kinds[] = {RawPath::kPolyline, RawPath::kPolyline, RawPath::kCubic,
                                   RawPath::kQuadratic};
    RawPath raw{kinds[type - 1], page_points};
    Rgba{colour}.Into(raw.stroke);
    raw.width = kLineWidth;
    raw.heads = true;
    Place(obj, std::move(raw));
  }

  // Free texts and sticky notes in turn, each one block of text.
  void AddText(int index) {
    const bool note = index % 2 == 1;
    const float w = note ? 160 : Uniform(100, 260), h = note ? 160 : Uniform(30, 80);
    const float cx = Uniform(w / 2, kWidth - w / 2), cy = Uniform(h / 2, kHeight - h / 2);
    auto obj = NewObj(note ? kWBObjStickyNote : kWBObjText, cx, cy, w, h);
    auto text = obj->QueryText();
    text->SetText("Block " + std::to_string(index));
    WBTextState* state = nullptr;
    if (text->GetTextAttrs(&state, false) == 0 && state != nullptr) {
      WBTextRun run;
      run.font_name = "Verdana";
      run.font_size = 16;
      run.color = 0x000000FF;
      run.text = "Block " + std::to_string(index);
      state->runs = {run};
      text->CommitTextAttrs();
    }
    RawPath raw{RawPath::kRect, Box(cx, cy, w, h)};
    if (note) {
      obj->SetFillColor(0xFFEB99FF);
      Rgba{0xFFEB99FF}.Into(raw.fill);
    }
    Place(obj, std::move(raw));
  }

  void AddImage(int index) {
    const float w = Uniform(60, 240), h = Uniform(60, 200);
    const float cx = Uniform(w / 2, kWidth - w / 2), cy = Uniform(h / 2, kHeight - h / 2);
    auto obj = NewObj(kWBObjImage, cx, cy, w, h);
    RawPath raw{RawPath::kPicture, Box(cx, cy, w, h)};
    if (!pictures_.empty()) {
      raw.picture = index % static_cast<int>(pictures_.size());
      auto image = obj->QueryImage();
      image->SetImageLocalTag(2, pictures_[static_cast<size_t>(raw.picture)]);
      image->SetImageLocalState(3);
    }
    Place(obj, std::move(raw));
  }

  // A registry of drawables of the board's own, so that each benchmark starts from an empty one.
  CWbAppContext app_context_;
  ScopedWbAppContext app_scope_{app_context_};
  wbsdk::WBSdkContext context_;
  wbsdk::ScopedWBSdkContext scope_{context_};
  CWBData data_;
  std::shared_ptr<CWBDoc> doc_;
  std::shared_ptr<CWBPage> page_;
  std::mt19937 random_;
  std::filesystem::path folder_;
  std::vector<std::string> pictures_;
  std::vector<std::shared_ptr<IWBObj>> objects_;
  std::vector<RawPath> raw_;
};

// A device context drawing into its own full-HD bitmap, page (x, y) at column x, row y.
struct Layer {
  Layer() {
    CAnnoBitmap* bitmap = nullptr;
    dc.CreateBitmap(AnnoPackSize(kWidth, kHeight), kAnnoPixelFormatBgra, &bitmap);
    dc.SetTarget(bitmap);
    dc.SetTransform(CAnnoTransform(tagAnnoTransform{1, 0, 0, -1, 0, float{kHeight}}));
  }
  void Clear() {
    const uint32_t black = 0;
    dc.ClearAndInvalidate(&black, 0.0f);
  }
  void Flush() { benchmark::DoNotOptimize(dc.Target()->RetainBitmapContext()->data()); }

  CAnnoDeviceContextQuartz dc;
};

void BM_DrawPage1000(benchmark::State& state) {
  DrawBoard board;
  CDCObjs page;
  for (const auto& obj : board.Objects()) page.Add(CreateDCObjFromElement(obj));
  Layer layer;
  uint32_t result = 0;
  for (auto _ : state) {
    layer.Clear();
    CAnnoLayerDrawSession session(&layer.dc);
    result |= page.DrawWithDecorations(session, false, nullptr);
    layer.Flush();
  }
  // Kinds not drawn yet answer 1: the figure is still the time of what is drawn.
  state.counters["result"] = result;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(board.Objects().size()));
}
BENCHMARK(BM_DrawPage1000)->Unit(benchmark::kMillisecond);

// ---- The cairo floor ----

void RawHead(cairo_t* cr, WBObjPoint from, WBObjPoint to, double width) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double length = std::hypot(dx, dy);
  if (length == 0) return;
  const double ux = dx / length, uy = dy / length, size = 4 * width + 6;
  cairo_move_to(cr, to.x, to.y);
  cairo_line_to(cr, to.x - size * ux + size / 2 * uy, to.y - size * uy - size / 2 * ux);
  cairo_line_to(cr, to.x - size * ux - size / 2 * uy, to.y - size * uy + size / 2 * ux);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void RawOpenPath(cairo_t* cr, const RawPath& raw) {
  const std::vector<WBObjPoint>& p = raw.points;
  cairo_move_to(cr, p[0].x, p[0].y);
  switch (raw.kind) {
    case RawPath::kSmoothed:
      // Quadratics through the midpoints, as a smoothed stroke is drawn.
      for (size_t i = 1; i + 1 < p.size(); ++i) {
        const double mx = (p[i].x + p[i + 1].x) / 2, my = (p[i].y + p[i + 1].y) / 2;
        double x0, y0;
        cairo_get_current_point(cr, &x0, &y0);
        cairo_curve_to(cr, x0 + 2.0 / 3 * (p[i].x - x0), y0 + 2.0 / 3 * (p[i].y - y0),
                       mx + 2.0 / 3 * (p[i].x - mx), my + 2.0 / 3 * (p[i].y - my), mx, my);
      }
      cairo_line_to(cr, p.back().x, p.back().y);
      break;
    case RawPath::kCubic:
      cairo_curve_to(cr, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
      break;
    case RawPath::kQuadratic:
      cairo_curve_to(cr, p[0].x + 2.0 / 3 * (p[1].x - p[0].x), p[0].y + 2.0 / 3 * (p[1].y - p[0].y),
                     p[2].x + 2.0 / 3 * (p[1].x - p[2].x), p[2].y + 2.0 / 3 * (p[1].y - p[2].y),
                     p[2].x, p[2].y);
      break;
    default:
      for (size_t i = 1; i < p.size(); ++i) cairo_line_to(cr, p[i].x, p[i].y);
      break;
  }
}

void RawShape(cairo_t* cr, const RawPath& raw) {
  const WBObjPoint a = raw.points[0], b = raw.points[1];
  if (raw.kind == RawPath::kEllipse) {
    cairo_save(cr);
    cairo_translate(cr, (a.x + b.x) / 2, (a.y + b.y) / 2);
    cairo_scale(cr, (b.x - a.x) / 2, (b.y - a.y) / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
  } else {
    cairo_rectangle(cr, a.x, a.y, b.x - a.x, b.y - a.y);
  }
  cairo_set_source_rgba(cr, raw.fill[0], raw.fill[1], raw.fill[2], raw.fill[3]);
  if (raw.width == 0) {
    cairo_fill(cr);
    return;
  }
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, raw.stroke[0], raw.stroke[1], raw.stroke[2], raw.stroke[3]);
  cairo_set_line_width(cr, raw.width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_stroke(cr);
}

void RawPicture(cairo_t* cr, const RawPath& raw, const std::vector<cairo_surface_t*>& pictures) {
  if (raw.picture < 0 || static_cast<size_t>(raw.picture) >= pictures.size()) return;
  cairo_surface_t* picture = pictures[static_cast<size_t>(raw.picture)];
  const WBObjPoint a = raw.points[0], b = raw.points[1];
  cairo_save(cr);
  cairo_rectangle(cr, a.x, a.y, b.x - a.x, b.y - a.y);
  cairo_clip(cr);
  cairo_translate(cr, a.x, a.y);
  cairo_scale(cr, (b.x - a.x) / cairo_image_surface_get_width(picture),
              (b.y - a.y) / cairo_image_surface_get_height(picture));
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

void RawDraw(cairo_t* cr, const RawPath& raw, const std::vector<cairo_surface_t*>& pictures) {
  switch (raw.kind) {
    case RawPath::kRect:
    case RawPath::kEllipse:
      if (raw.fill[3] > 0 || raw.width > 0) RawShape(cr, raw);
      return;
    case RawPath::kPicture:
      RawPicture(cr, raw, pictures);
      return;
    default:
      break;
  }
  cairo_set_source_rgba(cr, raw.stroke[0], raw.stroke[1], raw.stroke[2], raw.stroke[3]);
  cairo_set_line_width(cr, raw.width);
  cairo_set_line_cap(cr, raw.round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, raw.round ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
  RawOpenPath(cr, raw);
  cairo_stroke(cr);
  if (raw.heads) {
    const std::vector<WBObjPoint>& p = raw.points;
    RawHead(cr, p[1], p[0], raw.width);
    RawHead(cr, p[p.size() - 2], p.back(), raw.width);
  }
}

// The same paths straight through cairo into a surface of the same size: outlines filled and
// stroked, polylines and curves stroked with butt caps, heads filled, pictures decoded once.
void BM_DrawPage1000RawCairo(benchmark::State& state) {
  DrawBoard board;
  std::vector<cairo_surface_t*> pictures;
  for (const std::string& path : board.PicturePaths()) {
    pictures.push_back(cairo_image_surface_create_from_png(path.c_str()));
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  for (auto _ : state) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
    for (const RawPath& raw : board.RawPaths()) RawDraw(cr, raw, pictures);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  for (cairo_surface_t* picture : pictures) cairo_surface_destroy(picture);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(board.RawPaths().size()));
}
BENCHMARK(BM_DrawPage1000RawCairo)->Unit(benchmark::kMillisecond);

// What the picker draws on its feedback layer for one selected shape: the shape with its frame,
// handles, connection points and rotate handle.
void BM_DrawInteractiveSelectedShape(benchmark::State& state) {
  DrawBoard board;
  auto shape = CreateDCObjFromElement(board.AddSelectedShape());
  Layer layer;
  uint32_t result = 0;
  for (auto _ : state) {
    CAnnoLayerDrawSession session(&layer.dc);
    result |= shape->DrawInteractive(session, false, nullptr, false);
  }
  layer.Flush();
  state.counters["result"] = result;
}
BENCHMARK(BM_DrawInteractiveSelectedShape)->Unit(benchmark::kMicrosecond);

}  // namespace
