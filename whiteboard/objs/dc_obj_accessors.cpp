// The free functions through which the front end reads and writes the styling attributes of data
// objects, and the colour rules behind the drawables' one colour.
#include "whiteboard/objs/dc_obj_accessors.h"

#include <cmath>
#include <optional>

#include "wbsdk/src/data/wb_obj_kinds.h"
#include "wbsdk/src/data/wb_obj_line.h"
#include "wbsdk/src/data/wb_obj_shape.h"
#include "wbsdk/src/data/wb_obj_text.h"
#include "whiteboard/objs/dc_obj_walk.h"

using wbsdk::data::IWBObj;
using wbsdk::data::IWBObjText;

namespace {

// Doubles as a failure code of SetObjTextLocalState and as the state GetObjTextLocalState reports
// when it has none to read.
constexpr uint32_t kNoTextFace = 3;
constexpr uint32_t kTextEditing = 1;
constexpr uint32_t kTextStyleChanged = 2;
constexpr uint32_t kBoldFlag = 0x100;
constexpr float kBoldWeight = 0.4f;
// The stored weight is a float, so it is compared with 0.4 within this margin instead of for
// equality.
constexpr float kWeightTolerance = 1e-6f;
constexpr size_t kStrokeColour = 1;

// Takes a null object, so callers test only the returned face.
std::shared_ptr<IWBObjText> TextFace(const std::shared_ptr<IWBObj>& obj) {
  return obj ? obj->QueryText() : nullptr;
}

std::shared_ptr<IWBObj> DataOf(const std::shared_ptr<CDCObj>& obj) {
  return obj ? obj->GetWBObj() : nullptr;
}

// The new red, green and blue (of 0xRRGGBBFF) with the old alpha.
uint32_t KeepAlpha(uint32_t old_rgba, uint32_t new_rgba) { return (old_rgba | 0xFFFFFF00u) & new_rgba; }

// An empty result keeps "no readable colour" apart from a stored colour of 0; the setters and the
// merge depend on that difference.
std::optional<uint32_t> ReadStrokeColour(IWBObj& obj) {
  wbsdk::data::WBLineStyle style{};
  if (obj.GetAttr23(style) != 0) return std::nullopt;
  return style[kStrokeColour];
}

std::optional<uint32_t> ReadFillColour(IWBObj& obj) {
  uint32_t colour = 0;
  if (obj.GetFillColor(colour) != 0) return std::nullopt;
  return colour;
}

std::optional<uint32_t> ReadTextColour(IWBObjText& text) {
  uint32_t colour = 0;
  if (text.GetAttr43(colour) != 0) return std::nullopt;
  return colour;
}

// One colour merged into the running one: 1 consistent (also when it cannot be read), 0 when it
// differs from the running colour in red, green or blue.
uint32_t MergeColour(const std::optional<uint32_t>& read, uint32_t& colour, bool& have_colour) {
  if (!read) return 1;
  // The first readable colour becomes the reference, alpha included, and later calls leave it
  // alone. The caller starts with have_colour false and must not use colour until it is true.
  if (!have_colour) {
    colour = *read;
    have_colour = true;
    return 1;
  }
  // The XOR leaves only the differing bits, and the alpha is the lowest byte. 0x0E72EDFF against
  // 0x0E72ED80 gives 0x7F, consistent; against 0x0E73EDFF it gives 0x00010000, a conflict.
  return (colour ^ *read) <= 0xFF ? 1 : 0;
}

void SetWBObjStrokeColorRgb(const std::shared_ptr<IWBObj>& obj, uint32_t rgba) {
  wbsdk::data::WBLineStyle style{};
  // The null test has to come first, since the read dereferences the object. A failed read ends
  // here too, so a half-known style is not written back.
  if (!obj || obj->GetAttr23(style) != 0) return;
  const auto as_int = [&style](size_t i) { return static_cast<int32_t>(style[i]); };
  // The setter takes the whole line style, so the other five values go back as they were read.
  // With a stored colour of 0x11223380, a new 0xAABBCCFF is written as 0xAABBCC80. The new
  // colour's low byte must be FF, because KeepAlpha masks the old alpha with it.
  obj->SetAttr23(style[0], KeepAlpha(style[kStrokeColour], rgba), as_int(2), as_int(3), as_int(4),
                 as_int(5));
}

void SetWBObjFillColorRgb(const std::shared_ptr<IWBObj>& obj, uint32_t rgba) {
  const std::optional<uint32_t> old = obj ? ReadFillColour(*obj) : std::nullopt;
  // A filled optional also proves that obj is not null, as a null object yields an empty one.
  if (old) obj->SetFillColor(KeepAlpha(*old, rgba));
}

}  // namespace

// ---- Text ----

uint32_t SetObjTextLocalState(const std::shared_ptr<IWBObj>& obj, uint32_t state) {
  if (!obj) return 1;
  const auto text = TextFace(obj);
  if (!text) return kNoTextFace;
  // Starts at 0 because the result of the read below is not checked.
  uint32_t old_state = 0;
  text->GetTextLocalState(old_state);
  // Going from 1 to 2 or from 0 to 1 passes true, going from 0 to 2 passes false. The old state
  // must therefore be read before it is overwritten.
  text->SetTextLocalState(state, old_state == kTextEditing || state == kTextEditing);
  return 0;
}

std::pair<uint32_t, uint32_t> GetObjTextAttr39(const std::shared_ptr<IWBObj>& obj) {
  std::pair<uint32_t, uint32_t> pair{0, 0};
  const auto text = TextFace(obj);
  if (!text || text->GetAttr39(pair) != 0) return {0, 0};
  return pair;
}

uint32_t GetObjTextAttr43(const std::shared_ptr<IWBObj>& obj) {
  const auto text = TextFace(obj);
  const std::optional<uint32_t> colour = text ? ReadTextColour(*text) : std::nullopt;
  // A stored 0x0E72ED80 comes back as 0x800E72ED. The result 0 stands for a missing face or colour
  // as well as for a stored 0.
  return colour ? ArgbOfRgba(*colour) : 0;
}

uint32_t GetObjTextAttr41(const std::shared_ptr<IWBObj>& obj) {
  uint32_t flags = 0;
  const auto text = TextFace(obj);
  if (!text || text->GetAttr41(flags) != 0) return 0;
  return flags;
}

uint32_t SetObjTextAttr41(const std::shared_ptr<CDCObj>& obj, uint32_t flags) {
  const auto data = DataOf(obj);
  const auto text = TextFace(data);
  // Covers a null drawable, one without data and data without a text face.
  if (!text) return 1;
  text->SetAttr41(flags);
  // The flags are written first, so they are already in place when the state changes.
  SetObjTextLocalState(data, kTextStyleChanged);
  return 0;
}

void SetObjTextAttr41Flag(const std::shared_ptr<CDCObj>& obj, bool bold) {
  const auto data = DataOf(obj);
  const auto text = TextFace(data);
  if (!text) return;
  text->SetAttr42(bold ? kBoldWeight : 0.0f);
  // Reads the current flags so that only the bold bit changes: 0x9 becomes 0x109 and, switched
  // off, 0x9 again. The write through SetObjTextAttr41 also marks the style changed, which covers
  // the weight set above.
  const uint32_t flags = GetObjTextAttr41(data);
  SetObjTextAttr41(obj, bold ? flags | kBoldFlag : flags & ~kBoldFlag);
}

bool GetObjTextAttr41Flag(const std::shared_ptr<CDCObj>& obj) {
  const auto data = DataOf(obj);
  if (!TextFace(data)) return false;
  // Either carrier is enough, so text with only the weight or only the flag counts as bold. An
  // unreadable weight reads as 0, which is not bold.
  return (GetObjTextAttr41(data) & kBoldFlag) != 0 ||
         std::fabs(GetObjTextAttr42(data) - kBoldWeight) < kWeightTolerance;
}

float GetObjTextAttr42(const std::shared_ptr<IWBObj>& obj) {
  float weight = 0;
  const auto text = TextFace(obj);
  if (!text || text->GetAttr42(weight) != 0) return 0;
  return weight;
}

uint32_t GetObjTextAttr45(const std::shared_ptr<IWBObj>& obj) {
  uint32_t size = 0;
  const auto text = TextFace(obj);
  if (!text || text->GetAttr45(size) != 0) return 0;
  return size;
}

uint32_t SetObjTextSize(const std::shared_ptr<IWBObj>& obj, tagAnnoSize size) {
  const auto text = TextFace(obj);
  if (!text) return 1;
  text->SetSize(size.width, size.height);
  return 0;
}

tagAnnoSize GetObjTextSize(const std::shared_ptr<IWBObj>& obj) {
  tagAnnoSize size{0, 0};
  const auto text = TextFace(obj);
  if (!text || text->GetSize(size.width, size.height) != 0) return {0, 0};
  return size;
}

uint32_t CommitObjTextAttrs(const std::shared_ptr<IWBObj>& obj) {
  const auto text = TextFace(obj);
  if (!text) return 1;
  text->CommitTextAttrs();
  return 0;
}

// Unlike the setter, which returns 1 for a null object, this gives 3 for a null object, a missing
// face and a failed read alike.
uint32_t GetObjTextLocalState(const std::shared_ptr<IWBObj>& obj) {
  const auto text = TextFace(obj);
  uint32_t state = 0;
  if (text == nullptr || text->GetTextLocalState(state) != 0) return kNoTextFace;
  return state;
}

// ---- Shapes, lines and images ----

void SetObjShapeType(const std::shared_ptr<CDCObj>& obj, uint32_t shape_type) {
  const auto data = DataOf(obj);
  const auto shape = data ? data->QueryShape() : nullptr;
  // Does nothing for an object that is not a shape, and the caller is not told.
  if (shape) shape->SetShapeType(shape_type);
}

void SetObjLineAttr32(const std::shared_ptr<IWBObj>& obj, uint32_t code) {
  const auto line = obj ? obj->QueryLine() : nullptr;
  if (line) line->SetAttr32(code);
}

void SetObjLineAttr33(const std::shared_ptr<IWBObj>& obj, uint32_t code) {
  const auto line = obj ? obj->QueryLine() : nullptr;
  if (line) line->SetAttr33(code);
}

bool IsLineAttached(const std::shared_ptr<IWBObj>& line) {
  const std::shared_ptr<wbsdk::data::IWBObjLine> face = line ? line->QueryLine() : nullptr;
  if (!face) return false;
  std::shared_ptr<IWBObj> start;
  face->GetStartObj(start);
  // One attached end is enough, so the end object is asked for only when there is no start object.
  // Both calls are judged by the pointer they fill in, not by their result.
  if (start) return true;
  std::shared_ptr<IWBObj> end;
  face->GetEndObj(end);
  return end != nullptr;
}

uint32_t GetObjImageLocalState(const std::shared_ptr<IWBObj>& obj) {
  auto image = obj ? obj->QueryImage() : nullptr;
  // Also the answer for a null object or one that is no image.
  uint32_t state = 0;
  if (image) image->GetImageLocalState(state);
  return state;
}

uint32_t SetObjImageLocalState(const std::shared_ptr<IWBObj>& obj, uint32_t state) {
  auto image = obj ? obj->QueryImage() : nullptr;
  if (!image) return 1;
  // The image's own result is passed on, so a 1 from here need not mean that the image is missing.
  return image->SetImageLocalState(state);
}

// ---- Colours ----

void SetObjStrokeColorRgb(const std::shared_ptr<CDCObj>& obj, uint32_t rgba) {
  SetWBObjStrokeColorRgb(DataOf(obj), rgba);
}

void SetObjFillColorRgb(const std::shared_ptr<CDCObj>& obj, uint32_t rgba) {
  SetWBObjFillColorRgb(DataOf(obj), rgba);
}

void SetObjTextColorRgb(const std::shared_ptr<IWBObj>& obj, uint32_t rgba) {
  const auto text = TextFace(obj);
  const std::optional<uint32_t> old = text ? ReadTextColour(*text) : std::nullopt;
  // A text without a readable colour is left untouched.
  if (old) text->SetAttr43(KeepAlpha(*old, rgba));
}

uint32_t MergeObjStrokeColor(const std::shared_ptr<IWBObj>& obj, uint32_t& colour,
                             bool& have_colour) {
  // A null object counts as a conflict, while an existing object without a readable colour does
  // not.
  if (!obj) return 0;
  return MergeColour(ReadStrokeColour(*obj), colour, have_colour);
}

uint32_t MergeObjFillColor(const std::shared_ptr<IWBObj>& obj, uint32_t& colour,
                           bool& have_colour) {
  if (!obj) return 0;
  return MergeColour(ReadFillColour(*obj), colour, have_colour);
}

uint32_t MergeObjTextColor(const std::shared_ptr<IWBObj>& obj, uint32_t& colour,
                           bool& have_colour) {
  if (!obj) return 0;
  const auto text = TextFace(obj);
  // Objects without text thus do not disturb the common text colour of a mixed set, and the
  // running colour stays as it was.
  if (!text) return 1;
  return MergeColour(ReadTextColour(*text), colour, have_colour);
}
