// Fonts of the text layer: a family, traits and a size in points, and the lookup that tells which
// family fontconfig really gives for them (it substitutes another when the family is missing).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace port::text {

// The platform's font trait bits, as a font manager takes them.
using FontTraitMask = uint32_t;
inline constexpr FontTraitMask kItalicFontMask = 1u << 0;
inline constexpr FontTraitMask kBoldFontMask = 1u << 1;

// The family of the platform's user-interface font. The platform layer is built and tested with
// Debian's fonts-dejavu-core, so this family is always there.
inline constexpr char kSystemFontFamily[] = "DejaVu Sans";

// The family every platform has. Here it is whatever sans family fontconfig gives for the name,
// so a lookup of it is never reported as missing.
inline constexpr char kHelveticaFamily[] = "Helvetica";

// The font manager's weight scale: 5 is regular, 9 and above bold.
inline constexpr int kMaxFontWeight = 15;
inline constexpr int kBoldFontWeight = 9;

// A value: copying a font copies its description; nothing is loaded until text is laid out.
class Font {
 public:
  // Large enough for any text the engine draws, small enough that outlines stay within the
  // drawing layer's reach.
  static constexpr double kMaxPointSize = 4096;

  // The font of the family with the traits at the size; none (logged) for a family that is empty
  // or not UTF-8, or a size that is not finite, not above 0 or above kMaxPointSize. Unknown trait
  // bits are ignored. A family that is not installed still makes a font: see is_substituted().
  static std::optional<Font> create(std::string_view family, double point_size,
                                    FontTraitMask traits = 0);
  // The font manager's lookup: the font of the family with the traits, weight and size, or none
  // when the platform has no such family (fontconfig would draw it in another) or create()
  // refuses it. A weight of 0 leaves boldness to the traits; weights from kBoldFontWeight up to
  // kMaxFontWeight make the font bold; others are refused. kHelveticaFamily is always found.
  static std::optional<Font> find(std::string_view family, FontTraitMask traits, int weight,
                                  double point_size);
  static std::optional<Font> system_font(double point_size);
  static std::optional<Font> bold_system_font(double point_size);

  // The family as asked for.
  const std::string& family_name() const { return family_; }
  double point_size() const { return point_size_; }
  FontTraitMask traits() const { return traits_; }
  bool is_bold() const { return (traits_ & kBoldFontMask) != 0; }
  bool is_italic() const { return (traits_ & kItalicFontMask) != 0; }

  // The family of the face that text in this font is drawn with; empty when no face at all can be
  // loaded (a system without fonts).
  std::string resolved_family_name() const;
  // True when the face drawn with belongs to another family than the one asked for (compared
  // without regard to ASCII case).
  bool is_substituted() const;

 private:
  Font(std::string family, double point_size, FontTraitMask traits)
      : family_(std::move(family)), point_size_(point_size), traits_(traits) {}

  std::string family_;
  double point_size_;
  FontTraitMask traits_;
};

}  // namespace port::text
