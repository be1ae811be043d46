// The guard that keeps walks over peer data (child lists, parent chains) from looping.
#include "whiteboard/objs/dc_obj_walk.h"

#include <algorithm>

#include "wbsdk/src/util/wb_sdk_logger.h"

namespace {

constexpr int kLogError = 3;

}  // namespace

bool DCObjWalk::Enter(uint64_t id) {
  // The depth test comes first, so an id refused for depth is not recorded and can still be
  // entered later from higher up.
  if (depth_ >= kMaxDepth) {
    LogOnce("nest deeper than the walk goes", id);
    return false;
  }
  // A refused id leaves depth_ as it was, so Leave belongs only after an Enter that returned true.
  if (!Insert(id)) {
    LogOnce("lie on a loop", id);
    return false;
  }
  ++depth_;
  return true;
}

bool DCObjWalk::Insert(uint64_t id) {
  const auto inline_end = inline_ids_.begin() + static_cast<std::ptrdiff_t>(inline_count_);
  if (std::find(inline_ids_.begin(), inline_end, id) != inline_end) return false;
  // The first eight distinct ids fill the array and the ninth goes to the set.
  if (inline_count_ < kInlineIds) {
    inline_ids_[inline_count_++] = id;
    return true;
  }
  return spilled_.insert(id).second;
}

void DCObjWalk::LogOnce(const char* reason, uint64_t id) {
  if (logged_) return;
  logged_ = true;
  wbsdk::util::SdkLog(kLogError, "[CDCObj] %s: the groups around object %llu %s; it is skipped.",
                      what_, static_cast<unsigned long long>(id), reason);
}
