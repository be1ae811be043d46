// The one place where the whiteboard SDK builds the envelopes it sends and parses the bytes it
// receives, with the process-wide values every client shares: the msg_uid draw, the local user
// index and the element-id generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wbsdk/src/proto/wbsdk.pb.h"

namespace wbsdk::sync {

// Payload of CreateWBMessage by type code; other codes make an envelope with a header only.
enum class WBMessageType : uint32_t {
  kDocArchive = 0,
  kPageArchive = 1,
  kHeaderOnly = 2,
  kDataEvent = 3,
  kUserEvent = 4,
  kControlEvent = 5,
};

class ProtoFactory {
 public:
  static constexpr uint32_t kProtocolVersion = 20220918;
  static constexpr uint32_t kMsgUidLength = 12;
  // The parse cap: a page package (every object of a page in one archive) is the largest
  // message the service sends; see WBWireLimits for how it was sized.
  static const size_t kMaxParseBytes;

  // A new envelope: header with version, a fresh msg_uid and zeros, and the payload of the type.
  static std::unique_ptr<proto::WBMessage> CreateWBMessage(uint32_t type);

  // Fills doc_id, page id and type of a data event; nothing for a null event.
  static void PrepareDataEvent(proto::WBDataEvent* event, const std::string& doc_id,
                               uint64_t page_id, uint32_t data_event_type);

  // Merge the bytes into the target; false for a null target or data, no bytes, more bytes than
  // the cap, or bytes that are no such message (the partly filled target is the caller's).
  static bool ParseWBMessage(proto::WBMessage* target, const void* data, uint64_t size);
  static bool ParseWBDataElement(::WBDataElement* target, const void* data, uint64_t size);

  // Folds the incoming envelope's data event into the buffered one when both are data events of
  // the same document, page and type; the elements keep their order behind the buffered ones.
  // Group and ungroup events are never folded: their first element names the group. True when
  // folded (the caller then discards the incoming envelope, whose header is dropped).
  static bool MergeDataEvent(const std::unique_ptr<proto::WBMessage>& buffered,
                             const std::unique_ptr<proto::WBMessage>& incoming);

  // The user-event builders: an envelope of type 4 whose WBUserEvent carries doc_id and one
  // payload. The numbered values are carried through as the callers give them.
  static std::unique_ptr<proto::WBMessage> CreateUserJoin(
      const std::string& doc_id, uint32_t user_index, const std::string& user_name, uint32_t role,
      const std::string& avatar, const std::string& user_id, const std::string& email,
      const std::string& account_id, uint32_t app_value, uint32_t roster_flags);
  static std::unique_ptr<proto::WBMessage> CreateUserLeave(const std::string& doc_id,
                                                           uint32_t user_index,
                                                           const std::string& user_id);
  static std::unique_ptr<proto::WBMessage> CreateUserUpdate(const std::string& doc_id,
                                                            uint32_t user_index,
                                                            const std::string& user_id,
                                                            const std::string& user_name);
  static std::unique_ptr<proto::WBMessage> CreateUserCursor(const std::string& doc_id,
                                                            uint32_t user_index,
                                                            const std::string& user_name,
                                                            uint64_t page_id, uint32_t param,
                                                            float x, float y);
  static std::unique_ptr<proto::WBMessage> CreateUserViewport(
      const std::string& doc_id, uint64_t page_id, uint32_t user_index,
      const std::string& user_name, float left, float top, float right, float bottom);
  static std::unique_ptr<proto::WBMessage> CreateActivitySubscription(
      const std::string& doc_id, uint32_t subscriber_index, uint32_t kind, uint32_t action,
      const std::vector<uint32_t>& targets);
  static std::unique_ptr<proto::WBMessage> CreateReqSession(const std::string& doc_id,
                                                            uint32_t kind, uint32_t initiator,
                                                            uint32_t target,
                                                            const std::vector<uint32_t>& members,
                                                            uint32_t action);
  static std::unique_ptr<proto::WBMessage> CreateReqEndSession(const std::string& doc_id,
                                                               uint32_t kind, uint32_t initiator,
                                                               uint32_t target);
  static std::unique_ptr<proto::WBMessage> CreateRespSubStatus(const std::string& doc_id,
                                                               uint32_t kind, uint32_t initiator,
                                                               uint32_t target);
};

// n characters of the 62-character msg_uid alphabet.
std::string GenerateRandomString(uint32_t n);

// The one random draw of the SDK: a generator seeded once per process from the system's entropy
// source, so that two processes never draw the same msg_uid sequence. Tests seed it.
uint64_t DrawRandom();
void SeedRandomDraws(uint64_t seed);

// The local user index of the current SDK context.
uint32_t GetMyUserIndex();
void SetMyUserIndex(uint32_t index);

// A new element id: the low 16 bits of the local user index in bits 48 to 63, the low 32 bits
// of the counter (started from the wall clock in milliseconds) in bits 16 to 47, bits 0 to 15
// zero.
uint64_t GenerateElementID();

}  // namespace wbsdk::sync
