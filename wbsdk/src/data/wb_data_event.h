// What a change of a whiteboard element produces: the data event observers and the sync client
// receive, the undo record of the change, and the listener interface both travel through.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "wbsdk/src/data/wb_attr_data.h"

namespace wbsdk::data {

class CWBElement;

enum class WBDataEventType : uint32_t {
  kAddDoc = 0,
  kAddPage = 1,
  kAddObj = 2,
  kDeleteElement = 3,
  kUpdateAttribute = 4,
  kAppendAttribute = 5,
  kRemoveAttribute = 6,
  kGroupObjects = 7,
  kUngroupObjects = 8,
  kLocalUpdate = 9,  // neither recorded for undo nor sent to the service
};

class CWBData_Event {
 public:
  CWBData_Event(WBDataEventType type, uint64_t element_id, CWBElement* element, uint32_t key);
  // An append of count values to a vector: attribute operation kAttrAppendToArray.
  CWBData_Event(WBDataEventType type, uint64_t element_id, CWBElement* element, uint32_t key,
                uint32_t append_count);
  // A list reorder: attribute operation kAttrReorderArray.
  CWBData_Event(WBDataEventType type, uint64_t element_id, CWBElement* element, uint32_t key,
                uint32_t reorder_case, uint64_t reorder_count);

  WBDataEventType type_;
  uint32_t attr_operation_ = static_cast<uint32_t>(AttrOperation::kAttrOverwrite);
  std::string doc_id_ = "undefined";
  uint64_t page_id_ = 0;
  uint64_t element_id_ = 0;
  uint32_t append_count_ = 0;
  uint32_t reorder_case_ = 0;
  uint64_t reorder_distance_ = 0;
  bool remote_ = false;
  CWBElement* element_ = nullptr;      // not owned: the element that made the event
  std::vector<CWBElement*> members_;   // not owned: the elements a group or ungroup concerns
  std::set<uint32_t> attr_keys_;
  std::unordered_map<uint32_t, std::unordered_set<uint64_t>> reorder_entries_;
  // A delete or reorder of a child: the children list (key 7) of the parent it concerns, as it
  // stood before the change. The sync client replays its own unanswered changes on the value
  // the service holds, and needs that value when the first of them is made.
  uint64_t children_owner_ = 0;
  std::shared_ptr<const std::list<uint64_t>> children_before_;
};

// The undo record of one change: the values of the changed keys before and after. An entry with
// an empty reference in attribute_before means the key did not exist before.
struct UserOperation {
  using ValueMap = std::unordered_map<uint32_t, std::shared_ptr<IWBMutableAttrData>>;

  UserOperation(uint64_t element, uint64_t page) : element_id(element), page_id(page) {}

  uint64_t element_id = 0;
  uint64_t reserved = 0;
  bool added = false;    // the element was created or added by the operation
  bool deleted = false;  // the element was deleted by the operation
  uint64_t page_id = 0;
  uint8_t group_mark = 0;
  uint8_t ungroup_mark = 0;
  ValueMap attribute_before;
  ValueMap attribute_after;
  std::list<uint64_t> members;
};

class IWBData_EventListner {
 public:
  // The receiver takes the undo record (moves it out) or leaves it to the caller, who destroys
  // it; a null record means the change is not recorded.
  virtual uint32_t OnEvent(const std::shared_ptr<CWBData_Event>& event,
                           std::unique_ptr<UserOperation>& operation) = 0;

 protected:
  ~IWBData_EventListner() = default;
};

}  // namespace wbsdk::data
