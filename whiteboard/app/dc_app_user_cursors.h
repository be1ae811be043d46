// The walk that shows other users' pointer positions on the active page with the view's
// indicators: one indicator per user, at most six, hidden ones reused for newcomers.
#pragma once

#include <cstdint>

#include "anno/view/anno_wb_indicator_mgr.h"
#include "wbsdk/src/proto/wbsdk.pb.h"

using WbUserCursors = google::protobuf::RepeatedPtrField<wbsdk::proto::WBUserCursor>;

// In list order, for each cursor on page_id whose user is not the local one: the user's indicator
// moves to the point; else a hidden indicator is reused for the user, or a new one is made while
// fewer than six exist, named, moved and shown. A cursor at a point that is not finite, and one
// of a user who finds no indicator, is skipped. Nothing while the manager is disabled.
void WbShowUserCursors(CWbIndicatorMgr& manager, uint64_t page_id, const WbUserCursors& cursors);
