// The data event's constructors.
#include "wbsdk/src/data/wb_data_event.h"

namespace wbsdk::data {

// Builds an event for one changed key; the two longer constructors delegate here, then replace the
// default overwrite operation. Document id, page and remote flag keep their header defaults until
// set from outside.
CWBData_Event::CWBData_Event(WBDataEventType type, uint64_t element_id, CWBElement* element,
                             uint32_t key)
    : type_(type), element_id_(element_id), element_(element), attr_keys_{key} {
  reorder_entries_.max_load_factor(1.0f);
}

CWBData_Event::CWBData_Event(WBDataEventType type, uint64_t element_id, CWBElement* element,
                             uint32_t key, uint32_t append_count)
    : CWBData_Event(type, element_id, element, key) {
  // Only the attribute operation changes here; type_ stays whatever the caller passed.
  attr_operation_ = static_cast<uint32_t>(AttrOperation::kAttrAppendToArray);
  append_count_ = append_count;
}

// The number of arguments picks the operation: a fifth alone is an append count, but followed by a
// sixth it is the reorder case.
CWBData_Event::CWBData_Event(WBDataEventType type, uint64_t element_id, CWBElement* element,
                             uint32_t key, uint32_t reorder_case, uint64_t reorder_count)
    : CWBData_Event(type, element_id, element, key) {
  attr_operation_ = static_cast<uint32_t>(AttrOperation::kAttrReorderArray);
  reorder_case_ = reorder_case;
  reorder_distance_ = reorder_count;
}

}  // namespace wbsdk::data
