// Two engines on the stand-in service, one leading and one following: the leader's viewport goes
// out at its viewport tick, the service relays it, and the follower shows the same part of the
// page at the same scale.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "tests/whiteboard/app/dc_app_meeting_fixture.h"

namespace dc_app_test {
namespace {

// Both views on an 800 × 600 frame.
const DCViewState kFrame(0, 0, 800, 600);

uint32_t MyUserIndex(const MeetingSide& side) {
  return side.SdkClient()->GetUserClient()->GetMyUserIndex();
}

TEST_F(DCAppMeetingTest, TheFollowerShowsWhatTheLeaderShowsAfterTheLeadersTick) {
  ASSERT_TRUE(meeting_->StartAndJoinBoth());
  // One page, shown on both sides.
  const DrawnStroke drawn = meeting_->DrawStroke(a(), DCAppMeeting::Zigzag(4));
  ASSERT_NE(drawn.page_id, 0u);
  advance(CDCApp::CWbAppClock::kTickMs);
  Settle();
  ASSERT_TRUE(meeting_->Edit(b(), [&](wbsdk::data::CWBDoc& document) {
    document.SetActivePage(drawn.page_id);
  }));
  ASSERT_EQ(a().parts.doc->GetActivePageID(), drawn.page_id);
  ASSERT_EQ(b().parts.doc->GetActivePageID(), drawn.page_id);

  CDCView& leader = *a().parts.view;
  CDCView& follower = *b().parts.view;
  follower.SetViewState(kFrame);
  DCViewState zoomed = kFrame;
  zoomed.scale = 2;
  zoomed.offset = {-100, -50};
  leader.SetViewState(zoomed);
  wbsdk::user::UserInfo_s followed;
  followed.user_index = MyUserIndex(a());
  follower.EnterFollowMode(&followed);
  leader.SetLeading(true);

  advance(CDCView::kViewportSendPeriodMs);
  Settle();
  // The leader sees (50, 25) to (450, 325) of the page; so does the follower.
  EXPECT_FLOAT_EQ(follower.ViewState().scale, 2.0f);
  EXPECT_FLOAT_EQ(follower.ViewState().offset.x, -100.0f);
  EXPECT_FLOAT_EQ(follower.ViewState().offset.y, -50.0f);
  EXPECT_FLOAT_EQ(leader.ViewState().scale, 2.0f);  // the leader stays where it was
}

}  // namespace
}  // namespace dc_app_test
