// The document-size accounting and its threshold check.
#include "wbsdk/src/sync/wb_sync_revision.h"

#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::sync {
namespace {

constexpr int kLogError = 3;
constexpr int kLogInfo = 0;
// Same value as kNotExported, yet unambiguous to callers of RemovePageRevision, since RemovePage
// returns nothing but 0.
constexpr uint32_t kNoRevisionComponent = 3;

}  // namespace

// Replaces an earlier package but leaves the sum alone; the new size counts only from the next
// UpdateAndCheckDocSize with add.
void CWBSyncRevision::SetExportedPackage(uint64_t page_id,
                                         std::shared_ptr<const WBExportedPackage> package) {
  exported_packages_[page_id] = std::move(package);
}

uint32_t CWBSyncRevision::UpdateAndCheckDocSize(uint64_t page_id, bool add) {
  util::SdkLog(kLogInfo, "[CWBSyncRevision::UpdateAndCheckDocSize] page_id: %lld, add?: %s",
               static_cast<long long>(page_id), add ? "true" : "false");
  const auto package = exported_packages_.find(page_id);
  if (package == exported_packages_.end()) {
    util::SdkLog(kLogError, "[CWBSyncRevision::UpdateAndCheckDocSize] unexported package????");
    return kNotExported;
  }
  if (!package->second) return kMissing;
  const uint64_t package_size = package->second->size;
  util::SdkLog(kLogInfo, "[CWBSyncRevision::UpdateAndCheckDocSize] package_size: %lld",
               static_cast<long long>(package_size));

  // A page not yet accounted gets a zero entry here, so a first add and a repeated one share the
  // same arithmetic.
  uint64_t& accounted = accounted_sizes_[page_id];
  // Copied, because the assignment or the erase below ends the value behind the reference.
  const uint64_t old_size = accounted;
  if (add) {
    accounted = package_size;
    // Re-adding replaces the old share: with a sum of 1000, a page going from 300 to 500 gives
    // 1000 - 300 + 500 = 1200.
    doc_size_ = doc_size_ - old_size + package_size;
  } else {
    accounted_sizes_.erase(page_id);
    // Subtracts what was added for the page, not package_size, which may differ if the package was
    // replaced since.
    doc_size_ -= old_size;
  }
  util::SdkLog(kLogInfo, "[CWBSyncRevision::UpdateAndCheckDocSize] current doc size: %lld",
               static_cast<long long>(doc_size_));
  return CheckDocSizeFull();
}

uint32_t CWBSyncRevision::CheckDocSizeFull() const {
  if (provider_ == nullptr) return kMissing;
  WBSDKSettings settings;
  provider_->FillSettings(settings);
  // Reaching the threshold already counts: with a threshold of 1000, a sum of 999 passes and 1000
  // returns 8.
  if (doc_size_ < settings.doc_size_threshold) return kWithinThreshold;
  util::SdkLog(kLogError,
               "[CWBSyncRevision::CheckDocSizeFull] doc size exceeds the threshold!! "
               "doc_size = %lld, threshold = %lld",
               static_cast<long long>(doc_size_),
               static_cast<long long>(settings.doc_size_threshold));
  return kThresholdReached;
}

uint32_t CWBSyncRevision::RemovePage(uint64_t page_id) {
  // Must run before the erase, as it looks the page up in exported_packages_ and would otherwise
  // return before subtracting. Its result is dropped, so a sum still at the threshold doesn't fail
  // the removal.
  UpdateAndCheckDocSize(page_id, false);
  exported_packages_.erase(page_id);
  return 0;
}

uint32_t RemovePageRevision(CWBSyncRevision* revision, uint64_t page_id) {
  if (revision == nullptr) return kNoRevisionComponent;
  return revision->RemovePage(page_id);
}

}  // namespace wbsdk::sync
