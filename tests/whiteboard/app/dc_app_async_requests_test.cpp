// The application's asynchronous host requests: what view event 30 stores and announces, what the
// host's answers deliver and remove, the key answers' cache, each kind's time-out delivery, and
// the follow-mode steps of view events 42 to 45 at the next tick.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/platform/mac/fake_wb_bridge.h"
#include "tests/whiteboard/app/dc_app_fixture.h"
#include "tests/whiteboard/app/wb_app_test_context.h"
#include "wbsdk/src/proto/wbsdk.pb.h"

namespace dc_app_test {
namespace {

// The status a result carries when the time-out delivers it and no answer came.
constexpr uint32_t kTimedOut = 2;
constexpr uint32_t kNotAnId = 0xDDDDDDDD;  // the first word before a request id replaces it

// Over texts that outlive the record (named strings, literals).
tagAnnoText Text(std::string_view text) { return {text.data(), text.size(), 0}; }
// The length counts wide characters, not bytes.
tagAnnoWideText Wide(std::wstring_view text) { return {text.data(), text.size(), 0}; }

// A roster addition for doc-1, as the service would send it.
std::vector<uint8_t> RosterMessage(uint32_t user_index) {
  wbsdk::proto::WBMessage message;
  message.mutable_header()->set_version(20220918);
  wbsdk::proto::WBUserEvent* event = message.mutable_user_event();
  event->set_doc_id("doc-1");
  event->mutable_add_roaster()->add_roasters()->set_user_index(user_index);
  // The count is one above the index, so a message for user 4 states 5 users.
  event->mutable_add_roaster()->set_user_count(user_index + 1);
  // The buffer gets its full size first, because SerializeToArray writes into memory it is given
  // and does not grow it.
  std::vector<uint8_t> bytes(message.ByteSizeLong());
  message.SerializeToArray(bytes.data(), static_cast<int>(bytes.size()));
  return bytes;
}

// The users-object operation the view hands each result kind to.
constexpr uint32_t kKeyResult = 6, kList2Result = 7, kList4Result = 10, kList5Result = 11;
// Operations 8 and 9, which carry the outcome of a user request, have no constant here. Read skips
// them, and the test of user requests looks at the bridge's calls directly.
constexpr uint32_t kPairResult = 12, kTextListResult = 13, kPlainResult = 15;

// Fixture for the request tests. The app's view gets the fake bridge's proxy, each call on the
// bridge runs Read, and Read turns the users object's result calls into Delivered entries. Tests
// make a request, then answer it or advance the clock, and compare Forwarded with the results they
// expect, in order.
class DCAppAsyncTest : public DCAppTest {
 protected:
  using Results = std::vector<std::pair<uint32_t, uint64_t>>;
  // One result the view handed the bundle's users object, read during the call.
  struct Delivered {
    uint32_t op = 0;
    uint64_t code = 0;
    std::wstring value;
    // The key of a key result, the answer's text of a pair result, or the request's text of a
    // text-list result. It stays empty for the other operations.
    std::string text;
    DCAsyncRequestItems list;
    std::vector<std::string> texts;
    uint64_t value_a = 0;
    uint64_t value_b = 0;
  };

  void SetUp() override {
    DCAppTest::SetUp();
    // The argument words are addresses of records the view passes, so their contents are copied
    // while the call is still running and not looked up afterwards.
    bridge_.on_call = [this](const wb_bridge_test::BridgeCall& call) { Read(call); };
  }
  // Started, its view's controller holding the recording bridge's proxy.
  CDCApp& StartApp(uint32_t flags = 0) {
    // The qualifier is needed: this method hides the base's of the same name, and an unqualified
    // call would recurse without end.
    CDCApp& app = DCAppTest::StartApp(flags);
    // The proxy can only be set once the start has made a view, since the controller is reached
    // through it.
    if (app.View() != nullptr) app.View()->Controller().SetBridgeProxy(bridge_.Proxy());
    return app;
  }
  // The results delivered, as (operation, status), in order.
  Results Forwarded() const {
    Results found;
    for (const Delivered& result : delivered_) found.push_back({result.op, result.code});
    return found;
  }

  wb_bridge_test::FakeWBBridge bridge_;
  std::vector<Delivered> delivered_;

 private:
  // Takes an argument word as the address of a text record and copies the text out. A null byte
  // pointer gives an empty string, because building a std::string from null with a length is
  // undefined.
  static std::string TextOf(uint64_t word) {
    const auto* text = reinterpret_cast<const tagAnnoText*>(word);
    return text->bytes != nullptr ? std::string(text->bytes, text->length) : std::string();
  }
  // The layout the view hands a list of texts in.
  struct TextList {
    // Read casts an argument word to this struct, so the order and width of the two fields must
    // match what the view passes: the pointer, then a 64-bit count.
    const tagAnnoText* texts;
    uint64_t count;
  };
  void Read(const wb_bridge_test::BridgeCall& call) {
    // The other bridge parts have operation numbers of their own, so the part is checked before
    // the number is given a meaning.
    if (call.part != static_cast<uint32_t>(AnnoWBBridgePart::kUsers)) return;
    const std::vector<uint64_t>& a = call.args;
    Delivered result;
    result.op = call.op;
    // The first word is the status. A call without arguments gets all bits set, which no test
    // expects as a status, so it cannot pass for a success of 0.
    result.code = a.empty() ? ~uint64_t{0} : a[0];
    switch (call.op) {
      case kKeyResult: {
        // The at() calls throw when the view passes fewer words than the operation needs, which
        // fails the test instead of reading past the end.
        const auto* value = reinterpret_cast<const tagAnnoWideText*>(a.at(1));
        if (value->chars != nullptr) result.value.assign(value->chars, value->length);
        result.text = TextOf(a.at(2));
        break;
      }
      // The three list kinds share one layout and differ only in the operation number.
      case kList2Result: case kList4Result: case kList5Result: {
        const auto* list = reinterpret_cast<const tagAnnoRequestItemList*>(a.at(1));
        for (uint64_t i = 0; i < list->count; ++i) {
          const tagAnnoRequestItem& item = list->items[i];
          result.list.push_back({std::string(item.text1.bytes, item.text1.length),
                                 std::string(item.text2.bytes, item.text2.length),
                                 std::string(item.text3.bytes, item.text3.length), item.value,
                                 std::string(item.text4.bytes, item.text4.length)});
        }
        break;
      }
      case kPairResult:
        result.text = TextOf(a.at(1));
        result.value_a = a.at(2);
        result.value_b = a.at(3);
        break;
      case kTextListResult: {
        result.text = TextOf(a.at(1));
        const auto* list = reinterpret_cast<const TextList*>(a.at(2));
        for (uint64_t i = 0; i < list->count; ++i) {
          result.texts.emplace_back(list->texts[i].bytes, list->texts[i].length);
        }
        break;
      }
      case kPlainResult:
        break;
      default:
        // Returning here skips the push below, so calls such as operations 8 and 9 never show up
        // in Forwarded.
        return;  // not a result
    }
    delivered_.push_back(std::move(result));
  }

 protected:

  // Fills the caller's record and sends it as kind 1. The key is stored in a deque because
  // push_back there leaves existing elements in place; in a vector, growth could move short
  // strings and leave earlier records pointing at freed memory. The first word starts as kNotAnId,
  // so a test can see whether an id was written.
  uint32_t AskKey(CDCApp& app, const std::string& key, tagAnnoKeyRequest* record) {
    keys_.push_back(key);
    *record = {kNotAnId, 0, Text(keys_.back()), Text("")};
    return app.MakeAsyncRequest(1, record);
  }
  // Wraps a kind-specific answer in the response the host passes. The answer is untyped, so the
  // caller must pair the kind with the matching struct, for example kind 6 with tagAnnoPairAnswer.
  static uint32_t Answer(CDCApp& app, uint32_t kind, const void* answer) {
    tagAnnoAsyncResponse response{kind, 0, answer};
    return app.OnAsyncResponse(&response);
  }
  static uint32_t AnswerKey(CDCApp& app, uint32_t id, uint32_t status, const std::string& key,
                            const std::wstring& value) {
    const tagAnnoKeyAnswer answer{{id, status}, Text(key), Wide(value)};
    return Answer(app, 1, &answer);
  }
  // Picks the asynchronous request events out of everything the observer saw. Each carries the
  // kind in data and the address of the host's record in value.
  std::vector<RecordingObserver::Event> RequestEvents() const {
    std::vector<RecordingObserver::Event> events;
    for (const auto& event : observer_.events) {
      if (event.code == CDCApp::kHostEventAsyncRequest) events.push_back(event);
    }
    return events;
  }
  uint32_t Tick() {
    advance(CWbAppClock::kTickMs);
    return 0;
  }

  WbAppTestContext context_;
  std::deque<std::string> keys_;  // the texts the records point at
};

// ---- Key requests (kind 1) and their cache ----

TEST_F(DCAppAsyncTest, AKeyIsAskedOnceAnsweredCachedAndThenServedFromTheCache) {
  CDCApp& app = StartApp();
  tagAnnoKeyRequest first{};
  EXPECT_EQ(AskKey(app, "k", &first), 0u);
  EXPECT_EQ(first.request_id, 0u);
  ASSERT_EQ(RequestEvents().size(), 1u);
  EXPECT_EQ(RequestEvents()[0].data, 1u);
  EXPECT_EQ(RequestEvents()[0].value, reinterpret_cast<uint64_t>(&first));
  EXPECT_EQ(app.PendingAnswerKeys(), (std::set<std::string>{"k"}));

  // Asked again before the answer: nothing goes out and no id is taken.
  tagAnnoKeyRequest again{};
  EXPECT_EQ(AskKey(app, "k", &again), 0u);
  // The first word is untouched, which tells a request swallowed by the pending key from one that
  // was made and got an id.
  EXPECT_EQ(again.request_id, kNotAnId);
  EXPECT_EQ(RequestEvents().size(), 1u);
  EXPECT_EQ(app.Clock()->RequestCount(), 1u);

  // Id 0 is the first request's. The answer does three things at once: it caches the value, frees
  // the pending key and delivers the result.
  EXPECT_EQ(AnswerKey(app, 0, 0, "k", L"v"), 0u);
  EXPECT_EQ(app.CachedAnswers().at("k"), L"v");
  EXPECT_TRUE(app.PendingAnswerKeys().empty());
  ASSERT_EQ(Forwarded(), (Results{{kKeyResult, 0}}));
  EXPECT_EQ(delivered_[0].value, L"v");
  EXPECT_EQ(app.Clock()->RequestCount(), 0u);

  // Cached now: an id is written, the host hears nothing, the next tick delivers from the cache.
  tagAnnoKeyRequest cached{};
  EXPECT_EQ(AskKey(app, "k", &cached), 0u);
  // Id 0 went to the first request and the swallowed one took none, so this one gets 1.
  EXPECT_EQ(cached.request_id, 1u);
  EXPECT_EQ(RequestEvents().size(), 1u);
  delivered_.clear();
  // The cached answer is not delivered inside MakeAsyncRequest. The request waits in the clock and
  // runs at the next tick, and only then leaves the request count at 0.
  Tick();
  ASSERT_EQ(Forwarded(), (Results{{kKeyResult, 0}}));
  EXPECT_EQ(delivered_[0].value, L"v");
  EXPECT_EQ(delivered_[0].text, "k");
  EXPECT_EQ(app.Clock()->RequestCount(), 0u);
}

TEST_F(DCAppAsyncTest, AFailedKeyAnswerCachesNothingAndTheNextRequestGoesToTheHost) {
  CDCApp& app = StartApp();
  tagAnnoKeyRequest record{};
  AskKey(app, "k", &record);
  // Status 1 marks the failure, so the value that comes with it must not reach the cache.
  EXPECT_EQ(AnswerKey(app, record.request_id, 1, "k", L"ignored"), 0u);
  EXPECT_TRUE(app.CachedAnswers().empty());
  EXPECT_TRUE(app.PendingAnswerKeys().empty());
  tagAnnoKeyRequest next{};
  AskKey(app, "k", &next);
  EXPECT_EQ(next.request_id, 1u);
  // A second event proves that neither a leftover pending key nor a cache entry stopped the
  // request.
  EXPECT_EQ(RequestEvents().size(), 2u);
}

TEST_F(DCAppAsyncTest, AnUnansweredKeyTimesOutWithCodeTwoAndIsFreed) {
  CDCApp& app = StartApp();
  tagAnnoKeyRequest record{};
  AskKey(app, "k", &record);
  // Nothing may come at 29,800 ms. The 200 ms that follow complete the 30,000 ms of the time-out.
  advance(29'800);
  EXPECT_TRUE(Forwarded().empty());
  advance(200);
  ASSERT_EQ(Forwarded(), (Results{{kKeyResult, kTimedOut}}));
  EXPECT_EQ(delivered_[0].value, L"");
  // The value is empty, but the key still comes back, so the receiver can tell which request timed
  // out.
  EXPECT_EQ(delivered_[0].text, "k");
  EXPECT_TRUE(app.PendingAnswerKeys().empty());
  EXPECT_EQ(app.Clock()->RequestCount(), 0u);
}

TEST_F(DCAppAsyncTest, StoreAnswerKeepsAnEntryAlreadyCached) {
  CDCApp& app = StartApp();
  const std::string key = "k";
  const std::wstring first = L"first", second = L"second";
  app.StoreAnswer({{0, 0}, Text(key), Wide(first)});
  // Both calls use the same key with different ids and values. The second does not overwrite, so
  // the cache keeps "first".
  app.StoreAnswer({{1, 0}, Text(key), Wide(second)});
  EXPECT_EQ(app.CachedAnswers().at("k"), L"first");
}

// ---- The other kinds: what is stored, announced and delivered at the time-out ----

TEST_F(DCAppAsyncTest, EachKindTimesOutWithItsOwnDelivery) {
  const std::string doc = "doc-1", t1 = "a", t2 = "b", t3 = "c", t4 = "d";
  const std::wstring wide = L"w";
  const tagAnnoRequestItem item{Text(t1), Text(t2), Text(t3), 77, Text(t4)};
  // The same item as owned strings. Comparing against it shows that the request copied the texts
  // and did not keep the host's pointers.
  const DCAsyncRequestItems copied{{"a", "b", "c", 77, "d"}};
  tagAnnoListRequest list{kNotAnId, 0, Text(doc), {&item, 1}};
  tagAnnoTextRequest text{kNotAnId, 0, Text(doc)};
  tagAnnoPairRequest pair{kNotAnId, 0, Text(doc), 3, 4};
  tagAnnoWideTextRequest wide_text{kNotAnId, 0, Text(doc), Wide(wide)};
  struct Case {
    uint32_t kind;
    void* record;
    uint32_t delivery;  // the users-object operation of the result; 0 for none
  };
  const Case cases[] = {
      {2, &list, kList2Result}, {4, &list, kList4Result},       {5, &list, kList5Result},
      {6, &pair, kPairResult},  {9, &text, kTextListResult},    {10, &wide_text, kPlainResult},
      {3, &text, 0},            {11, &text, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Each case gets a new context and app, and with them a first request whose id is 0, which the
    // checks below rely on.
    WbAppTestContext fresh;
    CDCApp& app = StartApp();
    observer_.events.clear();
    delivered_.clear();
    // Set for every kind, so that the check after the time-out can show that kind 11 alone clears
    // it.
    app.SetRosterRequested(true);
    EXPECT_EQ(app.MakeAsyncRequest(c.kind, c.record), 0u);
    // The id is the first word of each record type used here, which is what allows this cast from
    // an untyped pointer.
    EXPECT_EQ(*static_cast<uint32_t*>(c.record), 0u);  // the id written
    ASSERT_EQ(RequestEvents().size(), 1u);
    EXPECT_EQ(RequestEvents()[0].data, c.kind);
    EXPECT_EQ(RequestEvents()[0].value, reinterpret_cast<uint64_t>(c.record));
    const auto* request =
        dynamic_cast<const CWbAsyncRequestTransaction*>(FindPendingRequest(app.Clock(), 0));
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->RequestKind(), c.kind);
    // What the time-out will deliver, copied from the host's record.
    if (c.kind == 2 || c.kind == 4 || c.kind == 5) {
      EXPECT_EQ(request->List(c.kind).list, copied);
    }
    if (c.kind == 6) {
      EXPECT_EQ(request->Pair().value_a, 3u);
      EXPECT_EQ(request->Pair().value_b, 4u);
    }
    if (c.kind == 9) {
      EXPECT_EQ(request->TextList().text, "doc-1");
    }
    advance(30'000);
    EXPECT_EQ(app.Clock()->RequestCount(), 0u);
    // Kind 3 does call the users object at its time-out, but with operation 8, which Read leaves
    // out. Kind 11 delivers no result and only clears the roster flag.
    if (c.delivery == 0) {
      EXPECT_TRUE(Forwarded().empty());
      EXPECT_EQ(app.RosterRequested(), c.kind != 11);
      continue;
    }
    ASSERT_EQ(Forwarded(), (Results{{c.delivery, kTimedOut}}));
    const Delivered& result = delivered_[0];
    if (c.kind == 2 || c.kind == 4 || c.kind == 5) {
      EXPECT_EQ(result.list, copied);
    }
    if (c.kind == 6) {
      // The text of a pair result comes from an answer, so it is empty at a time-out, while the
      // two values are those of the request.
      EXPECT_EQ(result.text, "");
      EXPECT_EQ(result.value_a, 3u);
      EXPECT_EQ(result.value_b, 4u);
    }
    if (c.kind == 9) {
      // The request's own text comes back with an empty list, since no answer supplied any texts.
      EXPECT_EQ(result.text, "doc-1");
      EXPECT_TRUE(result.texts.empty());
    }
  }
}

TEST_F(DCAppAsyncTest, KindsThatAreNotMadeAndMissingRecordsOrClock) {
  CDCApp& app = StartApp();
  // These kinds answer 0 like a success, but no id is written and nothing is stored.
  for (const uint32_t kind : {0u, 7u, 8u, 12u}) {
    tagAnnoTextRequest record{kNotAnId, 0, Text("")};
    EXPECT_EQ(app.MakeAsyncRequest(kind, &record), 0u) << kind;
    EXPECT_EQ(record.request_id, kNotAnId);
  }
  EXPECT_EQ(app.Clock()->RequestCount(), 0u);
  // Without a record: 1, and a request of no kind waits for its time-out, delivering nothing.
  for (const uint32_t kind : {2u, 3u, 4u, 5u, 6u, 9u, 10u, 11u}) {
    EXPECT_EQ(app.MakeAsyncRequest(kind, nullptr), 1u) << kind;
  }
  // Each of the eight calls answered 1 and still left a request in the clock, though the host was
  // told of none of them.
  EXPECT_EQ(app.Clock()->RequestCount(), 8u);
  EXPECT_TRUE(RequestEvents().empty());
  advance(30'000);
  EXPECT_EQ(app.Clock()->RequestCount(), 0u);
  EXPECT_TRUE(Forwarded().empty());
}

TEST_F(DCAppAsyncTest, WithoutClockNothingIsRequested) {
  // Must be set before the app is made and started, or the app would get its clock.
  parts_.make_timer = false;
  CDCApp& app = MakeApp();
  app.StartWhiteboard();
  ASSERT_EQ(app.Clock(), nullptr);
  tagAnnoKeyRequest key{};
  EXPECT_EQ(AskKey(app, "k", &key), 1u);
  tagAnnoTextRequest text{kNotAnId, 0, Text("")};
  EXPECT_EQ(app.MakeAsyncRequest(9, &text), 1u);
  EXPECT_TRUE(RequestEvents().empty());
  // The key must not stay pending after the refusal, or later requests for it would be swallowed
  // with no answer to come.
  EXPECT_TRUE(app.PendingAnswerKeys().empty());
}

TEST_F(DCAppAsyncTest, ATimeOutWithoutViewGivesOne) {
  CDCApp& app = MakeApp();
  const auto request = CAnnoRefPtr<CWbAsyncRequestTransaction>::AddRef(
      new CWbAsyncRequestTransaction(&app, CWbAsyncRequestTransaction::kTimeoutMs));
  const std::string doc = "d";
  tagAnnoTextRequest text{0, 0, Text(doc)};
  // The transaction is filled and run by hand, without a clock, because this app was never started
  // and has no view to deliver to.
  request->SetRequestData(9, &text);
  EXPECT_EQ(request->Execute(), 1u);
  // Without a view the all-rosters request still frees its flag.
  const auto rosters = CAnnoRefPtr<CWbAsyncRequestTransaction>::AddRef(
      new CWbAsyncRequestTransaction(&app, CWbAsyncRequestTransaction::kTimeoutMs));
  // The all-rosters request has a setter of its own, as SetRequestData does not take kind 11.
  rosters->SetAllRostersRequest(&text);
  app.SetRosterRequested(true);
  EXPECT_EQ(rosters->Execute(), 0u);
  EXPECT_FALSE(app.RosterRequested());
}

TEST_F(DCAppAsyncTest, SetRequestDataTakesOnlyTheKindsItFills) {
  CDCApp& app = StartApp();
  const auto request = CAnnoRefPtr<CWbAsyncRequestTransaction>::AddRef(
      new CWbAsyncRequestTransaction(&app, CWbAsyncRequestTransaction::kTimeoutMs));
  const std::string doc = "d";
  tagAnnoTextRequest text{41, 0, Text(doc)};
  // Kinds 1 and 11 are real kinds but are filled elsewhere, so they are ignored here like the
  // unknown ones. A null record is ignored even for kind 3, and the kind stays 0.
  for (const uint32_t kind : {0u, 1u, 7u, 8u, 11u, 12u}) request->SetRequestData(kind, &text);
  request->SetRequestData(3, nullptr);
  EXPECT_EQ(request->RequestKind(), 0u);
  request->SetRequestData(3, &text);
  EXPECT_EQ(request->RequestKind(), 3u);
  // 41 is the record's first word, chosen to differ from the 0 a new request might hold anyway.
  EXPECT_EQ(request->User().word, 41u);
  EXPECT_EQ(request->User().text, "d");
}

// ---- The host's answers ----

TEST_F(DCAppAsyncTest, AnswersNeedViewAndClockAndAKnownRequestOfAKind) {
  {
    CDCApp& unstarted = MakeApp();
    const tagAnnoAnswerHead head{0, 0};
    // An app that was not started has neither view nor clock, so even a well-formed answer gives
    // 1.
    EXPECT_EQ(Answer(unstarted, 10, &head), 1u);
    app_.reset();
  }
  CDCApp& app = StartApp();
  const std::string doc = "d";
  tagAnnoWideTextRequest plain{0, 0, Text(doc), Wide(L"")};
  ASSERT_EQ(app.MakeAsyncRequest(10, &plain), 0u);  // id 0
  const tagAnnoAnswerHead head{0, 0};
  // The head names the waiting request 0, yet kinds 12, 7 and 8 are passed over with 0 and the
  // request stays.
  EXPECT_EQ(Answer(app, 12, &head), 0u);
  EXPECT_EQ(Answer(app, 7, &head), 0u);
  EXPECT_EQ(Answer(app, 8, &head), 0u);
  EXPECT_EQ(app.Clock()->RequestCount(), 1u);
  const tagAnnoAnswerHead unknown{99, 0};
  // An id that matches no request gives 0, while a missing answer or a missing response gives 1.
  // None of them delivers anything or touches request 0.
  EXPECT_EQ(Answer(app, 10, &unknown), 0u);
  EXPECT_EQ(Answer(app, 10, nullptr), 1u);
  EXPECT_EQ(app.OnAsyncResponse(nullptr), 1u);
  EXPECT_TRUE(Forwarded().empty());

  // The same head under the right kind now delivers its status 0 and removes the request.
  EXPECT_EQ(Answer(app, 10, &head), 0u);
  EXPECT_EQ(Forwarded(), (Results{{kPlainResult, 0}}));
  EXPECT_EQ(app.Clock()->RequestCount(), 0u);

  // A request that never took a kind (no record) is refused.
  EXPECT_EQ(app.MakeAsyncRequest(10, nullptr), 1u);  // id 1
  const tagAnnoAnswerHead of_kindless{1, 0};
  // The request without a record still took id 1, so the answer finds it, but with no kind to
  // match it is refused with 1.
  EXPECT_EQ(Answer(app, 10, &of_kindless), 1u);
}

TEST_F(DCAppAsyncTest, AKeyAnswerWithoutRequestStillCaches) {
  CDCApp& app = StartApp();
  // Id 5 was never given out. The value is still worth caching because the cache goes by key, but
  // with no request waiting there is no result to deliver.
  EXPECT_EQ(AnswerKey(app, 5, 0, "late", L"value"), 0u);
  EXPECT_EQ(app.CachedAnswers().at("late"), L"value");
  EXPECT_TRUE(Forwarded().empty());
}

TEST_F(DCAppAsyncTest, AnswersDeliverWhatTheirKindCarries) {
  const std::string doc = "doc-1", answer_text = "answer";
  const tagAnnoRequestItem item{Text("a"), Text("b"), Text("c"), 5, Text("d")};
  tagAnnoListRequest list{0, 0, Text(doc), {&item, 1}};
  tagAnnoTextRequest text{0, 0, Text(doc)};
  tagAnnoPairRequest pair{0, 0, Text(doc), 3, 4};
  // The status is 1 and the values 8 and 9 differ from the request's 3 and 4, so the checks show
  // that a pair answer is passed on with its own contents even when it reports a failure.
  const tagAnnoPairAnswer pair_answer{{0, 1}, Text(answer_text), 8, 9};
  const tagAnnoTextAnswer text_answer{{0, 0}, Text(answer_text)};
  const tagAnnoAnswerHead head{0, 0};
  struct Case {
    uint32_t kind;
    void* record;
    const void* answer;
    uint32_t delivery;
    uint32_t status;  // the answer's
  };
  // Kinds 2 and 5 are answered with a bare head, so the list they deliver can only be the copy
  // taken from the request. Kind 9 joins both sides: the text from the request, the list from the
  // answer.
  const Case cases[] = {{2, &list, &head, kList2Result, 0},
                        {5, &list, &head, kList5Result, 0},
                        {6, &pair, &pair_answer, kPairResult, 1},
                        {9, &text, &text_answer, kTextListResult, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    WbAppTestContext fresh;
    CDCApp& app = StartApp();
    delivered_.clear();
    ASSERT_EQ(app.MakeAsyncRequest(c.kind, c.record), 0u);
    EXPECT_EQ(Answer(app, c.kind, c.answer), 0u);
    EXPECT_EQ(app.Clock()->RequestCount(), 0u);
    ASSERT_EQ(Forwarded(), (Results{{c.delivery, c.status}}));
    const Delivered& result = delivered_[0];
    if (c.kind == 2 || c.kind == 5) {
      EXPECT_EQ(result.list, (DCAsyncRequestItems{{"a", "b", "c", 5, "d"}}));
    } else if (c.kind == 6) {
      EXPECT_EQ(result.text, "answer");
      EXPECT_EQ(result.value_a, 8u);
      EXPECT_EQ(result.value_b, 9u);
    } else {
      EXPECT_EQ(result.text, "doc-1");
      EXPECT_EQ(result.texts, std::vector<std::string>{"answer"});
    }
  }
}

// A user request goes to the bridge's users object: its operation 9 with the status and a copy
// of the host's record, or operation 8 with code 2 and an empty record when no answer came.
TEST_F(DCAppAsyncTest, AUserRequestIsAnsweredThroughTheBridgesUsersObject) {
  struct Case {
    const char* name;
    bool answered;
    bool users_object;
  };
  const Case cases[] = {{"answered", true, true}, {"timed out", false, true},
                        {"no users object", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WbAppTestContext fresh;
    wb_bridge_test::FakeWBBridge& bridge = bridge_;
    // The bridge is shared by all cases, so the availability is set in each one and not only where
    // the users object is missing.
    bridge.SetAvailable(AnnoWBBridgePart::kUsers, c.users_object);
    CDCApp& app = StartApp();
    // Drops the calls of the previous case and of the start, so that the count below covers this
    // request alone.
    bridge.calls.clear();
    const std::string doc = "doc-1";
    tagAnnoTextRequest request{0, 0, Text(doc)};
    ASSERT_EQ(app.MakeAsyncRequest(3, &request), 0u);
    std::string name = "Ann", id = "u-1", mail = "a@x", tag1 = "t1", tag2 = "t2";
    const tagAnnoText tags[] = {Text(tag1), Text(tag2)};
    const tagAnnoUserAnswer answer{{0, 1}, Text(name), Text(id), Text(mail), 7, 8, tags, 2};
    if (c.answered) {
      EXPECT_EQ(Answer(app, 3, &answer), 0u);
    } else {
      advance(30'000);
    }
    EXPECT_EQ(app.Clock()->RequestCount(), 0u);
    const std::vector<wb_bridge_test::BridgeCall> calls = bridge.CallsTo(AnnoWBBridgePart::kUsers);
    // The request was taken out of the clock even though there was nobody to hand the answer to.
    if (!c.users_object) {
      EXPECT_TRUE(calls.empty());
      continue;
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, c.answered ? 9u : 8u);
    ASSERT_EQ(calls[0].args.size(), 2u);
    // The first word is the answer's status, 1, or the time-out code 2 when no answer came.
    EXPECT_EQ(calls[0].args[0], c.answered ? 1u : 2u);
    // Both operations pass a record, empty or not, so the address must not be null. The record is
    // not read here, after the call has ended.
    EXPECT_NE(calls[0].args[1], 0u);
  }
}

// The host names a request of another kind than its answer: the answer cannot be read against
// that request, which waits on for its own answer or its time-out.
TEST_F(DCAppAsyncTest, AnAnswerOfAnotherKindLeavesTheRequest) {
  CDCApp& app = StartApp();
  tagAnnoKeyRequest key{};
  AskKey(app, "k", &key);
  // The id is that of the key request, but the answer is sent as kind 11. The mismatch gives 1,
  // and both the request and its pending key remain.
  const tagAnnoDataAnswer rosters{{key.request_id, 0}, nullptr, 0, 0};
  EXPECT_EQ(Answer(app, 11, &rosters), 1u);
  EXPECT_EQ(app.Clock()->RequestCount(), 1u);
  EXPECT_EQ(app.PendingAnswerKeys(), (std::set<std::string>{"k"}));
}

TEST_F(DCAppAsyncTest, AnAllRostersAnswerIsFedToTheSdkOnTheChannel) {
  CDCApp& app = StartApp();
  JoinRequest join(7, "doc-1");
  // The roster is read through the user client of the joined document, and the message names the
  // same doc-1, so the join has to come first.
  ASSERT_EQ(app.JoinDoc(join.Bytes()), 0u);
  app.SetRosterRequested(true);
  const std::string doc = "doc-1";
  tagAnnoTextRequest request{0, 0, Text(doc)};
  ASSERT_EQ(app.MakeAsyncRequest(11, &request), 0u);
  const std::vector<uint8_t> message = RosterMessage(4);
  const tagAnnoDataAnswer answer{{request.request_id, 0}, message.data(),
                                 static_cast<uint32_t>(message.size()), 0};
  EXPECT_EQ(Answer(app, 11, &answer), 0u);
  std::shared_ptr<wbsdk::user::UserRoster> roster;
  uint32_t count = 0;
  ASSERT_EQ(app.SdkClient()->GetUserClient()->GetAllUsers(roster, count), 0u);
  ASSERT_NE(roster, nullptr);
  // User 4 appears in no earlier step, as the join was made with 7, so finding that index proves
  // the message was taken in.
  EXPECT_EQ(roster->count(4), 1u);
  EXPECT_FALSE(app.RosterRequested());
  EXPECT_EQ(app.Clock()->RequestCount(), 0u);
}

// A failed all-rosters answer takes the request away; the flag must go with it, or no roster
// request could be made again until the document is left.
TEST_F(DCAppAsyncTest, AFailedAllRostersAnswerClearsTheRosterFlag) {
  CDCApp& app = StartApp();
  app.SetRosterRequested(true);
  const std::string doc = "doc-1";
  tagAnnoTextRequest request{0, 0, Text(doc)};
  ASSERT_EQ(app.MakeAsyncRequest(11, &request), 0u);
  // Status 1 with no data. The answer is still handled with 0, but there is no message to feed to
  // the SDK.
  const tagAnnoDataAnswer failed{{request.request_id, 1}, nullptr, 0, 0};
  EXPECT_EQ(Answer(app, 11, &failed), 0u);
  EXPECT_EQ(app.Clock()->RequestCount(), 0u);
  EXPECT_FALSE(app.RosterRequested());
}

// ---- Follow-mode steps ----

class DCAppFollowStepTest : public DCAppAsyncTest {
 protected:
  // Starts an app and joins doc-1, then empties the sink, so that what a test reads later was sent
  // after the join.
  CDCApp& JoinedApp() {
    CDCApp& app = StartApp();
    EXPECT_EQ(app.JoinDoc(join_.Bytes()), 0u);
    sink_.TakePackets();
    return app;
  }
  // The user events sent within the next two ticks (the step runs in the first, the flush of
  // what it sent comes with the second).
  std::vector<wbsdk::proto::WBUserEvent> UserEventsOfTwoTicks() {
    advance(2 * CWbAppClock::kTickMs);
    std::vector<wbsdk::proto::WBUserEvent> events;
    // Messages of other types may go out in the same two ticks and are left out, so the tests can
    // count user events exactly.
    for (const auto& message : Messages(sink_.TakePackets())) {
      if (message.has_user_event()) events.push_back(message.user_event());
    }
    return events;
  }
  JoinRequest join_{7, "doc-1"};
};

TEST_F(DCAppFollowStepTest, StopLeadingEndsTheSessionAndTheLeadingAtTheNextTick) {
  CDCApp& app = JoinedApp();
  parts_.view->SetLeading(true);
  EXPECT_EQ(app.StopLeadingEvent(), 0u);
  // The event only stores a step in the clock, so the view is still leading until the tick runs
  // it.
  EXPECT_EQ(parts_.view->FollowState(), kDCLeading);
  const std::vector<wbsdk::proto::WBUserEvent> events = UserEventsOfTwoTicks();
  EXPECT_EQ(parts_.view->FollowState(), kDCFollowNone);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].has_req_end_session());
  EXPECT_EQ(app.Clock()->RequestCount(), 0u);
}

TEST_F(DCAppFollowStepTest, StopFollowingDropsTheSessionSubscriptionAndFollowing) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    uint32_t (*raise)(CDCApp&);
    std::vector<uint32_t> answered;  // the session answer's members; none without answer
    bool answers;
  };
  const Case cases[] = {
      {"event 42", [](CDCApp& app) { return app.StopFollowingEvent(); }, {}, false},
      {"event 44", [](CDCApp& app) { return app.RespondToUserEvent(6); }, {6}, true},
      {"event 45", [](CDCApp& app) { return app.RespondWithFlagEvent(); }, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDCApp& app = JoinedApp();
    wbsdk::user::UserInfo_s followed;
    followed.user_index = 9;
    parts_.view->EnterFollowMode(&followed);
    wbsdk::user::IWBUserClient* users = app.SdkClient()->GetUserClient();
    ASSERT_EQ(users->SubscribeActivity(2, {9}), 0u);  // following user 9
    // One tick sends the subscription, and taking the packets removes it from the sink. Otherwise
    // it would be counted with the events raised next.
    advance(CWbAppClock::kTickMs);
    sink_.TakePackets();
    EXPECT_EQ(c.raise(app), 0u);
    const std::vector<wbsdk::proto::WBUserEvent> events = UserEventsOfTwoTicks();
    EXPECT_EQ(parts_.view->FollowState(), kDCFollowNone);
    EXPECT_EQ(parts_.view->FollowedUserIndex(), std::nullopt);
    // Events 44 and 45 send a session answer before the unsubscription, making two. Event 42 sends
    // the unsubscription alone.
    ASSERT_EQ(events.size(), c.answers ? 2u : 1u);
    if (c.answers) {
      ASSERT_TRUE(events[0].has_req_session());
      const auto& members = events[0].req_session().member_indices();
      // Event 44 answers with the member it was given, 6. Event 45 also sends an answer, but with
      // an empty member list.
      EXPECT_EQ(std::vector<uint32_t>(members.begin(), members.end()), c.answered);
    }
    const wbsdk::proto::WBUserEvent& unsubscribe = events.back();
    ASSERT_TRUE(unsubscribe.has_activity_subscription());
    ASSERT_EQ(unsubscribe.activity_subscription().target_indices_size(), 1);
    // Unsubscribing has to name the user being followed, 9, the index given to the view and to the
    // subscription above.
    EXPECT_EQ(unsubscribe.activity_subscription().target_indices(0), 9u);
  }
}

TEST_F(DCAppFollowStepTest, OtherModesDoNothingAndMissingPartsGiveOne) {
  CDCApp& app = StartApp();
  // Mode 2 is neither of the two the step acts on, so Execute gives 0 and does nothing, and the
  // step is due at once.
  const auto step = CAnnoRefPtr<CWbExitFollowModeTransaction>::AddRef(
      new CWbExitFollowModeTransaction(&app, 2));
  EXPECT_EQ(step->Execute(), 0u);
  EXPECT_TRUE(step->IsDue());

  struct Case {
    const char* name;
    uint32_t flags;
    bool start;  // without a start: no view and no SDK client
  };
  const Case cases[] = {{"relay mode: no SDK client", CDCApp::kRelayModeFlag, true},
                        {"not started: no view", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDCApp& other = MakeApp(c.flags);
    if (c.start) other.StartWhiteboard();
    // Either mode needs both the view and the SDK client. The first case lacks the client, the
    // second also the view, and each gives 1.
    for (const uint32_t mode : {0u, 1u}) {
      const auto missing = CAnnoRefPtr<CWbExitFollowModeTransaction>::AddRef(
          new CWbExitFollowModeTransaction(&other, mode));
      EXPECT_EQ(missing->Execute(), 1u) << mode;
    }
  }
  // Without a clock nothing is stored and no session answer goes out.
  parts_.make_timer = false;
  CDCApp& clockless = MakeApp();
  clockless.StartWhiteboard();
  ASSERT_EQ(clockless.Clock(), nullptr);
  // All four events store their step in the clock, so without one each reports 1.
  EXPECT_EQ(clockless.StopFollowingEvent(), 1u);
  EXPECT_EQ(clockless.StopLeadingEvent(), 1u);
  EXPECT_EQ(clockless.RespondToUserEvent(6), 1u);
  EXPECT_EQ(clockless.RespondWithFlagEvent(), 1u);
}

}  // namespace
}  // namespace dc_app_test
