// Document events: the kinds a classic document reports to its views, the record that travels
// with each, and the routing rule that decides which views (local, remote) receive it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "anno/doc/anno_pages.h"

class CAnnoObj;
class CAnnoPage;
class CAnnoLineFormat;
class CAnnoFillFormat;
class CAnnoTextFrame;

// The kinds 0 to 35. Kinds 0 to 10 and 20 to 30 are also the kinds of the PDUs the remote view
// builds; the others never leave the participant.
enum class AnnoDocEventKind : uint32_t {
  kDocRequestDraw = 0,
  kDocRequestDrawAck = 1,
  kAddPage = 2,
  kRemovePage = 3,
  kRestorePage = 4,
  kSwitchWhiteboard = 5,
  kSyncPage = 6,
  kAddObj = 7,
  kAddObjAck = 8,
  kRemoveObj = 9,
  kRestoreObj = 10,
  kUnused11 = 11,
  kUnused12 = 12,
  kBeginEditObj = 13,
  kEndEditObj = 14,
  kBeginEditPageObj = 15,
  kEndEditPageObj = 16,
  kChangeObj = 17,
  kUndoChangeObj = 18,
  kRedoChangeObj = 19,
  kAddArrow = 20,
  kRemoveArrow = 21,
  kChangeArrow = 22,
  kRemoveUserObj = 23,
  kRestoreUserObj = 24,
  kRemoveOthersObj = 25,
  kRestoreOthersObj = 26,
  kRemoveAllObj = 27,
  kRestoreAllObj = 28,
  kRemoveAllObjByHost = 29,
  kRestoreAllObjByHost = 30,
  kUnused31 = 31,
  kUnused32 = 32,
  kAddTransientObj = 33,
  kRemoveAllObjByHostNotice = 34,
  kRestoreAllObjByHostNotice = 35,
};

inline constexpr uint32_t kAnnoDocEventKindCount = 36;

// Values that mean "none" in a record.
inline constexpr uint32_t kAnnoDocNoUser = 0xFFFFFFFF;
inline constexpr uint32_t kAnnoDocNoDoc = 0xFFFFFFFF;
inline constexpr uint32_t kAnnoDocNoPage = 0xFFFFFFFF;

// The record of one document event. Every record starts from these defaults and is then filled.
// The pointers are not owned: they name things the document or the command holds for the length
// of the report, and a view that keeps one beyond OnDocEvent must take its own reference.
struct tagAnnoDocEvent {
  uint32_t received = 0;     // 1: the change came from another participant's PDU
  uint32_t ack_time = 0;     // AddObjAck: the acknowledged AddObj PDU's time stamp (ms)
  uint32_t ack_value = 0;    // a second value an acknowledgement carries
  uint32_t user_id = kAnnoDocNoUser;  // the acting user
  uint32_t doc_id = kAnnoDocNoDoc;
  uint32_t page_id = kAnnoDocNoPage;  // the page the change belongs to
  std::wstring user_name;
  uint32_t target_user_id = kAnnoDocNoUser;  // the one participant a reply is meant for
  uint32_t reply_state = 0;  // 1 in the DocRequestDrawAck this document sends
  float scale = 1.0f;        // a received DocRequestDrawAck: its sender's display scale
  CAnnoObj* object = nullptr;
  std::vector<uint32_t> object_ids;
  // A changed object's records (filled by the change command only).
  CAnnoLineFormat* line_format = nullptr;
  CAnnoFillFormat* fill_format = nullptr;
  CAnnoTextFrame* text_frame = nullptr;
  CAnnoPage* page = nullptr;  // the page, or for a page-list sync the CAnnoPages
  std::vector<tagAnnoPageEntry> page_entries;

  bool IsReceived() const { return received != 0; }
};

// Which views an event goes to.
enum class AnnoDocAudience : uint8_t {
  kAllViews,
  kLocalViews,
  kRemoteViews,
};

struct tagAnnoDocEventInfo {
  AnnoDocEventKind kind;
  const char* name;           // for log lines
  AnnoDocAudience audience;   // who hears of a change made here
};

// One row per kind, in kind order. Kinds the document never reports (11, 12, 31, 32) keep the
// general audience.
inline constexpr std::array<tagAnnoDocEventInfo, kAnnoDocEventKindCount> kAnnoDocEventTable{{
    {AnnoDocEventKind::kDocRequestDraw, "DocRequestDraw", AnnoDocAudience::kRemoteViews},
    {AnnoDocEventKind::kDocRequestDrawAck, "DocRequestDrawAck", AnnoDocAudience::kRemoteViews},
    {AnnoDocEventKind::kAddPage, "AddPage", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kRemovePage, "RemovePage", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kRestorePage, "RestorePage", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kSwitchWhiteboard, "SwitchWhiteboard", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kSyncPage, "SyncPage", AnnoDocAudience::kRemoteViews},
    {AnnoDocEventKind::kAddObj, "AddObj", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kAddObjAck, "AddObjAck", AnnoDocAudience::kRemoteViews},
    {AnnoDocEventKind::kRemoveObj, "RemoveObj", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kRestoreObj, "RestoreObj", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kUnused11, "Unused11", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kUnused12, "Unused12", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kBeginEditObj, "BeginEditObj", AnnoDocAudience::kLocalViews},
    {AnnoDocEventKind::kEndEditObj, "EndEditObj", AnnoDocAudience::kLocalViews},
    {AnnoDocEventKind::kBeginEditPageObj, "BeginEditPageObj", AnnoDocAudience::kLocalViews},
    {AnnoDocEventKind::kEndEditPageObj, "EndEditPageObj", AnnoDocAudience::kLocalViews},
    {AnnoDocEventKind::kChangeObj, "ChangeObj", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kUndoChangeObj, "UndoChangeObj", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kRedoChangeObj, "RedoChangeObj", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kAddArrow, "AddArrow", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kRemoveArrow, "RemoveArrow", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kChangeArrow, "ChangeArrow", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kRemoveUserObj, "RemoveUserObj", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kRestoreUserObj, "RestoreUserObj", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kRemoveOthersObj, "RemoveOthersObj", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kRestoreOthersObj, "RestoreOthersObj", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kRemoveAllObj, "RemoveAllObj", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kRestoreAllObj, "RestoreAllObj", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kRemoveAllObjByHost, "RemoveAllObjByHost", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kRestoreAllObjByHost, "RestoreAllObjByHost", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kUnused31, "Unused31", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kUnused32, "Unused32", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kAddTransientObj, "AddTransientObj", AnnoDocAudience::kAllViews},
    {AnnoDocEventKind::kRemoveAllObjByHostNotice, "RemoveAllObjByHostNotice",
     AnnoDocAudience::kLocalViews},
    {AnnoDocEventKind::kRestoreAllObjByHostNotice, "RestoreAllObjByHostNotice",
     AnnoDocAudience::kLocalViews},
}};

// The table is indexed by kind: every row must sit at its own kind's index.
inline constexpr bool AnnoDocEventTableIsInKindOrder() {
  for (uint32_t index = 0; index < kAnnoDocEventKindCount; ++index) {
    if (static_cast<uint32_t>(kAnnoDocEventTable[index].kind) != index) return false;
  }
  return true;
}
static_assert(AnnoDocEventTableIsInKindOrder());

inline constexpr bool AnnoDocEventKindIsValid(AnnoDocEventKind kind) {
  return static_cast<uint32_t>(kind) < kAnnoDocEventKindCount;
}

inline constexpr const char* AnnoDocEventName(AnnoDocEventKind kind) {
  return AnnoDocEventKindIsValid(kind) ? kAnnoDocEventTable[static_cast<uint32_t>(kind)].name
                                       : "Unknown";
}

// The kinds the remote view turns into PDUs.
inline constexpr bool AnnoDocEventIsPduKind(AnnoDocEventKind kind) {
  const auto value = static_cast<uint32_t>(kind);
  return value <= 10 || (value >= 20 && value <= 30);
}

// The routing rule: a received change is shown by the local views only and never goes back out
// (a remote view would send it to the participants again, and arrows would ping-pong between two
// of them for ever); a change made here goes to the audience of its kind. Unknown kinds go to the
// local views only.
inline constexpr AnnoDocAudience AnnoDocEventRoute(AnnoDocEventKind kind, bool received) {
  if (received || !AnnoDocEventKindIsValid(kind)) return AnnoDocAudience::kLocalViews;
  return kAnnoDocEventTable[static_cast<uint32_t>(kind)].audience;
}
