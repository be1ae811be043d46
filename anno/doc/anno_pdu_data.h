// The fields of a received classic PDU that the documents read, as the PDU reader fills them in,
// the PDU type ids the documents dispatch on, and the bounds a received record must keep to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "anno/doc/anno_doc_event.h"
#include "anno/doc/anno_obj.h"
#include "anno/doc/anno_pages.h"
#include "engine/anno_ref_ptr.h"

// The PDU types the documents handle. Draw requests and their answers, page PDUs, object PDUs
// and arrow PDUs.
enum AnnoPduType : uint32_t {
  kAnnoPduDocRequestDraw = 0x2001,
  kAnnoPduDocRequestDrawAck = 0x2002,

  kAnnoPduAddPage = 0x3001,
  kAnnoPduRemovePage = 0x3002,
  kAnnoPduRestorePage = 0x3003,
  kAnnoPduSwitchWhiteboard = 0x3004,
  kAnnoPduSyncPage = 0x3005,

  kAnnoPduAddObj = 0x10001,
  kAnnoPduAddObjAck = 0x10002,
  kAnnoPduRemoveObj = 0x10003,
  kAnnoPduRestoreObj = 0x10004,
  kAnnoPduRemoveUserObj = 0x10005,
  kAnnoPduRestoreUserObj = 0x10006,
  kAnnoPduRemoveOthersObj = 0x10007,
  kAnnoPduRestoreOthersObj = 0x10008,
  kAnnoPduRemoveAllObj = 0x10009,
  kAnnoPduRestoreAllObj = 0x1000a,
  kAnnoPduRemoveAllObjByHost = 0x1000b,
  kAnnoPduRestoreAllObjByHost = 0x1000c,

  kAnnoPduAddArrow = 0x20001,
  kAnnoPduRemoveArrow = 0x20002,
  kAnnoPduChangeArrow = 0x20003,
};

// What a received record may carry at most. The reader should refuse more; the documents check
// again, since a record is only as good as whoever filled it.
inline constexpr size_t kAnnoPduMaxObjectIds = size_t{1} << kAnnoObjSerialBits;
inline constexpr size_t kAnnoPduMaxPageEntries = 4096;
inline constexpr size_t kAnnoPduMaxNameLength = 1024;  // UTF-16 units of a page or user name
inline constexpr float kAnnoPduMaxScale = 16.0f;

// One received PDU as the documents read it. Which fields a PDU type sets:
// - page PDUs: user_id (the sender), doc_id, page_id; AddPage also page_name, SyncPage also
//   page_entries (the sender's whole page list, in order; page_id is its current page);
// - object and arrow PDUs: time_stamp (AddObj), value, user_id (the sender), doc_id, page_id,
//   object (AddObj, AddArrow, ChangeArrow) and object_ids;
// - DocRequestDraw: user_id, the participant asking for the drawing;
// - DocRequestDrawAck: user_id, doc_id, reply_state, scale and user_name of the answering side;
// - AddObjAck: time_stamp (the acknowledged time), value (the acknowledged value), user_id,
//   doc_id, page_id and object_ids (the objects acknowledged).
struct tagAnnoPduData {
  uint32_t time_stamp = 0;  // milliseconds
  uint32_t value = 0;
  uint32_t user_id = kAnnoDocNoUser;
  uint32_t doc_id = kAnnoDocNoDoc;
  uint32_t page_id = kAnnoDocNoPage;
  std::wstring page_name;
  std::vector<tagAnnoPageEntry> page_entries;
  // The object read from the payload (made by kind and deserialised), or null; one reference.
  CAnnoRefPtr<CAnnoObj> object;
  std::vector<uint32_t> object_ids;
  uint32_t reply_state = 0;
  float scale = 1.0f;
  std::wstring user_name;
};
