// The built-in parts of the whiteboard application: the document, the tool set, the clock's timer
// and the start of the RTP link; the view comes with its own code.
#include "whiteboard/app/dc_app_parts.h"

#include "anno/tools/anno_tool_set_impl.h"
#include "engine/worker_thread.h"

namespace {

class CBuiltInDCAppParts final : public CDCAppPartsFactory {
 public:
  std::unique_ptr<CAnnoToolSet> CreateToolSet(const CAnnoAppSettings& settings) override {
    return std::make_unique<CAnnoToolSetImpl>(&settings);
  }
  std::unique_ptr<CDCView> CreateView(CAnnoAppSettings& settings) override {
    return std::make_unique<CDCView>(settings);
  }
  std::unique_ptr<CDCDoc> CreateDoc(uint32_t app_id) override {
    return std::make_unique<CDCDoc>(app_id);
  }
  std::unique_ptr<CAnnoTimer> CreateClockTimer(uint32_t period_ms) override {
    return CreateAnnoTimer(period_ms);
  }
  bool StartCommunicator(CAnnoRtpCommunicator& communicator, CAnnoRtpEncryptor* encryptor,
                         CAnnoRtpDecryptor* decryptor, CAnnoRtpPacketSender* sender) override {
    return communicator.Start(encryptor, decryptor, sender, EngineWorker());
  }
};

CBuiltInDCAppParts g_built_in_parts;
CDCAppPartsFactory* g_parts = &g_built_in_parts;

}  // namespace

CDCAppPartsFactory& DCAppPartsFactory() { return *g_parts; }

void SetDCAppPartsFactory(CDCAppPartsFactory* factory) {
  g_parts = factory != nullptr ? factory : &g_built_in_parts;
}
