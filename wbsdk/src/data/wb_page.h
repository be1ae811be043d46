// The page: the element that holds a page's objects by id (at every depth), links them into
// children lists, records their addition and removal for undo, passes their data events on to
// its document, keeps them in its spatial index for hit tests, answers z-order listings and
// moves, and applies recorded operations when the document undoes or redoes them.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <unordered_map>
#include <memory>
#include <vector>

#include "wbsdk/src/data/wb_element.h"
#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_quadtree.h"

namespace wbsdk::data {

class IWBObjTree;

class CWBPage : public IWBPage, public CWBElement {
 public:
  // The index exists only when the page is made in client mode.
  CWBPage();
  ~CWBPage() override;

  // A new page in shared ownership: element type 1 and a fresh element id.
  static std::shared_ptr<IWBPage> CreatePage();

  std::shared_ptr<IWBElement> QueryElement() override;
  std::shared_ptr<IWBPage> QueryPage() override;
  uint32_t GetObjByID(uint64_t id, std::shared_ptr<IWBObj>& obj) override;

  // Stamps the event with the page's id and passes it with the record on to the document; while
  // forwarding is off only the record goes on. 2 for no event; 1 when the document is gone
  // (the record is dropped); 0 otherwise.
  uint32_t OnEvent(const std::shared_ptr<CWBData_Event>& event,
                   std::unique_ptr<UserOperation>& operation) override;

  // The page itself for its own id, else the registered element of that id, else empty.
  std::shared_ptr<CWBElement> FindObj(uint64_t id);
  std::shared_ptr<CWBElement> FindElement(uint64_t id) { return FindObj(id); }
  // Marks the page dirty, then registers the element under its id and points its page
  // reference here: 2 for none, 1 when another element holds the id, 0.
  uint32_t RegisterObj(const std::shared_ptr<CWBElement>& element);
  uint32_t InsertObj(const std::shared_ptr<CWBElement>& element) { return RegisterObj(element); }
  // Marks the page changed and re-files the object in the spatial index.
  virtual void UpdateObjInIndex(IWBObj& obj);
  // The object of that id changed (or may have) in a way that can move its bounds or widen its
  // tests: the index stops skipping its entry by the bounds it was filed under.
  void UnvouchInIndex(uint64_t id) {
    if (spatial_index_) spatial_index_->Unvouch(id);
  }

  // Objects joining and leaving.
  uint32_t CreateAndAddObj(uint32_t type, std::shared_ptr<IWBObj>& obj);
  // Adds the object of a serialised record without notification. 2 no bytes; 1 bytes that
  // are no record or make no object; else the add's result.
  uint32_t LoadWBObj(const void* data, uint64_t size);
  uint32_t AddObj(const std::shared_ptr<IWBObj>& obj) { return AddObj(obj, true); }
  // Registers the object, links it into its parent's children list, records it (notify, client
  // mode), fires kAddObj and files it. 2 none; 4 no object; 6 no parent attribute or a parent
  // not on the page; 1 an id held by another element.
  uint32_t AddObj(const std::shared_ptr<IWBObj>& obj, bool notify);
  uint32_t AddObjFromEvent(const std::shared_ptr<IWBObj>& obj) { return AddObj(obj, false); }
  uint32_t AddObjTree(const std::shared_ptr<IWBObjTree>& tree) { return AddObjTree(tree, true); }
  // Adds a tree level by level, the root placed on the page. 2 for a broken tree.
  uint32_t AddObjTree(const std::shared_ptr<IWBObjTree>& tree, bool notify);
  uint32_t DeleteObj(const std::shared_ptr<IWBObj>& obj);
  uint32_t DeleteObjByID(uint64_t id) { return RemoveObj(id, true); }
  // Unlinks the object, takes it out of the registry and the index and keeps it for undo. 3
  // for an id the page does not hold.
  uint32_t RemoveObj(uint64_t id, bool notify);
  // Fires kAddObj for every registered object, in ascending id order.
  void NotifyObjsAdded();
  // Announces every object on the page as added, each before the objects inside it, for a page
  // that comes back (an undone deletion): the others rebuild it from these.
  void AnnounceObjsInZorder();
  uint32_t GetObjCount(uint32_t& count) const;
  // The page colour (attribute 17, 0xRRGGBBAA): 6 and 0xFFFFFFFF when missing, 0 and
  // 0xFFFFFFFF for an empty value, else 0 and the value.
  uint32_t GetAttr17(uint32_t& color) const;
  uint32_t SetAttr17(uint32_t color);
  // Every object reachable from the page's children list, in z-order (back-most first).
  uint32_t GetAllObjs(std::list<std::shared_ptr<IWBObj>>& objs);
  uint32_t GetSelectedObjs(std::list<std::shared_ptr<IWBObj>>& objs);
  uint32_t ClearObjs();
  // Lists the objects whose id the test accepts, in z-order: a pre-order walk of the children
  // lists from the page's. Children lists come from peers: a child whose parent attribute does
  // not name the list's owner, or one met a second time, is skipped and logged, so a list that
  // names its own element or an ancestor cannot make the walk endless.
  template <typename Accept>
  void ListInZorder(const Accept& accept, std::list<std::shared_ptr<IWBObj>>& objs,
                    const char* caller);

  // Element operations answered by the page.
  uint32_t SetParentID(uint64_t id) override { return SetParentIDEx(id, true); }
  uint32_t SetParentIDEx(uint64_t id, bool notify) override;
  // 2 none or no element; 4 no document; else the parent id written.
  uint32_t SetParent(const std::shared_ptr<IWBElement>& parent) override;
  uint32_t GetParent(std::shared_ptr<IWBElement>& parent) override;
  uint32_t AddChildElement(const std::shared_ptr<IWBElement>& child) override;
  uint32_t RemoveChildElement(const std::shared_ptr<IWBElement>& child) override;

  // Z-order: 0, or 3 when the ids are not objects of the page with one common parent (or the
  // parent's reorder fails).
  uint32_t CanMoveObjForward(bool& can, uint64_t id);
  uint32_t CanMoveObjBackward(bool& can, uint64_t id);
  uint32_t MoveObjFront(uint64_t id);
  uint32_t MoveObjForward(uint64_t id);
  uint32_t MoveObjBack(uint64_t id);
  uint32_t MoveObjBackward(uint64_t id);
  uint32_t CanMoveForward(bool& can, const WBIdSet& ids);
  uint32_t CanMoveBackward(bool& can, const WBIdSet& ids);
  uint32_t MoveFront(const WBIdSet& ids);
  uint32_t MoveForward(const WBIdSet& ids);
  uint32_t MoveBack(const WBIdSet& ids);
  uint32_t MoveBackward(const WBIdSet& ids);

  // Hit tests through the spatial index; the hit list is replaced (left alone without index).
  // The point test orders its hits for picking (SortHitsByArea). Always 0.
  uint32_t HitTestPoint(WBObjPoint point, std::list<std::shared_ptr<IWBObj>>& hits,
                        float tolerance);
  uint32_t HitTestSegment(WBObjPoint from, WBObjPoint to,
                          std::list<std::shared_ptr<IWBObj>>& hits);
  uint32_t GetObjsInsideRect(const WBObjRect& rect, std::list<std::shared_ptr<IWBObj>>& hits);
  uint32_t GetObjsIntersectingRect(const WBObjRect& rect,
                                   std::list<std::shared_ptr<IWBObj>>& hits);
  uint32_t HitTestPointInArea(WBObjPoint point, std::list<std::shared_ptr<IWBObj>>& hits);
  // Front to back until an opaque shape or note; larger areas first; lines and scribbles last.
  static uint32_t SortHitsByArea(std::list<std::shared_ptr<IWBObj>>& hits,
                                 const std::list<std::shared_ptr<IWBObj>>& zordered);
  CWBQuadtreeSpatialIndexing* SpatialIndex() const { return spatial_index_.get(); }

  // Undo and redo of one recorded operation on this page.
  void RedoOperation(uint64_t element_id, const UserOperation* operation);
  void UndoOperation(uint64_t element_id, const UserOperation* operation);
  // Actions: 1 restore, 2 remove, 3 group, 4 ungroup, 5 before-values, 6 after-values; the
  // follow-up (0, 5 or 6) runs inside 1 and 2.
  void ApplyOperation(uint64_t element_id, const UserOperation* operation, int action,
                      int follow_up);
  bool HoldsRemoved(uint64_t id) const { return removed_objs_.count(id) != 0; }
  // Drops the copy kept of a removed object: no undo or redo step can bring it back.
  void ForgetRemoved(uint64_t id) { removed_objs_.erase(id); }
  // Every registered object (at every depth) by the id it is registered under.
  const std::map<uint64_t, std::shared_ptr<CWBElement>>& RegisteredObjs() const { return objs_; }
  std::shared_ptr<CWBElement> RemovedObj(uint64_t id) const {
    auto it = removed_objs_.find(id);
    return it == removed_objs_.end() ? nullptr : it->second;
  }

  // The registered object of that id, or null: the index's and the listings' lookup (a hash,
  // not the ordered registry). Valid while the object stays registered.
  CWBObj* ResolveObj(uint64_t id) const {
    auto it = lookup_.find(id);
    return it == lookup_.end() ? nullptr : it->second.obj;
  }
  // The registered object of that id in shared ownership (empty when none or no object), without
  // asking the object for a reference to itself.
  std::shared_ptr<IWBObj> SharedObj(uint64_t id) const {
    auto it = lookup_.find(id);
    if (it == lookup_.end() || it->second.obj == nullptr) return nullptr;
    return std::shared_ptr<IWBObj>(*it->second.holder, it->second.obj);
  }
  // The object's place in the z-order walk from the page's children list: the order keys of the
  // entries through which the walk reaches it, the top-level one first. False when the walk does
  // not reach it (an ancestor or the object not registered, not listed in its parent's list, or
  // parent links that run in a circle).
  bool ZorderPath(uint64_t id, std::vector<int64_t>& path) const;

  // Sets the switch and answers its previous value; on when the page is made.
  bool SwapForwardsEvents(bool forward);
  void SetDirty(bool dirty) { dirty_ = dirty; }
  bool IsDirty() const { return dirty_; }

  // The document the page passes its events to; not owned.
  void SetDocument(const std::weak_ptr<CWBElement>& doc) { doc_ = doc; }

 private:
  // A check of the z-order moves: the common parent of the ids, or empty (logged as the caller).
  std::shared_ptr<CWBElement> CommonParent(const WBIdSet& ids, const char* caller);
  template <typename Query>
  uint32_t RunHitQuery(const Query& query, std::list<std::shared_ptr<IWBObj>>& hits,
                       bool for_picking);
  void FileInIndex(IWBObj& obj);
  void AnnounceAdded(CWBElement& element);
  void AnnounceMembers(const CWBElement& owner, size_t depth);
  void ApplyValues(uint64_t id, const UserOperation::ValueMap& values);
  std::shared_ptr<CWBElement> Self();
  void Hold(uint64_t id, const std::shared_ptr<CWBElement>& element);
  void Drop(uint64_t id);

  bool forwards_events_ = true;
  bool dirty_ = true;
  std::weak_ptr<CWBElement> doc_;
  std::map<uint64_t, std::shared_ptr<CWBElement>> objs_;
  std::map<uint64_t, std::shared_ptr<CWBElement>> removed_objs_;
  std::unique_ptr<CWBQuadtreeSpatialIndexing> spatial_index_;
  // Each registered object as an object, with the registry's reference that owns it.
  struct Registered {
    CWBObj* obj;
    const std::shared_ptr<CWBElement>* holder;
  };
  std::unordered_map<uint64_t, Registered> lookup_;
};

// Turns the page's event forwarding off (or on) for a scope and puts the previous value back on
// every way out.
class WBForwardingGuard {
 public:
  WBForwardingGuard(CWBPage& page, bool forward) : page_(page), previous_(page.SwapForwardsEvents(forward)) {}
  ~WBForwardingGuard() { page_.SwapForwardsEvents(previous_); }
  WBForwardingGuard(const WBForwardingGuard&) = delete;
  WBForwardingGuard& operator=(const WBForwardingGuard&) = delete;

 private:
  CWBPage& page_;
  bool previous_;
};

}  // namespace wbsdk::data
