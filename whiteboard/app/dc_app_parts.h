// What the whiteboard application is made of but does not make itself: its view (with the
// controller that talks to the whiteboard bundle), its document, its tool set, the clock's timer
// and the start of its RTP link. Tests install factories that put fakes under the real view.
#pragma once

#include <cstdint>
#include <memory>

#include "anno/tools/anno_tool_set.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_timer.h"
#include "net/rtp/anno_rtp_communicator.h"
#include "whiteboard/doc/dc_doc.h"
#include "whiteboard/view/dc_view.h"

// ---- The factory --------------------------------------------------------------------------------

class CDCAppPartsFactory {
 public:
  virtual ~CDCAppPartsFactory() = default;

  // The parts keep a pointer to settings, which outlives them. Null when the part cannot be made.
  virtual std::unique_ptr<CAnnoToolSet> CreateToolSet(const CAnnoAppSettings& settings) = 0;
  // The view keeps a reference to settings (its controller writes session flag bit 0).
  virtual std::unique_ptr<CDCView> CreateView(CAnnoAppSettings& settings) = 0;
  virtual std::unique_ptr<CDCDoc> CreateDoc(uint32_t app_id) = 0;
  // The clock's periodic timer, already running.
  virtual std::unique_ptr<CAnnoTimer> CreateClockTimer(uint32_t period_ms) = 0;
  // Gives the communicator its channels (CAnnoRtpCommunicator::Start with the engine worker);
  // false when they could not be made.
  virtual bool StartCommunicator(CAnnoRtpCommunicator& communicator, CAnnoRtpEncryptor* encryptor,
                                 CAnnoRtpDecryptor* decryptor, CAnnoRtpPacketSender* sender) = 0;
};

// The factory in use; SetDCAppPartsFactory(nullptr) restores the built-in one. Not thread-safe:
// set it before applications are made.
CDCAppPartsFactory& DCAppPartsFactory();
void SetDCAppPartsFactory(CDCAppPartsFactory* factory);
