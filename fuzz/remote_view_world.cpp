// The receiving participant of the remote-view fuzz target: the process set-up, the documents with
// their fixed pages and strokes, and the checks of what the view sends and what the documents keep.
#include "fuzz/remote_view_world.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "anno/doc/anno_line_format.h"
#include "anno/doc/anno_obj_factory.h"
#include "anno/doc/anno_objs.h"
#include "anno/doc/anno_page.h"
#include "anno/doc/anno_pages.h"
#include "anno/view/anno_pdu_classes.h"
#include "anno/view/anno_pdu_factory.h"
#include "engine/anno_timer.h"
#include "port/rt/main_queue.h"
#include "port/rt/timer_source.h"
#include "port/tkb/logger.h"
#include "render/anno_bitmap.h"

namespace anno_fuzz {

namespace {

// Real time the main queue may take to run what the timers posted; it only ever holds a few
// short tasks.
constexpr int kMainQueueBudgetMs = 100;
// Serves as both the horizontal distance between points and the height of the zig-zag. With
// kStrokePoints at 12, a stroke from x = 20 ends at 20 + 11 * 7 = 97, well clear of the next one
// 200 further on.
constexpr int32_t kStrokeStep = 7;
constexpr int32_t kStrokeTop = 40;
constexpr uint32_t kStrokeWidth = 3;
constexpr int32_t kCanvasSide = 128;
constexpr uint32_t kStrokeColor = 0x003366CC;

// Aborting is what makes the fuzzer keep the input as a crash. Since this never returns, callers
// use a pointer straight after its check without an else branch.
[[noreturn]] void Fail(const char* what, uint32_t value) {
  std::fprintf(stderr, "remote view fuzz: %s (0x%08x)\n", what, value);
  std::abort();
}

// Formats every line (so that the format strings run with the values the input chose) and keeps
// none of them.
class CDroppingLogSink final : public tkb::log_sink {
 public:
  void write(const tkb::log_line& line) override { length_ += line.text.size(); }

 private:
  size_t length_ = 0;
};

// Makes a new format on each call, so strokes never share one and a change to the line of one
// leaves the others alone.
CAnnoRefPtr<CAnnoLineFormat> MakeLine(uint32_t width) {
  auto line = MakeAnnoRef<CAnnoLineFormat>();
  tagAnnoColorLine& colour = line->MutableRecord().color_line;
  colour.join = 1;
  colour.cap = 1;
  colour.width = width;
  colour.color = kStrokeColor;
  colour.alpha = 1.0f;
  return line;
}

// A stroke of user's, owned as the sender's document would have it, on the page.
CAnnoRefPtr<CAnnoObjScribble> PlacedStroke(uint32_t serial, uint32_t user, uint32_t doc_id,
                                           uint32_t page_id, int32_t x) {
  CAnnoRefPtr<CAnnoObjScribble> stroke =
      MakePenStroke(AnnoObjKind::kPen, kStrokePoints, x, kStrokeTop, kStrokeWidth);
  // The serial goes in first: SetOwner adds the author bits to the id that is already there, and a
  // later SetObjId would put the bare serial back.
  stroke->SetObjId(serial);
  stroke->SetOwner(user, doc_id, page_id);  // puts the user's author bits into the id
  return stroke;
}

// Builds a new list and leaves the document's own untouched until ReplacePages takes this one. The
// background is copied over so that the swap does not change it, which needs a document whose Init
// has already given it pages.
CAnnoRefPtr<CAnnoPages> FixedPages(const CAnnoDoc& doc) {
  auto pages = MakeAnnoRef<CAnnoPages>();
  pages->SetBackground(doc.Pages()->Color(), doc.Pages()->FloatValue());
  uint32_t number = 1;
  for (const uint32_t page_id : kPageIds) {
    CAnnoRefPtr<CAnnoPage> page = doc.CreatePageWithId(page_id);
    page->SetName(L"Page " + std::to_wstring(number++));
    // The removed page is still appended, so that inputs can name a page that is in the list but
    // marked as gone.
    page->SetRemoved(page_id == kRemovedPageId);
    pages->Append(page.Get());
  }
  return pages;
}

// The main document's pages and content: on the first page the other attendee's strokes (one of
// them removed) and arrow and a stroke of the local user's, on the second one more stroke.
void FillMainDocument(CAnnoDoc& doc) {
  if (doc.ReplacePages(FixedPages(doc), kPageIds[0]) != 0) Fail("fixed pages refused", 0);
  // Read only after ReplacePages, because the list the document held before is no longer the
  // current one. The FindPage results below are used unchecked and rely on every id in kPageIds
  // being in the list from FixedPages.
  CAnnoPages& pages = *doc.Pages();
  CAnnoPage& first = *pages.FindPage(kPageIds[0]);
  int32_t x = 20;
  for (const uint32_t serial : kOtherAttendeeSerials) {
    doc.InsertObj(first,
                  PlacedStroke(serial, kOtherAttendeeUser, kPresenterDocId, kPageIds[0], x).Get());
    // Puts the strokes side by side: the other attendee's start at 20 and 220, the local user's at
    // 420.
    x += 200;
  }
  doc.InsertObj(first,
                PlacedStroke(kOwnSerial, doc.LocalUserId(), doc.GetDocId(), kPageIds[0], x).Get());
  // The serial is 0x101 + 0x10 = 0x111, so this stroke's id differs from those of the same user's
  // strokes on the first page.
  doc.InsertObj(*pages.FindPage(kPageIds[1]),
                PlacedStroke(kOtherAttendeeSerials[0] + 0x10, kOtherAttendeeUser, kPresenterDocId,
                             kPageIds[1], 20)
                    .Get());

  // The other attendee's second stroke was taken away already, so that restores find something.
  tagAnnoDocEvent removal;
  removal.received = 1;
  removal.user_id = kOtherAttendeeUser;
  removal.page_id = kPageIds[0];
  // Objects are looked up by full id, author bits included, just as SetOwner left it in
  // PlacedStroke; the bare serial would not name the stroke.
  removal.object_ids = {ObjIdOf(kOtherAttendeeSerials[1], kOtherAttendeeUser)};
  uint32_t removed = 0;
  // Success alone is not enough: a removal that matched nothing would leave later restores without
  // a target, so the count must be exactly one.
  if (doc.RemoveObj(removal, removed) != 0 || removed != 1) Fail("no stroke was removed", removed);

  CAnnoRefPtr<CAnnoObjArrow> arrow = MakeArrow(kArrowSerial, 60, 40, L"Other");
  arrow->SetOwner(kOtherAttendeeUser, kPresenterDocId, kPageIds[0]);
  // The arrow is filed under its user first; the event below then shows that same object, not a
  // copy made for it.
  doc.ArrowFactory().SetArrow(kOtherAttendeeUser, arrow.Get());
  tagAnnoDocEvent shown;
  shown.received = 1;
  shown.user_id = kOtherAttendeeUser;
  shown.page_id = kPageIds[0];
  shown.object = arrow.Get();
  if (doc.AddArrow(shown) != 0) Fail("the arrow was not shown", kArrowSerial);
}

// The attendee's own strokes that wait for the presenter's acknowledgement.
void FillViewerDocument(CAnnoScreenShareViewerDoc& viewer) {
  // This document keeps the pages that Init gave it, so the strokes go on whatever page it says is
  // current and not on one from kPageIds. They start at x = 30 and x = 180.
  int32_t x = 30;
  for (const uint32_t serial : kPendingSerials) {
    CAnnoRefPtr<CAnnoObjScribble> stroke =
        PlacedStroke(serial, viewer.LocalUserId(), viewer.GetDocId(), viewer.CurrentPageId(), x);
    if (viewer.AddPendingObj(stroke.Get()) != 0) Fail("a pending stroke was refused", serial);
    x += 150;
  }
}

// The sum has no meaning of its own and may wrap around; it exists so that every field is really
// read and a released object is touched.
void ReadObject(const CAnnoObj& object, uint64_t& checksum) {
  const tagAnnoRect rect = object.GetSelectionRect();
  checksum += static_cast<uint32_t>(object.Kind()) + object.GetObjId() + object.StateFlags() +
              object.OwnerUserId() + static_cast<uint32_t>(rect.left) +
              static_cast<uint32_t>(rect.bottom);
  if (const CAnnoLineFormat* line = object.LineFormat())
    checksum += line->Record().color_line.width;
  // Groups are followed to any depth, with each member adding to the same sum through the
  // reference.
  if (const CAnnoObjs* group = object.AsGroup()) {
    group->ForEachMember([&](const CAnnoObj& member) { ReadObject(member, checksum); });
  }
}

// Three conditions are tested in turn, each relying on the one before. The number reported is 1
// when there is no current page at all, otherwise the id of the page at fault.
void CheckCurrentPage(const CAnnoDoc& doc, const char* which) {
  const CAnnoPage* current = doc.CurrentPage();
  if (current == nullptr) Fail(which, 1);
  if (current->IsRemoved()) Fail(which, current->GetPageId());
  // Compares addresses, not ids: a current page that was replaced in the list by another object
  // with the same id fails here too.
  if (doc.Pages() == nullptr || doc.Pages()->FindPage(current->GetPageId()) != current) {
    Fail(which, current->GetPageId());
  }
}

}  // namespace

// Unused bits are dropped, so 0x03 gives a presenter in mode 1 and 0xFC an attendee in mode 0.
tagRole RoleOfFlags(uint8_t flags) {
  return {(flags & kFlagPresenter) != 0, (flags & kFlagMode1) != 0 ? 1u : 0u};
}

// Undoes RoleOfFlags for the roles that one can produce. A mode other than 1 is written as 0, so
// mode 2 would not survive the round trip.
uint8_t FlagsOfRole(const tagRole& role) {
  return static_cast<uint8_t>((role.presenter ? kFlagPresenter : 0) |
                              (role.mode == 1 ? kFlagMode1 : 0));
}

uint32_t ObjIdOf(uint32_t serial, uint32_t user) { return AnnoObjIdWithAuthor(serial, user); }

CAnnoRefPtr<CAnnoObjScribble> MakePenStroke(AnnoObjKind kind, uint32_t point_count, int32_t x,
                                            int32_t y, uint32_t width) {
  CAnnoRefPtr<CAnnoObj> made = CreateAnnoObjByKind(static_cast<int32_t>(kind));
  // The cast gives null both for a null object and for an object of another class, so the one
  // check below covers both.
  auto* stroke = dynamic_cast<CAnnoObjScribble*>(made.Get());
  if (stroke == nullptr) Fail("no stroke class for kind", static_cast<uint32_t>(kind));
  // Takes a reference of its own, because the one in made is given up when the function returns.
  CAnnoRefPtr<CAnnoObjScribble> held = CAnnoRefPtr<CAnnoObjScribble>::AddRef(stroke);
  tagAnnoPointRecord record;
  record.points.reserve(point_count);
  for (uint32_t i = 0; i < point_count; ++i) {
    const int32_t step = static_cast<int32_t>(i);
    // From (20, 40) this yields (20, 40), (27, 47), (34, 40) and so on, the twelfth point being
    // (97, 47). A count of zero leaves the record empty.
    record.points.push_back({x + step * kStrokeStep, y + ((i % 2) != 0 ? kStrokeStep : 0)});
  }
  held->SetLineFormat(MakeLine(width).Get());
  held->SetPoints(record);
  return held;
}

CAnnoRefPtr<CAnnoObjArrow> MakeArrow(uint32_t serial, int32_t x, int32_t y,
                                     const std::wstring& name) {
  auto arrow = MakeAnnoRef<CAnnoObjArrow>();
  // The id is still the bare serial here; a caller that wants the author bits in it must call
  // SetOwner afterwards, as FillMainDocument does.
  arrow->SetObjId(serial);
  tagAnnoArrowRecord record;
  record.tip = {x, y};
  record.width = 40;
  record.height = 30;
  record.color = kStrokeColor;
  record.alpha = 255;
  record.name = name;
  arrow->SetArrow(record);
  return arrow;
}

// ---- Process ----------------------------------------------------------------------------------

CReceiverProcess& CReceiverProcess::Instance() {
  static CReceiverProcess* process = new CReceiverProcess();  // never destroyed: timers read it
  return *process;
}

CReceiverProcess::CReceiverProcess() {
  // Comes before everything else so that whatever is created later already reads the manual clock
  // and time moves only through Advance.
  port::rt::set_clock(&clock_);
  // Binds the queue to whichever thread first calls Instance, so that must be the thread that runs
  // the inputs.
  port::rt::MainQueue::instance().attach_current_thread();
  tkb::set_log_sink(std::make_shared<CDroppingLogSink>(), tkb::log_level::debug);
  SetAnnoPduObjMakers(tagAnnoPduObjMakers{});  // the engine's own
  auto canvas = std::make_unique<CAnnoDeviceContextQuartz>();
  CAnnoBitmap* bitmap = nullptr;
  // The canvas is kept only when both the bitmap and the target succeed. Otherwise canvas_ stays
  // null and DrawDocuments draws nothing, which is not treated as a failure.
  if (canvas->CreateBitmap(AnnoPackSize(kCanvasSide, kCanvasSide), kAnnoPixelFormatBgra, &bitmap) ==
          0 &&
      canvas->SetTarget(bitmap) == 0) {
    canvas_ = std::move(canvas);
  }
}

void CReceiverProcess::Advance(int64_t ms) {
  // Due timers run inside this call and may post to the main queue, so the queue is emptied
  // afterwards; the other way round their tasks would wait for the next step.
  if (!port::rt::advance_manual_clock(clock_, ms)) Fail("the manual clock refused a step", 0);
  port::rt::MainQueue::instance().run_until_idle(kMainQueueBudgetMs);
}

// Call it only once the world is destroyed, as a living view has timers of its own. The engine's
// registry and the port's sources are counted separately, since a timer may be gone from one and
// remain in the other.
void CReceiverProcess::CheckNothingLeft() const {
  if (AnnoTimerRegistrySize() != 0) Fail("engine timers outlived their view", 0);
  const size_t sources = port::rt::live_timer_source_count();
  if (sources != 0) Fail("timer sources outlived their view", static_cast<uint32_t>(sources));
}

// ---- Host and local view ----------------------------------------------------------------------

uint32_t CCheckingHost::SendData(uint32_t dest_user_id, const uint8_t* bytes, uint32_t length) {
  if (bytes == nullptr || length == 0) Fail("the view sent no bytes", dest_user_id);
  std::unique_ptr<CAnnoPdu> pdu = CAnnoPduFactory::CreateFromBytes(bytes, length, nullptr);
  // Reading back goes in two steps: the type must be recognised from the bytes, then the body must
  // decode. Only a PDU that passes both is counted.
  if (pdu == nullptr) Fail("a sent PDU is not classified by its receiver", length);
  if (pdu->Decode() != kAnnoPduOk) Fail("a sent PDU does not read back", pdu->Type());
  ++sent_;
  return 0;
}

uint32_t CReadingLocalView::OnDocEvent(AnnoDocEventKind kind, const tagAnnoDocEvent& event) {
  ++events_;
  checksum_ += static_cast<uint32_t>(kind) + event.user_id + event.page_id + event.user_name.size();
  // Each pointer is tested because an event fills only the fields it needs: the removal in
  // FillMainDocument, for one, carries ids and no object.
  if (event.object != nullptr) ReadObject(*event.object, checksum_);
  for (const uint32_t id : event.object_ids) checksum_ += id;
  if (event.line_format != nullptr) checksum_ += event.line_format->Record().color_line.color;
  if (event.page != nullptr) checksum_ += event.page->GetPageId() + event.page->Name().size();
  for (const tagAnnoPageEntry& entry : event.page_entries) checksum_ += entry.page_id;
  return 0;
}

// ---- World ------------------------------------------------------------------------------------

CReceiverWorld::CReceiverWorld(const tagRole& role) {
  settings_.mode = role.mode;
  settings_.sharer = role.presenter ? 1 : 0;
  settings_.user_id = role.presenter ? kPresenterUser : kAttendeeUser;
  settings_.user_name = role.presenter ? L"Presenter" : L"Attendee";
  // The same for both roles: it names the presenter even when the local user is the attendee.
  settings_.host_value = kPresenterUser;
  view_ = std::make_unique<CAnnoRemoteViewImpl>(settings_);
  // The view gets plain pointers to the host and, below, to the documents, so all of these must
  // outlive it.
  view_->observer = &host_;

  document_ = std::make_unique<CAnnoDoc>(settings_.user_id, settings_.mode, settings_.sharer,
                                         settings_.second_flags);
  if (document_->Init() != 0) Fail("the main document did not start", 0);
  // The content goes in before AttachDocument adds the observers, so neither view is told of these
  // fixed objects and the remote view does not queue them for sending.
  FillMainDocument(*document_);
  view_->document = document_.get();
  if (AttachDocument(*document_) != 0) Fail("the main document refused its views", 0);
  // The presenter's viewer_document_ stays null, which is why the methods below test it before
  // use.
  if (role.presenter) return;

  viewer_document_ = std::make_unique<CAnnoScreenShareViewerDoc>(settings_.user_id, settings_.mode,
                                                                 false, settings_.second_flags);
  if (viewer_document_->Init() != 0) Fail("the viewer document did not start", 0);
  FillViewerDocument(*viewer_document_);
  view_->viewer_document = viewer_document_.get();
  if (AttachDocument(*viewer_document_) != 0) Fail("the viewer document refused its views", 0);
}

CReceiverWorld::~CReceiverWorld() {
  // Both observers are taken off first, so that no document is left with a pointer to a destroyed
  // view. The entry for the viewer document is null for a presenter; the cast gives both entries
  // one type.
  for (CAnnoDoc* doc : {static_cast<CAnnoDoc*>(viewer_document_.get()), document_.get()}) {
    if (doc == nullptr) continue;
    doc->RemoveObserver(view_.get());
    doc->RemoveObserver(&local_view_);
  }
  view_.reset();
  viewer_document_.reset();
  document_.reset();
}

uint32_t CReceiverWorld::AttachDocument(CAnnoDoc& document) {
  document.AddObserver(&local_view_);
  document.AddObserver(view_.get());
  // Set last, with both observers in place, so that anything the document reports about the name
  // reaches them.
  return document.SetLocalUserName(settings_.user_name);
}

void CReceiverWorld::RunTicks() {
  CReceiverProcess& process = CReceiverProcess::Instance();
  // Two separate steps rather than one of double length: each Advance also empties the main queue,
  // so tasks posted in the first tick are done before the second begins.
  process.Advance(CAnnoRemoteViewImpl::kTickMs);
  process.Advance(CAnnoRemoteViewImpl::kTickMs);
}

void CReceiverWorld::DrawDocuments() {
  CAnnoDeviceContext* canvas = CReceiverProcess::Instance().Canvas();
  if (canvas == nullptr) return;
  canvas->BeginDraw();
  document_->Draw(canvas);
  document_->DrawTransient(canvas);
  // Drawn after the main document, so the strokes still waiting for acknowledgement lie on top of
  // it.
  if (viewer_document_ != nullptr) viewer_document_->Draw(canvas);
  canvas->EndDraw();
}

void CReceiverWorld::CheckSettled() const {
  // The queues are empty only after the ticks have run, so calling this straight after feeding
  // PDUs would abort without cause.
  if (view_->QueuedReceived() != 0) Fail("received PDUs left after a tick", 0);
  if (view_->QueuedToSend() != 0) Fail("PDUs to send left after a tick", 0);
  CheckCurrentPage(*document_, "the main document's current page is gone, removed or unlisted");
  if (viewer_document_ != nullptr) {
    CheckCurrentPage(*viewer_document_,
                     "the viewer document's current page is gone, removed or unlisted");
  }
}

}  // namespace anno_fuzz
