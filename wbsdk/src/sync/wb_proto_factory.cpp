// Envelopes, user-event builders, parsing with a size cap and a memory bound, the folding of
// buffered data events, and the process-wide draws: msg_uid characters and element ids.
#include "wbsdk/src/sync/wb_proto_factory.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <climits>
#include <random>

#include "wbsdk/src/data/wb_data_event.h"
#include "wbsdk/src/data/wb_element_id.h"
#include "wbsdk/src/proto/wb_data_proto.h"
#include "wbsdk/src/sync/wb_wire_scan.h"
#include "wbsdk/src/util/wb_sdk_context.h"
#include "wbsdk/src/util/wb_sdk_logger.h"
#include "wbsdk/src/util/wb_thread_check.h"

namespace wbsdk::sync {
namespace {

// Outgoing messages start in CreateWBMessage, which fills the header and opens one payload; the
// user-event builders reach it through CreateUserEvent and then fill a single sub-message.
// Incoming bytes go through MergeBounded, whose checks on size and memory come before protobuf
// reads anything. MergeDataEvent joins two envelopes by moving elements from one to the other.
// Msg_uid characters come from one engine shared by the whole process, so building an envelope is
// bound to the whiteboard thread that DrawRandom asserts. User index and element ids are forwarded
// to the data layer.
constexpr int kLogError = 3;
constexpr int kLogInfo = 0;
constexpr int kLogProgress = 1;

constexpr char kMsgUidAlphabet[] =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// The minus 1 leaves out the string's terminating NUL: 10 digits and two times 26 letters make 62.
// Counting the NUL would let a draw put a zero byte into a msg_uid.
constexpr uint32_t kMsgUidAlphabetSize = sizeof kMsgUidAlphabet - 1;
static_assert(kMsgUidAlphabetSize == 62);

// Built and seeded on the first call, not at program start. The language makes that first
// construction thread-safe, but not the draws that follow, which change the engine's state.
std::mt19937_64& RandomEngine() {
  static std::mt19937_64 engine{[] {
    std::random_device entropy;
    // Two draws fill the upper and the lower half of the 64-bit seed. The cast has to come before
    // the shift, as shifting a 32-bit value by 32 is undefined.
    return (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
  }()};
  return engine;
}

// Parses through a coded stream bounded to the cap, merging into what the target holds.
template <typename Message>
bool MergeBounded(Message* target, const void* data, uint64_t size, WireRoot root,
                  const char* caller) {
  // Zero bytes are refused here because protobuf would accept them as a valid message with every
  // field at its default.
  if (target == nullptr || data == nullptr || size == 0) {
    util::SdkLog(kLogError, "[%s] nothing to parse.", caller);
    return false;
  }
  // Has to precede the casts to int below: the cap is asserted to fit an int, so a size that
  // passes this test does too.
  if (size > ProtoFactory::kMaxParseBytes) {
    util::SdkLog(kLogError, "[%s] %llu bytes, more than a message may hold; dropped.", caller,
                 static_cast<unsigned long long>(size));
    return false;
  }
  // Works on the raw bytes before protobuf allocates objects for them. The root names the message
  // type the bytes are read as, so it must match the type of target.
  if (!ParseFitsMemoryBound(root, data, static_cast<size_t>(size), caller)) return false;
  google::protobuf::io::ArrayInputStream input(data, static_cast<int>(size));
  google::protobuf::io::CodedInputStream coded(&input);
  coded.SetTotalBytesLimit(static_cast<int>(ProtoFactory::kMaxParseBytes));
  // The partial merge does not check required fields itself, hence IsInitialized at the end.
  // ConsumedEntireMessage catches input where parsing stopped early, such as at a stray end-group
  // tag. Fields merged before a failure stay in the target.
  if (!target->MergePartialFromCodedStream(&coded) || !coded.ConsumedEntireMessage() ||
      !target->IsInitialized()) {
    util::SdkLog(kLogError, "[%s] %llu bytes are no message; dropped.", caller,
                 static_cast<unsigned long long>(size));
    return false;
  }
  return true;
}

// Common start of the user-event builders. Each caller then opens one sub-message of the user
// event, so doc_id is already set when it does.
std::unique_ptr<proto::WBMessage> CreateUserEvent(const std::string& doc_id) {
  auto message = ProtoFactory::CreateWBMessage(static_cast<uint32_t>(WBMessageType::kUserEvent));
  message->mutable_user_event()->set_doc_id(doc_id);
  return message;
}

// A plain cast without a range check: a number that has no named enumerator is not turned away
// here.
proto::WBActivityType Kind(uint32_t kind) { return static_cast<proto::WBActivityType>(kind); }

// Appends behind what the field already holds; an empty vector adds nothing.
void AppendAll(google::protobuf::RepeatedField<uint32_t>* field,
               const std::vector<uint32_t>& values) {
  field->Add(values.begin(), values.end());
}

}  // namespace

const size_t ProtoFactory::kMaxParseBytes = proto::WBWireLimits::kMaxMessageBytes;
// MergeBounded casts both the size and the cap to int; a cap above INT_MAX would turn negative
// there, so raising it that far stops the build.
static_assert(proto::WBWireLimits::kMaxMessageBytes <= INT_MAX);

// The type only selects the payload and is not written into the header. Type 3 gives an envelope
// with an empty data event, while 2 or an unlisted 9 gives a header alone.
std::unique_ptr<proto::WBMessage> ProtoFactory::CreateWBMessage(uint32_t type) {
  util::SdkLog(kLogProgress, "[ProtoFactory::CreateWBMessage] type:%d", static_cast<int>(type));
  auto message = std::make_unique<proto::WBMessage>();
  proto::WBMessageHeader* header = message->mutable_header();
  header->set_version(kProtocolVersion);
  header->set_aux_1(0);
  header->set_sender_index(0);
  header->set_aux_2(0);
  header->set_msg_uid(GenerateRandomString(kMsgUidLength));
  header->set_status_code(0);
  switch (static_cast<WBMessageType>(type)) {
    // Calling the mutable accessor is enough to make the payload present, even with no field set;
    // MergeDataEvent relies on this when it asks has_data_event.
    case WBMessageType::kDocArchive: message->mutable_doc_archive(); break;
    case WBMessageType::kPageArchive: message->mutable_page_archive(); break;
    case WBMessageType::kDataEvent: message->mutable_data_event(); break;
    case WBMessageType::kUserEvent: message->mutable_user_event(); break;
    case WBMessageType::kControlEvent: message->mutable_control_event(); break;
    default: break;
  }
  return message;
}

// Sets just the three values that MergeDataEvent later compares, and leaves any elements already
// in the event alone.
void ProtoFactory::PrepareDataEvent(proto::WBDataEvent* event, const std::string& doc_id,
                                    uint64_t page_id, uint32_t data_event_type) {
  if (event == nullptr) return;
  event->set_doc_id(doc_id);
  event->set_page_id(page_id);
  event->set_data_event_type(data_event_type);
  util::SdkLog(kLogInfo,
               "[ProtoFactory::PrepareDataEvent] doc_id:{E}%s{/E}, page_id:%lld, "
               "data_event_type:%d",
               doc_id.c_str(), static_cast<long long>(page_id),
               static_cast<int>(data_event_type));
}

// Merges rather than replaces: in a target that is already filled, repeated fields grow and unsent
// fields keep their old values. Pass a fresh message to get exactly what the bytes say.
bool ProtoFactory::ParseWBMessage(proto::WBMessage* target, const void* data, uint64_t size) {
  return MergeBounded(target, data, size, WireRoot::kMessage, "ProtoFactory::ParseWBMessage");
}

bool ProtoFactory::ParseWBDataElement(::WBDataElement* target, const void* data, uint64_t size) {
  return MergeBounded(target, data, size, WireRoot::kDataElement,
                      "ProtoFactory::ParseWBDataElement");
}

// Every refusal comes before the first change, so false leaves both envelopes as they were. The
// const applies to the pointers only: on success the incoming message has lost its elements.
bool ProtoFactory::MergeDataEvent(const std::unique_ptr<proto::WBMessage>& buffered,
                                  const std::unique_ptr<proto::WBMessage>& incoming) {
  if (!buffered || !incoming || !buffered->has_data_event() || !incoming->has_data_event()) {
    return false;
  }
  proto::WBDataEvent* into = buffered->mutable_data_event();
  proto::WBDataEvent* from = incoming->mutable_data_event();
  if (into->doc_id() != from->doc_id() || into->page_id() != from->page_id() ||
      into->data_event_type() != from->data_event_type()) {
    return false;
  }
  // The receiver reads a group or ungroup event's first element as the group and the rest as
  // its members: two such events in one would make the second group a member of the first.
  const auto type = static_cast<data::WBDataEventType>(from->data_event_type());
  if (type == data::WBDataEventType::kGroupObjects ||
      type == data::WBDataEventType::kUngroupObjects) {
    return false;
  }
  // In order: the receiver applies the elements one after the other, and two updates of one
  // element must land as they were made.
  // Handed over without copying; protobuf copies where the two messages live in different
  // arenas.
  auto* elements = from->mutable_elements();
  const int count = elements->size();
  // An incoming event without elements counts as folded, since discarding it loses no element.
  if (count == 0) return true;
  std::vector<::WBDataElement*> moved(static_cast<size_t>(count));
  // Ownership passes to the raw pointers in moved, which must be sized to count beforehand. Until
  // AddAllocated takes them over nothing else would free them, so no early return belongs in
  // between.
  elements->ExtractSubrange(0, count, moved.data());
  // Reserve takes the total, not the increase: 3 buffered and 2 incoming elements ask for 5.
  into->mutable_elements()->Reserve(into->elements_size() + count);
  for (::WBDataElement* element : moved) into->mutable_elements()->AddAllocated(element);
  return true;
}

// The values are split over two levels: account_id and app_value go on the join itself, everything
// else, roster_flags included, into its nested roster.
std::unique_ptr<proto::WBMessage> ProtoFactory::CreateUserJoin(
    const std::string& doc_id, uint32_t user_index, const std::string& user_name, uint32_t role,
    const std::string& avatar, const std::string& user_id, const std::string& email,
    const std::string& account_id, uint32_t app_value, uint32_t roster_flags) {
  auto message = CreateUserEvent(doc_id);
  proto::WBUserJoin* join = message->mutable_user_event()->mutable_user_join();
  proto::WBUserRoaster* roster = join->mutable_roaster();
  roster->set_user_index(user_index);
  roster->set_user_name(user_name);
  roster->set_user_role(role);
  roster->set_user_avatar(avatar);
  roster->set_user_id(user_id);
  roster->set_user_email(email);
  join->set_account_id(account_id);
  join->set_app_id(app_value);
  roster->set_aux_flags(roster_flags);
  return message;
}

std::unique_ptr<proto::WBMessage> ProtoFactory::CreateUserLeave(const std::string& doc_id,
                                                                uint32_t user_index,
                                                                const std::string& user_id) {
  auto message = CreateUserEvent(doc_id);
  proto::WBUserLeave* leave = message->mutable_user_event()->mutable_user_leave();
  leave->set_user_index(user_index);
  leave->set_user_id(user_id);
  return message;
}

// Reuses the roster message of a join but fills only three fields, so the mask is needed to tell
// what changed.
std::unique_ptr<proto::WBMessage> ProtoFactory::CreateUserUpdate(const std::string& doc_id,
                                                                 uint32_t user_index,
                                                                 const std::string& user_id,
                                                                 const std::string& user_name) {
  auto message = CreateUserEvent(doc_id);
  proto::WBUserRoaster* roster = message->mutable_user_event()->mutable_user_update()
                                     ->mutable_roaster();
  roster->set_user_index(user_index);
  roster->set_user_id(user_id);
  roster->set_user_name(user_name);
  // Index and id say who the user is; the mask lists the name alone as changed. A further field to
  // be updated needs its own path here.
  roster->mutable_update_mask()->add_paths("user_name");
  return message;
}

// The activity holds a repeated list of cursors, and this adds exactly one entry to it.
std::unique_ptr<proto::WBMessage> ProtoFactory::CreateUserCursor(const std::string& doc_id,
                                                                 uint32_t user_index,
                                                                 const std::string& user_name,
                                                                 uint64_t page_id, uint32_t param,
                                                                 float x, float y) {
  auto message = CreateUserEvent(doc_id);
  proto::WBUserCursor* cursor = message->mutable_user_event()->mutable_activity()->add_cursors();
  cursor->set_user_index(user_index);
  cursor->set_user_name(user_name);
  cursor->set_page_id(page_id);
  cursor->set_cursor_param(param);
  cursor->set_x(x);
  cursor->set_y(y);
  return message;
}

// Shares the activity payload with CreateUserCursor but fills its viewport list, again with one
// entry. The four edges are stored as given, without ordering or checking them.
std::unique_ptr<proto::WBMessage> ProtoFactory::CreateUserViewport(
    const std::string& doc_id, uint64_t page_id, uint32_t user_index,
    const std::string& user_name, float left, float top, float right, float bottom) {
  auto message = CreateUserEvent(doc_id);
  proto::WBUserViewport* viewport =
      message->mutable_user_event()->mutable_activity()->add_viewports();
  viewport->set_page_id(page_id);
  viewport->set_user_index(user_index);
  viewport->set_user_name(user_name);
  viewport->set_left(left);
  viewport->set_top(top);
  viewport->set_right(right);
  viewport->set_bottom(bottom);
  return message;
}

// One envelope carries a single kind and action for all targets; an empty vector leaves the target
// list empty.
std::unique_ptr<proto::WBMessage> ProtoFactory::CreateActivitySubscription(
    const std::string& doc_id, uint32_t subscriber_index, uint32_t kind, uint32_t action,
    const std::vector<uint32_t>& targets) {
  auto message = CreateUserEvent(doc_id);
  proto::WBUserActivitySubscription* subscription =
      message->mutable_user_event()->mutable_activity_subscription();
  subscription->set_subscriber_index(subscriber_index);
  subscription->set_activity_type(Kind(kind));
  subscription->set_action(static_cast<proto::WBUserSubscriptionAction>(action));
  AppendAll(subscription->mutable_target_indices(), targets);
  return message;
}

std::unique_ptr<proto::WBMessage> ProtoFactory::CreateReqSession(
    const std::string& doc_id, uint32_t kind, uint32_t initiator, uint32_t target,
    const std::vector<uint32_t>& members, uint32_t action) {
  auto message = CreateUserEvent(doc_id);
  proto::WBUserReqSession* request = message->mutable_user_event()->mutable_req_session();
  request->set_activity_type(Kind(kind));
  request->set_initiator_index(initiator);
  request->set_target_index(target);
  AppendAll(request->mutable_member_indices(), members);
  request->set_session_action(static_cast<proto::WBSessionAction>(action));
  return message;
}

std::unique_ptr<proto::WBMessage> ProtoFactory::CreateReqEndSession(const std::string& doc_id,
                                                                    uint32_t kind,
                                                                    uint32_t initiator,
                                                                    uint32_t target) {
  auto message = CreateUserEvent(doc_id);
  proto::WBUserReqEndSession* end = message->mutable_user_event()->mutable_req_end_session();
  end->set_activity_type(Kind(kind));
  end->set_initiator_index(initiator);
  end->set_target_index(target);
  return message;
}

std::unique_ptr<proto::WBMessage> ProtoFactory::CreateRespSubStatus(const std::string& doc_id,
                                                                    uint32_t kind,
                                                                    uint32_t initiator,
                                                                    uint32_t target) {
  auto message = CreateUserEvent(doc_id);
  proto::WBUserRespSubStatus* status = message->mutable_user_event()->mutable_resp_sub_status();
  status->set_activity_type(Kind(kind));
  status->set_initiator_index(initiator);
  status->set_target_index(target);
  return message;
}

// Drawing advances the shared engine without a lock, which is why the thread is asserted.
uint64_t DrawRandom() {
  WB_ASSERT_WHITEBOARD_THREAD();
  return RandomEngine()();
}

// Restarts the sequence, so equal seeds followed by equal calls give equal msg_uids.
void SeedRandomDraws(uint64_t seed) { RandomEngine().seed(seed); }

std::string GenerateRandomString(uint32_t n) {
  std::string text;
  text.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    // One draw per character: a draw of 75 gives 75 % 62 = 13, the letter D. As 2^64 is no
    // multiple of 62, the first 16 characters are favoured by an immeasurably small amount.
    text.push_back(kMsgUidAlphabet[DrawRandom() % kMsgUidAlphabetSize]);
  }
  return text;
}

uint32_t GetMyUserIndex() { return data::GetMyUserIndex(); }

// Unlike the getter above, the setter asserts the thread.
void SetMyUserIndex(uint32_t index) {
  WB_ASSERT_WHITEBOARD_THREAD();
  data::SetMyUserIndex(index);
}

uint64_t GenerateElementID() {
  WB_ASSERT_WHITEBOARD_THREAD();
  return data::GenerateElementID();
}

}  // namespace wbsdk::sync
