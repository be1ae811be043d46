// The remote view proper: the role filter that turns document events into queued PDUs, the paced
// sender that hands them to the application, and the paced receiver that applies received PDUs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "anno/doc/anno_pdu_data.h"
#include "anno/view/anno_pdu.h"
#include "anno/view/anno_remote_view.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_timer.h"

// Everything runs on the main thread: document events, both timer ticks and, usually, OnRecvData.
// A host may also hand received bytes over from one network thread of its own while the main
// thread runs: the queues are locked, and everything else OnRecvData reads is fixed while the view
// lives. The participant record (settings) is read at every decision, never written, and must
// outlive the view; for this view its host_value is the presenter's user id.
class CAnnoRemoteViewImpl final : public CAnnoRemoteView {
 public:
  static constexpr uint32_t kTickMs = 30;
  static constexpr uint32_t kSendQuotaPerTick = 1000;
  static constexpr uint32_t kReceiveQuotaPerTick = 500;
  // Bounds of what may wait: a flood of received bytes (or of local events while the host does
  // not keep up) is refused, logged, once a queue holds this many PDUs or encoded bytes.
  static constexpr size_t kMaxQueuedPdus = 40 * kReceiveQuotaPerTick;
  static constexpr uint64_t kMaxQueuedBytes = uint64_t{32} << 20;

  explicit CAnnoRemoteViewImpl(const CAnnoAppSettings& settings);
  // The receiver goes first, then the sender; queued PDUs are deleted unsent and unapplied.
  ~CAnnoRemoteViewImpl() override;
  CAnnoRemoteViewImpl(const CAnnoRemoteViewImpl&) = delete;
  CAnnoRemoteViewImpl& operator=(const CAnnoRemoteViewImpl&) = delete;

  // Queues the event's PDU when the role sends it. 0 when queued or not meant to be sent by this
  // role; 1 (logged) when a PDU kind could not be built or the send queue is full.
  uint32_t OnDocEvent(AnnoDocEventKind kind, const tagAnnoDocEvent& event) override;
  // Classifies the bytes and queues their PDU; it is read and applied on a receiver tick. 0 when
  // queued; 1 (logged) for no bytes, bytes that are no known PDU, or a full receive queue.
  uint32_t OnRecvData(const uint8_t* bytes, uint32_t length) override;

  // Appends a PDU built elsewhere (the local view's tool input) to the send queue; the view
  // becomes its owner. 1 (logged) for null, an unencoded PDU or a full queue.
  uint32_t QueueForSending(std::unique_ptr<CAnnoPdu> pdu);

  // The receive-side entries into the documents; handled ends 1 only when a document took the
  // record.
  // DocRequestDraw to the main document, DocRequestDrawAck to the viewer document; 0 for other
  // types, a null record or a missing document.
  uint32_t OnRecvDocPdu(uint32_t pdu_type, const tagAnnoPduData* data, uint8_t& handled);
  // Page PDUs to the main document; 1 without one.
  uint32_t OnRecvPagePdu(uint32_t pdu_type, const tagAnnoPduData* data, uint8_t& handled);
  // Object and arrow PDUs to the viewer document first, then, when it did not take them, to the
  // main document; the results ORed.
  uint32_t OnRecvPdu(uint32_t pdu_type, const tagAnnoPduData* data, uint8_t& handled);

  // Set while the presenter applies a received PDU: the local view sends no tool input then.
  bool IsApplying() const { return applying_; }
  size_t QueuedToSend() const { return sender_.Queued(); }
  size_t QueuedReceived() const { return receiver_.Queued(); }

 private:
  // A FIFO of owned PDUs drained by a 30 ms timer, at most quota per tick. Push may come from
  // another thread than the tick; each PDU is handled outside the lock.
  class CPduPump : public CAnnoTimerModule {
   public:
    CPduPump(CAnnoRemoteViewImpl& view, uint32_t quota, const char* name);
    ~CPduPump() override;
    CPduPump(const CPduPump&) = delete;
    CPduPump& operator=(const CPduPump&) = delete;

    // 1 (logged) when the queue is at its bound; the PDU is then deleted.
    uint32_t Push(std::unique_ptr<CAnnoPdu> pdu);
    size_t Queued() const;
    // Handles up to quota PDUs in arrival order; the ORed results. Stops at once when a call made
    // while handling one (a host's, through its sink) destroyed the view.
    uint32_t OnTimer() override;

   protected:
    // Lets the ticks through once a derived pump is complete; every derived constructor calls it.
    void Attach();
    // Stops the ticks before a derived pump goes; every derived destructor calls it first.
    void Detach();
    virtual uint32_t Handle(std::unique_ptr<CAnnoPdu> pdu) = 0;
    // Called once at the end of a tick in which at least one PDU was handled.
    virtual void EndTick() {}
    CAnnoRemoteViewImpl& view_;

   private:
    struct tagQueued {
      std::unique_ptr<CAnnoPdu> pdu;
      uint64_t size;  // encoded bytes counted against the bound
    };
    // The next PDU, or null when the queue is empty.
    std::unique_ptr<CAnnoPdu> Pop();
    // Logs how many PDUs the full queue refused since the last report.
    void ReportDrops();

    mutable std::mutex mutex_;  // guards the queue, its byte count and the drop count
    std::deque<tagQueued> queue_;
    uint64_t queued_bytes_ = 0;
    uint32_t quota_;
    uint32_t dropped_ = 0;
    const char* name_;
    std::unique_ptr<CAnnoTimer> timer_;
  };

  class CPduSender final : public CPduPump {
   public:
    explicit CPduSender(CAnnoRemoteViewImpl& view)
        : CPduPump(view, kSendQuotaPerTick, "CAnnoPduSender") {
      Attach();
    }
    ~CPduSender() override { Detach(); }

   private:
    uint32_t Handle(std::unique_ptr<CAnnoPdu> pdu) override;
    void EndTick() override;
    // What was meant to go out this tick but did not; logged once at its end.
    uint32_t unaddressed_in_tick_ = 0;  // no known destination user
    uint32_t unsent_in_tick_ = 0;       // no observer
    uint32_t refused_in_tick_ = 0;      // SendData failed
  };

  class CPduReceiver final : public CPduPump {
   public:
    explicit CPduReceiver(CAnnoRemoteViewImpl& view)
        : CPduPump(view, kReceiveQuotaPerTick, "CAnnoPduReceiver") {
      Attach();
    }
    ~CPduReceiver() override { Detach(); }

   private:
    uint32_t Handle(std::unique_ptr<CAnnoPdu> pdu) override;
  };

  bool IsPresenter() const { return settings_.sharer != 0; }
  // annoMode 0 or 1: the modes in which PDUs go both ways.
  bool InSharedMode() const { return settings_.mode <= 1; }
  bool RoleSendsEvent(AnnoDocEventKind kind) const;
  // False when the role does not send the PDU now; else the user it goes to (0 every
  // participant), kNoUserId when that user is not known.
  bool DestinationOf(const CAnnoPdu& pdu, uint32_t& destination) const;
  uint32_t ApplyAsPresenter(const CAnnoPdu& pdu);
  uint32_t ApplyAsAttendee(const CAnnoPdu& pdu);

  // Expires when the view starts to go: a tick whose call destroyed the view sees it and stops.
  std::shared_ptr<const bool> lifetime_ = std::make_shared<const bool>(true);
  const CAnnoAppSettings& settings_;
  bool applying_ = false;
  // Declared in this order so that the receiver is destroyed first.
  CPduSender sender_;
  CPduReceiver receiver_;
};
