// Deep copies of structured attribute values.
#include "wbsdk/src/data/wb_attr_data.h"

namespace wbsdk::data {

AttrUnion::AttrUnion(const AttrUnion& other)
    : id(other.id), type(other.type), value(CloneAttrData(other.value)) {
  children.reserve(other.children.size());
  for (const auto& child : other.children) {
    children.push_back(child ? std::make_shared<AttrUnion>(*child) : nullptr);
  }
}

AttrUnion& AttrUnion::operator=(const AttrUnion& other) {
  if (this == &other) return *this;
  AttrUnion copy(other);  // built first, so a node below this one may be the source
  *this = std::move(copy);
  return *this;
}

std::shared_ptr<IWBMutableAttrData> CloneAttrData(const std::shared_ptr<IWBMutableAttrData>& source) {
  if (!source) return nullptr;
  return std::shared_ptr<IWBMutableAttrData>(source->Clone());
}

}  // namespace wbsdk::data
