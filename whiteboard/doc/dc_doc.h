// The whiteboard document as the front end sees it: between the data model (one joined document
// with its pages and objects, reached through the SDK client) and the view. It runs the numbered
// document commands, keeps the object clipboard, page wrappers and per-page view states, turns
// every data-model change into document events for the view, and queues the pictures to be made
// of objects the drawables do not draw themselves. It runs on the whiteboard's one thread.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "anno/doc/anno_doc.h"
#include "render/anno_draw_types.h"
#include "wbsdk/src/data/wb_data_event.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/wb_sdk_client.h"
#include "whiteboard/doc/dc_doc_observer.h"
#include "whiteboard/doc/dc_page.h"
#include "whiteboard/doc/dc_render_request.h"
#include "whiteboard/objs/dc_objs.h"

// A page and whether its content has arrived.
inline constexpr uint32_t kDCPageLoaded = 1;
inline constexpr uint32_t kDCPageNotLoaded = 3;
struct DCPageState {
  uint64_t page_id = 0;
  uint32_t state = 0;
};

// The view's scale and offset on one page.
struct DCPageViewState {
  float scale = 1.0f;
  float offset_x = 0;
  float offset_y = 0;
};

// Source element id -> clone, for one copy.
using DCCloneIdMap = std::unordered_map<uint64_t, std::shared_ptr<CDCObj>>;

// ---- Hit-test command parameters (codes 6, 7, 8, 12, 13 and 66) ----
// The caller's coordinates (not owned) and where the hit goes.
struct DCHitTestPointParam {  // 6 and 13: x, y
  const int32_t* point = nullptr;
  std::shared_ptr<CDCObj>* result = nullptr;
};
struct DCHitTestSegmentParam {  // 7 and 8: x0, y0, x1, y1
  const int32_t* segment = nullptr;
  std::shared_ptr<CDCObj>* result = nullptr;
};
struct DCHitTestRectParam {  // 12: left, top, right, bottom
  const int32_t* rect = nullptr;
  std::shared_ptr<CDCObj>* result = nullptr;
};
struct DCHitTestPointExParam {  // 66: the point test that prefers filled objects
  int32_t x = 0;
  int32_t y = 0;
  std::shared_ptr<CDCObj>* result = nullptr;
  float tolerance = 0;
  std::shared_ptr<CDCObj> exclude;
};
// ---- end of the hit-test command parameters ----

// The offset of each copy from what it copies, and the most objects one copy clones.
inline constexpr float kDCCopyOffset = 50.0f;
inline constexpr size_t kDCMaxCopiedObjects = 31;

class CDCObjGroup;  // steps of the clipboard
class CDCObjLine;

class CDCDoc : public CAnnoDocId {
 public:
  explicit CDCDoc(uint32_t user_id);
  ~CDCDoc() override;
  CDCDoc(const CDCDoc&) = delete;
  CDCDoc& operator=(const CDCDoc&) = delete;

  // ---- Binding (set by the application) ----
  // The view; null means no events.
  void SetObserver(CDCDocObserver* observer) { observer_ = observer; }
  CDCDocObserver* Observer() const { return observer_; }
  // The joined document and the SDK client it came from (not owned).
  void BindSDKDocument(wbsdk::CWBSDKClient* client, std::shared_ptr<wbsdk::data::IWBDoc> document);
  wbsdk::CWBSDKClient* SDKClient() const { return client_; }
  const std::shared_ptr<wbsdk::data::IWBDoc>& SDKDocument() const { return document_; }
  // The bound document as the data model's concrete document; null without one.
  wbsdk::data::CWBDoc* DataDoc() const;
  // The client's data registry; null without client.
  wbsdk::data::CWBData* DataRegistry() const;
  // Leaving the document: clipboard, SDK client and document, package table, loaded pages, page
  // order, attribute 59 value and page view states are forgotten.
  void ForgetSDKDocument();
  // The creating application's user id; the id's upper bits follow it.
  void SetUserId(uint32_t user_id);
  uint32_t UserId() const { return user_id_; }
  // The default background given to each new page wrapper (0x00BBGGRR and alpha).
  void SetDefaultPageBackground(uint32_t color, float alpha);

  // ---- Commands ----
  // One numbered document command. handled: whether the document took it (some codes leave it
  // as the caller set it). 0 success, 1 failure.
  uint32_t DoCommand(uint32_t code, void* param, bool* handled);
  uint32_t RemoveObj(const std::shared_ptr<CDCObj>& obj);
  // Event 9 with the data model's can-undo and can-redo.
  void ReportUndoState();
  // The active page's objects (all, or the selected ones) as drawables, members of
  // non-renderable groups dropped; for copying, only members that draw themselves or hold
  // nothing. Empty without document, active page or objects.
  std::shared_ptr<CDCObjs> GetSelection(bool all, bool for_copy);
  uint32_t DeleteSelection();
  // The object and, for a group, everything in it off the active page; no commit, no event.
  uint32_t RemoveObjTree(const std::shared_ptr<CDCObj>& obj);
  uint32_t GetSelectedCount();
  // A new data-model object of the type, on no page, as a drawable; empty when it cannot be made.
  static std::shared_ptr<CDCObj> CreateObj(wbsdk::CWBSDKClient* client, uint32_t type);

  // ---- Clipboard ----
  uint32_t CopySelection();
  // The clipboard onto the active page; with recopy, the pasted objects are copied again, ready
  // for the next paste.
  uint32_t Paste(bool recopy);
  // Copy and paste, the clipboard kept as it was.
  uint32_t DuplicateSelection();
  uint32_t CopyToClipboard(const std::shared_ptr<CDCObj>& source);
  std::shared_ptr<CDCObj> CloneObj(const std::shared_ptr<CDCObj>& source, DCCloneIdMap& ids);
  uint32_t RelinkConnectors(const std::shared_ptr<CDCObj>& obj, DCCloneIdMap& ids);
  uint32_t RelinkConnector(const std::shared_ptr<CDCObj>& obj, DCCloneIdMap& ids);
  uint32_t PasteObjToPage(const std::shared_ptr<CDCObj>& obj);
  uint32_t EndPendingTransforms(const std::shared_ptr<CDCObj>& obj);
  const std::shared_ptr<CDCObj>& Clipboard() const { return clipboard_; }
  // ---- Clipboard: whether a paste is adding objects (its adds reach no view) ----
  bool SuppressingLocalAdds() const { return suppress_local_adds_; }
  // ---- end ----

  // ---- Data-model events ----
  void ApplySyncChanges(const std::shared_ptr<wbsdk::data::CWBData_Event>& event);
  // Event 19: the document reached the service's size limit.
  static void NotifyDocSizeLimit(CDCDocObserver* observer, uint32_t size_mib);
  // The drawable of the event's element when the event names the bound document and the active
  // page; empty otherwise.
  std::shared_ptr<CDCObj> FindEventObj(const std::string& doc_id, uint64_t page_id,
                                       uint64_t element_id);

  // ---- Pages ----
  std::shared_ptr<CDCPage> FindOrCreatePage(uint64_t page_id,
                                            const std::shared_ptr<wbsdk::data::IWBPage>& page);
  std::shared_ptr<CDCPage> GetPageWrapper(const std::shared_ptr<wbsdk::data::IWBPage>& page);
  std::shared_ptr<CDCPage> GetActivePage();
  // kDCNoElementId without an active page.
  uint64_t GetActivePageID();
  std::shared_ptr<CDCPage> GetPageByID(uint64_t page_id);
  // n counts from 1 over the pages whose flag 2 is clear.
  std::shared_ptr<CDCPage> GetPageByVisibleIndex(uint32_t n);
  uint32_t SwitchToPageID(uint64_t page_id);
  // Makes the page active and prepares its objects (captures asked, pictures of images asked).
  uint32_t SwitchToPage(const std::shared_ptr<wbsdk::data::IWBPage>& page);
  // Every page of the document in document order with its state (kDCPageLoaded or not).
  void GetPageStates(std::vector<DCPageState>& states);
  // The active page's background, else the defaults.
  void GetPageBackground(uint32_t* color, float* alpha);
  // A peer's viewport arrives here too: a scale that is not finite and above 0, or an offset
  // that is not finite, is not stored.
  void SetPageViewState(uint64_t page_id, float scale, float offset_x, float offset_y);
  // The stored view state; scale 1 and offset (0, 0) for a page without one.
  DCPageViewState GetPageViewState(uint64_t page_id) const;
  // ---- Pages: whether a view state is stored (a page shown without one is fitted) ----
  bool HasPageViewState(uint64_t page_id) const { return page_view_states_.count(page_id) != 0; }
  // ---- end ----
  // The page rectangle the view shows of the page.
  tagAnnoRectF GetPageViewRect(uint64_t page_id);

  // ---- Captures and render requests ----
  void CaptureObjectTransform(CDCObj* obj);
  void CaptureImage(CDCObj* obj);
  void QueueRenderRequest(CDCObj* obj, uint32_t kind);
  // Event 6 when the object's captured transform ended.
  void EndObjTransform(const std::shared_ptr<CDCObj>& obj);
  // The queue the application clock drains, oldest first.
  size_t QueuedRenderRequestCount() const { return render_queue_.size(); }
  const DCRenderRequest* OldestRenderRequest() const;
  // Takes the oldest request out of the queue and the table.
  void PopRenderRequest();

  // ---- What the application's loading reads ----
  const std::map<uint64_t, std::string>& PackageTable() const { return package_table_; }
  const std::unordered_set<uint64_t>& LoadedPages() const { return loaded_pages_; }
  const std::vector<uint64_t>& PageOrder() const { return page_order_; }
  const std::string& Attribute59Value() const { return attribute59_; }

  // Commit of the data model's pending operations as one undo step, then the undo state
  // reported (event 9); 1 without data-model document.
  uint32_t Commit();

 private:
  // The observer's answer; 1 without observer.
  uint32_t Notify(uint32_t code, const DCDocEventData& data);

  // Commands of their own.
  uint32_t AddPage();
  uint32_t RemovePage(uint64_t page_id, bool* handled);
  uint32_t GroupSelection();
  uint32_t UngroupSelection();
  uint32_t MoveSelectionInZOrder(uint32_t code);
  uint32_t HitTestCommand(uint32_t code, void* param);
  // ---- Steps of the commands ----
  // False when the command leaves handled as the caller set it.
  bool RunCommand(uint32_t code, void* param, bool* taken, uint32_t* result);
  bool AddObjCommand(const std::shared_ptr<CDCObj>& obj, uint32_t* result);
  // Before the active page goes: shows the page before it, else the one after; has_neighbour
  // false when there is neither.
  uint32_t SwitchAwayFrom(uint64_t page_id, bool* has_neighbour);
  // The pick tolerance in page units at the view's scale.
  float HitTolerance();
  // ---- end of the steps of the commands ----

  // ---- Steps of the clipboard ----
  // A new group holding clones of the source's children, waiting to join a page with them.
  std::shared_ptr<CDCObj> CloneGroup(const CDCObjGroup& source, DCCloneIdMap& ids);
  // A clone of an object inside a group takes the place in that group the source has.
  std::shared_ptr<CDCObj> PlaceLikeSource(const CDCObj& source,
                                          const std::shared_ptr<CDCObj>& clone);
  // The connector's end that stays on an object that was not copied goes to its connection
  // point there, the other end already on its clone.
  uint32_t RerouteToUncopiedEnd(CDCObjLine& line, bool start_moved,
                                const std::shared_ptr<CDCObj>& moved_end, uint64_t other_id);
  // Adds the clipboard's objects to the active page, their adds kept from the view.
  uint32_t AddPastedObjs(const std::shared_ptr<CDCObj>& pasted);
  // ---- end of the steps of the clipboard ----

  // Data-model events, by kind.
  void ApplyPageAdded(const wbsdk::data::CWBData_Event& event);
  void ApplyObjAdded(const wbsdk::data::CWBData_Event& event);
  void ApplyElementDeleted(const wbsdk::data::CWBData_Event& event);
  void ApplyAttributesUpdated(const wbsdk::data::CWBData_Event& event);
  void ApplyAttributesAppendedOrRemoved(const wbsdk::data::CWBData_Event& event);
  void ApplyLocalUpdate(const wbsdk::data::CWBData_Event& event);
  // ---- Data-model events: the document attribute keys of an attribute update ----
  void ApplyChildrenChanged(const wbsdk::data::CWBData_Event& event);
  void ApplyTitleChanged();
  void ApplyPackageTableChanged();
  void ApplyAttr59Changed();
  void ApplyAttr74Changed();
  // ---- end of the attribute-update block ----

  CDCDocObserver* observer_ = nullptr;  // not owned: the view
  uint32_t user_id_ = 0;
  std::shared_ptr<CDCObj> clipboard_;
  wbsdk::CWBSDKClient* client_ = nullptr;  // not owned
  std::shared_ptr<wbsdk::data::IWBDoc> document_;
  std::map<uint64_t, std::string> package_table_;
  std::unordered_set<uint64_t> loaded_pages_;
  std::vector<uint64_t> page_order_;
  std::map<uint64_t, DCPageViewState> page_view_states_;
  bool suppress_local_adds_ = false;
  std::set<DCRenderRequest> render_requests_;
  std::deque<std::set<DCRenderRequest>::const_iterator> render_queue_;
  std::string attribute59_;
  std::unordered_map<uint64_t, std::shared_ptr<CDCPage>> page_wrappers_;
  uint32_t default_background_ = 0x00FFFFFF;
  float default_alpha_ = 1.0f;
};

// The document's id; empty for a null document.
std::string GetWBDocId(const std::shared_ptr<wbsdk::data::IWBDoc>& document);
