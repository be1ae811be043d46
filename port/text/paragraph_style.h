// Paragraph styles of the text layer: alignment, how lines break, and the spacing between lines
// and paragraphs, as the platform's paragraph style carries them.
#pragma once

namespace port::text {

// Natural aligns by the script's direction: left for left-to-right text.
enum class TextAlignment { kLeft, kCenter, kRight, kJustified, kNatural };

// What happens to a line longer than the box is wide: wrapped at word boundaries (a word longer
// than the line is broken between characters), cut at the box's edge, or ended early with an
// ellipsis so that it fits. The last two keep every paragraph on one line.
enum class LineBreakMode { kClipping, kTruncatingTail, kWordWrapping };

struct ParagraphStyle {
  TextAlignment alignment = TextAlignment::kNatural;
  LineBreakMode line_break_mode = LineBreakMode::kWordWrapping;
  double line_spacing = 0;              // added between the lines of a paragraph
  double paragraph_spacing_before = 0;  // above every paragraph but the first
  double paragraph_spacing = 0;         // below every paragraph but the last

  // The platform's default style: natural alignment, word wrapping, no extra spacing.
  static ParagraphStyle default_style() { return {}; }

  bool is_finite() const;
  friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

}  // namespace port::text
