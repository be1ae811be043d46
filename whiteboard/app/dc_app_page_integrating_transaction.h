// The loading step that waits for the first page to be integrated once the service has granted
// the local user's privileges: after 30,000 ms with no page loaded it reports 124004.
#pragma once

#include <cstdint>

#include "whiteboard/app/dc_app_loading_transactions.h"

class CDCApp;

class CWbPageIntegratingTransaction final : public CWbLoadingTransaction {
 public:
  static constexpr uint32_t kKind = 3;
  static constexpr uint32_t kTimeoutCode = 124004;

  // app not owned, outlives the transaction (its clock drops the transaction first). Stamped now.
  explicit CWbPageIntegratingTransaction(CDCApp* app);

  // 1 without the application's document; the failure code when the document has no page loaded
  // yet; else 0 with nothing reported.
  uint32_t Execute() override;

 private:
  CDCApp* app_;  // not owned
};
