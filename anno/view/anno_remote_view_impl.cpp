// The remote view: which document events each role sends, where each PDU goes, the paced send and
// receive queues, and which received PDUs each role applies to which document.
#include "anno/view/anno_remote_view_impl.h"

#include <utility>

#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_viewer_doc.h"
#include "anno/view/anno_pdu_classes.h"
#include "anno/view/anno_pdu_factory.h"
#include "engine/anno_log.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;
// As a destination, 0 reaches all participants, while kNoUserId means the addressee could not be
// found and keeps the PDU from being sent.
constexpr uint32_t kEveryParticipant = 0;

// Both range tests rely on the page types being numbered in one run. A page sync counts as a page
// PDU for the receiver but goes to a single user, so DestinationOf looks up its target instead of
// broadcasting it.
bool IsBroadcastPagePdu(uint32_t type) {
  return type >= kAnnoPduAddPage && type <= kAnnoPduSwitchWhiteboard;
}

bool IsPagePdu(uint32_t type) { return type >= kAnnoPduAddPage && type <= kAnnoPduSyncPage; }

// The object and arrow PDUs a presenter takes from attendees; acknowledgements and the removals
// and restores of other participants' objects are the presenter's own to send.
bool IsPresenterObjPdu(uint32_t type) {
  switch (type) {
    case kAnnoPduAddObj:
    case kAnnoPduRemoveObj:
    case kAnnoPduRestoreObj:
    case kAnnoPduRemoveUserObj:
    case kAnnoPduRestoreUserObj:
    case kAnnoPduRemoveAllObj:
    case kAnnoPduRestoreAllObj:
    case kAnnoPduRemoveAllObjByHost:
    case kAnnoPduRestoreAllObjByHost:
    case kAnnoPduAddArrow:
    case kAnnoPduRemoveArrow:
    case kAnnoPduChangeArrow:
      return true;
    default:
      return false;
  }
}

// What the presenter sends of its own document: the draw answer, the page PDUs, AddObjAck.
bool IsPresenterEventKind(AnnoDocEventKind kind) {
  // The range test depends on the numeric values of the event kinds: 1 and 6 pass, 0 and 7 do not.
  // Renumbering the kinds changes what a presenter sends.
  const auto value = static_cast<uint32_t>(kind);
  return (value >= 1 && value <= 6) || kind == AnnoDocEventKind::kAddObjAck;
}

// Like the two lookups below, this gives kNoUserId when the PDU is of another class.
// CPduSender::Handle then counts the PDU as unaddressed instead of sending it.
uint32_t AckedObjectOwner(const CAnnoPdu& pdu) {
  const auto* object_pdu = dynamic_cast<const CAnnoPduObj*>(&pdu);
  if (object_pdu == nullptr || object_pdu->Object() == nullptr) return kNoUserId;
  return object_pdu->Object()->OwnerUserId();
}

uint32_t RequesterOf(const CAnnoPdu& pdu) {
  const auto* ack = dynamic_cast<const CAnnoPduDocRequestDrawAck*>(&pdu);
  return ack != nullptr ? ack->RequesterId() : kNoUserId;
}

uint32_t SyncTargetOf(const CAnnoPdu& pdu) {
  const auto* sync = dynamic_cast<const CAnnoPduSyncPage*>(&pdu);
  return sync != nullptr ? sync->TargetUserId() : kNoUserId;
}

// Sets a flag for as long as it lives.
class CFlagScope {
 public:
  // The destructor writes false and not the earlier value, so a second scope nested on the same
  // flag would end the first one early.
  explicit CFlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~CFlagScope() { flag_ = false; }
  CFlagScope(const CFlagScope&) = delete;
  CFlagScope& operator=(const CFlagScope&) = delete;

 private:
  bool& flag_;
};

// A received PDU that its role applies but no document took is a failure, not a success.
uint32_t NotTakenResult(const CAnnoPdu& pdu, uint8_t handled) {
  // The entries above this may return 0 when their document is missing. With handled still 0, this
  // check turns that into a failure the tick reports.
  if (handled != 0) return kOk;
  ANNO_LOG_WARNING("[CAnnoPduReceiver::OnTimer] no document took %s from user %u", pdu.Name(),
                   pdu.Sender());
  return kFailed;
}

}  // namespace

// ---- The view ---------------------------------------------------------------------------------

CAnnoRemoteViewImpl::CAnnoRemoteViewImpl(const CAnnoAppSettings& settings)
    : settings_(settings), sender_(*this), receiver_(*this) {}

CAnnoRemoteViewImpl::~CAnnoRemoteViewImpl() {
  // Expires the weak pointers held by a running tick before anything else changes. The pumps are
  // destroyed only after this body, receiver first, so a tick that is still on the stack must
  // learn from its own copy that it may not touch them again.
  lifetime_.reset();
  observer = nullptr;
  document = nullptr;
  viewer_document = nullptr;
}

bool CAnnoRemoteViewImpl::RoleSendsEvent(AnnoDocEventKind kind) const {
  if (IsPresenter()) {
    // A presenter queues its events in mode 3 as well, but DestinationOf needs mode 0 or 1. A PDU
    // queued in mode 3 is therefore dropped at its tick with result 0, unless the mode has become
    // 0 or 1 by then.
    const bool presenter_mode = settings_.mode <= 1 || settings_.mode == 3;
    return presenter_mode && IsPresenterEventKind(kind);
  }
  return InSharedMode();
}

uint32_t CAnnoRemoteViewImpl::OnDocEvent(AnnoDocEventKind kind, const tagAnnoDocEvent& event) {
  // Filtering before building spares the encoding of events this role does not send, and lets
  // those return 0 where a null from the factory counts as a failure.
  if (!RoleSendsEvent(kind) || !AnnoDocEventIsPduKind(kind)) return kOk;
  std::unique_ptr<CAnnoPdu> pdu = CAnnoPduFactory::CreateForEvent(kind, event);
  if (pdu == nullptr) return kFailed;  // the factory logged why
  pdu->SetOwner(this);
  return sender_.Push(std::move(pdu));
}

uint32_t CAnnoRemoteViewImpl::QueueForSending(std::unique_ptr<CAnnoPdu> pdu) {
  // The sender takes both the bytes and the size counted against the queue bound from the
  // encoding, so an empty one is refused before it gets that far.
  if (pdu == nullptr || pdu->Encoding().Length() == 0) {
    ANNO_LOG_WARNING("[CAnnoRemoteView::QueueForSending] %s has no encoding; not sent",
                     pdu == nullptr ? "a null PDU" : pdu->Name());
    return kFailed;
  }
  pdu->SetOwner(this);
  return sender_.Push(std::move(pdu));
}

uint32_t CAnnoRemoteViewImpl::OnRecvData(const uint8_t* bytes, uint32_t length) {
  if (bytes == nullptr || length == 0) {
    ANNO_LOG_WARNING("[CAnnoRemoteView::OnRecvData] no bytes received");
    return kFailed;
  }
  // Only the base section is read here. The body is decoded in CPduReceiver::Handle, so malformed
  // content is reported by a later tick and not by this call.
  std::unique_ptr<CAnnoPdu> pdu = CAnnoPduFactory::CreateFromBytes(bytes, length, this);
  if (pdu == nullptr) return kFailed;  // the factory logged why
  // Refusing tool input before the push keeps it from using up room in the bounded receive queue.
  if (pdu->ClassType() == kAnnoPduToolInput) {
    ANNO_LOG_WARNING("[CAnnoRemoteView::OnRecvData] tool input from user %u is never applied",
                     pdu->Sender());
    return kFailed;
  }
  return receiver_.Push(std::move(pdu));
}

// Runs at the tick, not when the PDU was queued, so role and mode are those of the moment of
// sending. True with kNoUserId is a real outcome: the PDU should go out but its addressee is
// unknown.
bool CAnnoRemoteViewImpl::DestinationOf(const CAnnoPdu& pdu, uint32_t& destination) const {
  destination = kNoUserId;
  if (!InSharedMode()) return false;
  if (!IsPresenter()) {
    destination = settings_.host_value;  // the presenter's user id
    return true;
  }
  const uint32_t type = pdu.Type();
  if (IsBroadcastPagePdu(type)) {
    destination = kEveryParticipant;
  } else if (type == kAnnoPduDocRequestDrawAck) {
    destination = RequesterOf(pdu);
  } else if (type == kAnnoPduSyncPage) {
    destination = SyncTargetOf(pdu);
  } else if (type == kAnnoPduAddObjAck) {
    destination = AckedObjectOwner(pdu);
  } else {
    return false;  // tool input and everything else stays with the presenter
  }
  return true;
}

uint32_t CAnnoRemoteViewImpl::OnRecvDocPdu(uint32_t pdu_type, const tagAnnoPduData* data,
                                           uint8_t& handled) {
  handled = 0;
  if (data == nullptr) return kOk;
  if (pdu_type == kAnnoPduDocRequestDraw) {
    return document != nullptr ? document->HandleDrawPdu(pdu_type, data, handled) : kOk;
  }
  if (pdu_type == kAnnoPduDocRequestDrawAck) {
    return viewer_document != nullptr ? viewer_document->HandleDrawPdu(pdu_type, data, handled)
                                      : kOk;
  }
  return kOk;
}

uint32_t CAnnoRemoteViewImpl::OnRecvPagePdu(uint32_t pdu_type, const tagAnnoPduData* data,
                                            uint8_t& handled) {
  handled = 0;
  // A missing document is a failure right here, whereas OnRecvDocPdu returns 0 and leaves it to
  // NotTakenResult. Through ApplyAsAttendee both end as 1.
  if (document == nullptr) return kFailed;
  return document->HandlePdu(pdu_type, data, handled);
}

uint32_t CAnnoRemoteViewImpl::OnRecvPdu(uint32_t pdu_type, const tagAnnoPduData* data,
                                        uint8_t& handled) {
  handled = 0;
  uint32_t result = kOk;
  // The results are ORed, so an error from the viewer document survives even when the main
  // document then takes the PDU: 1 | 0 gives 1 with handled set.
  if (viewer_document != nullptr) result |= viewer_document->HandleObjPdu(pdu_type, data, handled);
  if (handled == 0 && document != nullptr) {
    result |= document->HandleObjPdu(pdu_type, data, handled);
  }
  return result;
}

uint32_t CAnnoRemoteViewImpl::ApplyAsPresenter(const CAnnoPdu& pdu) {
  const uint32_t type = pdu.Type();
  // Types a presenter does not take end as success, without a log line and without raising the
  // applying flag.
  if (type != kAnnoPduDocRequestDraw && !IsPresenterObjPdu(type)) return kOk;
  const CFlagScope applying(applying_);
  tagAnnoPduData data;
  pdu.FillPduData(data);
  uint8_t handled = 0;
  if (type == kAnnoPduDocRequestDraw) {
    const uint32_t result = OnRecvDocPdu(type, &data, handled);
    return result | NotTakenResult(pdu, handled);
  }
  if (type != kAnnoPduAddObj) data.time_stamp = 0;  // only a new object carries its stamp
  // The value received from the attendee is not passed on to the documents.
  data.value = 0;
  const uint32_t result = OnRecvPdu(type, &data, handled);
  return result | NotTakenResult(pdu, handled);
}

uint32_t CAnnoRemoteViewImpl::ApplyAsAttendee(const CAnnoPdu& pdu) {
  const uint32_t type = pdu.Type();
  tagAnnoPduData data;
  uint8_t handled = 0;
  uint32_t result = kOk;
  if (IsPagePdu(type)) {
    pdu.FillPduData(data);
    result = OnRecvPagePdu(type, &data, handled);
  } else if (type == kAnnoPduDocRequestDrawAck) {
    pdu.FillPduData(data);
    result = OnRecvDocPdu(type, &data, handled);
  } else if (type == kAnnoPduAddObjAck) {
    pdu.FillPduData(data);
    // The documents get the acknowledgement without the object it carried and have to work from
    // the other fields of the record.
    data.object = nullptr;
    result = OnRecvPdu(type, &data, handled);
  } else {
    return kOk;  // the presenter's document is the one that takes everything else
  }
  return result | NotTakenResult(pdu, handled);
}

// ---- The queues -------------------------------------------------------------------------------

CAnnoRemoteViewImpl::CPduPump::CPduPump(CAnnoRemoteViewImpl& view, uint32_t quota,
                                        const char* name)
    : view_(view), quota_(quota), name_(name), timer_(CreateAnnoTimer(kTickMs)) {}

CAnnoRemoteViewImpl::CPduPump::~CPduPump() { Detach(); }

// Called from the derived constructors because Handle is pure virtual in this class: a tick
// arriving while only the base part exists would have no Handle to call.
void CAnnoRemoteViewImpl::CPduPump::Attach() {
  if (timer_ != nullptr) timer_->SetModule(this);
}

void CAnnoRemoteViewImpl::CPduPump::Detach() {
  // The derived destructor detaches first and the base destructor calls this again; the null timer
  // makes the second call do nothing.
  if (timer_ == nullptr) return;
  timer_->ClearModule();
  timer_.reset();
}

// The PDU must not be null, since its size is read at once. That size is stored beside it so that
// Pop subtracts exactly what was added here.
uint32_t CAnnoRemoteViewImpl::CPduPump::Push(std::unique_ptr<CAnnoPdu> pdu) {
  const uint64_t size = pdu->Encoding().Length();
  size_t queued = 0;
  uint64_t queued_bytes = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The bounds are 20000 PDUs and 33554432 bytes. With 33554000 bytes waiting, a PDU of 432
    // bytes still fits and one of 433 is refused. A full receive queue of 20000 PDUs takes 40
    // ticks of 500, about 1.2 seconds, to drain.
    const bool full = queue_.size() >= kMaxQueuedPdus || queued_bytes_ + size > kMaxQueuedBytes;
    // Only the first refusal since the last report goes on to log; later ones are just counted.
    // Three refusals in a row give one queue-full warning now and a count of 3 from ReportDrops.
    if (full && dropped_++ != 0) return kFailed;  // the PDU goes outside the lock
    if (!full) {
      queued_bytes_ += size;
      queue_.push_back({std::move(pdu), size});
    }
    queued = queue_.size();
    queued_bytes = queued_bytes_;
  }
  // Moving the pointer into the queue left it null, so a null here means queued and a non-null one
  // means refused.
  if (pdu == nullptr) {  // taken by the queue
    ReportDrops();
    return kOk;
  }
  ANNO_LOG_WARNING("[%s] queue full (%zu PDUs, %llu bytes); dropping %s and what follows", name_,
                   queued, static_cast<unsigned long long>(queued_bytes), pdu->Name());
  return kFailed;
}

size_t CAnnoRemoteViewImpl::CPduPump::Queued() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

std::unique_ptr<CAnnoPdu> CAnnoRemoteViewImpl::CPduPump::Pop() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (queue_.empty()) return nullptr;
  // The size is read from the moved entry after pop_front has removed the original, which keeps
  // queued_bytes_ in step with the queue.
  tagQueued next = std::move(queue_.front());
  queue_.pop_front();
  queued_bytes_ -= next.size;
  return std::move(next.pdu);
}

void CAnnoRemoteViewImpl::CPduPump::ReportDrops() {
  uint32_t dropped = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (dropped_ == 0) return;
    // Reading and clearing the count in one locked step means a refusal from another thread falls
    // into this report or the next, never both. The log call itself runs outside the lock.
    dropped = std::exchange(dropped_, 0);
  }
  ANNO_LOG_WARNING("[%s] %u PDUs were dropped while the queue was full", name_, dropped);
}

uint32_t CAnnoRemoteViewImpl::CPduPump::OnTimer() {
  // Held on the stack, so it can still be asked after Handle has destroyed the view and this pump
  // along with it.
  const std::weak_ptr<const bool> alive = view_.lifetime_;
  uint32_t result = kOk;
  // The quota bounds how long one tick can hold the main thread. PDUs pushed while another is
  // being handled can still be taken in the same tick if quota remains.
  for (uint32_t handled_in_tick = 0; handled_in_tick < quota_; ++handled_in_tick) {
    std::unique_ptr<CAnnoPdu> next = Pop();
    if (next == nullptr) break;
    result |= Handle(std::move(next));
    // This has to come directly after Handle: even the loop condition reads quota_, a member of
    // the pump that may be gone.
    if (alive.expired()) return result;  // nothing of the view or this pump is left
  }
  EndTick();
  ReportDrops();
  return result;
}

// The PDU is deleted on return whatever the outcome, so nothing is retried. Being a local, it also
// keeps the encoded bytes alive until SendData returns, even if that call ends the view.
uint32_t CAnnoRemoteViewImpl::CPduSender::Handle(std::unique_ptr<CAnnoPdu> pdu) {
  uint32_t destination = kNoUserId;
  if (!view_.DestinationOf(*pdu, destination)) return kOk;  // not this role's to send now
  if (destination == kNoUserId) {
    ++unaddressed_in_tick_;
    return kFailed;
  }
  if (view_.observer == nullptr) {
    ++unsent_in_tick_;
    return kFailed;
  }
  const CAnnoBuf& encoding = pdu->Encoding();
  const std::weak_ptr<const bool> alive = view_.lifetime_;
  const uint32_t result = view_.observer->SendData(destination, encoding.Data(),
                                                   static_cast<uint32_t>(encoding.Length()));
  // Must precede the counter below, which belongs to a sender that no longer exists in this case.
  if (alive.expired()) return result;  // the host's answer to the PDU ended the view
  if (result != kOk) ++refused_in_tick_;
  return result;
}

void CAnnoRemoteViewImpl::CPduSender::EndTick() {
  // Failures are summed over the tick, so up to 1000 lost PDUs make one log line and a tick
  // without losses makes none.
  if (unaddressed_in_tick_ + unsent_in_tick_ + refused_in_tick_ == 0) return;
  ANNO_LOG_WARNING(
      "[CAnnoPduSender::OnTimer] PDUs lost this tick: %u without a destination, %u without an "
      "observer, %u refused by the host",
      unaddressed_in_tick_, unsent_in_tick_, refused_in_tick_);
  unaddressed_in_tick_ = 0;
  unsent_in_tick_ = 0;
  refused_in_tick_ = 0;
}

uint32_t CAnnoRemoteViewImpl::CPduReceiver::Handle(std::unique_ptr<CAnnoPdu> pdu) {
  // Decoding comes before the mode check, so bytes that do not decode count as a failure even when
  // the mode would have ignored the PDU.
  if (pdu->Decode() != kAnnoPduOk) return kFailed;  // Decode logged why
  if (!view_.InSharedMode()) return kOk;
  return view_.IsPresenter() ? view_.ApplyAsPresenter(*pdu) : view_.ApplyAsAttendee(*pdu);
}
