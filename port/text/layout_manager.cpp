// The layout manager: each paragraph is one pango layout placed below the one before; the
// character rectangles come from pango's clusters, so a ligature's letters share its advance.
#include "port/text/layout_manager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "port/gfx/path.h"
#include "port/text/pango_p.h"
#include "port/tkb/logger.h"

namespace port::text {

namespace {

using port::gfx::AffineTransform;
using port::gfx::Path;
using port::gfx::Point;
using port::gfx::Rect;

constexpr char kCaller[] = "port::text::LayoutManager";

struct IterFree {
  void operator()(PangoLayoutIter* iter) const { pango_layout_iter_free(iter); }
};
using IterPtr = std::unique_ptr<PangoLayoutIter, IterFree>;

// Pango counts in 1/1024 of a unit: 1536 becomes 1.5.
double Units(int pango_units) { return static_cast<double>(pango_units) / PANGO_SCALE; }

// At or above kUnlimitedWidth pango is given no width, so nothing wraps, is cut or is aligned to
// the container, and line rectangles take their width from the text.
bool IsLimited(double width) { return width < LayoutManager::kUnlimitedWidth; }

// An empty rectangle is not neutral here: joining with a default one would stretch the result to
// the origin.
Rect Union(const Rect& a, const Rect& b) {
  const double left = std::min(a.x, b.x);
  const double top = std::min(a.y, b.y);
  const double right = std::max(a.x + a.width, b.x + b.width);
  const double bottom = std::max(a.y + a.height, b.y + b.height);
  return {left, top, right - left, bottom - top};
}

// A paragraph: its text's bytes [start, end) in the whole string, the separator's bytes up to
// separator_end, and where its layout sits in the container.
struct Paragraph {
  // Offsets count in the whole string, while pango's indices count from the paragraph's start, so
  // start is added to each index pango returns. "ab\r\ncd" gives {0, 2, 4} and {4, 6, 6}.
  size_t start = 0;
  size_t end = 0;
  size_t separator_end = 0;
  detail::LayoutPtr layout;
  double x = 0;
  double y = 0;
};

// Gives at least one paragraph, even for empty text, and a trailing separator adds an empty one:
// "a\n" becomes {0, 1, 2} and {2, 2, 2}. Scanning bytes works because no byte of a multi-byte
// UTF-8 character equals '\n' or '\r'.
std::vector<Paragraph> SplitParagraphs(const std::string& utf8) {
  std::vector<Paragraph> paragraphs;
  size_t start = 0;
  size_t i = 0;
  while (i < utf8.size()) {
    size_t separator = 0;
    if (utf8[i] == '\n') {
      separator = 1;
    } else if (utf8[i] == '\r') {
      // CR LF counts as one separator; taken singly, the two would leave an empty paragraph
      // between them.
      separator = (i + 1 < utf8.size() && utf8[i + 1] == '\n') ? 2 : 1;
    } else if (utf8.compare(i, 3, "\xE2\x80\xA9") == 0) {  // U+2029
      separator = 3;
    }
    if (separator == 0) {
      ++i;
      continue;
    }
    paragraphs.push_back({start, i, i + separator, nullptr, 0, 0});
    i += separator;
    start = i;
  }
  paragraphs.push_back({start, utf8.size(), utf8.size(), nullptr, 0, 0});
  return paragraphs;
}

}  // namespace

// The order of work is SplitParagraphs, LayOut for every paragraph, then Measure, which reads each
// paragraph's layout and so must not meet a null one. After any LayOut, Measure has to run again,
// or the rectangles and lines describe the old layout.
struct LayoutManager::Impl {
  detail::ContextPtr context;
  AttributedString text;
  double width = 0;
  std::vector<Paragraph> paragraphs;
  std::vector<Rect> character_rects;
  std::vector<LineFragment> lines;
  Rect used;
  double line_height = 0;

  Impl(detail::ContextPtr made_context, AttributedString string, double container_width)
      : context(std::move(made_context)), text(std::move(string)), width(container_width) {}

  // Lays paragraph p out again, ellipsized after max_lines lines when max_lines is above 0.
  void LayOut(Paragraph& p, int max_lines) {
    // Starts from a new layout each time, so no width, height or ellipsis setting of an earlier
    // pass lingers.
    const TextAttributes& attributes = text.attributes();
    const ParagraphStyle& style = attributes.paragraph_style;
    detail::LayoutPtr layout(pango_layout_new(context.get()));
    const detail::FontDescriptionPtr description = detail::make_description(attributes.font);
    pango_layout_set_font_description(layout.get(), description.get());
    // Pango copies these bytes. It sees this paragraph alone, without its separator, so its
    // indices begin at 0.
    pango_layout_set_text(layout.get(), text.utf8().data() + p.start,
                          static_cast<int>(p.end - p.start));
    // New attributes cover the whole text by default. The list takes ownership of what is inserted
    // and the layout keeps its own reference, so the one held here is released.
    PangoAttrList* list = pango_attr_list_new();
    if (attributes.underline_style != kUnderlineStyleNone) {
      pango_attr_list_insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    }
    if (attributes.strikethrough_style != kUnderlineStyleNone) {
      pango_attr_list_insert(list, pango_attr_strikethrough_new(TRUE));
    }
    pango_layout_set_attributes(layout.get(), list);
    pango_attr_list_unref(list);
    switch (style.alignment) {
      case TextAlignment::kCenter:
        pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
        break;
      case TextAlignment::kRight:
        pango_layout_set_alignment(layout.get(), PANGO_ALIGN_RIGHT);
        break;
      case TextAlignment::kJustified: pango_layout_set_justify(layout.get(), TRUE); break;
      default: pango_layout_set_alignment(layout.get(), PANGO_ALIGN_LEFT); break;
    }
    // Negative line spacing is treated as 0.
    pango_layout_set_spacing(layout.get(), detail::pango_width(std::max(0.0, style.line_spacing)));
    p.x = 0;
    if (IsLimited(width)) {
      switch (style.line_break_mode) {
        case LineBreakMode::kWordWrapping:
          pango_layout_set_width(layout.get(), detail::pango_width(width));
          pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
          if (max_lines > 0) {
            // A negative height is a number of lines per paragraph, not a distance: -3 allows
            // three lines. It takes effect only with ellipsizing on, which the next line provides.
            pango_layout_set_height(layout.get(), -max_lines);
            pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
          }
          break;
        case LineBreakMode::kTruncatingTail:
          // One line per paragraph that fits the width.
          pango_layout_set_width(layout.get(), detail::pango_width(width));
          // Without a height set, pango ellipsizes to a single line, so max_lines has nothing to
          // add in this mode.
          pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
          break;
        case LineBreakMode::kClipping: {
          // Pango aligns nothing without a width, and a width would wrap: placed by hand.
          PangoRectangle logical{};
          pango_layout_get_extents(layout.get(), nullptr, &logical);
          // Subtracting logical.x puts the left edge of the text, not the layout's origin, at the
          // aligned offset; Measure adds logical.x back when it places the lines.
          p.x = detail::aligned_offset(style.alignment, width, Units(logical.width)) -
                Units(logical.x);
          break;
        }
      }
    }
    p.layout = std::move(layout);
  }

  // Places the paragraphs one below the other and collects rectangles and line fragments.
  void Measure() {
    // Recomputes everything from the current layouts, so it can be run again after a truncation.
    // Rectangles have one entry per unit of the whole text, including units whose paragraph has
    // been dropped; those stay empty.
    const ParagraphStyle& style = text.attributes().paragraph_style;
    character_rects.assign(text.length(), Rect{});
    std::vector<bool> placed(text.length(), false);
    lines.clear();
    double y = 0;
    bool first_line = true;
    for (size_t n = 0; n < paragraphs.size(); ++n) {
      Paragraph& p = paragraphs[n];
      // Spacing before is skipped for the first paragraph and spacing after for the last. With 4
      // before, 6 after and paragraphs 20 high, the second one starts at 20 + 6 + 4 = 30.
      if (n > 0) y += std::max(0.0, style.paragraph_spacing_before);
      p.y = y;
      // Clusters.
      IterPtr iter(pango_layout_get_iter(p.layout.get()));
      do {
        // A null run marks the end of a line and holds no characters. In a do-while, continue goes
        // to the condition, so the iterator still moves on.
        if (pango_layout_iter_get_run_readonly(iter.get()) == nullptr) continue;
        const size_t start = static_cast<size_t>(pango_layout_iter_get_index(iter.get()));
        PangoRectangle cluster{};
        PangoRectangle line{};
        pango_layout_iter_get_cluster_extents(iter.get(), nullptr, &cluster);
        pango_layout_iter_get_line_extents(iter.get(), nullptr, &line);
        // Looks one cluster ahead on a copy, leaving the loop's own iterator in place. The next
        // cluster's index ends this one, and the paragraph's end closes the last.
        IterPtr next(pango_layout_iter_copy(iter.get()));
        const size_t end = pango_layout_iter_next_cluster(next.get())
                               ? static_cast<size_t>(pango_layout_iter_get_index(next.get()))
                               : p.end - p.start;
        // A cluster may have a negative width, reaching left from x. With x 3072 and width -1024,
        // the left edge is 2048 and the width 1024.
        const double left = std::min(cluster.x, cluster.x + cluster.width);
        // Top and height come from the line, not the cluster, so all characters on a line have
        // equally tall rectangles.
        const Rect rect{p.x + Units(static_cast<int>(left)), p.y + Units(line.y),
                        Units(std::abs(cluster.width)), Units(line.height)};
        // Every unit whose character starts inside the cluster gets the same whole rectangle: for
        // an "fi" ligature over bytes 0 to 2, units 0 and 1 both do. The max keeps the range at
        // least one byte long when the following index is not larger.
        for (size_t u = text.unit_index(p.start + start);
             u < text.length() && text.byte_offset(u) < p.start + std::max(start + 1, end); ++u) {
          character_rects[u] = rect;
          placed[u] = true;
        }
      } while (pango_layout_iter_next_cluster(iter.get()));
      // Lines.
      iter.reset(pango_layout_get_iter(p.layout.get()));
      Rect last_line;
      do {
        const PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter.get());
        PangoRectangle logical{};
        pango_layout_iter_get_line_extents(iter.get(), nullptr, &logical);
        LineFragment fragment;
        fragment.used_rect = {p.x + Units(logical.x), p.y + Units(logical.y), Units(logical.width),
                              Units(logical.height)};
        const double right = fragment.used_rect.x + fragment.used_rect.width;
        // rect spans the container from 0 when the width is limited, whereas used_rect covers only
        // the text.
        fragment.rect = {0, fragment.used_rect.y, IsLimited(width) ? width : std::max(0.0, right),
                         fragment.used_rect.height};
        const size_t line_start = p.start + static_cast<size_t>(line->start_index);
        const bool last = pango_layout_iter_at_last_line(iter.get());
        // The paragraph's last line also takes in the separator. "ab\ncd" gives fragments at 0
        // with length 3 and at 3 with length 2.
        const size_t line_end =
            last ? p.separator_end : line_start + static_cast<size_t>(line->length);
        fragment.location = text.unit_index(line_start);
        fragment.length = text.unit_index(line_end) - fragment.location;
        // The first line replaces whatever an earlier pass left in used, and also avoids joining
        // with an empty rectangle.
        used = first_line ? fragment.used_rect : Union(used, fragment.used_rect);
        first_line = false;
        last_line = fragment.used_rect;
        lines.push_back(fragment);
      } while (pango_layout_iter_next_line(iter.get()));
      // Separators, and whatever an ellipsis left out, sit at the end of the last line.
      const Rect end_of_line{last_line.x + last_line.width, last_line.y, 0, last_line.height};
      for (size_t u = text.unit_index(p.start);
           u < text.length() && text.byte_offset(u) < p.separator_end; ++u) {
        if (!placed[u]) character_rects[u] = end_of_line;
      }
      PangoRectangle logical{};
      // The extents of the whole layout include the spacing between its lines, which adding up
      // line heights would miss.
      pango_layout_get_extents(p.layout.get(), nullptr, &logical);
      y += Units(logical.height);
      if (n + 1 < paragraphs.size()) y += std::max(0.0, style.paragraph_spacing);
    }
  }
};

// These members are defined here because unique_ptr can destroy an Impl only where its type is
// complete. A moved-from manager holds no Impl, so only assignment and destruction are valid on
// it.
LayoutManager::LayoutManager(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
LayoutManager::LayoutManager(LayoutManager&&) noexcept = default;
LayoutManager& LayoutManager::operator=(LayoutManager&&) noexcept = default;
LayoutManager::~LayoutManager() = default;

std::optional<LayoutManager> LayoutManager::create(const AttributedString& text, double width) {
  // Has to be caught here: std::max(0.0, width) below would turn a NaN into 0 and hide it.
  if (std::isnan(width)) {
    tkb::logf(detail::kLoggerName, tkb::log_level::warning, "[%s::create] refused a width that is "
              "not a number", kCaller);
    return std::nullopt;
  }
  if (!text.attributes().paragraph_style.is_finite()) {
    tkb::logf(detail::kLoggerName, tkb::log_level::warning, "[%s::create] refused spacing that is "
              "not finite", kCaller);
    return std::nullopt;
  }
  detail::ContextPtr context = detail::make_context();
  if (!context) return std::nullopt;
  const std::optional<double> line_height =
      default_line_height_for_font(text.attributes().font);
  if (!line_height) return std::nullopt;
  // Impl takes its own copy of the text, so the caller's string need not outlive the manager. A
  // negative width becomes 0.
  auto impl = std::make_unique<Impl>(std::move(context), text, std::max(0.0, width));
  impl->line_height = *line_height;
  impl->paragraphs = SplitParagraphs(impl->text.utf8());
  // A limit of 0 means no line limit; only truncate_to_height() passes a real one.
  for (Paragraph& p : impl->paragraphs) impl->LayOut(p, 0);
  impl->Measure();
  return LayoutManager(std::move(impl));
}


Rect LayoutManager::bounding_rect_for_character(size_t index) const {
  // An index at or past the end gives an empty rectangle, which is also what characters of dropped
  // paragraphs have.
  if (index >= impl_->character_rects.size()) return {};
  return impl_->character_rects[index];
}

// The references here and below point into this manager's Impl, and truncate_to_height() rewrites
// what they refer to.
const std::vector<Rect>& LayoutManager::character_rects() const { return impl_->character_rects; }
const std::vector<LineFragment>& LayoutManager::line_fragments() const { return impl_->lines; }
Rect LayoutManager::used_rect() const { return impl_->used; }
double LayoutManager::default_line_height() const { return impl_->line_height; }

// A layout with no text still has one line, as high as the font asks for, so its logical height is
// the answer.
std::optional<double> LayoutManager::default_line_height_for_font(const Font& font) {
  const detail::ContextPtr context = detail::make_context();
  if (!context) return std::nullopt;
  const detail::LayoutPtr layout(pango_layout_new(context.get()));
  const detail::FontDescriptionPtr description = detail::make_description(font);
  pango_layout_set_font_description(layout.get(), description.get());
  PangoRectangle logical{};
  pango_layout_get_extents(layout.get(), nullptr, &logical);
  return Units(logical.height);
}

void LayoutManager::truncate_to_height(double height) {
  std::vector<LineFragment>& lines = impl_->lines;
  if (lines.empty()) return;
  const LineFragment& last = lines.back();
  if (last.used_rect.y + last.used_rect.height <= height) return;
  size_t kept = 0;  // the last line kept
  while (kept + 1 < lines.size() &&
         lines[kept + 1].used_rect.y + lines[kept + 1].used_rect.height <= height) {
    ++kept;
  }
  // The paragraph of that line, and how many of its lines are kept.
  std::vector<Paragraph>& paragraphs = impl_->paragraphs;
  // Finds the last paragraph that starts at or before the kept line. If the first paragraph has
  // one line, the second has three and kept is 2, then n is 1 and the loop below counts two lines
  // to keep.
  const size_t kept_location = lines[kept].location;
  size_t n = 0;
  while (n + 1 < paragraphs.size() &&
         impl_->text.unit_index(paragraphs[n + 1].start) <= kept_location) {
    ++n;
  }
  int lines_kept = 0;
  for (size_t i = 0; i <= kept; ++i) {
    if (lines[i].location >= impl_->text.unit_index(paragraphs[n].start)) ++lines_kept;
  }
  // Only the layouts of later paragraphs go; the text stays whole, so indices keep their meaning.
  // The last kept paragraph is laid out again with its line limit, so a word-wrapped one can end
  // in an ellipsis.
  paragraphs.resize(n + 1);
  impl_->LayOut(paragraphs[n], lines_kept);
  impl_->Measure();
}

bool LayoutManager::draw(port::gfx::BitmapContext& context, const Point& origin,
                         CoordinateSpace space, const Rect* clip) const {
  // All outlines are gathered before the context is touched, so a failure while collecting them
  // leaves it as it was.
  Path glyphs;
  for (const Paragraph& p : impl_->paragraphs) {
    const std::optional<Path> outline = detail::outline_of(p.layout.get());
    if (!outline) {
      tkb::logf(detail::kLoggerName, tkb::log_level::warning, "[%s::draw] glyph outlines could "
                "not be collected", kCaller);
      return false;
    }
    const double left = origin.x + p.x;
    // Outlines have y running down. Unflipped space negates it: with origin.y 100 and p.y 30, an
    // outline point at y 10 lands at 60, against 140 when flipped.
    const AffineTransform placement = space == CoordinateSpace::kFlipped
                                          ? AffineTransform::translation(left, origin.y + p.y)
                                          : AffineTransform{1, 0, 0, -1, left, origin.y - p.y};
    if (!glyphs.add_path(*outline, placement)) {
      tkb::logf(detail::kLoggerName, tkb::log_level::warning, "[%s::draw] outlines out of reach",
                kCaller);
      return false;
    }
  }
  // Text with no ink, such as spaces, is a success with nothing to fill.
  if (glyphs.is_empty()) return true;
  context.save_gstate();
  context.begin_path();
  // The chain stops at the first refusal. The clip must be set before the outlines are added and
  // filled, and both it and the colour end with the restore below.
  const bool drawn = (clip == nullptr || context.clip_to_rect(*clip)) &&
                     context.set_fill_color(impl_->text.attributes().foreground_color) &&
                     context.add_path(glyphs) && context.fill_path(port::gfx::FillRule::kWinding);
  context.begin_path();  // whatever a refusal left of the outlines
  // Runs whether or not the drawing succeeded, so that every save is matched by a restore.
  const bool restored = context.restore_gstate();
  if (!drawn || !restored) {
    tkb::logf(detail::kLoggerName, tkb::log_level::warning, "[%s::draw] the context would not "
              "fill the outlines", kCaller);
    return false;
  }
  return true;
}

bool draw_attributed_string_in_rect(port::gfx::BitmapContext& context,
                                    const AttributedString& text, const Rect& rect,
                                    CoordinateSpace space) {
  constexpr char kDrawCaller[] = "port::text::draw_attributed_string_in_rect";
  if (!rect.is_finite() || !text.attributes().foreground_color.is_finite()) {
    tkb::logf(detail::kLoggerName, tkb::log_level::warning,
              "[%s] refused a rectangle or colour that is not finite", kDrawCaller);
    return false;
  }
  // Empty text or an empty rectangle counts as drawn. The finite check above comes first, so a NaN
  // size is refused instead of passing as empty.
  if (text.length() == 0 || !(rect.width > 0) || !(rect.height > 0)) return true;
  std::optional<LayoutManager> layout = LayoutManager::create(text, rect.width);
  if (!layout) return false;
  // Drops lines that do not fit whole. The first line stays regardless, and the clip passed to
  // draw() cuts off what reaches outside the rectangle.
  layout->truncate_to_height(rect.height);
  // draw() takes the top left corner of the text. In unflipped space the top is the larger y: a
  // rectangle at y 10 and 50 high puts it at 60.
  const Point origin = space == CoordinateSpace::kFlipped ? Point{rect.x, rect.y}
                                                          : Point{rect.x, rect.y + rect.height};
  return layout->draw(context, origin, space, &rect);
}

}  // namespace port::text
