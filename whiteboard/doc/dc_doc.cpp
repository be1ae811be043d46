// The document's life, its binding to the joined data-model document, and the two steps every
// command shares: telling the view and committing to the data model.
#include "whiteboard/doc/dc_doc.h"

#include "wbsdk/src/util/wb_thread_check.h"

using wbsdk::data::CWBData;
using wbsdk::data::CWBDoc;
using wbsdk::data::IWBDoc;

// Keeps the link to the data model and the closing steps of a command. BindSDKDocument stores the
// client and the document, and DataDoc and DataRegistry look them up at each use, giving null
// while unbound. Commit sends the pending operations and then has ReportUndoState tell the
// observer what can be undone or redone.
CDCDoc::CDCDoc(uint32_t user_id) : user_id_(user_id) { SetDocId(NextAnnoDocId(user_id)); }

CDCDoc::~CDCDoc() = default;

void CDCDoc::BindSDKDocument(wbsdk::CWBSDKClient* client, std::shared_ptr<IWBDoc> document) {
  WB_ASSERT_WHITEBOARD_THREAD();
  client_ = client;
  document_ = std::move(document);
}

// Null both when nothing is bound and when the bound document is of another concrete type.
CWBDoc* CDCDoc::DataDoc() const { return dynamic_cast<CWBDoc*>(document_.get()); }

CWBData* CDCDoc::DataRegistry() const {
  return client_ != nullptr ? client_->GetWBData() : nullptr;
}

void CDCDoc::ForgetSDKDocument() {
  WB_ASSERT_WHITEBOARD_THREAD();
  clipboard_.reset();
  client_ = nullptr;
  document_.reset();
  package_table_.clear();
  loaded_pages_.clear();
  page_order_.clear();
  attribute59_.clear();
  page_view_states_.clear();
}

void CDCDoc::SetUserId(uint32_t user_id) {
  user_id_ = user_id;
  // The counter bits stay and the others come from the user id. With a mask of 0xFF, id 0x1205 and
  // user 0x3407 would give 0x3405.
  SetDocId((GetDocId() & kCounterMask) | (user_id & ~kCounterMask));
}

void CDCDoc::SetDefaultPageBackground(uint32_t color, float alpha) {
  default_background_ = color;
  default_alpha_ = alpha;
}

uint32_t CDCDoc::Notify(uint32_t code, const DCDocEventData& data) {
  return observer_ != nullptr ? observer_->OnDocEvent(code, data) : 1;
}

void CDCDoc::ReportUndoState() {
  CWBDoc* doc = DataDoc();
  if (doc == nullptr || observer_ == nullptr) return;
  bool can_undo = false;
  bool can_redo = false;
  doc->CanUndo(can_undo);
  doc->CanRedo(can_redo);
  DCDocEventData data;
  data.value_a = can_undo ? 1 : 0;
  data.value_b = can_redo ? 1 : 0;
  observer_->OnDocEvent(kDCDocEventUndoState, data);
}

uint32_t CDCDoc::Commit() {
  CWBDoc* doc = DataDoc();
  if (doc == nullptr) return 1;
  // Any failure code becomes 1, and the undo state is reported even then.
  const uint32_t result = doc->CommitOperations() != 0 ? 1 : 0;
  ReportUndoState();
  return result;
}

void CDCDoc::NotifyDocSizeLimit(CDCDocObserver* observer, uint32_t size_mib) {
  if (observer == nullptr) return;
  DCDocEventData data;
  data.flag = 1;
  data.value_a = size_mib;
  observer->OnDocEvent(kDCDocEventSizeLimit, data);
}

std::string GetWBDocId(const std::shared_ptr<IWBDoc>& document) {
  std::string id;
  if (auto* doc = dynamic_cast<CWBDoc*>(document.get())) doc->GetDocID(id);
  return id;
}
