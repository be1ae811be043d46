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
