// The command entry and the received-PDU entries of the documents: DoCommand's code table, the
// checks every received record passes before it may change a document, and what each page,
// object, arrow and draw-request PDU does to the main and to the screen-share viewer document.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_doc_cmd.h"
#include "anno/doc/anno_pdu_data.h"
#include "anno/doc/anno_viewer_doc.h"
#include "engine/anno_log.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

using Cmd = AnnoDocCommand;

uint32_t NotHandled(uint8_t& handled) {
  handled = 0;
  return 0;
}

// ---- Command table ----------------------------------------------------------------------------

constexpr uint32_t kLastDocCommand = 46;

// The codes up to 46 for which DoCommand leaves the handled flag 0: those without an operation
// and the four removals that the views also run on paths of their own.
constexpr std::array<uint32_t, 14> kCodesLeftUnhandled = {16, 21, 22, 25, 26, 27, 28,
                                                          31, 32, 33, 34, 35, 36, 37};

constexpr bool DocCommandSetsHandled(uint32_t code) {
  return code <= kLastDocCommand &&
         std::find(kCodesLeftUnhandled.begin(), kCodesLeftUnhandled.end(), code) ==
             kCodesLeftUnhandled.end();
}

CAnnoObj* ObjectArgument(uintptr_t argument) { return reinterpret_cast<CAnnoObj*>(argument); }

// A user or page id handed as the argument; false (logged) when the value cannot be one.
bool IdArgument(uint32_t code, uintptr_t argument, uint32_t& id) {
  if (argument > std::numeric_limits<uint32_t>::max()) {
    ANNO_LOG_WARNING("[CAnnoDoc::DoCommand] code %u: argument 0x%llx is no 32-bit id", code,
                     static_cast<unsigned long long>(argument));
    return false;
  }
  id = static_cast<uint32_t>(argument);
  return true;
}

// ---- Object commands (0 to 3) -----------------------------------------------------------------

uint32_t RunObjectCommand(CAnnoDoc& doc, Cmd code, CAnnoObj* object) {
  if (object == nullptr || doc.CurrentPage() == nullptr) return kFailed;
  const uint32_t user = doc.LocalUserId();
  const uint32_t page_id = doc.CurrentPageId();
  switch (code) {
    case Cmd::kCreateAnnoObj:
      doc.StampObj(*object);
      return doc.ExecuteCommand(
          std::make_unique<CAnnoDocCmdCreateAnnoObj>(doc, object, user, page_id));
    case Cmd::kAddAnnoObj: {
      doc.StampObj(*object);
      auto command = std::make_unique<CAnnoDocCmdAddAnnoObj>(doc, object, user, page_id);
      // A fading stroke goes away by itself: there is nothing to undo. The stack runs the
      // command and drops it, answering 1.
      if (object->Kind() == AnnoObjKind::kFadePen) command->SetUndoable(false);
      return doc.ExecuteCommand(std::move(command));
    }
    case Cmd::kChangeAnnoObj:
      return doc.ExecuteCommand(
          std::make_unique<CAnnoDocCmdChangeAnnoObj>(doc, object, user, page_id));
    case Cmd::kRemoveAnnoObj:
      return doc.ExecuteCommand(
          std::make_unique<CAnnoDocCmdRemoveAnnoObj>(doc, object, user, page_id));
    default:
      return kFailed;
  }
}

// ---- Queries (6 to 13) ------------------------------------------------------------------------

// The topmost live member that accepts, or null.
template <typename Accepts>
CAnnoObj* TopmostLive(const CAnnoObjs& objects, Accepts accepts) {
  const CAnnoObjs::Members& members = objects.Entries();
  for (auto entry = members.rbegin(); entry != members.rend(); ++entry) {
    CAnnoObj& member = *entry->second;
    if (!member.IsRemoved() && accepts(member)) return &member;
  }
  return nullptr;
}

// A new group of every live member that accepts, in drawing order; null when none does.
template <typename Accepts>
CAnnoRefPtr<CAnnoObj> EveryLive(const CAnnoObjs& objects, Accepts accepts) {
  auto found = MakeAnnoRef<CAnnoObjs>();
  objects.ForEachMember([&](CAnnoObj& member) {
    if (!member.IsRemoved() && accepts(member)) found->AddObj(&member);
  });
  if (found->EntryCount() == 0) return nullptr;
  return found;
}

CAnnoObj* HitByPoint(Cmd code, const CAnnoObjs& objects, const tagAnnoPoint& point) {
  switch (code) {
    case Cmd::kHitTestAnnoObjBounds:
      return TopmostLive(objects, [&](const CAnnoObj& o) { return o.HitTestBounds(point); });
    case Cmd::kHitTestAnnoObjText:
      return TopmostLive(objects, [&](const CAnnoObj& o) { return o.HitTestShape(point); });
    default:
      return TopmostLive(objects, [&](const CAnnoObj& o) { return o.HitTestPoint(point); });
  }
}

CAnnoRefPtr<CAnnoObj> HitByRect(Cmd code, CAnnoPage& page, const tagAnnoRect& rect) {
  // Every rectangle query first asks whether the page has anything there at all; the content
  // bounds are brought up to date for it, so that an object moved a moment ago is still found.
  if (!page.IntersectsBounds(rect)) return nullptr;
  const CAnnoObjs& objects = *page.Objects();
  switch (code) {
    case Cmd::kHitTestAnnoObjRect:
      return objects.HitTestTopmostRect(rect);
    case Cmd::kHitTestArrowRect:
    case Cmd::kHitTestArrowRect2:
      return page.Arrows()->HitTestTopmostRect(rect);
    case Cmd::kSelectAnnoObjRect:
      return EveryLive(objects, [&](const CAnnoObj& o) { return o.HitTestRect(rect); });
    default:  // kSelectAnnoObjInRect
      return EveryLive(objects, [&](const CAnnoObj& o) { return o.IsInsideRect(rect); });
  }
}

bool IsPointQuery(Cmd code) {
  return code == Cmd::kHitTestAnnoObj || code == Cmd::kHitTestAnnoObjBounds ||
         code == Cmd::kHitTestAnnoObjText;
}

uint32_t RunQuery(CAnnoDoc& doc, Cmd code, tagAnnoDocQuery* query) {
  CAnnoPage* page = doc.CurrentPage();
  if (page == nullptr) return kFailed;
  if (query == nullptr) return kOk;  // nobody to answer
  query->answer = nullptr;
  if (IsPointQuery(code)) {
    if (query->point == nullptr) {
      ANNO_LOG_WARNING("[CAnnoDoc::DoCommand] query %u without a point",
                       static_cast<uint32_t>(code));
      return kFailed;
    }
    if (page->HitTestBounds(*query->point)) {
      CAnnoObj* hit = HitByPoint(code, *page->Objects(), *query->point);
      query->answer = CAnnoRefPtr<CAnnoObj>::AddRef(hit);
    }
    return kOk;
  }
  if (query->rect == nullptr) {
    ANNO_LOG_WARNING("[CAnnoDoc::DoCommand] query %u without a rectangle",
                     static_cast<uint32_t>(code));
    return kFailed;
  }
  query->answer = HitByRect(code, *page, *query->rect);
  return kOk;
}

// ---- Editing marks (14, 15, 17 to 20) ---------------------------------------------------------

tagAnnoDocEvent EditEvent(const CAnnoDoc& doc, CAnnoObj* object) {
  tagAnnoDocEvent event = doc.MakeEvent(doc.CurrentPageId());
  event.object = object;
  return event;
}

// Without an object the answer is 1, and the local views are told all the same (they redraw).
uint32_t MarkObjectEditing(CAnnoDoc& doc, CAnnoObj* object, bool editing) {
  if (doc.CurrentPage() == nullptr) return kFailed;
  const uint32_t result = object != nullptr ? CAnnoObjs::SetEditingMark(object, editing) : kFailed;
  const AnnoDocEventKind kind = editing ? AnnoDocEventKind::kBeginEditObj
                                        : AnnoDocEventKind::kEndEditObj;
  return result | doc.NotifyLocalViews(kind, EditEvent(doc, object));
}

// The page's own entry for the object (each member's, for a group) gets the mark. The answer is
// 1 whether or not the entry was found: the tools that send these codes do not look at it.
// The text frame's first flag byte is left alone: in this engine it says whether the frame
// carries text, and clearing it at the end of an edit would drop the text from the wire.
uint32_t MarkPageEntryEditing(CAnnoDoc& doc, CAnnoObj* object, bool editing, bool report) {
  CAnnoPage* page = doc.CurrentPage();
  if (page == nullptr || object == nullptr) return kFailed;
  page->Objects()->SetEditingMarkById(object, editing);
  uint32_t result = kFailed;
  if (report) {
    const AnnoDocEventKind kind = editing ? AnnoDocEventKind::kBeginEditPageObj
                                          : AnnoDocEventKind::kEndEditPageObj;
    result |= doc.NotifyLocalViews(kind, EditEvent(doc, object));
  }
  return result;
}

// ---- Arrows and transient objects (23, 24, 44) ------------------------------------------------

uint32_t AddArrowObj(CAnnoDoc& doc, CAnnoObj* arrow) {
  if (arrow == nullptr || doc.CurrentPage() == nullptr) return kFailed;
  doc.StampObj(*arrow);
  tagAnnoDocEvent event = EditEvent(doc, arrow);
  return doc.AddArrow(event);
}

uint32_t AddTransientObj(CAnnoDoc& doc, CAnnoObj* object) {
  CAnnoPage* page = doc.CurrentPage();
  if (object == nullptr || page == nullptr) return kFailed;
  doc.StampObj(*object);
  uint32_t result = kFailed;
  if (CAnnoObjs* transient = page->Transient()) {
    object->SetObserver(page);
    object->AttachObserver(page);
    result = transient->AddObj(object);
    page->MarkBoundsStale();
  }
  return result | doc.NotifyAllViews(AnnoDocEventKind::kAddTransientObj, EditEvent(doc, object));
}

// ---- Removals (25 to 28) ----------------------------------------------------------------------

// A new group of the page's live objects whose owner passes.
template <typename OwnerPasses>
CAnnoRefPtr<CAnnoObjs> LiveObjectsOf(const CAnnoPage& page, OwnerPasses passes) {
  auto group = MakeAnnoRef<CAnnoObjs>();
  page.Objects()->ForEachMember([&](CAnnoObj& member) {
    if (!member.IsRemoved() && passes(member.OwnerUserId())) group->AddObj(&member);
  });
  return group;
}

uint32_t RemoveByUser(CAnnoDoc& doc, Cmd code, uintptr_t argument) {
  CAnnoPage* page = doc.CurrentPage();
  if (page == nullptr) return kFailed;
  uint32_t user = 0;
  if (!IdArgument(static_cast<uint32_t>(code), argument, user)) return kFailed;
  const uint32_t page_id = doc.CurrentPageId();
  if (code == Cmd::kRemoveUserAnnoObj) {
    CAnnoRefPtr<CAnnoObjs> own =
        LiveObjectsOf(*page, [&](uint32_t owner) { return owner == user; });
    return doc.ExecuteCommand(
        std::make_unique<CAnnoDocCmdRemoveUserAnnoObj>(doc, own.Get(), user, page_id));
  }
  CAnnoRefPtr<CAnnoObjs> others =
      LiveObjectsOf(*page, [&](uint32_t owner) { return owner != user; });
  return doc.ExecuteCommand(
      std::make_unique<CAnnoDocCmdRemoveOthersAnnoObj>(doc, others.Get(), user, page_id));
}

uint32_t RemoveAll(CAnnoDoc& doc) {
  CAnnoPage* page = doc.CurrentPage();
  if (page == nullptr) return kFailed;
  uint32_t result = doc.RemoveArrowObj(page->Arrows());
  CAnnoRefPtr<CAnnoObjs> all = LiveObjectsOf(*page, [](uint32_t) { return true; });
  result |= doc.ExecuteCommand(std::make_unique<CAnnoDocCmdRemoveAllAnnoObj>(
      doc, all.Get(), doc.LocalUserId(), doc.CurrentPageId()));
  return result;
}

uint32_t RemoveAllByHost(CAnnoDoc& doc) {
  if (doc.CurrentPage() == nullptr) return kFailed;
  auto nothing = MakeAnnoRef<CAnnoObjs>();
  return doc.ExecuteCommand(std::make_unique<CAnnoDocCmdRemoveAllAnnoObjByHost>(
      doc, nothing.Get(), doc.LocalUserId(), doc.CurrentPageId()));
}

uint32_t HostNotice(CAnnoDoc& doc, Cmd code, uintptr_t argument) {
  uint32_t user = 0;
  if (!IdArgument(static_cast<uint32_t>(code), argument, user)) return kFailed;
  tagAnnoDocEvent event = doc.MakeEvent(doc.CurrentPageId());
  event.user_id = user;
  const AnnoDocEventKind kind = code == Cmd::kRemoveAllByHostNotice
                                    ? AnnoDocEventKind::kRemoveAllObjByHostNotice
                                    : AnnoDocEventKind::kRestoreAllObjByHostNotice;
  return doc.NotifyLocalViews(kind, event);
}

// ---- Pages (38 to 42) -------------------------------------------------------------------------

uint32_t PageCommand(CAnnoDoc& doc, Cmd code, uintptr_t argument) {
  if (code == Cmd::kAddAnnoPage) return doc.AddNewPage();
  if (code == Cmd::kPrevAnnoPage) return doc.GoToPreviousPage();
  if (code == Cmd::kNextAnnoPage) return doc.GoToNextPage();
  uint32_t page_id = 0;
  if (!IdArgument(static_cast<uint32_t>(code), argument, page_id)) return kFailed;
  return code == Cmd::kRemoveAnnoPage ? doc.RemovePageById(page_id) : doc.GoToPage(page_id);
}

uint32_t RunDocCommand(CAnnoDoc& doc, uint32_t raw_code, uintptr_t argument) {
  const auto code = static_cast<Cmd>(raw_code);
  switch (code) {
    case Cmd::kCreateAnnoObj:
    case Cmd::kAddAnnoObj:
    case Cmd::kChangeAnnoObj:
    case Cmd::kRemoveAnnoObj:
      return RunObjectCommand(doc, code, ObjectArgument(argument));
    case Cmd::kHitTestAnnoObj:
    case Cmd::kHitTestAnnoObjRect:
    case Cmd::kSelectAnnoObjRect:
    case Cmd::kHitTestArrowRect:
    case Cmd::kHitTestArrowRect2:
    case Cmd::kHitTestAnnoObjBounds:
    case Cmd::kSelectAnnoObjInRect:
    case Cmd::kHitTestAnnoObjText:
      return RunQuery(doc, code, reinterpret_cast<tagAnnoDocQuery*>(argument));
    case Cmd::kBeginEditAnnoObj:
    case Cmd::kEndEditAnnoObj:
      return MarkObjectEditing(doc, ObjectArgument(argument), code == Cmd::kBeginEditAnnoObj);
    case Cmd::kBeginEditPageAnnoObj:
    case Cmd::kMarkPageAnnoObj:
      return MarkPageEntryEditing(doc, ObjectArgument(argument), true,
                                  code == Cmd::kBeginEditPageAnnoObj);
    case Cmd::kEndEditPageAnnoObj:
    case Cmd::kUnmarkPageAnnoObj:
      return MarkPageEntryEditing(doc, ObjectArgument(argument), false,
                                  code == Cmd::kEndEditPageAnnoObj);
    case Cmd::kAddArrowObj:
      return AddArrowObj(doc, ObjectArgument(argument));
    case Cmd::kRemoveArrowObj:
      return doc.RemoveArrowObj(ObjectArgument(argument));
    case Cmd::kRemoveUserAnnoObj:
    case Cmd::kRemoveOthersAnnoObj:
      return RemoveByUser(doc, code, argument);
    case Cmd::kRemoveAllAnnoObj:
      return RemoveAll(doc);
    case Cmd::kRemoveAllAnnoObjByHost:
      return RemoveAllByHost(doc);
    case Cmd::kUndo:
      return doc.Undo();
    case Cmd::kRedo:
      return doc.Redo();
    case Cmd::kAddAnnoPage:
    case Cmd::kRemoveAnnoPage:
    case Cmd::kPrevAnnoPage:
    case Cmd::kNextAnnoPage:
    case Cmd::kGotoAnnoPage:
      return PageCommand(doc, code, argument);
    case Cmd::kClearUndoHistory:
      return doc.ClearUndoHistory();
    case Cmd::kAddTransientAnnoObj:
      return AddTransientObj(doc, ObjectArgument(argument));
    case Cmd::kRemoveAllByHostNotice:
    case Cmd::kRestoreAllByHostNotice:
      return HostNotice(doc, code, argument);
  }
  return kOk;  // codes without an operation
}

// ---- Checks of received records ---------------------------------------------------------------

struct tagPduName {
  uint32_t type;
  const char* name;
};

constexpr tagPduName kPduNames[] = {
    {kAnnoPduDocRequestDraw, "DocRequestDraw"},
    {kAnnoPduDocRequestDrawAck, "DocRequestDrawAck"},
    {kAnnoPduAddPage, "AddPage"},
    {kAnnoPduRemovePage, "RemovePage"},
    {kAnnoPduRestorePage, "RestorePage"},
    {kAnnoPduSwitchWhiteboard, "SwitchWhiteboard"},
    {kAnnoPduSyncPage, "SyncPage"},
    {kAnnoPduAddObj, "AddObj"},
    {kAnnoPduAddObjAck, "AddObjAck"},
    {kAnnoPduRemoveObj, "RemoveObj"},
    {kAnnoPduRestoreObj, "RestoreObj"},
    {kAnnoPduRemoveUserObj, "RemoveUserObj"},
    {kAnnoPduRestoreUserObj, "RestoreUserObj"},
    {kAnnoPduRemoveOthersObj, "RemoveOthersObj"},
    {kAnnoPduRestoreOthersObj, "RestoreOthersObj"},
    {kAnnoPduRemoveAllObj, "RemoveAllObj"},
    {kAnnoPduRestoreAllObj, "RestoreAllObj"},
    {kAnnoPduRemoveAllObjByHost, "RemoveAllObjByHost"},
    {kAnnoPduRestoreAllObjByHost, "RestoreAllObjByHost"},
    {kAnnoPduAddArrow, "AddArrow"},
    {kAnnoPduRemoveArrow, "RemoveArrow"},
    {kAnnoPduChangeArrow, "ChangeArrow"},
};

const char* PduName(uint32_t type) {
  for (const tagPduName& entry : kPduNames) {
    if (entry.type == type) return entry.name;
  }
  return "PDU";
}

// One received record under inspection, for the checks and their log lines.
struct tagPduCheck {
  const char* method;  // "Class::Method" of the log line
  uint32_t type;
  const tagAnnoPduData& data;
};

// Logs why the record is refused.
void Refuse(const tagPduCheck& check, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

void Refuse(const tagPduCheck& check, const char* format, ...) {
  char reason[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(reason, sizeof(reason), format, args);
  va_end(args);
  ANNO_LOG_WARNING("[%s] %s from user {E}%u{/E} refused: %s", check.method, PduName(check.type),
                   check.data.user_id, reason);
}

bool MissingData(const char* method, uint32_t type, const tagAnnoPduData* data) {
  if (data != nullptr) return false;
  ANNO_LOG_WARNING("[%s] %s without its data", method, PduName(type));
  return true;
}

// User ids 0 and 0xFFFFFFFF name nobody.
bool IsPlausibleUser(uint32_t user_id) { return user_id != 0 && user_id != kAnnoDocNoUser; }

bool SenderIsPlausible(const tagPduCheck& check) {
  if (IsPlausibleUser(check.data.user_id)) return true;
  Refuse(check, "no such user");
  return false;
}

bool IdsAreBounded(const tagPduCheck& check) {
  if (check.data.object_ids.size() <= kAnnoPduMaxObjectIds) return true;
  Refuse(check, "%zu object ids, at most %zu are taken", check.data.object_ids.size(),
             kAnnoPduMaxObjectIds);
  return false;
}

bool NameIsBounded(const tagPduCheck& check, const std::wstring& name, const char* what) {
  if (name.size() <= kAnnoPduMaxNameLength) return true;
  Refuse(check, "%s of %zu units, at most %zu are taken", what, name.size(),
             kAnnoPduMaxNameLength);
  return false;
}

bool PageIdIsSet(const tagPduCheck& check) {
  if (check.data.page_id != kAnnoDocNoPage) return true;
  Refuse(check, "no page id");
  return false;
}

// The page must be one of ours: a change meant for a page we do not know would otherwise land
// on whatever page happens to be current.
CAnnoPage* ListedPage(const tagPduCheck& check, const CAnnoDoc& doc) {
  CAnnoPage* page = doc.Pages() != nullptr ? doc.Pages()->FindPage(check.data.page_id) : nullptr;
  if (page == nullptr) Refuse(check, "page 0x%08x is not listed", check.data.page_id);
  return page;
}

// The page an object change is made on: the one the record names, else the current page. A
// participant who draws before our page list has reached it names a page of its own; its objects
// belong on the page everyone sees. Such a change only ever touches the sender's own objects.
CAnnoPage* PageForObjChange(const tagPduCheck& check, const CAnnoDoc& doc) {
  if (doc.Pages() == nullptr) {
    Refuse(check, "the document has no page list");
    return nullptr;
  }
  if (CAnnoPage* listed = doc.Pages()->FindPage(check.data.page_id)) return listed;
  CAnnoPage* current = doc.CurrentPage();
  if (current == nullptr) {
    Refuse(check, "page 0x%08x is not listed and no page is current", check.data.page_id);
    return nullptr;
  }
  ANNO_LOG_INFO("[%s] %s from user {E}%u{/E} names page 0x%08x, which is not listed; applied to "
                "the current page 0x%08x",
                check.method, PduName(check.type), check.data.user_id, check.data.page_id,
                current->GetPageId());
  return current;
}

// The kinds a received object may have on a page: every class's but the group's (the wire
// never carries a group) and the arrows' (they have their own collection and PDUs).
constexpr AnnoObjKind kPageObjKinds[] = {
    AnnoObjKind::kPen,
    AnnoObjKind::kSmoothPen,
    AnnoObjKind::kHighlighter,
    AnnoObjKind::kTextbox,
    AnnoObjKind::kAutoLine,
    AnnoObjKind::kAutoArrow1,
    AnnoObjKind::kAutoArrow2,
    AnnoObjKind::kAutoRectangle,
    AnnoObjKind::kAutoRoundedRectangle,
    AnnoObjKind::kAutoEllipse,
    AnnoObjKind::kAutoDoubleArrow,
    AnnoObjKind::kAutoDiamond,
    AnnoObjKind::kStamp1,
    AnnoObjKind::kStamp2,
    AnnoObjKind::kStamp3,
    AnnoObjKind::kThicknessScribble,
    AnnoObjKind::kStamp4,
    AnnoObjKind::kStamp5,
    AnnoObjKind::kStamp6,
    AnnoObjKind::kFadePen,
    AnnoObjKind::kAutoTriangle,
};

bool IsPageObjKind(AnnoObjKind kind) {
  return std::find(std::begin(kPageObjKinds), std::end(kPageObjKinds), kind) !=
         std::end(kPageObjKinds);
}

bool IsArrowKind(AnnoObjKind kind) {
  return kind == AnnoObjKind::kArrow || kind == AnnoObjKind::kWindowArrow;
}

// An object for a page's object collection: of a page object kind, with an id.
bool ObjectIsAddable(const tagPduCheck& check) {
  const CAnnoObj* object = check.data.object.Get();
  if (object == nullptr) {
    Refuse(check, "no object");
    return false;
  }
  const AnnoObjKind kind = object->Kind();
  if (!IsPageObjKind(kind)) {
    Refuse(check, "an object of kind %u does not go onto a page",
               static_cast<uint32_t>(kind));
    return false;
  }
  if (object->GetObjId() == CAnnoObjId::kUnsetObjId) {
    Refuse(check, "the object has no id");
    return false;
  }
  return true;
}

bool ObjectIsArrow(const tagPduCheck& check) {
  const CAnnoObj* object = check.data.object.Get();
  if (object != nullptr && IsArrowKind(object->Kind())) return true;
  Refuse(check, "no arrow (kind %u)",
             object == nullptr ? 0xFFFFFFFFu : static_cast<uint32_t>(object->Kind()));
  return false;
}

// A page list we can take over whole: bounded, every id set and listed once, marks 0 or 1,
// names bounded.
bool PageEntriesAreSound(const tagPduCheck& check) {
  const std::vector<tagAnnoPageEntry>& entries = check.data.page_entries;
  if (entries.size() > kAnnoPduMaxPageEntries) {
    Refuse(check, "%zu pages, at most %zu are taken", entries.size(),
               kAnnoPduMaxPageEntries);
    return false;
  }
  std::set<uint32_t> seen;
  for (const tagAnnoPageEntry& entry : entries) {
    if (entry.page_id == kAnnoDocNoPage || !seen.insert(entry.page_id).second) {
      Refuse(check, "page id 0x%08x unset or listed twice", entry.page_id);
      return false;
    }
    if (entry.removed > 1) {
      Refuse(check, "page 0x%08x has removed mark %u", entry.page_id,
                 static_cast<uint32_t>(entry.removed));
      return false;
    }
    if (!NameIsBounded(check, entry.name, "a page name")) return false;
  }
  return true;
}

// The record of a received change: received, and the sender's user, document and page.
tagAnnoDocEvent ReceivedEvent(const tagAnnoPduData& data) {
  tagAnnoDocEvent event;
  event.received = 1;
  event.user_id = data.user_id;
  event.doc_id = data.doc_id;
  event.page_id = data.page_id;
  return event;
}

tagAnnoDocEvent ReceivedIdsEvent(const tagAnnoPduData& data) {
  tagAnnoDocEvent event = ReceivedEvent(data);
  event.object_ids = data.object_ids;
  return event;
}

// ---- Received page PDUs -----------------------------------------------------------------------

bool IsPagePdu(uint32_t type) { return type >= kAnnoPduAddPage && type <= kAnnoPduSyncPage; }

// An AddPage naming a page we have already shows that page: a second page under one id could
// never be reached. A page of that id marked removed stays removed (refused): the sender cannot
// have meant to add a page again that somebody has since taken away.
uint32_t AddReceivedPage(CAnnoDoc& doc, const tagPduCheck& check) {
  if (!PageIdIsSet(check) || !NameIsBounded(check, check.data.page_name, "the page name")) {
    return kFailed;
  }
  if (doc.Pages() == nullptr) return kFailed;
  tagAnnoDocEvent event = ReceivedEvent(check.data);
  if (const CAnnoPage* listed = doc.Pages()->FindPage(check.data.page_id)) {
    if (listed->IsRemoved()) {
      Refuse(check, "page 0x%08x is listed and marked removed", check.data.page_id);
      return kFailed;
    }
    ANNO_LOG_INFO("[CAnnoDoc::HandlePdu] AddPage: page 0x%08x is listed already; showing it",
                  check.data.page_id);
    return doc.SwitchPage(event);
  }
  CAnnoRefPtr<CAnnoPage> page = doc.CreatePageWithId(check.data.page_id);
  page->SetName(check.data.page_name);
  event.page = page.Get();
  return doc.AddPage(event);
}

// Rebuilds the page list from the sender's: listed pages are carried over (with their objects),
// unknown ones created. Everything is planned before the old list is touched, so a failure can
// leave nothing half done. A current page is always left: the sender's, else ours when it is
// still shown, else the first shown page, else (the list shows nothing) a new page of our own.
uint32_t SyncReceivedPages(CAnnoDoc& doc, const tagPduCheck& check) {
  if (!PageEntriesAreSound(check)) return kFailed;
  CAnnoPages* old_pages = doc.Pages();
  if (old_pages == nullptr) return kFailed;

  struct tagPlannedPage {
    CAnnoRefPtr<CAnnoPage> page;
    const tagAnnoPageEntry* entry;
    bool carried;
  };
  std::vector<tagPlannedPage> plan;
  plan.reserve(check.data.page_entries.size());
  for (const tagAnnoPageEntry& entry : check.data.page_entries) {
    if (CAnnoPage* listed = old_pages->FindPage(entry.page_id)) {
      plan.push_back({CAnnoRefPtr<CAnnoPage>::AddRef(listed), &entry, true});
    } else {
      plan.push_back({doc.CreatePageWithId(entry.page_id), &entry, false});
    }
  }

  auto pages = MakeAnnoRef<CAnnoPages>();
  // The background given to new pages belongs to the document, not to the sender's list.
  pages->SetBackground(old_pages->Color(), old_pages->FloatValue());
  for (const tagPlannedPage& planned : plan) {
    // A carried page leaves the old list first: the old list detaches what it still holds.
    if (planned.carried) old_pages->Take(planned.entry->page_id);
    planned.page->SetRemoved(planned.entry->removed != 0);
    planned.page->SetName(planned.entry->name);
    planned.page->SetObserver(&doc);
    pages->Append(planned.page.Get());
  }
  if (pages->PagesShown() == 0) {
    ANNO_LOG_INFO("[CAnnoDoc::HandlePdu] SyncPage of %zu pages shows none; adding a page",
                  plan.size());
    CAnnoRefPtr<CAnnoPage> fresh = doc.CreatePage(pages.Get());
    if (!fresh) return kFailed;
    fresh->SetObserver(&doc);
    pages->Append(fresh.Get());
  }
  return doc.ReplacePages(std::move(pages), check.data.page_id);
}

uint32_t ApplyPagePdu(CAnnoDoc& doc, const tagPduCheck& check) {
  if (!SenderIsPlausible(check)) return kFailed;
  if (check.type == kAnnoPduAddPage) return AddReceivedPage(doc, check);
  if (check.type == kAnnoPduSyncPage) return SyncReceivedPages(doc, check);
  if (ListedPage(check, doc) == nullptr) return kFailed;
  tagAnnoDocEvent event = ReceivedEvent(check.data);
  switch (check.type) {
    case kAnnoPduRemovePage:
      return doc.RemovePage(event);
    case kAnnoPduRestorePage:
      return doc.RestorePage(event);
    default:  // kAnnoPduSwitchWhiteboard
      return doc.SwitchPage(event);
  }
}

// What the views show of undo and paging, to tell them only what a page PDU changed.
struct tagPagingState {
  bool can_undo;
  bool can_redo;
  uint32_t page_number;
  uint32_t page_count;
};

tagPagingState PagingStateOf(const CAnnoDoc& doc) {
  return {doc.CanUndo(), doc.CanRedo(),
          doc.CurrentPage() != nullptr ? doc.CurrentPage()->PageNumber() : 0,
          doc.Pages() != nullptr ? doc.Pages()->PagesShown() : 0};
}

uint32_t NotifyPagingChanges(CAnnoDoc& doc, const tagPagingState& before) {
  const tagPagingState after = PagingStateOf(doc);
  uint32_t flags = 0;
  if (after.can_undo != before.can_undo || after.can_redo != before.can_redo) {
    flags |= CAnnoDoc::kNotifyUndoState;
  }
  if (after.page_number != before.page_number || after.page_count != before.page_count) {
    flags |= CAnnoDoc::kNotifyPageNumber;
  }
  return flags == 0 ? kOk : doc.NotifyUndoState(flags);
}

// ---- Received object and arrow PDUs -----------------------------------------------------------

// The object and arrow PDUs the main document applies. Acknowledgements are the viewer
// document's; the removal of the others' objects is not applied by a document.
constexpr uint32_t kMainDocObjPdus[] = {
    kAnnoPduAddObj,        kAnnoPduRemoveObj,          kAnnoPduRestoreObj,
    kAnnoPduRemoveUserObj, kAnnoPduRestoreUserObj,     kAnnoPduRemoveAllObj,
    kAnnoPduRestoreAllObj, kAnnoPduRemoveAllObjByHost, kAnnoPduRestoreAllObjByHost,
    kAnnoPduAddArrow,      kAnnoPduRemoveArrow,        kAnnoPduChangeArrow,
};

bool IsMainDocObjPdu(uint32_t type) {
  return std::find(std::begin(kMainDocObjPdus), std::end(kMainDocObjPdus), type) !=
         std::end(kMainDocObjPdus);
}

// Tells the sender (through the remote views) that object is on page now. The record is our
// own (received 0): the acknowledgement goes out, it does not come in.
uint32_t AcknowledgeObj(CAnnoDoc& doc, const tagAnnoPduData& data, const CAnnoPage& page,
                        CAnnoObj& object) {
  tagAnnoDocEvent ack = doc.MakeEvent(page.GetPageId());
  ack.ack_time = data.time_stamp;
  ack.target_user_id = data.user_id;
  ack.object = &object;
  ack.object_ids = {object.GetObjId()};
  return doc.NotifyRemoteViews(AnnoDocEventKind::kAddObjAck, ack);
}

// A received object goes onto its page once. The same object again (the sender repeated the PDU,
// or its id came round again) is acknowledged but not added: adding it would replace, and
// possibly bring back, what the page already holds under that id. The object, the local views'
// record and the acknowledgement name the page that holds it, which is not the record's page when
// that one is not ours.
uint32_t AddReceivedObj(CAnnoDoc& doc, CAnnoPage& page, const tagPduCheck& check) {
  if (!ObjectIsAddable(check)) return kFailed;
  const tagAnnoPduData& data = check.data;
  CAnnoObj& object = *data.object;
  const uint32_t id = AnnoObjIdWithAuthor(object.GetObjId(), data.user_id);
  if (CAnnoObj* held = page.Objects()->FindObj(data.user_id, id)) {
    ANNO_LOG_INFO("[CAnnoDoc::HandleObjPdu] AddObj: object 0x%08x of user {E}%u{/E} is on page "
                  "0x%08x already; acknowledged, not added again",
                  id, data.user_id, page.GetPageId());
    return AcknowledgeObj(doc, data, page, *held);
  }
  object.SetOwner(data.user_id, data.doc_id, page.GetPageId());
  tagAnnoDocEvent event = ReceivedEvent(data);
  event.page_id = page.GetPageId();
  event.object = &object;
  const uint32_t result = doc.AddObj(event);
  // Only what the page really took is acknowledged: the sender stops showing its own copy then.
  if (page.Objects()->FindObj(data.user_id, id) != &object) return result | kFailed;
  return result | AcknowledgeObj(doc, data, page, object);
}

// The record of a received arrow, stamped from the PDU and the page it is shown on.
tagAnnoDocEvent ReceivedArrowEvent(const tagPduCheck& check, const CAnnoPage& page) {
  const tagAnnoPduData& data = check.data;
  data.object->SetOwner(data.user_id, data.doc_id, page.GetPageId());
  tagAnnoDocEvent event = ReceivedEvent(data);
  event.page_id = page.GetPageId();
  event.object = data.object.Get();
  return event;
}

uint32_t AddReceivedArrow(CAnnoDoc& doc, const CAnnoPage& page, const tagPduCheck& check) {
  if (!ObjectIsArrow(check)) return kFailed;
  tagAnnoDocEvent event = ReceivedArrowEvent(check, page);
  return doc.AddArrow(event);
}

// The reader has already brought the sender's arrow up to date; the local views redraw it.
uint32_t ChangeReceivedArrow(CAnnoDoc& doc, const CAnnoPage& page, const tagPduCheck& check) {
  if (!ObjectIsArrow(check)) return kFailed;
  return doc.NotifyAllViews(AnnoDocEventKind::kChangeArrow, ReceivedArrowEvent(check, page));
}

uint32_t ApplyObjPdu(CAnnoDoc& doc, const tagPduCheck& check) {
  if (!SenderIsPlausible(check) || !IdsAreBounded(check)) return kFailed;
  const tagAnnoPduData& data = check.data;
  uint8_t handled = 0;
  if (check.type == kAnnoPduRemoveAllObjByHost) {
    return doc.CAnnoDoc::DoCommand(static_cast<uint32_t>(Cmd::kRemoveAllByHostNotice),
                                   data.user_id, handled);
  }
  if (check.type == kAnnoPduRestoreAllObjByHost) {
    return doc.CAnnoDoc::DoCommand(static_cast<uint32_t>(Cmd::kRestoreAllByHostNotice),
                                   data.user_id, handled);
  }
  CAnnoPage* page = PageForObjChange(check, doc);
  if (page == nullptr) return kFailed;
  tagAnnoDocEvent event = ReceivedIdsEvent(data);
  event.page_id = page->GetPageId();
  uint32_t count = 0;
  switch (check.type) {
    case kAnnoPduAddObj:
      return AddReceivedObj(doc, *page, check);
    case kAnnoPduRemoveObj:
    case kAnnoPduRemoveAllObj:
      return doc.RemoveObj(event, count);
    case kAnnoPduRestoreObj:
    case kAnnoPduRestoreAllObj:
      return doc.RestoreObj(event, count);
    case kAnnoPduRemoveUserObj:
      return doc.RemoveUserObj(event, count);
    case kAnnoPduRestoreUserObj:
      return doc.RestoreUserObj(event, count);
    case kAnnoPduAddArrow:
      return AddReceivedArrow(doc, *page, check);
    case kAnnoPduRemoveArrow:
      return doc.RemoveArrow(event);
    default:  // kAnnoPduChangeArrow
      return ChangeReceivedArrow(doc, *page, check);
  }
}

}  // namespace

// ---- Main document ----------------------------------------------------------------------------

uint32_t CAnnoDoc::DoCommand(uint32_t code, uintptr_t argument, uint8_t& handled) {
  const bool could_undo = CanUndo();
  const bool could_redo = CanRedo();
  handled = DocCommandSetsHandled(code) ? 1 : 0;
  const uint32_t result = RunDocCommand(*this, code, argument);
  const bool undo_changed = CanUndo() != could_undo || CanRedo() != could_redo;
  return result | NotifyUndoState(undo_changed ? kNotifyUndoState | kNotifyModified
                                               : kNotifyModified);
}

uint32_t CAnnoDoc::HandleDrawPdu(uint32_t pdu_type, const tagAnnoPduData* data,
                                 uint8_t& handled) {
  if (pdu_type != kAnnoPduDocRequestDraw) return NotHandled(handled);
  handled = 1;
  if (MissingData("CAnnoDoc::HandleDrawPdu", pdu_type, data)) return kFailed;
  const tagPduCheck check{"CAnnoDoc::HandleDrawPdu", pdu_type, *data};
  if (!SenderIsPlausible(check)) return kFailed;
  uint32_t result = NotifyDrawRequested();
  // The answer and our page list, both meant for the one who asked.
  tagAnnoDocEvent reply = MakeEvent(CurrentPageId());
  reply.user_name = LocalUserName();
  reply.target_user_id = data->user_id;
  reply.reply_state = 1;
  reply.page = Pages();
  result |= NotifyRemoteViews(AnnoDocEventKind::kDocRequestDrawAck, reply);
  result |= NotifyRemoteViews(AnnoDocEventKind::kSyncPage, reply);
  return result;
}

uint32_t CAnnoDoc::HandlePdu(uint32_t pdu_type, const tagAnnoPduData* data, uint8_t& handled) {
  if (!IsPagePdu(pdu_type)) return NotHandled(handled);
  handled = 1;
  if (MissingData("CAnnoDoc::HandlePdu", pdu_type, data)) return kFailed;
  const tagPagingState before = PagingStateOf(*this);
  const uint32_t result = ApplyPagePdu(*this, {"CAnnoDoc::HandlePdu", pdu_type, *data});
  return result | NotifyPagingChanges(*this, before);
}

uint32_t CAnnoDoc::HandleObjPdu(uint32_t pdu_type, const tagAnnoPduData* data,
                                uint8_t& handled) {
  if (!IsMainDocObjPdu(pdu_type)) return NotHandled(handled);
  handled = 1;
  if (MissingData("CAnnoDoc::HandleObjPdu", pdu_type, data)) return kFailed;
  return ApplyObjPdu(*this, {"CAnnoDoc::HandleObjPdu", pdu_type, *data});
}

// ---- Screen-share viewer document -------------------------------------------------------------

uint32_t CAnnoScreenShareViewerDoc::DoCommand(uint32_t code, uintptr_t argument,
                                              uint8_t& handled) {
  if (code != static_cast<uint32_t>(Cmd::kAddAnnoObj)) return NotHandled(handled);
  // The code is ours whatever becomes of it, as in the main document: a caller must not offer
  // the same stroke elsewhere because this one had no object.
  handled = 1;
  return AddPendingObj(ObjectArgument(argument));
}

uint32_t CAnnoScreenShareViewerDoc::HandleDrawPdu(uint32_t pdu_type,
                                                  const tagAnnoPduData* data,
                                                  uint8_t& handled) {
  if (pdu_type != kAnnoPduDocRequestDrawAck) return NotHandled(handled);
  handled = 1;
  const char* method = "CAnnoScreenShareViewerDoc::HandleDrawPdu";
  if (MissingData(method, pdu_type, data)) return kFailed;
  const tagPduCheck check{method, pdu_type, *data};
  if (!SenderIsPlausible(check) || !NameIsBounded(check, data->user_name, "the user name")) {
    return kFailed;
  }
  // The views scale by it: it must be a number they can divide by.
  if (!std::isfinite(data->scale) || data->scale <= 0.0f || data->scale > kAnnoPduMaxScale) {
    Refuse(check, "scale %g", static_cast<double>(data->scale));
    return kFailed;
  }
  tagAnnoDocEvent event;
  event.received = 1;
  event.user_id = data->user_id;
  event.doc_id = data->doc_id;
  event.page_id = kAnnoDocNoPage;
  event.user_name = data->user_name;
  event.reply_state = data->reply_state;
  event.scale = data->scale;
  return OnDrawAck(event);
}

uint32_t CAnnoScreenShareViewerDoc::HandleObjPdu(uint32_t pdu_type, const tagAnnoPduData* data,
                                                 uint8_t& handled) {
  if (pdu_type != kAnnoPduAddObjAck) return NotHandled(handled);
  handled = 1;
  const char* method = "CAnnoScreenShareViewerDoc::HandleObjPdu";
  if (MissingData(method, pdu_type, data)) return kFailed;
  const tagPduCheck check{method, pdu_type, *data};
  if (!SenderIsPlausible(check) || !IdsAreBounded(check)) return kFailed;
  // The page id is the presenter's and need not be ours: the pending objects are looked for on
  // the current page then.
  tagAnnoDocEvent event = ReceivedIdsEvent(*data);
  event.ack_time = data->time_stamp;
  event.ack_value = data->value;
  return OnObjAck(event);
}
