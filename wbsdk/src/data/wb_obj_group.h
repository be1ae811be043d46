// The group object: holds other objects as its children so that they move, scale and turn
// together. Grouping and ungrouping keep every object where it is on the page and report the
// whole change as one data event with one undo record.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "wbsdk/src/data/wb_obj.h"

namespace wbsdk::data {

class IWBObjGroup : public IWBEnableSharedFromThis<IWBObjGroup> {
 public:
  virtual ~IWBObjGroup() = default;
  virtual uint32_t Group(std::list<std::shared_ptr<IWBObj>> objs) = 0;
  virtual uint32_t Ungroup() = 0;
  virtual std::shared_ptr<IWBElement> QueryElement() = 0;
  virtual std::shared_ptr<IWBObj> QueryObj() = 0;
};

class CWBObjGroup : public IWBObjGroup, public CWBObj {
 public:
  CWBObjGroup() = default;
  ~CWBObjGroup() override = default;

  uint32_t Group(std::list<std::shared_ptr<IWBObj>> objs) override { return Group(objs, true); }
  // Makes the objects children of the group, each keeping its world transform: 0; 6 for an
  // empty list; 7 when the group's world transform cannot be divided out (nothing changed).
  // Objects named twice, already children, or the group and its ancestors are skipped.
  uint32_t Group(const std::list<std::shared_ptr<IWBObj>>& objs, bool record);
  uint32_t Ungroup() override { return Ungroup(true); }
  // Hands the children to the group's parent in the group's place, each keeping its world
  // transform: 0; 1 without a parent or page. Children not on the page are dropped.
  uint32_t Ungroup(bool record);
  // Adds a received object whose parent is the group: 0; 2 for none; 4 for no object.
  uint32_t AddObj(const std::shared_ptr<IWBObj>& obj);

  std::shared_ptr<IWBElement> QueryElement() override { return CWBObj::QueryElement(); }
  std::shared_ptr<IWBObj> QueryObj() override { return CWBObj::QueryObj(); }
  std::shared_ptr<IWBObjGroup> QueryGroup() override;

  // A group has no bounds of its own: 5.
  uint32_t GetTransformedBounds(WBObjRect& bounds) override;
  // Marks every object below the group stale (the group's own flag is never used).
  void SetTransformedBoundsDirty(bool dirty) override;
  bool NeedsBoundsUpdate(const std::vector<uint32_t>& keys) override;
  void OnAttributesChanged(const std::vector<uint32_t>& keys) override;

 private:
  void MarkChildrenStale(IWBPage& page, WBObjWalk& walk);
};

}  // namespace wbsdk::data
