// The object base's text face: the plain text attributes, the runs laid out from them, and the
// runs committed to and read back from attribute 64.
#include <sstream>

#include "wbsdk/src/data/wb_obj.h"

namespace wbsdk::data {
namespace {

// Holds an object's text in two forms: plain attributes for the whole text, and a tree of
// formatted runs under attribute 64 with a flag and a value beside it. GetTextAttrs refills
// text_state_ from the tree, or lays it out from the plain attributes when no usable tree is
// stored, and hands out a pointer to it. CommitTextAttrs encodes that same state back into the
// attributes. The state is shared by both, so a commit writes whatever the last read or the
// caller's edits left there.
constexpr int32_t kText = 38;
constexpr int32_t kAttr39 = 39;
constexpr int32_t kAttr41 = 41;
constexpr int32_t kAttr42 = 42;
constexpr int32_t kAttr43 = 43;
constexpr int32_t kAttr44 = 44;
constexpr int32_t kAttr45 = 45;
constexpr int32_t kRuns = 64;
constexpr int32_t kStateFlag = 65;
constexpr int32_t kStateValue = 66;
constexpr uint32_t kDefaultTextColor = 0x252A30FFu;

}  // namespace

uint32_t CWBObj::SetSize(int32_t width, int32_t height) {
  // Stored as floats, which hold whole numbers exactly up to 16777216; GetSize converts back
  // through SizeToInt.
  return UpdateFloatPairAttr(WBAttr::kSize,
                             {static_cast<float>(width), static_cast<float>(height)}, true);
}

uint32_t CWBObj::GetSize(int32_t& width, int32_t& height) const {
  std::pair<float, float> size{0, 0};
  if (uint32_t result = GetTypedAttr(WBAttr::kSize, size); result != 0) return result;
  width = SizeToInt(size.first);
  height = SizeToInt(size.second);
  return 0;
}

uint32_t CWBObj::SetText(const std::string& text) { return UpdateStringAttr(kText, text, true); }
uint32_t CWBObj::GetText(std::string& text) const { return GetTypedAttr(kText, text); }

uint32_t CWBObj::SetAttr39(std::pair<uint32_t, uint32_t> values) {
  return UpdateUint32PairAttr(kAttr39, values, true);
}
uint32_t CWBObj::GetAttr39(std::pair<uint32_t, uint32_t>& values) const {
  auto it = Attributes().find(kAttr39);
  // A key without value reads as the pair 0, 0 with success, where 41 and 43 would leave the
  // caller's value.
  if (it != Attributes().end() && !it->second) {
    values = {0, 0};
    return 0;
  }
  return GetTypedAttr(kAttr39, values);
}

// 43 and 41 keep the caller's value for a key without value.
uint32_t CWBObj::SetAttr43(uint32_t value) { return UpdateUint32Attr(kAttr43, value, true); }
uint32_t CWBObj::GetAttr43(uint32_t& value) const { return GetNumberOrKeep(kAttr43, value); }
uint32_t CWBObj::SetAttr41(uint32_t value) { return UpdateUint32Attr(kAttr41, value, true); }
uint32_t CWBObj::GetAttr41(uint32_t& value) const { return GetNumberOrKeep(kAttr41, value); }
uint32_t CWBObj::SetAttr42(float value) { return UpdateFloatAttr(kAttr42, value, true); }
uint32_t CWBObj::GetAttr42(float& value) const { return GetTypedAttr(kAttr42, value); }
uint32_t CWBObj::SetAttr44(const std::string& value) {
  return UpdateStringAttr(kAttr44, value, true);
}
uint32_t CWBObj::GetAttr44(std::string& value) const { return GetTypedAttr(kAttr44, value); }
uint32_t CWBObj::SetAttr45(uint32_t value) { return UpdateUint32Attr(kAttr45, value, true); }
uint32_t CWBObj::GetAttr45(uint32_t& value) const { return GetTypedAttr(kAttr45, value); }

uint32_t CWBObj::SetTextLocalState(uint32_t state, bool notify) {
  const bool changed = state != text_local_state_;
  text_local_state_ = state;
  if (changed && notify) FireLocalUpdate();
  return 0;
}

uint32_t CWBObj::GetTextLocalState(uint32_t& state) const {
  state = text_local_state_;
  return 0;
}

// Writes the defaults of an empty text as seven separate updates and answers 0 whatever they
// return. CommitTextAttrs comes here when there are no runs to store and none stored.
uint32_t CWBObj::ResetTextAttrs() {
  UpdateStringAttr(kText, "", true);
  UpdateUint32PairAttr(kAttr39, {1, 1}, true);
  UpdateUint32Attr(kAttr43, kDefaultTextColor, true);
  UpdateUint32Attr(kAttr41, 0, true);
  UpdateFloatAttr(kAttr42, 0.0f, true);
  UpdateStringAttr(kAttr44, "helvetica", true);
  UpdateUint32Attr(kAttr45, 16, true);
  return 0;
}

uint32_t CWBObj::LayoutTextLines(WBTextState& state) const {
  auto present = [&](int32_t key) { return Attributes().count(key) != 0; };
  // Values of another type than their key's read as absent.
  std::string font;
  uint32_t style = 0;
  uint32_t font_size = 0;
  std::pair<uint32_t, uint32_t> values{0, 0};
  const bool has_font = present(kAttr44) && GetTypedAttr(kAttr44, font) == 0;
  const bool has_style = present(kAttr41) && GetTypedAttr(kAttr41, style) == 0;
  const bool has_size = present(kAttr45) && GetTypedAttr(kAttr45, font_size) == 0;
  // A key 39 without value counts as present here, with 0 and 0, because GetAttr39 succeeds on it.
  const bool has_values = present(kAttr39) && GetAttr39(values) == 0;

  std::string text;
  // Without text the state is left entirely as it was, earlier runs included; the runs are cleared
  // only once there is something to lay out.
  if (GetText(text) != 0 || text.empty()) return 0;
  state.runs.clear();
  std::istringstream lines(text);
  std::string line;
  // Each line gives two runs, its text and a "\n". The text "a\n\nb" makes six runs, the second
  // line being an empty one, while "a\n" makes two, just as "a" does, since getline reports no
  // empty line after a final newline.
  while (std::getline(lines, line)) {
    WBTextRun run;
    run.text = line;
    if (has_font) run.font_name = font;
    if (has_style) run.number_1306 = style;
    if (has_size) run.font_size = static_cast<float>(font_size);
    run.color = kDefaultTextColor;
    state.runs.push_back(std::move(run));
    WBTextRun end;
    end.text = "\n";
    // The pair of attribute 39 is split: its second number goes to every line end, its first to
    // the state as a whole. With (2, 5) each newline run carries 5 and state.value is 2.
    if (has_values) end.paragraph_value = values.second;
    state.runs.push_back(std::move(end));
  }
  if (has_values) state.value = values.first;
  return 0;
}

uint32_t CWBObj::CommitTextAttrs() {
  // With attribute 64 present an empty run list is still committed, as a root without children.
  // Without it the plain attributes are reset, which also empties the text in attribute 38.
  if (text_state_.runs.empty() && Attributes().count(kRuns) == 0) return ResetTextAttrs();
  AttrUnion root;
  root.id = WBTextNode::kRoot;
  root.type = static_cast<uint32_t>(WBAttrDataType::kAttrUnion_t);
  for (const WBTextRun& run : text_state_.runs) {
    root.children.push_back(std::make_shared<AttrUnion>(EncodeTextRun(run)));
  }
  // Flag and value are written before the runs, so whoever reacts to the change of attribute 64
  // finds both up to date. The caller gets the result of the last update alone.
  UpdateBoolAttr(kStateFlag, text_state_.flag, true);
  UpdateUint32Attr(kStateValue, text_state_.value, true);
  return UpdateAttrUnionAttr(kRuns, root, true);
}

uint32_t CWBObj::GetAttrUnion(int32_t key, AttrUnion& value) const {
  auto it = Attributes().find(key);
  if (it == Attributes().end()) return 6;
  // A key without value succeeds and leaves value as it was; a missing key answers 6 and another
  // type 2.
  if (!it->second) return 0;
  const auto* typed = AttrDataAs<AttrUnion>(it->second.get());
  if (typed == nullptr) return 2;
  value = typed->value;  // a deep copy: nothing read here can change the stored nodes
  return 0;
}

// The pointer handed out leads into this object: it is valid as long as the object lives, and
// later calls rewrite what it shows. With cached_only the state is returned as it stands, without
// a look at the attributes.
uint32_t CWBObj::GetTextAttrs(WBTextState** state, bool cached_only) {
  if (state == nullptr) return 2;
  *state = &text_state_;
  if (cached_only) return 0;
  // Read in place: the stored tree is only looked at, never handed out.
  auto it = Attributes().find(kRuns);
  const auto* tree = it == Attributes().end() ? nullptr : AttrDataAs<AttrUnion>(it->second.get());
  // The tree is used only if its root has the expected id and type; anything else falls back to
  // the plain attributes.
  if (tree == nullptr || tree->value.id != WBTextNode::kRoot ||
      tree->value.type != static_cast<uint32_t>(WBAttrDataType::kAttrUnion_t)) {
    LayoutTextLines(text_state_);
    return 0;
  }
  text_state_.runs.clear();
  for (const auto& node : tree->value.children) {
    // Nodes that are null or of another id or type are passed over, and the remaining runs keep
    // their order.
    if (!node || node->id != WBTextNode::kRun ||
        node->type != static_cast<uint32_t>(WBAttrDataType::kAttrUnion_t)) {
      continue;
    }
    DecodeTextFormatAttrs(*node, text_state_.runs);
  }
  bool flag = false;
  auto flag_it = Attributes().find(kStateFlag);
  if (flag_it != Attributes().end() && flag_it->second && GetTypedAttr(kStateFlag, flag) == 0) {
    text_state_.flag = flag;
  }
  auto value_it = Attributes().find(kStateValue);
  // Runs and flag are already refreshed when a missing value attribute answers 6. A key without
  // value answers 0 and keeps the earlier value.
  if (value_it == Attributes().end()) return 6;
  uint32_t value = 0;
  if (value_it->second && GetTypedAttr(kStateValue, value) == 0) text_state_.value = value;
  return 0;
}

uint32_t CWBObj::GetAttr64Flag(bool& present) const {
  // Counts the key alone, so an attribute 64 without value is reported as present.
  present = Attributes().count(kRuns) != 0;
  return 0;
}

}  // namespace wbsdk::data
