// Text runs to and from the nodes of attribute 64.
#include "wbsdk/src/data/wb_text_state.h"

#include <memory>
#include <type_traits>

namespace wbsdk::data {
namespace {

// The node's value type code for each field type.
template <typename T>
constexpr WBAttrDataType TypeCode() {
  if constexpr (std::is_same_v<T, std::string>) return WBAttrDataType::kString_t;
  else if constexpr (std::is_same_v<T, uint64_t>) return WBAttrDataType::kUint64_t;
  else if constexpr (std::is_same_v<T, float>) return WBAttrDataType::kFloat_t;
  else return WBAttrDataType::kUint32_t;
}

// Calls visit(node id, field) for each field of the run, in field order.
template <typename Run, typename Visit>
void ForEachField(Run& run, Visit&& visit) {
  using namespace WBTextNode;
  visit(kFontName, run.font_name);
  visit(kColor, run.color);
  visit(kNumber1304, run.number_1304);
  visit(kFontSize, run.font_size);
  visit(kNumber1306, run.number_1306);
  visit(kString1307, run.string_1307);
  visit(kNumber1308, run.number_1308);
  visit(kNumber1309, run.number_1309);
  visit(kParagraphValue, run.paragraph_value);
  visit(kText, run.text);
  visit(kNumber1312, run.number_1312);
  visit(kNumber1313, run.number_1313);
}

template <typename T>
bool IsDefault(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) return value.empty();
  else if constexpr (std::is_same_v<T, float>) return !(value > 0.0f);
  else return value == 0;
}

}  // namespace

void DecodeTextFormatAttrs(const AttrUnion& run_node, std::vector<WBTextRun>& runs) {
  WBTextRun run;
  for (const auto& node : run_node.children) {
    if (!node || !node->value) continue;
    ForEachField(run, [&]<typename T>(uint32_t id, T& field) {
      if (node->id != id) return;
      // The holder's type is what counts: a node whose holder is of another type than its
      // field (a peer's bytes) is skipped, never reinterpreted.
      if (const auto* typed = AttrDataAs<T>(node->value.get())) field = typed->value;
    });
  }
  runs.push_back(std::move(run));
}

AttrUnion EncodeTextRun(const WBTextRun& run) {
  AttrUnion node;
  node.id = WBTextNode::kRun;
  node.type = static_cast<uint32_t>(WBAttrDataType::kAttrUnion_t);
  ForEachField(run, [&]<typename T>(uint32_t id, const T& field) {
    if (IsDefault(field)) return;
    auto child = std::make_shared<AttrUnion>();
    child->id = id;
    child->type = static_cast<uint32_t>(TypeCode<T>());
    child->value = std::make_shared<WBMutableAttrData<T>>(field);
    node.children.push_back(std::move(child));
  });
  return node;
}

}  // namespace wbsdk::data
