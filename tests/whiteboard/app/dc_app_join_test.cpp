// Joining, loading and leaving a document: the join's own message as the service receives it,
// the loading steps on the clock and their time-outs, the join record's checks, and a leave that
// takes the application back to where its start left it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/whiteboard/app/dc_app_fixture.h"
#include "wbsdk/src/proto/wbsdk.pb.h"

namespace dc_app_test {
namespace {

// Runs one application through join, load and leave, and reads the outcome from three places: the
// packets left in sink_, the events and statuses kept by observer_, and the view and document held
// in parts_. A join or a load puts a step in the clock's current slot, where it stays until
// advance() reaches its time-out; a leave empties the slot. CurrentKind reads that slot with an
// unchecked cast, so it may be used only while the slot is empty, which gives 0, or holds a
// loading or joining step.
uint32_t CurrentKind(CDCApp& app) {
  auto* current = static_cast<CWbLoadingTransaction*>(app.Clock()->Current());
  return current != nullptr ? current->Kind() : 0;
}

TEST_F(DCAppTest, TheJoinAnnouncesTheUserAndStartsTheJoiningStep) {
  CDCApp& app = StartApp();
  JoinRequest join(7, "doc-1", "u-1", "Ann", "a@x", 2, "av");
  EXPECT_EQ(app.JoinDoc(join.Bytes()), 0u);
  EXPECT_EQ(app.ChannelId(), 7u);

  const std::vector<wbsdk::proto::WBMessage> messages = Messages(sink_.TakePackets());
  ASSERT_EQ(messages.size(), 1u);
  ASSERT_TRUE(messages[0].has_user_event());
  EXPECT_EQ(messages[0].user_event().doc_id(), "doc-1");
  ASSERT_TRUE(messages[0].user_event().has_user_join());
  const wbsdk::proto::WBUserJoin& user_join = messages[0].user_event().user_join();
  const wbsdk::proto::WBUserRoaster& roster = user_join.roaster();
  EXPECT_EQ(roster.user_index(), 0u);
  EXPECT_EQ(roster.user_name(), "Ann");
  EXPECT_EQ(roster.user_role(), 2u);
  EXPECT_EQ(roster.user_avatar(), "av");
  EXPECT_EQ(roster.user_id(), "u-1");
  EXPECT_EQ(roster.user_email(), "a@x");
  EXPECT_EQ(roster.aux_flags(), 3u);
  EXPECT_EQ(user_join.account_id(), "u-1");
  EXPECT_EQ(user_join.app_id(), kAppId);

  ASSERT_EQ(observer_.events.size(), 1u);
  EXPECT_EQ(observer_.events[0].code, 784u);
  EXPECT_EQ(observer_.events[0].data, 0u);
  EXPECT_EQ(observer_.events[0].value, 0u);
  // The document id reaches two holders, the view's controller and the SDK document, so both are
  // checked.
  EXPECT_EQ(parts_.view->Controller().DocId(), "doc-1");
  ASSERT_NE(parts_.doc->SDKDocument(), nullptr);
  EXPECT_EQ(GetWBDocId(parts_.doc->SDKDocument()), "doc-1");
  EXPECT_EQ(parts_.doc->SDKClient(), app.SdkClient());

  EXPECT_EQ(CurrentKind(app), 2u);
  // The clock ticks every 200 ms and the step is due at 30,000 ms: the tick at 29,800 must report
  // nothing, and the next one, at 30,000, reports 124002 and empties the slot.
  advance(29'800);
  EXPECT_TRUE(observer_.statuses.empty());
  advance(200);
  EXPECT_EQ(observer_.statuses, std::vector<uint32_t>{124002});
  EXPECT_EQ(app.Clock()->Current(), nullptr);
}

TEST_F(DCAppTest, AJoinWithoutDocumentIdChangesNothing) {
  CDCApp& app = StartApp();
  JoinRequest join(7, "");
  EXPECT_EQ(app.JoinDoc(join.Bytes()), 1u);
  // The request named channel 7, so 0 here shows that a refused join does not leave its channel
  // behind.
  EXPECT_EQ(app.ChannelId(), 0u);
  EXPECT_TRUE(sink_.TakePackets().empty());
  EXPECT_TRUE(observer_.events.empty());
}

TEST_F(DCAppTest, AJoinRecordWhoseTextIsNotThereIsRefused) {
  CDCApp& app = StartApp();
  JoinRequest join(7, "doc-1");
  // A length of 5 with no pointer: the text is claimed but cannot be read.
  join.Record().string2 = {nullptr, 5, 0};
  EXPECT_EQ(app.JoinDoc(join.Bytes()), 1u);
  JoinRequest huge(7, "doc-1");
  // 2^40 does not fit 32 bits and its low 32 bits are all zero, so a length cut to 32 bits would
  // pass as an empty text.
  huge.Record().string4.length = uint64_t{1} << 40;
  EXPECT_EQ(app.JoinDoc(huge.Bytes()), 1u);
  EXPECT_EQ(app.ChannelId(), 0u);
  EXPECT_TRUE(sink_.TakePackets().empty());
  EXPECT_TRUE(logs().contains("[CDCApp::JoinDoc] refused a join record"));
}

TEST_F(DCAppTest, LoadingStartsTheLoadingStepWhichTimesOut) {
  CDCApp& app = StartApp();
  EXPECT_FALSE(parts_.view->IsDocLoading());
  EXPECT_EQ(app.LoadDoc(), 0u);
  EXPECT_TRUE(parts_.view->IsDocLoading());
  // Kind 1 is the loading step, started here without a join before it; its time-out reports
  // 124001, where the joining step reports 124002.
  EXPECT_EQ(CurrentKind(app), 1u);
  advance(30'000);
  EXPECT_EQ(observer_.statuses, std::vector<uint32_t>{124001});
}

TEST_F(DCAppTest, LoadingWithoutClockIsRefused) {
  // Must be set before the start, which is when the parts are asked for a timer.
  parts_.make_timer = false;
  CDCApp& app = MakeApp();
  EXPECT_EQ(app.StartWhiteboard(), 1u);  // everything but the clock
  ASSERT_NE(app.View(), nullptr);
  ASSERT_EQ(app.Clock(), nullptr);
  EXPECT_EQ(app.LoadDoc(), 1u);
  EXPECT_TRUE(parts_.view->IsDocLoading());  // the controller heard of it all the same
}

TEST_F(DCAppTest, LeavingTwiceLeavesTheApplicationAsItsStartDid) {
  CDCApp& app = StartApp();
  JoinRequest join(7, "doc-1");
  ASSERT_EQ(app.JoinDoc(join.Bytes()), 0u);
  // From here to the journal's clearing the test puts state in place for the leave to undo: a sent
  // message, a pending request, a local user, a selected tool and a page background.
  const uint8_t message[3] = {1, 2, 3};
  app.SendToServer(message, 3);
  // The clock's table holds the only reference, so dropping the entry destroys the transaction and
  // writes "request.destroyed" to the journal.
  ASSERT_EQ(AddPendingRequest(app.Clock(), 1, new JournalTransaction("request", parts_.journal)),
            0u);
  MakeLocalUser();
  app.SelectTool(1, nullptr);  // the view's events are not answered yet
  ASSERT_EQ(parts_.view->CurrentTool()->ToolType(), 1u);
  // Differs from the document's default set next, so the pixel read at the end tells the two
  // apart: 0x654321 at opacity 1.0 reads back as 65 43 21 FF.
  ASSERT_EQ(app.SetPageBackground(0x123456, 0, 0, 1.0f), 0u);
  // The document's page background (no page is shown, so its default one) changes unseen.
  parts_.doc->SetDefaultPageBackground(0x654321, 1.0f);
  parts_.journal.clear();

  // The second round leaves with no document, client or request remaining, and must still answer 0
  // and end in the same state.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(app.LeaveDoc(), 0u);
    EXPECT_EQ(app.ChannelId(), 0u);
    EXPECT_EQ(app.ExpectedPage(), CDCApp::kNoPage);
    EXPECT_EQ(app.SentCount(), 0u);
    EXPECT_EQ(app.ReceivedCount(), 0u);
    EXPECT_TRUE(app.DcsToken().empty());
    EXPECT_TRUE(app.ConnectionId().empty());
    EXPECT_EQ(app.Clock()->RequestCount(), 0u);
    EXPECT_EQ(app.Clock()->Current(), nullptr);
    EXPECT_EQ(parts_.doc->SDKDocument(), nullptr);
    EXPECT_EQ(parts_.doc->SDKClient(), nullptr);
  }
  // Counted over both rounds: the first leave releases the request and the second must not release
  // it again.
  EXPECT_EQ(std::count(parts_.journal.begin(), parts_.journal.end(), "request.destroyed"), 1);
  ASSERT_NE(parts_.view->CurrentTool(), nullptr);
  EXPECT_EQ(parts_.view->CurrentTool()->ToolType(), 0u);
  // In relay mode, by contrast, a leave keeps the users.
  EXPECT_EQ(parts_.view->Controller().LocalUser(), nullptr);
  // The content layer is cleared to the document's page background.
  EXPECT_EQ(ContentPixel(3, 3), (std::array<uint8_t, 4>{0x65, 0x43, 0x21, 0xFF}));

  // The document can be joined again.
  EXPECT_EQ(app.JoinDoc(join.Bytes()), 0u);
}

}  // namespace
}  // namespace dc_app_test
