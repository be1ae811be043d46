// Fonts: checking what a font is made from, the pango context and description every text
// operation starts from, and asking the font map which family it really gives.
#include "port/text/font.h"

#include <cmath>

#include "port/tkb/logger.h"
#include "port/text/pango_p.h"

namespace port::text {

namespace detail {

// Builds a fresh context on each call, or null when there is no font map, which callers must test.
// Measuring, family lookup and drawing all start from these settings, so the sizes they find
// agree.
ContextPtr make_context() {
  PangoFontMap* font_map = pango_cairo_font_map_get_default();  // the thread's; not ours to free
  if (font_map == nullptr) {
    tkb::logf(kLoggerName, tkb::log_level::error, "[port::text::make_context] no font map");
    return nullptr;
  }
  ContextPtr context(pango_font_map_create_context(font_map));
  constexpr double kResolutionDpi = 72;
  pango_cairo_context_set_resolution(context.get(), kResolutionDpi);
  cairo_font_options_t* options = cairo_font_options_create();
  // Hinting would fit outlines and advances to the pixel grid. With it off, and glyph positions
  // left unrounded below, fractional advances reach the measured rectangles.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context.get(), options);  // copies them
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context.get(), FALSE);
  return context;
}

// Layout and resolved_family_name() both use this description, so the family reported belongs to
// the face that layout asks for. The largest size, 4096 points, is 4194304 pango units, well
// inside an int.
FontDescriptionPtr make_description(const Font& font) {
  FontDescriptionPtr description(pango_font_description_new());
  pango_font_description_set_family(description.get(), font.family_name().c_str());
  pango_font_description_set_weight(description.get(),
                                    font.is_bold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description.get(),
                                   font.is_italic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // Absolute: at 72 dpi a point is a device unit, and no resolution can change it.
  pango_font_description_set_absolute_size(description.get(), font.point_size() * PANGO_SCALE);
  return description;
}

}  // namespace detail

namespace {

constexpr FontTraitMask kKnownTraits = kItalicFontMask | kBoldFontMask;

std::optional<Font> refuse(const char* reason) {
  tkb::logf(detail::kLoggerName, tkb::log_level::warning, "[port::text::Font::create] refused %s",
            reason);
  return std::nullopt;
}

}  // namespace

std::optional<Font> Font::create(std::string_view family, double point_size,
                                 FontTraitMask traits) {
  // Later code relies on a family that is never empty: is_substituted() reads an empty resolved
  // name as a mismatch.
  if (family.empty()) return refuse("an empty family");
  // A NUL inside would cut the family short where pango reads it.
  if (family.find('\0') != std::string_view::npos ||
      !g_utf8_validate(family.data(), static_cast<gssize>(family.size()), nullptr)) {
    return refuse("a family that is not UTF-8 text");
  }
  if (!std::isfinite(point_size) || !(point_size > 0) || point_size > kMaxPointSize) {
    return refuse("a size that is not finite or not in (0, kMaxPointSize]");
  }
  // Masking drops unknown bits: traits of 5 keep only bit 0, italic.
  return Font(std::string(family), point_size, traits & kKnownTraits);
}

std::optional<Font> Font::find(std::string_view family, FontTraitMask traits, int weight,
                               double point_size) {
  if (weight < 0 || weight > kMaxFontWeight) {
    tkb::logf(detail::kLoggerName, tkb::log_level::warning,
              "[port::text::Font::find] refused weight %d, off the font manager's scale", weight);
    return std::nullopt;
  }
  // Weight can add boldness but not take it away: weight 5 with the bold trait still gives a bold
  // font.
  if (weight >= kBoldFontWeight) traits |= kBoldFontMask;
  std::optional<Font> font = create(family, point_size, traits);
  if (!font) return std::nullopt;
  // This has to come before the substitution test, which would turn the font down whenever
  // fontconfig answers with another family.
  if (g_ascii_strcasecmp(font->family_.c_str(), kHelveticaFamily) == 0) return font;
  // This test builds a context and loads a face, so find() costs far more than create(), which
  // only checks its arguments.
  if (font->is_substituted()) return std::nullopt;
  return font;
}

std::optional<Font> Font::system_font(double point_size) {
  return create(kSystemFontFamily, point_size);
}

std::optional<Font> Font::bold_system_font(double point_size) {
  return create(kSystemFontFamily, point_size, kBoldFontMask);
}

// Loads the face that best matches the description and asks that face for its own family, since
// the description would only repeat the name asked for.
std::string Font::resolved_family_name() const {
  const detail::ContextPtr context = detail::make_context();
  if (!context) return {};
  const detail::FontDescriptionPtr wanted = detail::make_description(*this);
  const detail::FontPtr loaded(
      pango_font_map_load_font(pango_context_get_font_map(context.get()), context.get(),
                               wanted.get()));
  if (!loaded) return {};
  const detail::FontDescriptionPtr actual(pango_font_describe(loaded.get()));
  const char* family = pango_font_description_get_family(actual.get());
  // The name belongs to the description, which is freed on return, so it is copied out.
  return family != nullptr ? std::string(family) : std::string();
}

// When no face can be loaded the resolved name is empty and the font counts as substituted, so
// find() gives none for it unless the family is kHelveticaFamily.
bool Font::is_substituted() const {
  const std::string resolved = resolved_family_name();
  return g_ascii_strcasecmp(resolved.c_str(), family_.c_str()) != 0;
}

}  // namespace port::text
