// The typed values of whiteboard attributes: one polymorphic holder per value type, the type
// codes the key table gives every attribute, and the tree-shaped value of structured attributes.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace wbsdk::data {

enum class WBAttrDataType : uint32_t {
  kUndefined_t = 0,
  kBool_t = 1,
  kInt32_t = 2,
  kInt64_t = 3,
  kUint32_t = 4,
  kUint64_t = 5,
  kFloat_t = 6,
  kDouble_t = 7,
  kFloat5_t = 8,
  kString_t = 9,
  kFloatVector_t = 10,
  kFloatUint32Pair_t = 11,
  kFloatPair_t = 12,
  kUint32Pair_t = 13,
  kUint32Vector_t = 14,
  kUint64Vector_t = 15,
  kUint64Vector2_t = 16,
  kMapFixed64String_t = 17,
  kListUint64_t = 18,
  kAttrUnion_t = 19,
};

// How a wire attribute is applied to an element.
enum class AttrOperation : uint32_t {
  kAttrOverwrite = 0,
  kAttrAppendToArray = 1,
  kAttrReorderArray = 4,
};

class IWBMutableAttrData {
 public:
  virtual ~IWBMutableAttrData() = default;
  // Takes the value of a holder of the same value type; anything else (or null) changes nothing.
  virtual void CopyFrom(const IWBMutableAttrData* other) = 0;
  // A new holder with an independent copy of the value; the caller owns it.
  virtual IWBMutableAttrData* Clone() const = 0;
};

// A structured value: a node standing for one attribute key, with its own typed value and
// ordered sub-nodes. Copies are deep (values and every node below are duplicated), so that a
// value taken from one store can never be changed through another store or an undo record.
struct AttrUnion {
  uint32_t id = 0xFFFFFFFFu;
  uint32_t type = 0;
  std::shared_ptr<IWBMutableAttrData> value;
  std::vector<std::shared_ptr<AttrUnion>> children;

  AttrUnion() = default;
  AttrUnion(const AttrUnion& other);
  AttrUnion& operator=(const AttrUnion& other);
  AttrUnion(AttrUnion&&) noexcept = default;
  AttrUnion& operator=(AttrUnion&&) noexcept = default;
  ~AttrUnion() = default;
};

template <typename T>
class WBMutableAttrData final : public IWBMutableAttrData {
 public:
  WBMutableAttrData() = default;
  explicit WBMutableAttrData(T v) : value(std::move(v)) {}

  void CopyFrom(const IWBMutableAttrData* other) override {
    if (other == this || other == nullptr || typeid(*other) != typeid(WBMutableAttrData<T>)) return;
    value = static_cast<const WBMutableAttrData<T>*>(other)->value;
  }
  IWBMutableAttrData* Clone() const override { return new WBMutableAttrData<T>(value); }

  T value{};
};

// The holder as the given value type, or null when it holds another type (the wire conversion
// makes holders of types no key has, so a holder's type is never taken on trust).
template <typename T>
WBMutableAttrData<T>* AttrDataAs(IWBMutableAttrData* holder) {
  if (holder == nullptr || typeid(*holder) != typeid(WBMutableAttrData<T>)) return nullptr;
  return static_cast<WBMutableAttrData<T>*>(holder);
}
template <typename T>
const WBMutableAttrData<T>* AttrDataAs(const IWBMutableAttrData* holder) {
  if (holder == nullptr || typeid(*holder) != typeid(WBMutableAttrData<T>)) return nullptr;
  return static_cast<const WBMutableAttrData<T>*>(holder);
}

// A clone in shared ownership; empty for an empty source.
std::shared_ptr<IWBMutableAttrData> CloneAttrData(const std::shared_ptr<IWBMutableAttrData>& source);

using WBBoolAttr = WBMutableAttrData<bool>;
using WBInt32Attr = WBMutableAttrData<int32_t>;
using WBInt64Attr = WBMutableAttrData<int64_t>;
using WBUint32Attr = WBMutableAttrData<uint32_t>;
using WBUint64Attr = WBMutableAttrData<uint64_t>;
using WBFloatAttr = WBMutableAttrData<float>;
using WBDoubleAttr = WBMutableAttrData<double>;
using WBStringAttr = WBMutableAttrData<std::string>;
using WBFloatVectorAttr = WBMutableAttrData<std::vector<float>>;
using WBUint32VectorAttr = WBMutableAttrData<std::vector<uint32_t>>;
using WBUint64VectorAttr = WBMutableAttrData<std::vector<uint64_t>>;
using WBFloatUint32PairAttr = WBMutableAttrData<std::pair<float, uint32_t>>;
using WBFloatPairAttr = WBMutableAttrData<std::pair<float, float>>;
using WBUint32PairAttr = WBMutableAttrData<std::pair<uint32_t, uint32_t>>;
using WBMapAttr = WBMutableAttrData<std::map<uint64_t, std::string>>;
using WBListUint64Attr = WBMutableAttrData<std::list<uint64_t>>;
using WBAttrUnionAttr = WBMutableAttrData<AttrUnion>;

}  // namespace wbsdk::data
