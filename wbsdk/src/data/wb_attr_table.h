// The attribute keys of whiteboard elements and the table that gives every known key its value
// type. Keys outside the table cannot be stored through the generic store operation.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "wbsdk/src/data/wb_attr_data.h"

namespace wbsdk::data {

namespace WBAttr {
inline constexpr int32_t kElementType = 0;
inline constexpr int32_t kElementID = 1;
inline constexpr int32_t kAttr2 = 2;
inline constexpr int32_t kAttr3 = 3;
inline constexpr int32_t kAttr4 = 4;
inline constexpr int32_t kAttr5 = 5;
inline constexpr int32_t kParentID = 6;
inline constexpr int32_t kElementChildren = 7;
inline constexpr int32_t kFlags = 8;
inline constexpr int32_t kObjType = 19;
inline constexpr int32_t kTransform = 21;        // six floats a, b, c, d, tx, ty
inline constexpr int32_t kTransformParams = 22;  // rotation, scale x, scale y, tx, ty
inline constexpr int32_t kAttr23 = 23;           // line style: width, colour and four more
inline constexpr int32_t kFillColor = 24;
inline constexpr int32_t kSize = 26;             // width, height
}  // namespace WBAttr

// WBElementType, the value of attribute 0.
enum class WBElementType : uint32_t { kDoc = 0, kPage = 1, kObj = 2 };

struct WBDataProto {
  // The 107 known keys with their value types, ascending by key; built once, never changed.
  static const std::map<int32_t, WBAttrDataType>& GetAttrDataTypeMap();
  // The key's type in that table, none for a key it lacks: one indexed read, for the loops that
  // ask for every attribute of a page package.
  static std::optional<WBAttrDataType> FindBuiltinAttrDataType(int32_t key);
};

}  // namespace wbsdk::data
