// The built-in attribute-type table, one row per value type.
#include "wbsdk/src/data/wb_attr_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace wbsdk::data {
namespace {

struct KeyRow {
  WBAttrDataType type;
  std::initializer_list<int32_t> keys;
  std::pair<int32_t, int32_t> range;  // an inclusive run of keys, {0, -1} for none
};

constexpr std::pair<int32_t, int32_t> kNoRange{0, -1};

// Calls every (key, type) of the table, row by row.
template <typename Visit>
constexpr void ForEachKnownKey(Visit&& visit) {
  using T = WBAttrDataType;
  const KeyRow rows[] = {
      {T::kUint32_t,
       {0, 3, 8, 12, 14, 17, 18, 19, 27, 29, 32, 33, 34, 40, 41, 43, 45, 46, 54, 55, 61, 66, 67, 74,
        1306, 1308, 1309, 1310, 1312, 1313},
       {906, 910}},
      {T::kUint64_t, {1, 4, 5, 6, 15, 24, 30, 31, 1303, 1304}, {911, 915}},
      {T::kString_t, {2, 9, 10, 16, 38, 44, 49, 50, 51, 56, 59, 1302, 1307, 1311}, {901, 905}},
      {T::kBool_t, {13, 57, 58, 60, 62, 63, 65}, {916, 920}},
      {T::kFloat_t, {36, 42, 1305}, {921, 925}},
      {T::kFloatVector_t, {20, 21, 28, 35, 37, 48, 1501}, kNoRange},
      {T::kFloat5_t, {22}, kNoRange},
      {T::kUint64Vector_t, {23}, kNoRange},
      {T::kUint64Vector2_t, {47}, kNoRange},
      {T::kFloatPair_t, {26}, kNoRange},
      {T::kUint32Pair_t, {39}, kNoRange},
      {T::kMapFixed64String_t, {52, 53}, kNoRange},
      {T::kListUint64_t, {WBAttr::kElementChildren}, kNoRange},
      {T::kAttrUnion_t, {64, 1301}, kNoRange},
      {T::kUndefined_t, {25}, kNoRange},
  };
  for (const KeyRow& row : rows) {
    for (int32_t key : row.keys) visit(key, row.type);
    for (int32_t key = row.range.first; key <= row.range.second; ++key) visit(key, row.type);
  }
}

std::map<int32_t, WBAttrDataType> BuildTable() {
  std::map<int32_t, WBAttrDataType> table;
  ForEachKnownKey([&](int32_t key, WBAttrDataType type) { table.emplace(key, type); });
  return table;
}

constexpr uint8_t kNoType = 0xff;
constexpr size_t kIndexSize = [] {
  int32_t largest = 0;
  ForEachKnownKey([&](int32_t key, WBAttrDataType) { largest = std::max(largest, key); });
  return static_cast<size_t>(largest) + 1;
}();

// The table by key, for the keys up to the largest it holds: built by the compiler, so that the
// look-up asked for every attribute of a package is one indexed read with no guard in front.
constexpr std::array<uint8_t, kIndexSize> kIndex = [] {
  std::array<uint8_t, kIndexSize> index{};
  index.fill(kNoType);
  ForEachKnownKey([&](int32_t key, WBAttrDataType type) {
    // The first row naming a key gives its type, as the table's emplace keeps the first.
    if (index[static_cast<size_t>(key)] == kNoType) {
      index[static_cast<size_t>(key)] = static_cast<uint8_t>(type);
    }
  });
  return index;
}();

}  // namespace

const std::map<int32_t, WBAttrDataType>& WBDataProto::GetAttrDataTypeMap() {
  static const std::map<int32_t, WBAttrDataType> table = BuildTable();
  return table;
}

std::optional<WBAttrDataType> WBDataProto::FindBuiltinAttrDataType(int32_t key) {
  if (key < 0 || static_cast<size_t>(key) >= kIndex.size()) return std::nullopt;
  const uint8_t type = kIndex[static_cast<size_t>(key)];
  if (type == kNoType) return std::nullopt;
  return static_cast<WBAttrDataType>(type);
}

}  // namespace wbsdk::data
