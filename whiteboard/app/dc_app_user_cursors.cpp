// Other users' cursors as indicators: move, reuse a hidden one, or make one.
#include "whiteboard/app/dc_app_user_cursors.h"

#include <cmath>
#include <memory>

#include "engine/anno_log.h"

namespace {

// The indicator that shows the user from now on: the user's own, a hidden one handed over, or a
// new one; null when all six are shown for others.
std::shared_ptr<CWbIndicator> IndicatorFor(CWbIndicatorMgr& manager,
                                           const wbsdk::proto::WBUserCursor& cursor,
                                           bool* is_new_to_user) {
  *is_new_to_user = false;
  if (std::shared_ptr<CWbIndicator> own = manager.FindByUser(cursor.user_index())) return own;
  std::shared_ptr<CWbIndicator> indicator;
  if (manager.IndicatorCount() > 0) indicator = manager.FindHidden();
  if (indicator == nullptr && manager.IndicatorCount() < kWbMaxIndicators) {
    indicator = manager.CreateIndicator(cursor.user_index());
  }
  *is_new_to_user = indicator != nullptr;
  return indicator;
}

// Nothing when the user gets no indicator.
void ShowCursor(CWbIndicatorMgr& manager, const wbsdk::proto::WBUserCursor& cursor) {
  bool is_new_to_user = false;
  const std::shared_ptr<CWbIndicator> indicator = IndicatorFor(manager, cursor, &is_new_to_user);
  if (indicator == nullptr) return;
  if (is_new_to_user) indicator->SetUser(cursor.user_name(), cursor.user_index());
  indicator->MoveTo(cursor.x(), cursor.y());
  if (is_new_to_user) manager.SetShown(*indicator, true);
}

}  // namespace

void WbShowUserCursors(CWbIndicatorMgr& manager, uint64_t page_id, const WbUserCursors& cursors) {
  if (!manager.IsEnabled()) return;
  for (const wbsdk::proto::WBUserCursor& cursor : cursors) {
    if (cursor.page_id() != page_id || manager.IsLocalUser(cursor.user_index())) continue;
    // A point that is not finite names no place: nothing is made, handed over or shown for it.
    if (!std::isfinite(cursor.x()) || !std::isfinite(cursor.y())) {
      ANNO_LOG_WARNING("[WbShowUserCursors] skipped a cursor of user %u at a point that is not"
                       " finite",
                       cursor.user_index());
      continue;
    }
    // A user beyond the six shown finds no indicator; the users after it still get theirs.
    ShowCursor(manager, cursor);
  }
}
