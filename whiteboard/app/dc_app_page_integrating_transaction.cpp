// The page-integrating step's time-out: a failure only when no page arrived at all.
#include "whiteboard/app/dc_app_page_integrating_transaction.h"

#include "whiteboard/app/dc_app.h"

namespace {
constexpr uint32_t kFailed = 1;
}  // namespace

CWbPageIntegratingTransaction::CWbPageIntegratingTransaction(CDCApp* app)
    : CWbLoadingTransaction(kKind, app, kTimeoutMs), app_(app) {}

uint32_t CWbPageIntegratingTransaction::Execute() {
  CDCDoc* document = app_ != nullptr ? app_->Document() : nullptr;
  if (document == nullptr) return kFailed;
  if (document->LoadedPages().empty()) return ReportTimeout(kTimeoutCode);
  return 0;
}
