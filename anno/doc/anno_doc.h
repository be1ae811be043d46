// The classic annotation document: its page list and current page, the command stack every
// undoable change runs through, the document operations that change pages, objects and arrows,
// and the reports of every change to the attached views.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "anno/doc/anno_cmd_stack.h"
#include "anno/doc/anno_doc_event.h"
#include "anno/doc/anno_doc_observer.h"
#include "anno/doc/anno_obj.h"
#include "anno/doc/anno_obj_factory.h"
#include "anno/doc/anno_objs.h"
#include "anno/doc/anno_page.h"
#include "anno/doc/anno_pages.h"
#include "engine/anno_id.h"
#include "engine/anno_ref_ptr.h"

class CAnnoDeviceContext;
class CAnnoCanvasView;
// The fields a received PDU carries, as the remote view parsed them (anno/doc/anno_pdu_data.h).
struct tagAnnoPduData;

// The codes of CAnnoDoc::DoCommand (shared with the whiteboard document's dispatcher). The
// argument is an object (CAnnoObj*), a user or page id, or a tagAnnoDocQuery*, as noted. Codes
// without a name here (4, 5, 16, 21, 22, 31 to 37, above 46) do nothing.
enum class AnnoDocCommand : uint32_t {
  kCreateAnnoObj = 0,          // object: added without report, undoable
  kAddAnnoObj = 1,             // object: a finished object, reported and undoable
  kChangeAnnoObj = 2,          // object: takes over the edit its change recorder kept
  kRemoveAnnoObj = 3,          // object
  kHitTestAnnoObj = 6,         // query (point): the topmost object hit
  kHitTestAnnoObjRect = 7,     // query (rect): a group of the topmost object hit
  kSelectAnnoObjRect = 8,      // query (rect): a group of every object hit
  kHitTestArrowRect = 9,       // query (rect): a group of the topmost arrow hit
  kHitTestArrowRect2 = 10,     // the same
  kHitTestAnnoObjBounds = 11,  // query (point): as 6 by bounding rectangles
  kSelectAnnoObjInRect = 12,   // query (rect): a group of every object inside the rectangle
  kHitTestAnnoObjText = 13,    // query (point): as 6 by text frames
  kBeginEditAnnoObj = 14,      // object: editing mark set, local views told
  kEndEditAnnoObj = 15,        // object: editing mark cleared, local views told
  kBeginEditPageAnnoObj = 17,  // object: the page's entry marked, local views told
  kMarkPageAnnoObj = 18,       // object: the page's entry marked
  kEndEditPageAnnoObj = 19,    // object: the page's entry unmarked, local views told
  kUnmarkPageAnnoObj = 20,     // object: the page's entry unmarked
  kAddArrowObj = 23,           // object (an arrow)
  kRemoveArrowObj = 24,        // object (an arrow or a group of them)
  kRemoveUserAnnoObj = 25,     // user id: that user's objects on the current page
  kRemoveOthersAnnoObj = 26,   // user id: everybody else's objects on the current page
  kRemoveAllAnnoObj = 27,      // every object and arrow of the current page
  kRemoveAllAnnoObjByHost = 28,  // the host's removal; the document only reports it
  kUndo = 29,
  kRedo = 30,
  kAddAnnoPage = 38,
  kRemoveAnnoPage = 39,  // page id
  kPrevAnnoPage = 40,
  kNextAnnoPage = 41,
  kGotoAnnoPage = 42,  // page id
  kClearUndoHistory = 43,
  kAddTransientAnnoObj = 44,    // object: shown for a while, never undone
  kRemoveAllByHostNotice = 45,  // user id: told to the local views
  kRestoreAllByHostNotice = 46,  // user id: told to the local views
};

// The argument of the query codes (6 to 13). The point codes (6, 11, 13) read point, the
// rectangle codes read rect (corners in either order); answer receives the object hit (6, 11,
// 13), a new group (7 to 10, 8, 12), or null when nothing was found.
struct tagAnnoDocQuery {
  const tagAnnoPoint* point = nullptr;
  const tagAnnoRect* rect = nullptr;
  CAnnoRefPtr<CAnnoObj> answer;
};

// The identity base of documents. Document ids are a 10-bit counter in the low bits (one
// process-wide counter, incremented before each use) with the local user's bits above them.
class CAnnoDocId : public CAnnoId {
 public:
  static constexpr uint32_t kCounterMask = 0x3FF;

  uint32_t GetDocId() const { return static_cast<uint32_t>(GetId()); }

 protected:
  CAnnoDocId() = default;
  ~CAnnoDocId() override = default;
  void SetDocId(uint32_t id) { SetId(static_cast<int32_t>(id)); }
};

// The next document id for user_id.
uint32_t NextAnnoDocId(uint32_t user_id);

// Every operation answers 0 for success and nonzero for failure, ORed with the answers of the
// views it reported to. Documents take no locks: everything runs on the main thread.
//
// After Init the document always has a live current page (listed, not marked removed): no
// operation takes the last visible page away or makes a removed or unlisted page current.
// The current page is held by a reference of its own, so that it can never dangle.
//
// Reporting: a change made here goes to the audience of its kind (AnnoDocEventRoute); a change
// whose record is marked received reaches the local views only and is never sent back out.
class CAnnoDoc : public CAnnoDocId, public CAnnoPageObserver {
 public:
  static constexpr uint16_t kCmdDepthLimit = 1024;
  static constexpr uint32_t kMaxVisiblePages = 20;
  // Undo scope 0: undo and redo reach only the current page's commands.
  static constexpr uint32_t kUndoScopePage = 0;

  // NotifyUndoState flag bits.
  static constexpr uint32_t kNotifyUndoState = 1;
  static constexpr uint32_t kNotifyModified = 2;
  static constexpr uint32_t kNotifyPageNumber = 4;

  CAnnoDoc(uint32_t local_user_id, uint32_t mode, uint32_t undo_scope, uint32_t arrow_flags);
  // Commands go first (they hold pages and objects), then the page list and the arrows. The
  // views are not told.
  ~CAnnoDoc() override;
  CAnnoDoc(const CAnnoDoc&) = delete;
  CAnnoDoc& operator=(const CAnnoDoc&) = delete;

  // ---- Overridden by the screen-share viewer document ----
  // An acknowledgement of a draw request or of objects; nothing to do in the main document.
  virtual uint32_t OnDrawAck(tagAnnoDocEvent& event);
  virtual uint32_t OnObjAck(tagAnnoDocEvent& event);
  // A page's empty state (event 0, first = empty) goes to every view; other events answer 1.
  uint32_t OnPageEvent(CAnnoPage& page, uint32_t event, uint64_t first,
                       uint64_t second) override;
  // The command entry (codes of AnnoDocCommand). handled becomes 1 when the document dealt
  // with the code (also when it failed), 0 when the caller may offer it to the next document;
  // codes 25 to 28 leave it 0, since the views carry those out on other paths as well. After
  // every code the views hear the undo state (modified, plus undo and redo availability when it
  // changed).
  virtual uint32_t DoCommand(uint32_t code, uintptr_t argument, uint8_t& handled);
  // The received-PDU entries (types of AnnoPduType): DocRequestDraw, the page PDUs, the object
  // and arrow PDUs. handled as for DoCommand. Every field of the record is checked before
  // anything changes: a record that fails a check changes nothing and answers 1 (logged).
  // Received changes reach the local views only.
  virtual uint32_t HandleDrawPdu(uint32_t pdu_type, const tagAnnoPduData* data,
                                 uint8_t& handled);
  virtual uint32_t HandlePdu(uint32_t pdu_type, const tagAnnoPduData* data, uint8_t& handled);
  virtual uint32_t HandleObjPdu(uint32_t pdu_type, const tagAnnoPduData* data,
                                uint8_t& handled);
  // The current page's objects, then its arrows; 1 without a current page.
  virtual uint32_t Draw(CAnnoDeviceContext* dc);
  // Every object of the current page's transient collection, marked removed or not.
  virtual uint32_t DrawTransient(CAnnoDeviceContext* dc);

  // ---- Setting up ----
  // Creates the first page and makes it current; reports AddPage to the local views only.
  // 1 when already initialised.
  uint32_t Init();
  // Views in attachment order; not owned (a view detaches itself before it goes).
  void AddObserver(CAnnoDocObserver* observer);
  void RemoveObserver(CAnnoDocObserver* observer);
  // The canvas view of the first local view; null when a null entry comes before it.
  CAnnoCanvasView* GetLocalCanvasView() const;
  // Keeps the name and shows it in the local user's arrow, if there is one; when the arrow
  // changed, reports ChangeArrow. 0 without arrow or without change.
  uint32_t SetLocalUserName(const std::wstring& name);
  // Asks the other participants for their drawing (DocRequestDraw to the remote views).
  uint32_t RequestDraw();

  // ---- Reporting ----
  // The views of one type, in attachment order; null entries are skipped. A received record
  // never goes to the remote views: NotifyRemoteViews refuses it with 1 (logged).
  uint32_t NotifyLocalViews(AnnoDocEventKind kind, const tagAnnoDocEvent& event);
  uint32_t NotifyRemoteViews(AnnoDocEventKind kind, const tagAnnoDocEvent& event);
  // Every view for a change made here, the local views for a received one.
  uint32_t NotifyAllViews(AnnoDocEventKind kind, const tagAnnoDocEvent& event);
  // By the routing rule: the kind's audience, or the local views when received.
  uint32_t Report(AnnoDocEventKind kind, const tagAnnoDocEvent& event);
  // Flag bits kNotify*: undo state, modified, page number and count of visible pages.
  uint32_t NotifyUndoState(uint32_t flags);
  uint32_t NotifyDrawRequested();

  // ---- Undo ----
  // With undo scope 0 only a command of the current page counts.
  bool CanUndo() const;
  bool CanRedo() const;
  // Runs the command through the stack; 1 for null.
  uint32_t ExecuteCommand(std::unique_ptr<CAnnoCmd> command);
  // Undo (redo) one step: 1 when nothing can be undone. When the newest command belongs to
  // another visible page, the first call only switches to that page; the next one undoes.
  uint32_t Undo();
  uint32_t Redo();
  uint32_t ClearUndoHistory();

  // ---- Document operations (the commands and received PDUs call these) ----
  // Object, arrow and user-object operations find their page by the record's page id, else use
  // the current page. Count operations set count to the number of objects newly changed.
  uint32_t AddObj(tagAnnoDocEvent& event);
  uint32_t RemoveObj(tagAnnoDocEvent& event, uint32_t& count);
  uint32_t RestoreObj(tagAnnoDocEvent& event, uint32_t& count);
  // Also marks the user's arrows and transient objects on the current page removed.
  uint32_t RemoveUserObj(tagAnnoDocEvent& event, uint32_t& count);
  uint32_t RestoreUserObj(tagAnnoDocEvent& event, uint32_t& count);
  // Shows the record's arrow (kind 6 or 7) as the page's only visible arrow, on top of the
  // others; for anything else nothing changes and the answer is 1, but AddArrow is reported.
  uint32_t AddArrow(tagAnnoDocEvent& event);
  uint32_t RemoveArrow(tagAnnoDocEvent& event);
  // Removes from the current page's arrows the given arrow, or the arrows a group holds.
  uint32_t RemoveArrowObj(CAnnoObj* object);
  // Appends the record's page and makes it current. A page whose id is listed is refused and
  // nothing changes.
  uint32_t AddPage(tagAnnoDocEvent& event);
  // Marks the record's page removed; when it is current, the next visible page (else the
  // previous) becomes current. The last visible page is never removed (1).
  uint32_t RemovePage(tagAnnoDocEvent& event);
  // Brings a removed page back and makes it current.
  uint32_t RestorePage(tagAnnoDocEvent& event);
  // Makes the listed, visible page current; 0 without report when it already is or is not
  // listed, 1 for a page marked removed.
  uint32_t SwitchPage(tagAnnoDocEvent& event);

  // ---- Pages by command ----
  // A new page through an undoable command; 1 at kMaxVisiblePages visible pages.
  uint32_t AddNewPage();
  // Removes the page through an undoable command, its arrows first; an id that is not listed
  // names the current page. 0 and nothing done when only one page is visible, 1 for a page
  // marked removed.
  uint32_t RemovePageById(uint32_t page_id);
  // Switch to the previous (next) visible page; 0 and nothing done at the first (last).
  uint32_t GoToPreviousPage();
  uint32_t GoToNextPage();
  uint32_t GoToPage(uint32_t page_id);

  // ---- Helpers for the commands and the PDU side ----
  // The listed page of that id, else the current page; null without a page list.
  CAnnoPage* ResolvePage(uint32_t page_id) const;
  // A record of a change made here: local user, document id and the given page.
  tagAnnoDocEvent MakeEvent(uint32_t page_id) const;
  // Owner fields := local user, this document, the current page. 1 without a current page.
  uint32_t StampObj(CAnnoObj& object) const;
  // Adds the object to the page without reporting (attach, collection, empty state, bounds).
  uint32_t InsertObj(CAnnoPage& page, CAnnoObj* object);
  // Marks arrows of the page removed: all of them (count goes up by the number newly marked), or
  // all not owned by owner (count goes up by every such arrow, hidden before or not). 0.
  uint32_t RemovePageArrows(CAnnoPage& page, uint32_t& count);
  uint32_t RemoveOthersArrows(CAnnoPage& page, uint32_t owner, uint32_t& count);
  // A new page for this document (local user, undo scope, the list's background), not listed.
  // Its id is the next one of the page counter that no shown page, no removed page the history
  // can still restore and no page of also_listed holds; a removed page that nothing can restore
  // any more leaves the list for it. Null (logged) when every id of the user is in use.
  CAnnoRefPtr<CAnnoPage> CreatePage(const CAnnoPages* also_listed = nullptr);
  CAnnoRefPtr<CAnnoPage> CreatePageWithId(uint32_t page_id) const;
  // Installs a new page list (a page-list sync). The page of current_page_id becomes current
  // when it is listed and visible, else the current page when the new list holds it, else the
  // first visible page. The local user's objects of the pages the new list leaves out, and their
  // history steps, move to that page. A list without any visible page is refused (1, nothing
  // changes). No event is reported.
  uint32_t ReplacePages(CAnnoRefPtr<CAnnoPages> pages, uint32_t current_page_id);

  // The local user's id changed: the document id takes the new user's upper bits, and the
  // factories, the user's arrow and the page list follow. The pages' result.
  uint32_t ChangeLocalUserId(uint32_t user_id);

  // ---- State ----
  uint32_t LocalUserId() const { return local_user_id_; }
  uint32_t Mode() const { return mode_; }
  uint32_t UndoScope() const { return undo_scope_; }
  const std::wstring& LocalUserName() const { return local_user_name_; }
  CAnnoPage* CurrentPage() const { return current_page_.Get(); }
  uint32_t CurrentPageId() const;
  CAnnoPages* Pages() const { return pages_.Get(); }
  CAnnoCmdStack* CmdStack() const { return cmd_stack_.get(); }
  CAnnoObjFactory& ObjFactory() { return obj_factory_; }
  CAnnoArrowFactory& ArrowFactory() { return arrow_factory_; }
  const std::vector<CAnnoDocObserver*>& Observers() const { return observers_; }

 protected:
  // The current page's objects, for the viewer's drawing.
  CAnnoObjs* CurrentObjects() const;

 private:
  enum class ViewFilter { kLocal, kRemote, kAll };

  uint32_t NotifyViews(ViewFilter filter, AnnoDocEventKind kind, const tagAnnoDocEvent& event);
  // The page being left loses its arrows and its transient objects.
  void LeaveCurrentPage();
  // Leaves the current page (when page is another) and makes page current.
  void SetCurrent(CAnnoPage& page);
  // The command an undo (redo) would run next, when it is a document command.
  const CAnnoDocCmd* NewestDocCmd(bool redo) const;
  uint32_t StepTowards(bool redo);
  uint32_t GoToNeighbour(bool next);
  void PutArrowOnTop(CAnnoPage& page, CAnnoObj& arrow);
  // Moves the local user's objects of from (a page about to go) onto to, removal marks kept, and
  // makes the history steps that name from name to.
  void CarryOwnObjects(CAnnoPage& from, CAnnoPage& to);

  std::vector<CAnnoDocObserver*> observers_;  // not owned
  uint32_t local_user_id_;
  uint32_t mode_;
  uint32_t undo_scope_;
  std::wstring local_user_name_;
  CAnnoRefPtr<CAnnoPage> current_page_;  // listed in pages_ as well
  CAnnoRefPtr<CAnnoPages> pages_;
  CAnnoObjFactory obj_factory_;
  CAnnoArrowFactory arrow_factory_;
  std::unique_ptr<CAnnoCmdStack> cmd_stack_;
};
