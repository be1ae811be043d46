// The document-size accounting: per page the size of its exported package, their sum, and the
// check of that sum against the settings' threshold whenever a page is added or removed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "wbsdk/src/sync/wb_sdk_settings.h"

namespace wbsdk::sync {

// A page's exported package as far as the accounting reads it.
struct WBExportedPackage {
  uint64_t size = 0;  // bytes
};

class CWBSyncRevision {
 public:
  // Results of UpdateAndCheckDocSize.
  static constexpr uint32_t kWithinThreshold = 0;
  static constexpr uint32_t kMissing = 2;          // no package record, or no settings provider
  static constexpr uint32_t kNotExported = 3;      // the page has no exported package
  static constexpr uint32_t kThresholdReached = 8;

  // provider: not owned, outlives this component; may be null (every check then answers 2).
  explicit CWBSyncRevision(IWBSDKSettingsProvider* provider) : provider_(provider) {}
  CWBSyncRevision(const CWBSyncRevision&) = delete;
  CWBSyncRevision& operator=(const CWBSyncRevision&) = delete;

  // Records the page's exported package; a null package leaves an entry without one.
  void SetExportedPackage(uint64_t page_id, std::shared_ptr<const WBExportedPackage> package);

  // Accounts the page's package (add) or drops it (remove), then checks the document size.
  uint32_t UpdateAndCheckDocSize(uint64_t page_id, bool add);
  // Drops the page from the accounting and from the package table. 0.
  uint32_t RemovePage(uint64_t page_id);

  // Sum of the accounted package sizes, in bytes.
  uint64_t DocSize() const { return doc_size_; }

 private:
  uint32_t CheckDocSizeFull() const;

  IWBSDKSettingsProvider* provider_;
  std::map<uint64_t, std::shared_ptr<const WBExportedPackage>> exported_packages_;
  // Sizes are kept whole and summed in 64 bits: a 32-bit sum wraps past 4 GiB and would report
  // an oversized document as small.
  std::map<uint64_t, uint64_t> accounted_sizes_;
  uint64_t doc_size_ = 0;
};

// Forwards a page removal to the registry's revision component; 3 when it has none.
uint32_t RemovePageRevision(CWBSyncRevision* revision, uint64_t page_id);

}  // namespace wbsdk::sync
