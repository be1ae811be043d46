// The application's face towards its view: which host event each view event becomes and what it
// answers without a host observer, the events acted on here (tools, requests, expected pages and
// the switch to one, follow-mode steps, cursor and viewport messages), and the view's questions
// about the roster, users, pages and cached answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/whiteboard/app/dc_app_fixture.h"
#include "tests/whiteboard/app/wb_app_test_context.h"
#include "wbsdk/src/proto/wbsdk.pb.h"
#include "whiteboard/doc/dc_render_request.h"

namespace dc_app_test {
namespace {

constexpr uint32_t kChannel = 7;
constexpr uint64_t kNoPage = CDCApp::kNoPage;
constexpr uint32_t kAsyncRequestEvent = 30;
constexpr uint32_t kHostEventAsyncRequest = 779;

tagAnnoText Text(std::string_view text) { return {text.data(), text.size(), 0}; }

uint64_t Word(const void* pointer) { return reinterpret_cast<uint64_t>(pointer); }

// A roster of the user indices, out of a document of count users, as the service sends it.
std::vector<uint8_t> RosterMessage(std::initializer_list<uint32_t> user_indices, uint32_t count) {
  wbsdk::proto::WBMessage message;
  message.mutable_header()->set_version(20220918);
  wbsdk::proto::WBUserEvent* event = message.mutable_user_event();
  event->set_doc_id("doc-1");
  for (uint32_t index : user_indices) {
    event->mutable_add_roaster()->add_roasters()->set_user_index(index);
  }
  event->mutable_add_roaster()->set_user_count(count);
  std::vector<uint8_t> bytes(message.ByteSizeLong());
  message.SerializeToArray(bytes.data(), static_cast<int>(bytes.size()));
  return bytes;
}

class DCAppViewEventsTest : public DCAppTest {
 protected:
  uint32_t Raise(uint32_t event_id, uint64_t data = 0, uint64_t value = 0) {
    tagAnnoViewEvent record{data, value};
    return app_->OnViewEvent(event_id, &record);
  }
  // The host events with that code, in order.
  std::vector<RecordingObserver::Event> HostEvents(uint32_t code) const {
    std::vector<RecordingObserver::Event> found;
    for (const RecordingObserver::Event& event : observer_.events) {
      if (event.code == code) found.push_back(event);
    }
    return found;
  }
  // Started and joined to doc-1 on the channel, the join's own packets taken.
  CDCApp& JoinedApp() {
    CDCApp& app = StartApp();
    EXPECT_EQ(app.JoinDoc(join_.Bytes()), 0u);
    sink_.TakePackets();
    return app;
  }
  // The user events the application sends at its next tick.
  std::vector<wbsdk::proto::WBUserEvent> UserEventsOfNextTick() {
    advance(CDCApp::CWbAppClock::kTickMs);
    std::vector<wbsdk::proto::WBUserEvent> events;
    for (const auto& message : Messages(sink_.TakePackets())) {
      if (message.has_user_event()) events.push_back(message.user_event());
    }
    return events;
  }
  // The request stored under the id the application took last.
  CAnnoTransaction* LatestRequest() {
    return app_->Clock()->FindRequest(app_->RequestIds().Current());
  }

  WbAppTestContext context_;
  JoinRequest join_{kChannel, "doc-1"};
};

// ---- Host events ---------------------------------------------------------------------------------

TEST_F(DCAppViewEventsTest, PlainViewEventsReachTheHostWithTheirTwoWords) {
  struct Case {
    uint32_t view_event;
    uint32_t host_event;
  };
  const Case cases[] = {{2, 3},    {3, 4},    {4, 5},    {5, 769},  {6, 6},    {8, 8},
                        {9, 768},  {10, 9},   {11, 12},  {12, 13},  {13, 770}, {15, 15},
                        {16, 17},  {17, 18},  {18, 19},  {20, 7},   {21, 11},  {22, 771},
                        {23, 773}, {24, 774}, {31, 780}, {37, 785}, {38, 786}, {39, 788},
                        {40, 787}};
  StartApp();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view_event);
    observer_.events.clear();
    EXPECT_EQ(Raise(c.view_event, 0x1234, 0xABCD0000FFFFull), 0u);
    ASSERT_EQ(observer_.events.size(), 1u);
    EXPECT_EQ(observer_.events[0].code, c.host_event);
    EXPECT_EQ(observer_.events[0].data, 0x1234u);
    EXPECT_EQ(observer_.events[0].value, 0xABCD0000FFFFull);
  }
}

TEST_F(DCAppViewEventsTest, UnknownAndUnusedEventsAnswerOneAndSendNothing) {
  StartApp();
  for (uint32_t event_id : {7u, 26u, 47u, 1000u}) {
    EXPECT_EQ(Raise(event_id, 1, 2), 1u) << event_id;
  }
  EXPECT_EQ(app_->OnViewEvent(5, nullptr), 1u);
  EXPECT_TRUE(observer_.events.empty());
}

TEST_F(DCAppViewEventsTest, TheCanvasViewIsReportedOnlyWithAZeroFirstWord) {
  StartApp();
  EXPECT_EQ(Raise(0, 1, 0x77), 0u);
  EXPECT_TRUE(observer_.events.empty());
  EXPECT_EQ(Raise(0, 0, 0x77), 0u);
  ASSERT_EQ(observer_.events.size(), 1u);
  EXPECT_EQ(observer_.events[0].code, 2u);
  EXPECT_EQ(observer_.events[0].data, 0x77u);
  EXPECT_EQ(observer_.events[0].value, 0u);
}

TEST_F(DCAppViewEventsTest, TheToolSubTypeIsMappedBeforeTheHostHearsIt) {
  StartApp();
  for (const auto& [sub_mode, mapped] : {std::pair{1u, 2u}, {3u, 3u}, {7u, 1u}}) {
    observer_.events.clear();
    EXPECT_EQ(Raise(19, 5, sub_mode), 0u);
    ASSERT_EQ(observer_.events.size(), 1u) << sub_mode;
    EXPECT_EQ(observer_.events[0].code, 20u);
    EXPECT_EQ(observer_.events[0].data, 5u);
    EXPECT_EQ(observer_.events[0].value, mapped) << sub_mode;
  }
}

TEST_F(DCAppViewEventsTest, WithoutHostObserverSomeEventsStillAnswerZero) {
  struct Case {
    uint32_t view_event;
    uint32_t expected;
  };
  const Case cases[] = {{2, 1},  {5, 1},  {17, 0}, {18, 0}, {22, 1}, {31, 0},
                        {37, 1}, {38, 0}, {39, 0}, {40, 0}, {0, 1}};
  StartApp();
  app_->RemoveObserver();
  for (const Case& c : cases) EXPECT_EQ(Raise(c.view_event, 0, 9), c.expected) << c.view_event;
}

TEST_F(DCAppViewEventsTest, ARenderRequestCarriesTheDcsTokenToTheHost) {
  StartApp();
  app_->OnDcsTokenChanged("token-9");
  DCRenderRequest request;
  request.object_id = 12;
  EXPECT_EQ(Raise(25, 0x1234, Word(&request)), 0u);
  EXPECT_EQ(request.reserved, "token-9");
  ASSERT_EQ(HostEvents(776).size(), 1u);
  EXPECT_EQ(HostEvents(776)[0].data, 0x1234u);  // the first word goes to the host as it came
  EXPECT_EQ(HostEvents(776)[0].value, Word(&request));
  EXPECT_EQ(Raise(25, 0, 0), 1u);

  // Without a host the token is still written, and the answer is 0.
  app_->RemoveObserver();
  DCRenderRequest quiet;
  EXPECT_EQ(Raise(25, 0, Word(&quiet)), 0u);
  EXPECT_EQ(quiet.reserved, "token-9");
}

// ---- Tools ---------------------------------------------------------------------------------------

TEST_F(DCAppViewEventsTest, ToolEventsSelectAndChangeTools) {
  StartApp();
  MakeLocalUser(true);
  uint32_t type = 0;
  EXPECT_EQ(Raise(1, 9), 0u);
  app_->GetCurrentToolType(&type);
  EXPECT_EQ(type, 9u);

  const uint32_t pen = 1;
  EXPECT_EQ(Raise(14, Word(&pen)), 0u);
  app_->GetCurrentToolType(&type);
  EXPECT_EQ(type, 1u);
  EXPECT_EQ(Raise(14, 0), 0u);  // nothing pointed at: no change
  app_->GetCurrentToolType(&type);
  EXPECT_EQ(type, 1u);

  // Event 29: one group of the tool's format; a missing record changes nothing.
  EXPECT_EQ(Raise(29, 1, 0), 1u);
  EXPECT_TRUE(parts_.tools->set_calls.empty());
  tagAnnoToolProperty property{};
  property.format = AnnoEmptyToolFormat();
  property.format.line.color_line.width = 7;
  property.selector = static_cast<uint32_t>(AnnoToolFormatGroup::kLineWidth);
  EXPECT_EQ(Raise(29, 1, Word(&property)), 0u);
  ASSERT_EQ(parts_.tools->set_calls.size(), 1u);
  EXPECT_EQ(parts_.tools->set_calls[0].code, 1);
  EXPECT_EQ(parts_.tools->set_calls[0].format.line.color_line.width,
            property.format.line.color_line.width);
}

// ---- Asynchronous requests -----------------------------------------------------------------------

TEST_F(DCAppViewEventsTest, AKeyRequestIsAnsweredFromTheCacheOrAskedOfTheHostOnce) {
  StartApp();
  const std::string new_key = "new", cached_key = "cached";
  const std::wstring cached_value = L"value";
  tagAnnoKeyAnswer answer{{0, 0}, Text(cached_key), {cached_value.data(), cached_value.size(), 0}};
  app_->StoreAnswer(answer);

  // A new key: stored with the full time-out, its id written, announced.
  tagAnnoKeyRequest first{0xDDDD, 0, Text(new_key), Text("")};
  EXPECT_EQ(Raise(kAsyncRequestEvent, 1, Word(&first)), 0u);
  EXPECT_EQ(first.request_id, app_->RequestIds().Current());
  ASSERT_NE(LatestRequest(), nullptr);
  EXPECT_EQ(LatestRequest()->Interval(), 30000u);
  ASSERT_EQ(HostEvents(kHostEventAsyncRequest).size(), 1u);
  EXPECT_EQ(HostEvents(kHostEventAsyncRequest)[0].data, 1u);
  EXPECT_EQ(HostEvents(kHostEventAsyncRequest)[0].value, Word(&first));

  // The same key while it is pending: nothing.
  tagAnnoKeyRequest again{0xDDDD, 0, Text(new_key), Text("")};
  EXPECT_EQ(Raise(kAsyncRequestEvent, 1, Word(&again)), 0u);
  EXPECT_EQ(again.request_id, 0xDDDDu);
  EXPECT_EQ(app_->Clock()->RequestCount(), 1u);

  // A cached key: a request due at once, its id written, the host not asked.
  tagAnnoKeyRequest cached{0xDDDD, 0, Text(cached_key), Text("")};
  EXPECT_EQ(Raise(kAsyncRequestEvent, 1, Word(&cached)), 0u);
  EXPECT_EQ(cached.request_id, app_->RequestIds().Current());
  ASSERT_NE(LatestRequest(), nullptr);
  EXPECT_EQ(LatestRequest()->Interval(), 0u);
  EXPECT_EQ(app_->Clock()->RequestCount(), 2u);
  EXPECT_EQ(HostEvents(kHostEventAsyncRequest).size(), 1u);
}

TEST_F(DCAppViewEventsTest, KindsSevenAndEightRegisterNothingAndNoClockAnswersOne) {
  StartApp();
  tagAnnoTextRequest request{0xDDDD, 0, Text("doc-1")};
  // A first word beyond 32 bits is no kind, though its low half would be kind 9.
  for (uint64_t kind : {7ull, 8ull, 0ull, 12ull, 0x100000009ull}) {
    EXPECT_EQ(Raise(kAsyncRequestEvent, kind, Word(&request)), 0u) << kind;
  }
  EXPECT_EQ(app_->Clock()->RequestCount(), 0u);
  EXPECT_EQ(request.request_id, 0xDDDDu);
  EXPECT_TRUE(observer_.events.empty());

  parts_.make_timer = false;
  MakeApp().StartWhiteboard();
  ASSERT_EQ(app_->Clock(), nullptr);
  observer_.events.clear();  // the first application's end
  EXPECT_EQ(Raise(kAsyncRequestEvent, 9, Word(&request)), 1u);
  EXPECT_TRUE(observer_.events.empty());
}

// ---- Expected pages and the switch to a page -----------------------------------------------------

TEST_F(DCAppViewEventsTest, ThePagesTheUserExpectsKeepAnExpectedOneThatIsAmongThem) {
  StartApp();
  const std::vector<uint64_t> only_none = {kNoPage};
  EXPECT_EQ(Raise(34, 0, Word(&only_none)), 0u);
  EXPECT_EQ(app_->ExpectedPage(), kNoPage);

  const std::vector<uint64_t> pages = {kNoPage, 7, 9};
  EXPECT_EQ(Raise(34, 0, Word(&pages)), 0u);
  EXPECT_EQ(app_->ExpectedPage(), 7u);

  const uint64_t nine = 9;
  EXPECT_EQ(Raise(35, 0, Word(&nine)), 0u);
  EXPECT_EQ(Raise(34, 0, Word(&pages)), 0u);
  EXPECT_EQ(app_->ExpectedPage(), 9u);

  EXPECT_EQ(Raise(34, 0, Word(&only_none)), 0u);
  EXPECT_EQ(app_->ExpectedPage(), 9u);

  const std::vector<uint64_t> empty;
  EXPECT_EQ(Raise(34, 0, Word(&empty)), 1u);
  EXPECT_EQ(Raise(34, 0, 0), 1u);
  EXPECT_EQ(Raise(35, 0, 0), 1u);
  EXPECT_EQ(Raise(35, 0, Word(&kNoPage)), 1u);
  EXPECT_EQ(app_->ExpectedPage(), 9u);
}

TEST_F(DCAppViewEventsTest, TheExpectedPageArrivingWhileLoadingIsSwitchedToAtOnce) {
  StartApp();
  const uint64_t page = 4;
  EXPECT_EQ(Raise(28, 0, Word(&page)), 0u);  // no loading under way: nothing
  EXPECT_TRUE(observer_.statuses.empty());

  ASSERT_EQ(app_->JoinDoc(join_.Bytes()), 0u);  // the joining step is the loading step
  ASSERT_NE(app_->Clock()->Current(), nullptr);
  EXPECT_EQ(Raise(35, 0, Word(&page)), 0u);
  Raise(28, 0, Word(&page));  // answered as the switch answers
  // Loading ended with the page: reported as done, no loading step left.
  EXPECT_EQ(observer_.statuses, std::vector<uint32_t>{0});
  EXPECT_EQ(app_->Clock()->Current(), nullptr);

  EXPECT_EQ(Raise(28, 0, Word(&kNoPage)), 1u);
  EXPECT_EQ(Raise(28, 0, 0), 1u);
}

TEST_F(DCAppViewEventsTest, DocumentAttributesAndTheLoadingCheckNeedTheDocument) {
  StartApp();
  ASSERT_TRUE(OpenDocument(*app_));
  EXPECT_EQ(Raise(27), 0u);  // no attribute 59 yet
  EXPECT_EQ(Raise(32), 0u);  // nothing missing
  app_->StopWhiteboard();
  EXPECT_EQ(Raise(27), 1u);
  EXPECT_EQ(Raise(32), 1u);
}

TEST_F(DCAppViewEventsTest, PausingPackageAnswersFollowsTheFirstWord) {
  StartApp();
  EXPECT_EQ(Raise(33, 5), 0u);
  EXPECT_TRUE(app_->ReceivePaused());
  EXPECT_EQ(Raise(33, 0), 0u);
  EXPECT_FALSE(app_->ReceivePaused());
}

// ---- Follow mode, cursor and viewport ------------------------------------------------------------

TEST_F(DCAppViewEventsTest, FollowModeEventsStoreTheirStepForTheNextTick) {
  struct Case {
    uint32_t view_event;
    uint32_t mode;
  };
  StartApp();
  for (const Case c : {Case{42, 0}, Case{43, 1}, Case{44, 0}, Case{45, 0}}) {
    SCOPED_TRACE(c.view_event);
    app_->Clock()->ClearRequests();
    EXPECT_EQ(Raise(c.view_event, 6), 0u);
    ASSERT_EQ(app_->Clock()->RequestCount(), 1u);
    const auto* step = dynamic_cast<CWbExitFollowModeTransaction*>(LatestRequest());
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->Mode(), c.mode);
  }
}

TEST_F(DCAppViewEventsTest, AnsweringAUsersRequestNamesThatUser) {
  JoinedApp();
  EXPECT_EQ(Raise(44, 6), 0u);
  const std::vector<wbsdk::proto::WBUserEvent> events = UserEventsOfNextTick();
  ASSERT_FALSE(events.empty());
  ASSERT_TRUE(events[0].has_req_session());
  const auto& members = events[0].req_session().member_indices();
  EXPECT_EQ(std::vector<uint32_t>(members.begin(), members.end()), std::vector<uint32_t>{6});
}

TEST_F(DCAppViewEventsTest, TheCursorGoesOutOnTheActivePage) {
  JoinedApp();
  const int32_t position[2] = {12, -4};
  EXPECT_EQ(Raise(36, 3, Word(position)), 1u);  // no page shown yet
  ShowPage(10);
  EXPECT_EQ(Raise(36, 3, 0), 1u);
  EXPECT_EQ(Raise(36, 3, Word(position)), 0u);
  const std::vector<wbsdk::proto::WBUserEvent> events = UserEventsOfNextTick();
  ASSERT_EQ(events.size(), 1u);
  ASSERT_TRUE(events[0].has_activity());
  ASSERT_EQ(events[0].activity().cursors_size(), 1);
  const wbsdk::proto::WBUserCursor& cursor = events[0].activity().cursors(0);
  EXPECT_EQ(cursor.page_id(), 10u);
  EXPECT_EQ(cursor.cursor_param(), 3u);
  EXPECT_EQ(cursor.x(), 12.0f);
  EXPECT_EQ(cursor.y(), -4.0f);
}

TEST_F(DCAppViewEventsTest, TheViewportGoesOutAsTheViewGaveIt) {
  JoinedApp();
  const CDCView::DCViewportRecord viewport{10, {50, 25, 450, 325}};
  EXPECT_EQ(Raise(46, 0, 0), 1u);
  EXPECT_EQ(Raise(46, 0, Word(&viewport)), 0u);
  const std::vector<wbsdk::proto::WBUserEvent> events = UserEventsOfNextTick();
  ASSERT_EQ(events.size(), 1u);
  ASSERT_TRUE(events[0].has_activity());
  ASSERT_EQ(events[0].activity().viewports_size(), 1);
  const wbsdk::proto::WBUserViewport& sent = events[0].activity().viewports(0);
  EXPECT_EQ(sent.page_id(), 10u);
  EXPECT_EQ(sent.left(), 50.0f);
  EXPECT_EQ(sent.top(), 25.0f);
  EXPECT_EQ(sent.right(), 450.0f);
  EXPECT_EQ(sent.bottom(), 325.0f);
}

TEST_F(DCAppViewEventsTest, WithoutUserClientUserMessagesAnswerOne) {
  StartApp(CDCApp::kRelayModeFlag);
  ASSERT_EQ(app_->SdkClient(), nullptr);
  const CDCView::DCViewportRecord viewport{10, {0, 0, 1, 1}};
  const int32_t position[2] = {1, 2};
  EXPECT_EQ(Raise(46, 0, Word(&viewport)), 1u);
  EXPECT_EQ(Raise(36, 0, Word(position)), 1u);
  EXPECT_EQ(Raise(41, 3), 1u);
  EXPECT_EQ(Raise(44, 3), 1u);  // no clock either
  std::shared_ptr<wbsdk::user::UserRoster> roster;
  uint32_t count = 0;
  EXPECT_EQ(app_->ViewObserverOp3(Word(&roster), Word(&count)), 1u);
  wbsdk::user::UserRecord user;
  EXPECT_EQ(app_->ViewObserverOp4(0, Word(&user)), 1u);
  EXPECT_EQ(app_->ViewObserverOp7(3, 0), 1u);  // no document
}

TEST_F(DCAppViewEventsTest, ASessionRequestGoesToTheNamedUser) {
  JoinedApp();
  EXPECT_EQ(Raise(41, 8), 0u);
  const std::vector<wbsdk::proto::WBUserEvent> events = UserEventsOfNextTick();
  ASSERT_EQ(events.size(), 1u);
  ASSERT_TRUE(events[0].has_req_session());
  EXPECT_EQ(events[0].req_session().target_index(), 8u);
}

// ---- The view's questions ------------------------------------------------------------------------

TEST_F(DCAppViewEventsTest, AnIncompleteRosterAsksTheHostForEveryRosterOnce) {
  CDCApp& app = JoinedApp();
  std::shared_ptr<wbsdk::user::UserRoster> roster;
  uint32_t count = 0;
  EXPECT_EQ(app.ViewObserverOp3(Word(&roster), Word(&count)), 1u);  // no roster yet
  const std::vector<uint8_t> message = RosterMessage({2, 3}, 3);
  ASSERT_EQ(app.OnServerMessage(kChannel, message.data(), static_cast<uint32_t>(message.size())),
            0u);

  EXPECT_EQ(app.ViewObserverOp3(Word(&roster), Word(&count)), 0u);
  ASSERT_NE(roster, nullptr);
  EXPECT_EQ(roster->size(), 2u);
  EXPECT_EQ(count, 3u);
  EXPECT_TRUE(app.RosterRequested());
  const std::vector<RecordingObserver::Event> asked = HostEvents(kHostEventAsyncRequest);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].data, 11u);
  const auto* step = dynamic_cast<CWbAsyncRequestTransaction*>(LatestRequest());
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->RequestKind(), 11u);
  EXPECT_EQ(step->AllRosters().text, "doc-1");

  // While that request is out, nothing more is asked.
  EXPECT_EQ(app.ViewObserverOp3(0, 0), 0u);
  EXPECT_EQ(HostEvents(kHostEventAsyncRequest).size(), 1u);
  EXPECT_EQ(app.Clock()->RequestCount(), 1u);
}

TEST_F(DCAppViewEventsTest, ACompleteRosterAsksNothing) {
  CDCApp& app = JoinedApp();
  const std::vector<uint8_t> message = RosterMessage({2, 3}, 2);
  ASSERT_EQ(app.OnServerMessage(kChannel, message.data(), static_cast<uint32_t>(message.size())),
            0u);
  EXPECT_EQ(app.CheckRosterComplete(nullptr, nullptr), 0u);
  EXPECT_FALSE(app.RosterRequested());
  EXPECT_TRUE(HostEvents(kHostEventAsyncRequest).empty());
}

TEST_F(DCAppViewEventsTest, UserInfoIsTheUserClientsRecord) {
  CDCApp& app = JoinedApp();
  wbsdk::user::UserRecord user;
  EXPECT_EQ(app.ViewObserverOp4(0, Word(&user)), 0u);  // the local user, index 0 until known
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->user_name, "Ann");
  wbsdk::user::UserRecord unknown;
  EXPECT_EQ(app.ViewObserverOp4(42, Word(&unknown)), 1u);
  EXPECT_EQ(unknown, nullptr);
  EXPECT_EQ(app.ViewObserverOp4(0, 0), 1u);
}

TEST_F(DCAppViewEventsTest, APageRequestDownloadsOnlyAPageTheDocumentLacks) {
  StartApp();
  EXPECT_EQ(app_->RequestPage(3), 1u);  // no document joined: nothing known
  ASSERT_TRUE(OpenDocument(*app_));
  ShowPage(3);
  SetRemotePageOrder({3, 5});
  SetRemotePackageTable({{5, "ref5"}});
  EXPECT_EQ(app_->ViewObserverOp7(3, 0), 0u);
  EXPECT_TRUE(observer_.downloads.empty());
  EXPECT_EQ(app_->ViewObserverOp7(6, 0), 1u);
  EXPECT_TRUE(observer_.downloads.empty());
  EXPECT_EQ(app_->ViewObserverOp7(5, 0), 0u);
  ASSERT_EQ(observer_.downloads.size(), 1u);
  EXPECT_EQ(observer_.downloads[0].page_id, 5u);
  EXPECT_EQ(observer_.downloads[0].package_ref, "ref5");
  EXPECT_EQ(app_->Clock()->Current(), nullptr);  // not the loading step
}

TEST_F(DCAppViewEventsTest, CachedAnswersAreCopiedOut) {
  StartApp();
  const std::string key = "k";
  const std::wstring value = L"answer";
  app_->StoreAnswer({{0, 0}, Text(key), {value.data(), value.size(), 0}});
  std::wstring out;
  EXPECT_EQ(app_->ViewObserverOp9(Word(&key), Word(&out)), 0u);
  EXPECT_EQ(out, L"answer");
  const std::string other = "other";
  std::wstring untouched = L"x";
  EXPECT_EQ(app_->ViewObserverOp9(Word(&other), Word(&untouched)), 1u);
  EXPECT_EQ(untouched, L"x");
  EXPECT_EQ(app_->ViewObserverOp9(0, Word(&out)), 1u);
}

// The host's request operation, kept.
class RequestRecorder final : public CAnnoAppObserver {
 public:
  struct Request {
    void* record;
    uint64_t a;
    uint64_t b;
  };
  struct Event {
    uint32_t code;
    uint64_t data;
    uint64_t value;
  };
  uint32_t OnAppEvent(uint32_t code, uint64_t data, uint64_t value, uint64_t) override {
    events.push_back({code, data, value});
    return 0;
  }
  uint32_t OnSendData(uint32_t, const uint8_t*, uint32_t) override { return 0; }
  uint32_t OnAppRequest(void* record, uint64_t a, uint64_t b) override {
    requests.push_back({record, a, b});
    return 0;
  }
  uint32_t OnAppCall3(void*, uint64_t, uint64_t) override { return 0; }
  uint32_t OnAppCall4(uint32_t, uint64_t, uint64_t) override { return 0; }
  uint32_t OnAppCall5(uint64_t, uint64_t) override { return 0; }

  std::vector<Request> requests;
  std::vector<Event> events;
};

TEST_F(DCAppViewEventsTest, TheReportOperationsReachTheHost) {
  StartApp();
  RequestRecorder host;
  app_->SetObserver(&host);
  int content = 0;
  EXPECT_EQ(app_->ViewObserverOp2(Word(&content), 5), 0u);
  EXPECT_EQ(app_->ViewObserverOp2(0, 5), 1u);
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_EQ(host.requests[0].record, &content);
  EXPECT_EQ(host.requests[0].a, 5u);

  EXPECT_EQ(app_->ViewObserverOp5(4, 0), 0u);
  EXPECT_EQ(app_->ViewObserverOp8(1, 2), 0u);
  EXPECT_EQ(app_->ViewObserverOp6(1, 2), 1u);
  ASSERT_EQ(host.events.size(), 2u);
  EXPECT_EQ(host.events[0].code, 781u);
  EXPECT_EQ(host.events[0].data, 4u);
  EXPECT_EQ(host.events[1].code, 783u);
  EXPECT_EQ(host.events[1].data, 0u);
  app_->RemoveObserver();
  EXPECT_EQ(app_->ViewObserverOp2(Word(&content), 5), 1u);
}

}  // namespace
}  // namespace dc_app_test
