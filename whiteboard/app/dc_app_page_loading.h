// The last loading steps: a page package asked of the host, the wait for the page the user
// expects, and the switch to a page on the next tick once loading has ended.
#pragma once

#include <cstdint>
#include <string>

#include "whiteboard/app/dc_app_loading_transactions.h"

class CDCApp;

// One page package download; its time-out fails the loading only while downloading is the
// current step.
class CWbPackageDownloadingTransaction final : public CWbLoadingTransaction {
 public:
  static constexpr uint32_t kKind = 4;
  static constexpr uint32_t kTimeoutCode = 124006;

  // app not owned, outlives the transaction (its clock drops the transaction first). Stamped now,
  // or at start_stamp.
  CWbPackageDownloadingTransaction(CDCApp* app, std::string doc_id, uint64_t page_id,
                                   std::string package_ref);
  CWbPackageDownloadingTransaction(CDCApp* app, std::string doc_id, uint64_t page_id,
                                   std::string package_ref, uint32_t start_stamp);

  // 1 without the application's clock; reports the failure code when the current step is a
  // download; else 0.
  uint32_t Execute() override;

  const std::string& DocId() const { return doc_id_; }
  uint64_t PageId() const { return page_id_; }
  const std::string& PackageRef() const { return package_ref_; }

 private:
  CDCApp* app_;  // not owned
  std::string doc_id_;
  uint64_t page_id_;
  std::string package_ref_;
};

// Waits for the expected page; at its time-out a loaded page is shown instead.
class CWbLoadingExpectPageTransaction final : public CWbLoadingTransaction {
 public:
  static constexpr uint32_t kKind = 5;

  // app not owned, outlives the transaction. Stamped now.
  explicit CWbLoadingExpectPageTransaction(CDCApp* app);

  // Shows the expected page when loaded, else some loaded page, unless a page is shown already or
  // loading is over; 1 without clock or document, or with no page loaded.
  uint32_t Execute() override;

 private:
  CDCApp* app_;  // not owned
};

// Shows a page on the next tick: the current tool finishes, then the view goes to the page.
class CWbSwitchPageTransaction final : public CAnnoTransaction {
 public:
  // app not owned, outlives the transaction.
  CWbSwitchPageTransaction(CDCApp* app, uint64_t page_id);

  uint32_t Execute() override;
  bool IsDue() override { return true; }
  void Destroy() override { delete this; }
  uint64_t PageId() const { return page_id_; }

 private:
  CDCApp* app_;  // not owned
  uint64_t page_id_;
};
