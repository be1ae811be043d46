// The free functions through which drawables, tools, the rich-text editor and the controller
// read and write the styling attributes of data objects: each asks the object for the face that
// carries the attribute and turns a missing object or face into a default or a failure code.
// Colours are the data model's 0xRRGGBBAA unless a function says otherwise.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_text_state.h"
#include "whiteboard/objs/dc_obj.h"

// ---- Text ----
// 0; 1 for a null object, 3 without text face. Notified when the old or the new state is 1.
uint32_t SetObjTextLocalState(const std::shared_ptr<wbsdk::data::IWBObj>& obj, uint32_t state);
std::pair<uint32_t, uint32_t> GetObjTextAttr39(const std::shared_ptr<wbsdk::data::IWBObj>& obj);
// The text colour as 0xAARRGGBB, alpha as stored.
uint32_t GetObjTextAttr43(const std::shared_ptr<wbsdk::data::IWBObj>& obj);
// The text style flags: 1 italic, 8 underline, 0x100 bold.
uint32_t GetObjTextAttr41(const std::shared_ptr<wbsdk::data::IWBObj>& obj);
// Writes the flags and marks the text's style changed (local state 2).
uint32_t SetObjTextAttr41(const std::shared_ptr<CDCObj>& obj, uint32_t flags);
// Bold carried twice: the weight (0.4 bold, 0 regular) and flag 0x100.
void SetObjTextAttr41Flag(const std::shared_ptr<CDCObj>& obj, bool bold);
bool GetObjTextAttr41Flag(const std::shared_ptr<CDCObj>& obj);
float GetObjTextAttr42(const std::shared_ptr<wbsdk::data::IWBObj>& obj);
uint32_t GetObjTextAttr45(const std::shared_ptr<wbsdk::data::IWBObj>& obj);
uint32_t SetObjTextSize(const std::shared_ptr<wbsdk::data::IWBObj>& obj, tagAnnoSize size);
tagAnnoSize GetObjTextSize(const std::shared_ptr<wbsdk::data::IWBObj>& obj);
// The text state written back into attributes 64 to 66.
uint32_t CommitObjTextAttrs(const std::shared_ptr<wbsdk::data::IWBObj>& obj);

// ---- Shapes, lines and images ----
void SetObjShapeType(const std::shared_ptr<CDCObj>& obj, uint32_t shape_type);
void SetObjLineAttr32(const std::shared_ptr<wbsdk::data::IWBObj>& obj, uint32_t code);
void SetObjLineAttr33(const std::shared_ptr<wbsdk::data::IWBObj>& obj, uint32_t code);
// Whether the line starts or ends at an object; false for a null object or one that is no line.
bool IsLineAttached(const std::shared_ptr<wbsdk::data::IWBObj>& line);

// ---- Colours ----
// 0xRRGGBBAA turned into 0xAARRGGBB, all four bytes kept.
inline uint32_t ArgbOfRgba(uint32_t rgba) { return rgba >> 8 | rgba << 24; }
// A merged colour 0xRRGGBBAA as drawables report it: 0xFFRRGGBB, whatever its alpha.
inline uint32_t ReportedColour(uint32_t rgba) { return rgba >> 8 | 0xFF000000u; }
// The new colour 0xRRGGBBFF's red, green and blue with the stored alpha; nothing when the
// colour is absent (a setter never creates the attribute).
void SetObjStrokeColorRgb(const std::shared_ptr<CDCObj>& obj, uint32_t rgba);
void SetObjFillColorRgb(const std::shared_ptr<CDCObj>& obj, uint32_t rgba);
void SetObjTextColorRgb(const std::shared_ptr<wbsdk::data::IWBObj>& obj, uint32_t rgba);
// One colour of the object merged into the running colour (compared in red, green and blue):
// 1 consistent (also when unreadable), 0 conflicting; 0 for a null object.
uint32_t MergeObjStrokeColor(const std::shared_ptr<wbsdk::data::IWBObj>& obj, uint32_t& colour,
                             bool& have_colour);
uint32_t MergeObjFillColor(const std::shared_ptr<wbsdk::data::IWBObj>& obj, uint32_t& colour,
                           bool& have_colour);
// 1 for an object without text face.
uint32_t MergeObjTextColor(const std::shared_ptr<wbsdk::data::IWBObj>& obj, uint32_t& colour,
                           bool& have_colour);
