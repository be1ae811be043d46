// The structured form of an object's text: runs of text, each with its own format fields, as
// the rich-text editor works on them and as attribute 64 persists them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wbsdk/src/data/wb_attr_data.h"

namespace wbsdk::data {

// The node ids of attribute 64's tree: the root, a run, and a run's fields (1302 to 1313).
namespace WBTextNode {
inline constexpr uint32_t kRoot = 64;
inline constexpr uint32_t kRun = 1301;
inline constexpr uint32_t kFontName = 1302;
inline constexpr uint32_t kColor = 1303;
inline constexpr uint32_t kNumber1304 = 1304;
inline constexpr uint32_t kFontSize = 1305;
inline constexpr uint32_t kNumber1306 = 1306;
inline constexpr uint32_t kString1307 = 1307;
inline constexpr uint32_t kNumber1308 = 1308;
inline constexpr uint32_t kNumber1309 = 1309;
inline constexpr uint32_t kParagraphValue = 1310;
inline constexpr uint32_t kText = 1311;
inline constexpr uint32_t kNumber1312 = 1312;
inline constexpr uint32_t kNumber1313 = 1313;
}  // namespace WBTextNode

struct WBTextRun {
  std::string font_name;
  uint64_t color = 0;
  uint64_t number_1304 = 0;
  float font_size = 0;
  uint32_t number_1306 = 0;
  std::string string_1307;
  uint32_t number_1308 = 0;
  uint32_t number_1309 = 0;
  uint32_t paragraph_value = 0;
  std::string text;
  uint32_t number_1312 = 0;
  uint32_t number_1313 = 0;
  bool operator==(const WBTextRun&) const = default;
};

struct WBTextState {
  bool flag = true;    // the text's size follows its box (automatic size)
  uint32_t value = 1;  // vertical alignment
  // A style value the editor keeps beside the vertical alignment; a local value, neither read
  // from nor written to the stored text.
  uint32_t extra_style_value = 0;
  std::vector<WBTextRun> runs;
};

// Appends the run that the field nodes of a run node describe. Field nodes that are empty,
// hold a value of another type than their field, or have another id are skipped; missing
// fields stay at their defaults.
void DecodeTextFormatAttrs(const AttrUnion& run_node, std::vector<WBTextRun>& runs);

// The run as a run node with a field node for every field that differs from its default.
AttrUnion EncodeTextRun(const WBTextRun& run);

}  // namespace wbsdk::data
