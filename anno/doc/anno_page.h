// One classic annotation page: its three object collections (objects, remote-pointer arrows,
// transient objects), its removal mark and number, its empty state reported to the document,
// and the content bounds used for quick hit tests.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "anno/doc/anno_obj.h"
#include "anno/doc/anno_objs.h"
#include "engine/anno_buf.h"
#include "engine/anno_id.h"
#include "engine/anno_ref_count.h"
#include "engine/anno_ref_ptr.h"

class CAnnoDeviceContext;
class CAnnoPage;

// The identity base of pages: the id as an unsigned 32-bit value, 0xFFFFFFFF until set. Page ids
// are a 10-bit counter in the low bits with the owning user's bits above them.
class CAnnoPageId : public CAnnoId {
 public:
  static constexpr uint32_t kUnsetPageId = 0xFFFFFFFF;
  static constexpr uint32_t kCounterMask = 0x3FF;

  uint32_t GetPageId() const { return static_cast<uint32_t>(GetId()); }
  void SetPageId(uint32_t id) { SetId(static_cast<int32_t>(id)); }

 protected:
  CAnnoPageId() = default;
  ~CAnnoPageId() override = default;
};

// The next page id for user_id: the process-wide page counter is taken forward until its value
// gives an id that in_use does not claim (the unset id is never given). kUnsetPageId when every
// one of the 1024 ids of the user is in use; the counter has then gone round once.
uint32_t NextAnnoPageId(uint32_t user_id, const std::function<bool(uint32_t)>& in_use);

// The page id with its bits above the counter replaced by user_id's.
inline uint32_t AnnoPageIdWithUser(uint32_t page_id, uint32_t user_id) {
  return (page_id & CAnnoPageId::kCounterMask) | (user_id & ~CAnnoPageId::kCounterMask);
}

// One page entry of the page wire forms: u32 page id, u8 removed mark (0 or 1), the name as u32
// unit count and UTF-16 units. 0, or 1 when the stream could not take it.
uint32_t WriteAnnoPageEntry(CAnnoBuf& stream, uint32_t page_id, bool removed,
                            const std::wstring& name);

// What a page reports to its document.
class CAnnoPageObserver {
 public:
  // The page's empty state: first is the empty flag, second 0.
  static constexpr uint32_t kEventEmptyChanged = 0;

  virtual uint32_t OnPageEvent(CAnnoPage& page, uint32_t event, uint64_t first,
                               uint64_t second) = 0;

 protected:
  CAnnoPageObserver() = default;
  virtual ~CAnnoPageObserver() = default;
};

// Reference counted: made with new at count 0; the holders (the page list, commands, records)
// take references and the last release deletes the page. Removing a page only marks it, so that
// undo can bring it back; page numbers count only the pages not marked.
//
// Wire form of one page (Serialize): u32 entry count 1, u32 page id, u8 removed, the name as u32
// unit count and UTF-16 units.
class CAnnoPage : public CAnnoPageId, public CAnnoRefCount, public CAnnoObjObserver {
 public:
  static constexpr uint32_t kDefaultColor = 0xFFFFFF;

  CAnnoPage();
  ~CAnnoPage() override;

  void Destroy() override { delete this; }

  // Stores user id, scope, colour and float value, gives the page a fresh id (the next value of
  // the process-wide page counter in the low 10 bits, the user's bits above), attaches the
  // collections and reports the empty state. The observer's result.
  uint32_t Init(uint32_t user_id, uint8_t scope, uint32_t color, float value);
  // The same with the given id and without colour and float (pages named by received PDUs).
  uint32_t InitWithId(uint32_t user_id, uint8_t scope, uint32_t page_id);

  // Window arrows whose window has gone ask to be taken away (event 1); other events are
  // ignored with 0.
  uint32_t OnObjChanged(uint32_t event, CAnnoObj* object) override;

  // 0, or 1 when the stream could not take the bytes.
  virtual uint32_t Serialize(CAnnoBuf& stream) const;
  // Line and fill colours old_color become new_color in the objects and arrows.
  virtual uint32_t ReplaceColor(uint32_t old_color, uint32_t new_color, uint32_t value);
  // Re-owns the page id and the objects and arrows the page's previous user made; the other
  // participants' objects and the transient objects are not touched.
  virtual uint32_t SetUserId(uint32_t user_id, uint32_t second);

  // ---- Objects ----
  // Attaches the object to the page and adds it to the object collection. 1 for null.
  uint32_t AddObj(CAnnoObj* object);
  // Mark objects (a group: its members) removed or restore them; count goes up by the number
  // changed. The Ids variants find the objects by (user id, id); restoring an empty list is 1.
  uint32_t RemoveObj(CAnnoObj* object, uint32_t& count);
  uint32_t RemoveObjIds(uint32_t user_id, std::span<const uint32_t> ids, uint32_t& count);
  uint32_t RestoreObj(CAnnoObj* object, uint32_t& count);
  uint32_t RestoreObjIds(uint32_t user_id, std::span<const uint32_t> ids, uint32_t& count);
  // Marks an arrow (kind 6 or 7, or a group of them) removed in the arrow collection; 1 for
  // any other kind.
  uint32_t RemoveArrowObj(CAnnoObj* object, uint32_t& count);
  // The object's change has been recorded: commits its change recorder (and its members').
  uint32_t ObjChanged(CAnnoObj* object);
  // Drops every transient object; count goes up by the number dropped.
  uint32_t ClearTransient(uint32_t& count);
  // A new group with the topmost live arrow hit by rect (empty when none), or null when the
  // rectangle misses the page's content.
  CAnnoRefPtr<CAnnoObjs> FindArrowInRect(const tagAnnoRect& rect);

  // Not empty while an object or an arrow is live. Reports to the observer when the state
  // changes, or always when forced; the observer's result (0 without observer).
  uint32_t UpdateEmptyState(bool force);
  // Draws the object collection.
  uint32_t Draw(CAnnoDeviceContext* dc, float value);
  // Against the content bounds (recomputed when stale), sides included; the rectangle's corners
  // may come in either order.
  bool HitTestBounds(const tagAnnoPoint& point);
  bool IntersectsBounds(const tagAnnoRect& rect);
  const tagAnnoRect& ContentBounds();
  // The content bounds are recomputed at the next test (after arrows or objects changed behind
  // the page's back).
  void MarkBoundsStale() { bounds_stale_ = true; }

  // ---- State ----
  uint32_t UserId() const { return user_id_; }
  uint8_t Scope() const { return scope_; }
  bool IsEmpty() const { return empty_; }
  bool IsRemoved() const { return removed_; }
  void SetRemoved(bool removed) { removed_ = removed; }
  uint32_t PageNumber() const { return page_number_; }
  void SetPageNumber(uint32_t number) { page_number_ = number; }
  const std::wstring& Name() const { return name_; }
  void SetName(std::wstring name) { name_ = std::move(name); }
  uint32_t Color() const { return color_; }
  float FloatValue() const { return float_value_; }
  void SetBackground(uint32_t color, float value) {
    color_ = color;
    float_value_ = value;
  }

  // Not owned: the document outlives its pages' attachment (the page list clears it).
  CAnnoPageObserver* Observer() const { return observer_; }
  void SetObserver(CAnnoPageObserver* observer) { observer_ = observer; }

  CAnnoObjs* Objects() const { return objects_.Get(); }
  CAnnoObjs* Arrows() const { return arrows_.Get(); }
  CAnnoObjs* Transient() const { return transient_.Get(); }

  // The collections' objects no longer report to this page.
  void DetachCollections();

 protected:
  void SetUserIdField(uint32_t user_id) { user_id_ = user_id; }

 private:
  void AttachCollections();

  uint32_t user_id_ = 0;
  CAnnoPageObserver* observer_ = nullptr;  // not owned
  CAnnoRefPtr<CAnnoObjs> objects_;
  CAnnoRefPtr<CAnnoObjs> arrows_;
  CAnnoRefPtr<CAnnoObjs> transient_;
  uint8_t scope_ = 0;
  bool empty_ = true;
  bool removed_ = false;
  uint32_t page_number_ = 0;  // position among the pages not marked removed, from 1
  std::wstring name_;
  uint32_t color_ = kDefaultColor;
  float float_value_ = 0.0f;
  tagAnnoRect content_bounds_ = kAnnoEmptyRect;
  bool bounds_stale_ = false;
};
