// Small readers of wire records and captured log lines for the conversion tests.
#pragma once

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/wbsdk/data/wb_test_element.h"
#include "wbsdk/src/proto/wb_deterministic_bytes.h"
#include "wbsdk/src/proto/wb_data_proto.h"

namespace wbsdk::proto {

inline WBAttribute* Add(WBDataElement& record, uint32_t key,
                        ::AttrOperation operation = ::kAttrOverwrite) {
  WBAttribute* attribute = record.add_attributes();
  attribute->set_attr_id(key);
  attribute->set_operation(operation);
  return attribute;
}

// The whole record of a new object of the kind under the parent.
inline void ObjRecord(WBDataElement& record, uint64_t id, uint32_t kind, uint64_t parent) {
  record.set_id(id);
  Add(record, data::WBAttr::kElementType)->set_val_fixed32(2);
  Add(record, data::WBAttr::kElementID)->set_val_fixed64(id);
  Add(record, data::WBAttr::kObjType)->set_val_fixed32(kind);
  Add(record, data::WBAttr::kParentID)->set_val_fixed64(parent);
}

inline std::vector<uint32_t> KeysOf(const WBDataElement& element) {
  std::vector<uint32_t> keys;
  for (const auto& attribute : element.attributes()) keys.push_back(attribute.attr_id());
  return keys;
}

inline std::vector<float> FloatsOf(const WBAttribute& attribute) {
  const auto& values = attribute.val_float_array().val();
  return {values.begin(), values.end()};
}

inline bool LoggedAt(const data::test::CapturingLogger& logger, int level, const std::string& text) {
  for (const auto& [at, line] : logger.lines) {
    if (at == level && line.find(text) != std::string::npos) return true;
  }
  return false;
}

inline size_t CountLogged(const data::test::CapturingLogger& logger, const std::string& text) {
  size_t count = 0;
  for (const auto& entry : logger.lines) count += entry.second.find(text) != std::string::npos;
  return count;
}

inline std::shared_ptr<data::AttrUnion> Scalar(uint32_t key, data::WBAttrDataType type,
                                               std::shared_ptr<data::IWBMutableAttrData> value) {
  auto node = std::make_shared<data::AttrUnion>();
  node->id = key;
  node->type = static_cast<uint32_t>(type);
  node->value = std::move(value);
  return node;
}

using wbsdk::proto::Deterministic;

}  // namespace wbsdk::proto
