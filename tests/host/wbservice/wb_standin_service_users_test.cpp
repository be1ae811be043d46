// The stand-in service beyond data events: what a joiner is answered (privilege, roster, the
// document archive and its page packages), leaves, activity and session relay, closing
// connections, and what it makes of bytes and loads it must not take.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/wbservice/wb_standin_service.h"
#include "tests/host/wbservice/wb_service_participant.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbservice {
namespace {

using testing::Participant;
using wbsdk::proto::WBMessage;
using wbsdk::sync::ProtoFactory;
using Result = WBStandInService::Result;
namespace data = wbsdk::data;

// Keeps what the service logs at level 3 and up, so a test can check the reason for a refusal and
// not just its result code. The service holds a pointer to it, so it has to outlive the service.
class LineLogger : public wbsdk::util::IWBSdkLogger {
 public:
  void LogV(int level, const char* format, std::va_list args) override {
    if (level < 3) return;
    // vsnprintf cuts a longer line to 511 characters and still ends it with a zero, so a search
    // can only meet text in that first part.
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    lines.emplace_back(line);
  }
  // Matches a part of any line kept so far, including lines from earlier steps of the same test;
  // clear the lines first where an old one could satisfy the check.
  bool Holds(const std::string& text) const {
    for (const std::string& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> lines;
};

// A connection without an SDK client, for what a client would never send: the messages it is
// handed, parsed.
struct RawConnection {
  // The callback captures this object, which is why it cannot be copied and why the destructor
  // disconnects: the service must not keep a callback into a connection that is gone.
  explicit RawConnection(WBStandInService& service) : service(service) {
    id = service.Connect([this](const std::string& bytes) {
      WBMessage message;
      message.ParseFromString(bytes);
      got.push_back(message);
    });
  }
  ~RawConnection() { service.Disconnect(id); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  // Returns the service's immediate verdict. Whatever it answers by message lands in got only once
  // the connection's queue is pumped.
  Result Send(const WBMessage& message) {
    const std::string bytes = message.SerializeAsString();
    return service.Receive(id, bytes.data(), bytes.size());
  }
  // The index is a request. The service may give another one, so a test that needs the real index
  // reads it back with UserIndex(id).
  Result Join(const std::string& doc_id, uint32_t index) {
    return Send(*ProtoFactory::CreateUserJoin(doc_id, index, "raw", 0, "", "raw-user", "",
                                              "account", 0, 0));
  }
  // Searches from the back, so the newest message of the kind wins; null when there is none. The
  // pointer goes into got and is good only until the next message is added, so pump first and look
  // afterwards.
  const WBMessage* Last(WBMessage::ProtoMsgCase kind) const {
    for (auto it = got.rbegin(); it != got.rend(); ++it) {
      if (it->proto_msg_case() == kind) return &*it;
    }
    return nullptr;
  }

  WBStandInService& service;
  uint32_t id = 0;
  std::vector<WBMessage> got;
};

// Lists the indexes in the order the client's roster yields them, and the tests compare them with
// ascending lists. A client without a roster gives an empty list.
std::vector<uint32_t> RosterOf(Participant& who) {
  std::shared_ptr<wbsdk::user::UserRoster> roster;
  uint32_t count = 0;
  who.client->GetUserClient()->GetAllUsers(roster, count);
  std::vector<uint32_t> indexes;
  if (roster) {
    for (const auto& [index, user] : *roster) indexes.push_back(index);
  }
  return indexes;
}

class WBStandInServiceUsersTest : public ::testing::Test {
 protected:
  // User calls such as a rename, a cursor or a session request are flushed before the service is
  // pumped: Flush carries them from the client to the service, Pump from the service to the other
  // clients.
  void Flush(Participant& who) { who.client->FlushBuffers(); }
  std::vector<uint64_t> PageOrder(Participant& who) {
    std::vector<uint64_t> ids;
    for (const auto& page : who.doc->Pages()) ids.push_back(page->GetID());
    return ids;
  }

  // The order of these members matters. The service is built on the logger and the participants on
  // the service; destruction runs backwards, so both participants go while the service still
  // stands. It also makes 11 join ahead of 12.
  LineLogger logger_;
  WBStandInService service_{&logger_};
  Participant a_{service_, 11};
  Participant b_{service_, 12};
};

// ---- Join and leave ----

TEST_F(WBStandInServiceUsersTest, AJoinerIsGivenItsPrivilegeAndTheRosterAndTheOthersHearOfIt) {
  Participant c(service_, 13);
  EXPECT_EQ(c.users.connection_id, "conn-" + std::to_string(c.connection));
  EXPECT_FALSE(c.users.dcs_token.empty());
  EXPECT_EQ(c.client->GetUserClient()->GetMyUserIndex(), 13u);
  // No pump of the whole service is needed here, because a participant pumps its own connection
  // while it joins. The two earlier users hear of 13 only with the Pump below.
  EXPECT_EQ(RosterOf(c), (std::vector<uint32_t>{11, 12, 13}));
  service_.Pump();
  EXPECT_EQ(a_.users.added, (std::vector<uint32_t>{11, 12, 13}));
  EXPECT_EQ(b_.users.added, (std::vector<uint32_t>{11, 12, 13}));
  EXPECT_EQ(service_.Users("doc-1"), (std::set<uint32_t>{11, 12, 13}));
}

// A user index someone has had in the document is never handed out again: the ids a rejoining
// user makes then never meet those it made before.
TEST_F(WBStandInServiceUsersTest, AnIndexTakenOrHadBeforeIsReplacedByAFreshOne) {
  Participant twin(service_, 11);
  const uint32_t fresh = twin.client->GetUserClient()->GetMyUserIndex();
  EXPECT_NE(fresh, 11u);
  EXPECT_EQ(service_.UserIndex(twin.connection), fresh);
  const uint64_t page = twin.AddPage();
  // The top 16 bits of an element id are the index of the user who made it, so the new page must
  // carry the replacement index and not the 11 that was asked for.
  EXPECT_EQ(page >> 48, fresh);
  { Participant gone(service_, 20); }
  Participant back(service_, 20);
  EXPECT_NE(service_.UserIndex(back.connection), 20u);
  // Indexes that are nobody's, or whose low 16 bits another user's ids carry, are replaced too.
  for (uint32_t asked : {0u, 1u, 0x1000Bu}) {
    // 0x1000B is 65547, and its low 16 bits are 0x000B, that is 11. Ids made under it would look
    // like those of user 11, so comparing the full indexes would not be enough to keep them apart.
    SCOPED_TRACE(asked);
    RawConnection raw(service_);
    ASSERT_EQ(raw.Join("doc-1", asked), Result::kAccepted);
    const uint32_t given = service_.UserIndex(raw.id);
    EXPECT_GE(given, 2u);
    EXPECT_LE(given, WBStandInService::kMaxUserIndex);
    EXPECT_NE(given & 0xFFFF, 11u);
  }
}

TEST_F(WBStandInServiceUsersTest, ALeaveAndADisconnectAreToldToTheOthers) {
  {
    Participant c(service_, 13);
    b_.Leave();
    service_.Pump();
    // The removed list grows over the whole test: 12 from the leave here, then 13 behind it once c
    // has gone out of scope.
    EXPECT_EQ(a_.users.removed, (std::vector<uint32_t>{12}));
    EXPECT_EQ(service_.Users("doc-1"), (std::set<uint32_t>{11, 13}));
  }  // gone without a leave
  service_.Pump();
  EXPECT_EQ(a_.users.removed, (std::vector<uint32_t>{12, 13}));
  EXPECT_EQ(RosterOf(a_), (std::vector<uint32_t>{11}));
}

TEST_F(WBStandInServiceUsersTest, ALaterJoinerHearsTheNewName) {
  a_.client->GetUserClient()->UpdateUserName("Alice");
  // The new name has to reach the service before c joins, since c is to learn it from what it is
  // given at the join.
  Flush(a_);
  Participant c(service_, 13);
  std::shared_ptr<const wbsdk::user::UserInfo_s> info;
  ASSERT_EQ(c.client->GetUserClient()->GetUserInfo(info, 11), 0u);
  EXPECT_EQ(info->user_name, "Alice");
  EXPECT_EQ(info->user_id, "user-11");
}

TEST_F(WBStandInServiceUsersTest, JoinsThatCannotBeTakenAreRefusedAndTheConnectionClosed) {
  struct Case {
    const char* name;
    std::string doc_id;
    std::string user_name;
  };
  const Case cases[] = {{"empty document id", "", "raw"},
                        {"document id beyond the cap", std::string(300, 'd'), "raw"},
                        {"user record beyond the cap", "doc-1", std::string(5000, 'n')}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    RawConnection raw(service_);
    // The verdict comes back at once, but the closing message waits in the queue. Only after the
    // Pump has handed it over is it looked for, and a further join then finds no connection.
    EXPECT_EQ(raw.Send(*ProtoFactory::CreateUserJoin(test.doc_id, 30, test.user_name, 0, "",
                                                     "raw-user", "", "account", 0, 0)),
              Result::kRefusedJoin);
    service_.Pump();
    const WBMessage* close = raw.Last(WBMessage::kControlEvent);
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->control_event().close_connection().disconnect_all());
    EXPECT_EQ(raw.Join("doc-1", 30), Result::kNoConnection);  // dropped
  }
  RawConnection twice(service_);
  EXPECT_EQ(twice.Join("doc-1", 30), Result::kAccepted);
  // Refusing the second join does not undo the first: 30 is still listed in doc-1 below, and 31
  // appears nowhere.
  EXPECT_EQ(twice.Join("doc-2", 31), Result::kRefusedJoin);
  EXPECT_TRUE(logger_.Holds("has joined a document already"));
  EXPECT_EQ(service_.Users("doc-1"), (std::set<uint32_t>{11, 12, 30}));
}

TEST_F(WBStandInServiceUsersTest, EventsFromOutsideTheDocumentAreRefused) {
  RawConnection outside(service_);
  auto event = ProtoFactory::CreateWBMessage(3);
  ProtoFactory::PrepareDataEvent(event->mutable_data_event(), "doc-1", 1, 2);
  EXPECT_EQ(outside.Send(*event), Result::kNotJoined);
  EXPECT_EQ(outside.Send(*ProtoFactory::CreateUserLeave("doc-1", 30, "raw-user")),
            Result::kNotJoined);
  ASSERT_EQ(outside.Join("doc-2", 30), Result::kAccepted);
  EXPECT_EQ(outside.Send(*event), Result::kNotJoined);  // doc-1, not its own
  service_.Pump();
  // A refused data event comes back to its sender as a data event with a status code and the
  // msg_uid of the one refused, which is how the sender can tell which change failed.
  const WBMessage* refused = outside.Last(WBMessage::kDataEvent);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->header().status_code(), WBStandInService::kStatusForbidden);
  EXPECT_EQ(refused->header().msg_uid(), event->header().msg_uid());
  EXPECT_TRUE(a_.received.empty());
  EXPECT_EQ(service_.AcceptedEvents("doc-1"), 0u);
}

// ---- The document a joiner is handed ----

TEST_F(WBStandInServiceUsersTest, AJoinerHoldsEveryPageInTheDocumentsOrder) {
  const uint64_t first = a_.AddPage();
  a_.AddObj(first, testing::kShapeKind);
  // A page without objects must be handed to a joiner too, and in its place between the other two.
  a_.AddPage();  // stays empty
  const uint64_t third = b_.AddPage();
  b_.AddObj(third, testing::kScribbleKind, {{1, 2}, {3, 4}});
  // Brings the third page, which b made, to a before the comparison; without it a would lack that
  // page while the late joiner has it.
  service_.Pump();
  Participant late(service_, 13);
  EXPECT_EQ(PageOrder(late), PageOrder(a_));
  EXPECT_EQ(late.Snapshot(), service_.Snapshot("doc-1"));
  EXPECT_EQ(late.Snapshot(), a_.Snapshot());
}

// Clients make their document elements under user index 1 from the wall-clock id counter; the
// service's carries index 0, so that it is nobody's by chance, and every client's document
// takes it from the archive it joins with.
TEST_F(WBStandInServiceUsersTest, EveryClientsDocumentTakesTheServicesDocumentElementId) {
  RawConnection raw(service_);
  ASSERT_EQ(raw.Join("doc-1", 30), Result::kAccepted);
  service_.Pump();
  const WBMessage* archive = raw.Last(WBMessage::kDocArchive);
  ASSERT_NE(archive, nullptr);
  const uint64_t id = archive->doc_archive().doc_element().id();
  EXPECT_EQ(id >> 48, 0u);
  // The first client joined long before the raw connection, yet holds the id found in the raw
  // one's archive, so the id belongs to the document and is not made anew for each join.
  EXPECT_EQ(a_.doc->GetID(), id);
}

// The packages hold the pages as they stood when the archive was made: what is accepted after
// that reaches the joiner behind the archive and applies on top.
TEST_F(WBStandInServiceUsersTest, APackageIsThePageAsItStoodAtTheJoin) {
  const uint64_t page = a_.AddPage();
  const uint64_t before = a_.AddObj(page, testing::kShapeKind);
  service_.Pump();
  RawConnection raw(service_);
  ASSERT_EQ(raw.Join("doc-1", 30), Result::kAccepted);
  // Added between the join and the Pump, so the archive and this add wait in the raw connection's
  // queue together. The package must still show the page with the first object alone.
  const uint64_t after = a_.AddObj(page, testing::kShapeKind);
  service_.Pump();

  const WBMessage* archive = raw.Last(WBMessage::kDocArchive);
  ASSERT_NE(archive, nullptr);
  std::string reference;
  // The document element carries an attribute that maps each page id to a string, and that string
  // is the name PagePackage takes. The other attributes are passed over.
  for (const auto& attribute : archive->doc_archive().doc_element().attributes()) {
    if (attribute.attr_id() != testing::kPageStatesKey) continue;
    auto it = attribute.val_mapfixed64_string().val_kv().find(page);
    if (it != attribute.val_mapfixed64_string().val_kv().end()) reference = it->second;
  }
  std::string bytes;
  ASSERT_TRUE(service_.PagePackage(reference, bytes));
  WBMessage package;
  ASSERT_TRUE(package.ParseFromString(bytes));
  ASSERT_TRUE(package.has_page_archive());
  EXPECT_EQ(package.page_archive().page_element().id(), page);
  std::vector<uint64_t> objs;
  for (const auto& record : package.page_archive().obj_elements()) objs.push_back(record.id());
  EXPECT_EQ(objs, (std::vector<uint64_t>{before}));
  bool behind = false;
  for (const WBMessage& message : raw.got) {
    // The archive pointer is an element of got, and a vector's elements lie in one row, so
    // comparing addresses compares positions: messages up to and including the archive are
    // skipped. This holds because nothing is pumped between finding the archive and this loop.
    if (&message <= archive || !message.has_data_event()) continue;
    for (const auto& record : message.data_event().elements()) behind |= record.id() == after;
  }
  EXPECT_TRUE(behind);

  // Packages live as long as the connection they were made for, so a name that worked a moment ago
  // is now as unknown as an invented one.
  service_.Disconnect(raw.id);  // its packages go with it
  EXPECT_FALSE(service_.PagePackage(reference, bytes));
  EXPECT_FALSE(service_.PagePackage("package-unknown", bytes));
  EXPECT_TRUE(logger_.Holds("no package is named"));
}

// ---- Activity and sessions ----

TEST_F(WBStandInServiceUsersTest, ActivityReachesTheOthersOnly) {
  Participant c(service_, 13);
  // The sender subscribes as well, so that its empty cursor list at the end shows that its own
  // activity is not sent back to it, and not merely that it never asked.
  a_.client->GetUserClient()->SubscribeActivity(0, {1});
  b_.client->GetUserClient()->SubscribeActivity(0, {1});
  Flush(a_);
  Flush(b_);
  a_.client->GetUserClient()->SendCursor(7, 0, 1.5f, 2.5f);
  a_.client->GetUserClient()->SendViewport(7, 0, 0, 100, 50);
  Flush(a_);
  service_.Pump();
  ASSERT_EQ(b_.users.cursors.size(), 1u);
  EXPECT_EQ(b_.users.cursors[0].user_index(), 11u);
  EXPECT_EQ(b_.users.cursors[0].x(), 1.5f);
  EXPECT_EQ(b_.users.viewports.size(), 1u);
  EXPECT_TRUE(c.users.cursors.empty());  // it subscribed to no cursors
  EXPECT_EQ(c.users.viewports.size(), 1u);
  EXPECT_TRUE(a_.users.cursors.empty());
  EXPECT_TRUE(a_.users.viewports.empty());
}

TEST_F(WBStandInServiceUsersTest, ATakenSessionIsReportedToBothSidesAndEndsForBoth) {
  Participant c(service_, 13);
  a_.client->GetUserClient()->RequestSession(12);
  Flush(a_);
  service_.Pump();
  EXPECT_EQ(b_.users.session_requests, (std::vector<uint32_t>{11}));
  EXPECT_TRUE(c.users.session_requests.empty());
  b_.client->GetUserClient()->RespondSession({11}, 1);
  Flush(b_);
  service_.Pump();
  // An accepted request is answered with 2 and true. Busy, below, gives 0 and false, while a
  // declined request in the next test gives 0 and true, so the second value tells those two apart.
  EXPECT_EQ(a_.users.session_answers, (std::vector<std::pair<uint32_t, bool>>{{2, true}}));
  EXPECT_EQ(a_.users.sessions, (std::vector<uint32_t>{12}));
  EXPECT_EQ(b_.users.sessions, (std::vector<uint32_t>{11}));

  // Someone else asking for a user in a session hears that the user is busy.
  c.client->GetUserClient()->RequestSession(12);
  Flush(c);
  service_.Pump();
  EXPECT_EQ(c.users.session_answers, (std::vector<std::pair<uint32_t, bool>>{{0, false}}));
  // The list is unchanged: the service answered for the busy user without passing the request on.
  EXPECT_EQ(b_.users.session_requests, (std::vector<uint32_t>{11}));

  a_.client->GetUserClient()->EndSession();
  Flush(a_);
  service_.Pump();
  // A 0 in the list marks the end of a session, where the entry before it names the partner.
  EXPECT_EQ(a_.users.sessions, (std::vector<uint32_t>{12, 0}));
  EXPECT_EQ(b_.users.sessions, (std::vector<uint32_t>{11, 0}));
}

TEST_F(WBStandInServiceUsersTest, ADeclinedRequestIsAnsweredAndALeaveEndsTheSession) {
  a_.client->GetUserClient()->RequestSession(12);
  Flush(a_);
  service_.Pump();
  b_.client->GetUserClient()->RespondSession({11}, 0);
  Flush(b_);
  service_.Pump();
  EXPECT_EQ(a_.users.session_answers, (std::vector<std::pair<uint32_t, bool>>{{0, true}}));
  EXPECT_TRUE(a_.users.sessions.empty());

  // A declined request leaves nothing behind, so the same user can be asked again at once.
  a_.client->GetUserClient()->RequestSession(12);
  Flush(a_);
  service_.Pump();
  b_.client->GetUserClient()->RespondSession({11}, 1);
  Flush(b_);
  service_.Pump();
  // Nobody calls EndSession here; the partner's leave alone must report the 0 to the one who
  // stays.
  b_.Leave();
  service_.Pump();
  EXPECT_EQ(a_.users.sessions, (std::vector<uint32_t>{12, 0}));
}

// ---- Closing connections ----

TEST_F(WBStandInServiceUsersTest, AClosedConnectionHearsWhyIsDroppedAndTheOthersAreTold) {
  ASSERT_TRUE(service_.CloseConnection(b_.connection, "maintenance"));
  // The second call fails even before the first one's message has been handed over: the connection
  // counts as closed from the call on, and only the reason waits for the Pump.
  EXPECT_FALSE(service_.CloseConnection(b_.connection, "again"));
  service_.Pump();
  EXPECT_EQ(b_.users.closed, (std::vector<std::string>{"maintenance"}));
  EXPECT_TRUE(a_.users.closed.empty());
  EXPECT_EQ(a_.users.removed, (std::vector<uint32_t>{12}));
  EXPECT_EQ(service_.Users("doc-1"), (std::set<uint32_t>{11}));
  a_.DrawStroke();
  service_.Pump();
  EXPECT_TRUE(b_.received.empty());
  const std::string bytes = ProtoFactory::CreateWBMessage(3)->SerializeAsString();
  EXPECT_EQ(service_.Receive(b_.connection, bytes.data(), bytes.size()), Result::kNoConnection);
  EXPECT_FALSE(service_.CloseConnection(12345, "none"));
}

TEST_F(WBStandInServiceUsersTest, ClosingADocumentClosesEveryConnectionOfIt) {
  RawConnection elsewhere(service_);
  ASSERT_EQ(elsewhere.Join("doc-2", 30), Result::kAccepted);
  // The count is that of a and b; the connection in doc-2 is neither counted nor closed.
  EXPECT_EQ(service_.CloseConnections("doc-1", "document closed"), 2u);
  service_.Pump();
  EXPECT_EQ(a_.users.closed, (std::vector<std::string>{"document closed"}));
  EXPECT_EQ(b_.users.closed, (std::vector<std::string>{"document closed"}));
  EXPECT_TRUE(service_.Users("doc-1").empty());
  EXPECT_EQ(service_.Users("doc-2"), (std::set<uint32_t>{30}));
}

// ---- Bad bytes and bounds ----

TEST_F(WBStandInServiceUsersTest, BytesThatAreNoClientMessageAreRefusedWithTheReasonLogged) {
  // Three well-formed messages of kinds that the service sends and clients do not, so that they
  // get past parsing and are refused for their kind.
  auto archive = ProtoFactory::CreateWBMessage(0);
  archive->mutable_doc_archive()->set_doc_id("doc-1");
  auto control = ProtoFactory::CreateWBMessage(5);
  control->mutable_control_event()->mutable_close_connection()->set_doc_id("doc-1");
  auto roster = ProtoFactory::CreateWBMessage(4);
  roster->mutable_user_event()->set_doc_id("doc-1");
  roster->mutable_user_event()->mutable_add_roaster()->add_roasters()->set_user_index(99);
  struct Case {
    const char* name;
    std::string bytes;
    Result result;
    const char* logged;
  };
  const Case cases[] = {
      {"no bytes", "", Result::kNoBytes, "no bytes"},
      {"no message", "\xff\xff\xff\xff", Result::kNotAMessage, "are no message"},
      {"a truncated message", archive->SerializeAsString().substr(0, 5), Result::kNotAMessage,
       "are no message"},
      {"a document archive", archive->SerializeAsString(), Result::kUnexpected,
       "which clients do not send"},
      {"a control event", control->SerializeAsString(), Result::kUnexpected,
       "which clients do not send"},
      {"a roster message", roster->SerializeAsString(), Result::kUnexpected,
       "which clients do not send"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Several cases expect the same text, so a line left from the case before would let the next
    // one pass without having logged anything.
    logger_.lines.clear();
    EXPECT_EQ(service_.Receive(a_.connection, test.bytes.data(), test.bytes.size()), test.result);
    EXPECT_TRUE(logger_.Holds(test.logged));
  }
  // One byte over the cap, and the result must name the size as the reason, not the content.
  const std::string huge(wbsdk::proto::WBWireLimits::kMaxMessageBytes + 1, '\0');
  EXPECT_EQ(service_.Receive(a_.connection, huge.data(), huge.size()), Result::kTooLarge);
  EXPECT_EQ(service_.Receive(a_.connection, nullptr, 4), Result::kNoBytes);
  EXPECT_EQ(service_.Receive(777, "x", 1), Result::kNoConnection);
  // Nothing of it changed the document or the roster.
  service_.Pump();
  // The 99 of the forged roster message must not show up here, and the stroke drawn next shows
  // that the refusals did not cost the sender its connection.
  EXPECT_EQ(RosterOf(a_), (std::vector<uint32_t>{11, 12}));
  const uint64_t stroke = a_.DrawStroke();
  service_.Pump();
  EXPECT_TRUE(b_.Holds(stroke));
  EXPECT_EQ(a_.Snapshot(), service_.Snapshot("doc-1"));
}

TEST_F(WBStandInServiceUsersTest, ConnectionsAndDocumentsAreBounded) {
  std::vector<std::unique_ptr<RawConnection>> raws;
  // The 2 stands for the fixture's own participants, so the loop stops when every place is taken.
  while (raws.size() + 2 < WBStandInService::kMaxConnections) {
    raws.push_back(std::make_unique<RawConnection>(service_));
  }
  // Connect answers 0 when there is no room, so 0 is never the id of a live connection.
  EXPECT_EQ(service_.Connect([](const std::string&) {}), 0u);
  // doc-1 exists; every other connection opens a document of its own until none fits.
  for (size_t i = 0; i + 1 < WBStandInService::kMaxDocuments; ++i) {
    ASSERT_EQ(raws[i]->Join("doc-x" + std::to_string(i), 30), Result::kAccepted);
  }
  // This one and the next in the list have not joined anything yet. Indexing them needs a
  // connection cap at least 4 above the document cap.
  RawConnection& extra = *raws[WBStandInService::kMaxDocuments];
  EXPECT_EQ(extra.Join("doc-one-too-many", 30), Result::kRefusedJoin);
  EXPECT_TRUE(logger_.Holds("no room for another document"));
  // A full house bars new documents only; a document that is already open still takes joiners.
  EXPECT_EQ(raws[WBStandInService::kMaxDocuments + 1]->Join("doc-1", 31), Result::kAccepted);
  service_.Pump();
  const WBMessage* close = extra.Last(WBMessage::kControlEvent);
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->control_event().close_connection().reason_desc(),
            "no room for another document");
}

// A connection that does not take what is handed to it is closed before its queue grows
// without end, and what waited for it is dropped; the others go on.
TEST_F(WBStandInServiceUsersTest, AConnectionThatFallsTooFarBehindIsClosed) {
  RawConnection slow(service_);
  ASSERT_EQ(slow.Join("doc-1", 30), Result::kAccepted);
  // Empties the queues first, so that what piles up for the slow connection from here on is
  // cursors alone.
  service_.Pump();
  const std::string cursor =
      ProtoFactory::CreateUserCursor("doc-1", 11, "User 11", 7, 0, 1, 1)->SerializeAsString();
  // Runs one message past the queue's cap. The slow connection is never pumped inside the loop,
  // while b is emptied after at most 1024 messages.
  for (size_t i = 0; i <= WBStandInService::kMaxQueuedMessages; ++i) {
    ASSERT_EQ(service_.Receive(a_.connection, cursor.data(), cursor.size()), Result::kAccepted);
    if (i % 1024 == 0) service_.Pump(b_.connection);  // b keeps up
  }
  EXPECT_TRUE(logger_.Holds("closed as too slow"));
  // The user is out of the document before anything more is pumped; the closing message follows
  // with the Pump.
  EXPECT_EQ(service_.Users("doc-1"), (std::set<uint32_t>{11, 12}));
  service_.Pump();
  ASSERT_FALSE(slow.got.empty());
  ASSERT_TRUE(slow.got.back().has_control_event());
  EXPECT_EQ(slow.got.back().control_event().close_connection().disconnect_conn_id(),
            "conn-" + std::to_string(slow.id));
  // No cursor got through: the backlog was thrown away and only the closing message was delivered
  // after the first Pump.
  for (const WBMessage& message : slow.got) EXPECT_FALSE(message.user_event().has_activity());
  // Pump returns how many messages it handed out, so 0 means that nothing is left waiting for
  // anyone, the closed connection included.
  EXPECT_EQ(service_.Pump(), 0u);
}

// Handing out one connection's messages leaves what waits for the others in place, in order.
TEST_F(WBStandInServiceUsersTest, PumpingOneConnectionKeepsTheOthersQueues) {
  const uint64_t stroke = a_.DrawStroke();
  // At this moment the stroke still waits for b. The joiner must have it already, and b must
  // neither receive it early nor lose it.
  Participant late(service_, 13);  // pumps its own connection only
  EXPECT_TRUE(late.Holds(stroke));
  EXPECT_TRUE(b_.received.empty());
  service_.Pump();
  EXPECT_TRUE(b_.Holds(stroke));
  // The author's own queue must survive the join as well: nothing it sent may stay unanswered.
  EXPECT_EQ(a_.Pending(), 0u);
}

}  // namespace
}  // namespace wbservice
