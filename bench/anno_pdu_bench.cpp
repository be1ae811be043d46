// AddObj PDUs carrying 200-point pen strokes: one PDU's whole way from an attendee's stroke to the
// presenter's page (built and serialised, classified and parsed with the object, applied by the
// document), in PDUs per second; and one 30 ms tick of the remote views at their quotas, an
// attendee's sender handing 1000 PDUs to a host that drops the bytes while the presenter's
// receiver applies 500.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_doc_event.h"
#include "anno/doc/anno_line_format.h"
#include "anno/doc/anno_obj.h"
#include "anno/doc/anno_obj_scribble.h"
#include "anno/doc/anno_objs.h"
#include "anno/doc/anno_page.h"
#include "anno/doc/anno_pdu_data.h"
#include "anno/view/anno_pdu.h"
#include "anno/view/anno_pdu_factory.h"
#include "anno/view/anno_remote_view_impl.h"
#include "engine/anno_app_observer.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_ref_ptr.h"
#include "port/rt/clock.h"
#include "port/rt/main_queue.h"
#include "port/rt/timer_source.h"

namespace {

constexpr uint32_t kPresenter = 0x00056400;
constexpr uint32_t kAttendee = 0x00034800;
constexpr uint32_t kAttendeeDocId = 0x00034801;
constexpr uint32_t kPointsPerStroke = 200;
// The presenter's page is rebuilt after this many PDUs, so that it never holds more strokes than
// a busy meeting's page does.
constexpr uint32_t kStrokesPerPage = 1000;

// Time stands still unless a benchmark steps it, and the remote views' timers fire on this
// thread when it does. Restores the system clock when it goes.
class CManualTime {
 public:
  CManualTime() {
    port::rt::set_clock(&clock_);
    port::rt::MainQueue::instance().attach_current_thread();
  }
  ~CManualTime() {
    port::rt::MainQueue::instance().detach();
    port::rt::set_clock(nullptr);
  }
  CManualTime(const CManualTime&) = delete;
  CManualTime& operator=(const CManualTime&) = delete;

  bool Advance(int64_t ms) { return port::rt::advance_manual_clock(clock_, ms); }

 private:
  port::rt::ManualClock clock_;
};

// The application's face to the remote view: every PDU is counted and dropped.
class CDroppingHost final : public CAnnoViewObserver {
 public:
  uint32_t OnViewEvent(uint32_t, tagAnnoViewEvent*) override { return 0; }
  uint32_t SendData(uint32_t, const uint8_t*, uint32_t length) override {
    ++sent;
    bytes += length;
    return 0;
  }
  uint32_t ViewObserverOp2(uint64_t, uint64_t) override { return 0; }
  uint32_t ViewObserverOp3(uint64_t, uint64_t) override { return 0; }
  uint32_t ViewObserverOp4(uint64_t, uint64_t) override { return 0; }
  uint32_t ViewObserverOp5(uint64_t, uint64_t) override { return 0; }
  uint32_t ViewObserverOp6(uint64_t, uint64_t) override { return 0; }
  uint32_t ViewObserverOp7(uint64_t, uint64_t) override { return 0; }
  uint32_t ViewObserverOp8(uint64_t, uint64_t) override { return 0; }
  uint32_t ViewObserverOp9(uint64_t, uint64_t) override { return 0; }

  uint64_t sent = 0;
  uint64_t bytes = 0;
};

// An attendee's finished pen stroke: a line format and 200 points a few pixels apart.
CAnnoRefPtr<CAnnoObjPen> MakeStroke() {
  auto stroke = MakeAnnoRef<CAnnoObjPen>();
  tagAnnoPointRecord record;
  for (uint32_t i = 0; i < kPointsPerStroke; ++i) {
    const auto step = static_cast<int32_t>(i);
    record.points.push_back({100 + step * 4, 200 + (step * 3) % 40});
  }
  auto line = MakeAnnoRef<CAnnoLineFormat>();
  tagAnnoColorLine& colour = line->MutableRecord().color_line;
  colour.join = 1;
  colour.cap = 1;
  colour.width = 2;
  colour.color = 0x0000FF;
  colour.alpha = 1.0f;
  stroke->SetLineFormat(line.Get());
  stroke->SetPoints(record);
  return stroke;
}

CAnnoAppSettings Settings(bool presenter) {
  CAnnoAppSettings settings;
  settings.mode = 0;
  settings.sharer = presenter ? 1 : 0;
  settings.user_id = presenter ? kPresenter : kAttendee;
  settings.host_value = kPresenter;
  return settings;
}

// The presenter's main document as the application makes it.
std::unique_ptr<CAnnoDoc> MakePresenterDocument() {
  auto doc = std::make_unique<CAnnoDoc>(kPresenter, 0, 1, 0);
  doc->Init();
  return doc;
}

// The record of the attendee's stroke with a fresh object id, meant for the presenter's page.
tagAnnoDocEvent StrokeEvent(CAnnoObj& stroke, uint32_t serial, uint32_t page_id) {
  stroke.SetObjId(serial);
  stroke.SetOwner(kAttendee, kAttendeeDocId, page_id);
  tagAnnoDocEvent event;
  event.user_id = kAttendee;
  event.doc_id = kAttendeeDocId;
  event.page_id = page_id;
  event.object = &stroke;
  return event;
}

void BM_AddObjPduBuildToApply(benchmark::State& state) {
  CManualTime time;
  const CAnnoAppSettings settings = Settings(true);
  CAnnoRemoteViewImpl view(settings);  // the owner that leads the parser to the document
  std::unique_ptr<CAnnoDoc> doc = MakePresenterDocument();
  view.document = doc.get();
  const CAnnoRefPtr<CAnnoObjPen> stroke = MakeStroke();
  uint32_t serial = 0;
  uint64_t bytes = 0;

  for (auto _ : state) {
    if (serial == kStrokesPerPage) {
      state.PauseTiming();
      view.document = nullptr;
      doc = MakePresenterDocument();
      view.document = doc.get();
      serial = 0;
      state.ResumeTiming();
    }
    const tagAnnoDocEvent event = StrokeEvent(*stroke, ++serial, doc->CurrentPageId());
    const std::unique_ptr<CAnnoPdu> sent =
        CAnnoPduFactory::CreateForEvent(AnnoDocEventKind::kAddObj, event);
    if (sent == nullptr) return state.SkipWithError("no PDU was built");
    const CAnnoBuf& wire = sent->Encoding();
    bytes += wire.Length();
    const std::unique_ptr<CAnnoPdu> received =
        CAnnoPduFactory::CreateFromBytes(wire.Data(), wire.Length(), &view);
    if (received == nullptr || received->Decode() != kAnnoPduOk) {
      return state.SkipWithError("the PDU was not read");
    }
    tagAnnoPduData data;
    received->FillPduData(data);
    uint8_t handled = 0;
    if (doc->HandleObjPdu(kAnnoPduAddObj, &data, handled) != 0 || handled == 0) {
      return state.SkipWithError("the document did not take the stroke");
    }
  }
  view.document = nullptr;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_AddObjPduBuildToApply)->Unit(benchmark::kMicrosecond);

// Both views' timers come due together: each iteration queues a full tick's work for each side
// (untimed), then one 30 ms step runs the attendee's sender over 1000 PDUs and the presenter's
// receiver over 500. The presenter's view is not attached to the document, so its answers are
// not queued and the next tick starts from the same state.
void BM_RemoteViewTickAtQuota(benchmark::State& state) {
  CManualTime time;
  const CAnnoAppSettings attendee_settings = Settings(false);
  const CAnnoAppSettings presenter_settings = Settings(true);
  CDroppingHost host;
  CAnnoRemoteViewImpl sender(attendee_settings);
  sender.observer = &host;
  CAnnoRemoteViewImpl receiver(presenter_settings);
  receiver.observer = &host;
  std::unique_ptr<CAnnoDoc> doc;
  const CAnnoRefPtr<CAnnoObjPen> stroke = MakeStroke();
  constexpr uint32_t kSent = CAnnoRemoteViewImpl::kSendQuotaPerTick;
  constexpr uint32_t kReceived = CAnnoRemoteViewImpl::kReceiveQuotaPerTick;

  for (auto _ : state) {
    state.PauseTiming();
    receiver.document = nullptr;
    doc = MakePresenterDocument();
    receiver.document = doc.get();
    const uint32_t page_id = doc->CurrentPageId();
    for (uint32_t serial = 1; serial <= kSent; ++serial) {
      sender.OnDocEvent(AnnoDocEventKind::kAddObj, StrokeEvent(*stroke, serial, page_id));
    }
    for (uint32_t serial = 1; serial <= kReceived; ++serial) {
      const std::unique_ptr<CAnnoPdu> pdu = CAnnoPduFactory::CreateForEvent(
          AnnoDocEventKind::kAddObj, StrokeEvent(*stroke, serial, page_id));
      const CAnnoBuf& wire = pdu->Encoding();
      receiver.OnRecvData(wire.Data(), static_cast<uint32_t>(wire.Length()));
    }
    if (sender.QueuedToSend() != kSent || receiver.QueuedReceived() != kReceived) {
      return state.SkipWithError("the queues do not hold a tick's work");
    }
    const uint64_t sent_before = host.sent;
    state.ResumeTiming();

    if (!time.Advance(CAnnoRemoteViewImpl::kTickMs)) return state.SkipWithError("no tick");

    state.PauseTiming();
    if (host.sent - sent_before != kSent || receiver.QueuedReceived() != 0 ||
        doc->CurrentPage()->Objects()->EntryCount() != kReceived) {
      return state.SkipWithError("the tick did not do a tick's work");
    }
    state.ResumeTiming();
  }
  receiver.document = nullptr;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (kSent + kReceived)));
  state.counters["sent_per_tick"] = kSent;
  state.counters["applied_per_tick"] = kReceived;
}
BENCHMARK(BM_RemoteViewTickAtQuota)->Unit(benchmark::kMillisecond);

}  // namespace
