// The pass behind EstimateParseMemory: the schema of every message the client receives, with what
// each of its fields costs protobuf's parser (heap parse, protobuf 3.21 lite, glibc's allocator),
// a scanner that adds those costs up over the wire form without building anything, and the check
// the parse entry points make with it.
#include "wbsdk/src/sync/wb_wire_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>
#include <string>

#include "wbsdk/src/proto/wbsdk.pb.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::sync {
namespace {

namespace pb = wbsdk::proto;

constexpr int kLogError = 3;

// protobuf's recursion limit for a parse: sub-messages, map entries and groups together.
constexpr int kMaxNesting = 100;

// What glibc takes for a request: the request and an 8-byte header rounded up to 16, at least 32.
constexpr uint64_t Chunk(uint64_t request) {
  return std::max<uint64_t>(32, (request + 8 + 15) & ~uint64_t{15});
}

// A string longer than the short-string buffer gets a block; one growing in place takes at most
// twice what it holds.
constexpr size_t kShortStringChars = 15;
uint64_t StringContents(uint64_t length) {
  return length <= kShortStringChars ? 0 : Chunk(2 * length + 1);
}

// A string filled by many appends (the unknown fields a message keeps): blocks doubling to at
// most twice the final size, so all of them together take at most four times it.
uint64_t AppendedStringBlocks(uint64_t length) {
  if (length <= kShortStringChars) return 0;
  return 4 * length + 24 * (std::bit_width(length) + 1);
}

// The per-message record of unknown fields: the arena pointer and the string.
constexpr uint64_t kUnknownFieldsHolderBytes = sizeof(void*) + sizeof(std::string);
// A map node (key, value string and the next pointer), and the node a bucket's tree takes when
// a bucket fills up. Buckets fill up only by chance: protobuf seeds its bucket hash per map.
constexpr uint64_t kMapNodeBytes = sizeof(uint64_t) + sizeof(std::string) + sizeof(void*);
constexpr uint64_t kMapTreeNodeBytes = 48;
constexpr uint64_t kMapFirstBuckets = 8;
// The header in front of a repeated field's elements.
constexpr uint64_t kRepeatedHeaderBytes = 8;

enum class Kind : uint8_t {
  kVarint,
  kFixed32,
  kFixed64,
  kString,    // singular or oneof: a string object per occurrence, and its contents
  kMapValue,  // the value of a map entry: its contents only (the string lives in the node)
  kMessage,   // singular or oneof: an object per occurrence
  kRepeatedMessage,
  kRepeatedString,
  kRepeatedVarint32,
  kRepeatedFixed32,
  kRepeatedFixed64,
  kMap,
};

enum class Shape : uint8_t {
  kEnvelope, kHeader, kDocArchive, kPageArchive, kDataEvent, kUserEvent, kControlEvent,
  kElement, kElementArray, kAttribute, kAttributeArray, kFloatArray, kFixed64Array,
  kFixed32Array, kFloatUint32Pair, kUint32Pair, kFloatPair, kFloat5, kMapFixed64String,
  kFixed64ArrayReorder, kAttributeMapEntry, kFieldMask, kDocInitMeta, kDocInitMetaEntry,
  kReqSession, kReqSessionResp, kEndSession, kReqSub, kSmallUserMessage, kActivitySummoners,
  kActivityNotifyAction, kRoaster, kJoin, kJoinRes, kLeave, kUpdate, kRoasterList, kAddRoaster,
  kRemoveRoaster, kActivity, kCursor, kSelection, kViewport, kActivitySubscription, kPrivileges,
  kPrivilege, kHistoryMsgEnd, kCloseConnection, kCount,
};

// One field of a message; repeated fields and maps keep their growth in the slot-th place of
// their message's record (no message has more than kSlots of them).
struct Field {
  uint32_t number;
  Kind kind;
  Shape shape = Shape::kEnvelope;  // of a message, repeated message or map entry
  uint8_t slot = 0;
};
constexpr size_t kSlots = 3;

struct MessageShape {
  uint64_t object_bytes;
  std::span<const Field> fields;
};

constexpr Field Varint(uint32_t n) { return {n, Kind::kVarint}; }
constexpr Field Fixed32(uint32_t n) { return {n, Kind::kFixed32}; }
constexpr Field Fixed64(uint32_t n) { return {n, Kind::kFixed64}; }
constexpr Field String(uint32_t n) { return {n, Kind::kString}; }
constexpr Field Message(uint32_t n, Shape s) { return {n, Kind::kMessage, s}; }
constexpr Field Messages(uint32_t n, Shape s, uint8_t slot = 0) {
  return {n, Kind::kRepeatedMessage, s, slot};
}
constexpr Field Strings(uint32_t n, uint8_t slot = 0) {
  return {n, Kind::kRepeatedString, Shape::kEnvelope, slot};
}
constexpr Field Varints(uint32_t n, uint8_t slot = 0) {
  return {n, Kind::kRepeatedVarint32, Shape::kEnvelope, slot};
}
constexpr Field Fixed32s(uint32_t n) { return {n, Kind::kRepeatedFixed32}; }
constexpr Field Fixed64s(uint32_t n, uint8_t slot = 0) {
  return {n, Kind::kRepeatedFixed64, Shape::kEnvelope, slot};
}
constexpr Field MapOf(uint32_t n, Shape entry, uint8_t slot = 0) {
  return {n, Kind::kMap, entry, slot};
}

template <typename T, size_t N>
MessageShape Of(const std::array<Field, N>& fields) {
  return {sizeof(T), fields};
}

// The data model's messages (the element record, its attributes and their values).
MessageShape ModelShape(Shape shape) {
  static constexpr std::array kElement{Fixed64(1), Messages(2, Shape::kAttribute)};
  static constexpr std::array kElementArray{Messages(1, Shape::kElement)};
  static constexpr std::array kAttributeArray{Messages(1, Shape::kAttribute)};
  static constexpr std::array kAttribute{
      Varint(1), Varint(2), Varint(3), Fixed32(4), Fixed64(5), Fixed32(6), String(7), String(8),
      Message(9, Shape::kFloatArray), Message(10, Shape::kFixed64Array),
      Message(11, Shape::kFixed32Array), Message(12, Shape::kFloatUint32Pair),
      Message(13, Shape::kUint32Pair), Message(14, Shape::kFloatPair), Message(15, Shape::kFloat5),
      Message(16, Shape::kMapFixed64String), Message(17, Shape::kFixed64ArrayReorder),
      Message(18, Shape::kFixed64Array), Fixed64(19), Varint(20), Varint(21), Varint(22),
      Varint(23), Varint(24), Varint(25), Fixed32(26), Fixed64(27),
      Message(28, Shape::kElementArray), Message(29, Shape::kAttributeArray)};
  static constexpr std::array kFloatArray{Fixed32s(1)};
  static constexpr std::array kFixed64Array{Fixed64s(1)};
  static constexpr std::array kFloatUint32Pair{Fixed32(1), Varint(2)};
  static constexpr std::array kTwoVarints{Varint(1), Varint(2)};
  static constexpr std::array kTwoFloats{Fixed32(1), Fixed32(2)};
  static constexpr std::array kFloat5{Fixed32(1), Fixed32(2), Fixed32(3), Fixed32(4), Fixed32(5)};
  static constexpr std::array kMapFixed64String{MapOf(1, Shape::kAttributeMapEntry)};
  static constexpr std::array kReorder{Fixed64s(1), Varint(2), Varint(3), Varint(4), Varint(5)};
  static constexpr std::array kMapEntry{Fixed64(1), Field{2, Kind::kMapValue}};
  switch (shape) {
    case Shape::kElement: return Of<::WBDataElement>(kElement);
    case Shape::kElementArray: return Of<::WBDataElementArray>(kElementArray);
    case Shape::kAttribute: return Of<::WBAttribute>(kAttribute);
    case Shape::kAttributeArray: return Of<::WBAttributeArray>(kAttributeArray);
    case Shape::kFloatArray: return Of<::CompFloatArray>(kFloatArray);
    case Shape::kFixed64Array: return Of<::CompFixed64Array>(kFixed64Array);
    case Shape::kFixed32Array: return Of<::CompFixed32Array>(kFloatArray);
    case Shape::kFloatUint32Pair: return Of<::CompFloatUint32Pair>(kFloatUint32Pair);
    case Shape::kUint32Pair: return Of<::CompUint32Pair>(kTwoVarints);
    case Shape::kFloatPair: return Of<::CompFloatPair>(kTwoFloats);
    case Shape::kFloat5: return Of<::CompFloat5>(kFloat5);
    case Shape::kMapFixed64String: return Of<::CompMapFixed64String>(kMapFixed64String);
    case Shape::kFixed64ArrayReorder: return Of<::CompFixed64ArrayReorder>(kReorder);
    case Shape::kAttributeMapEntry:
      return Of<::CompMapFixed64String_ValKvEntry_DoNotUse>(kMapEntry);
    case Shape::kDocInitMetaEntry:
      return Of<pb::WBDocInitMeta_PageVersionsEntry_DoNotUse>(kMapEntry);
    default: return {0, {}};
  }
}

// The envelope, the archives and events, and the control events.
MessageShape EnvelopeShape(Shape shape) {
  static constexpr std::array kEnvelope{
      Message(1, Shape::kHeader), Message(3, Shape::kDocArchive), Message(4, Shape::kPageArchive),
      Message(5, Shape::kElement), Message(6, Shape::kDataEvent), Message(7, Shape::kUserEvent),
      Message(8, Shape::kControlEvent)};
  static constexpr std::array kHeader{Varint(1), Fixed64(2), Varint(3), Fixed64(4), String(5),
                                      Varint(6), Varint(7)};
  static constexpr std::array kDocArchive{String(1), Message(2, Shape::kElement),
                                          Messages(3, Shape::kPageArchive)};
  static constexpr std::array kPageArchive{String(1), Message(2, Shape::kElement),
                                           Messages(3, Shape::kElement)};
  static constexpr std::array kDataEvent{String(1), Fixed64(2), Varint(3),
                                         Messages(4, Shape::kElement, 0), Fixed64s(5, 1)};
  static constexpr std::array kControlEvent{Message(1, Shape::kHistoryMsgEnd),
                                            Message(2, Shape::kCloseConnection)};
  static constexpr std::array kHistoryMsgEnd{String(1), Fixed64(2)};
  static constexpr std::array kCloseConnection{String(1), String(2), String(3),
                                               Varint(4),  String(5), Varint(6)};
  switch (shape) {
    case Shape::kEnvelope: return Of<pb::WBMessage>(kEnvelope);
    case Shape::kHeader: return Of<pb::WBMessageHeader>(kHeader);
    case Shape::kDocArchive: return Of<pb::WBDataDocArchive>(kDocArchive);
    case Shape::kPageArchive: return Of<pb::WBDataPageArchive>(kPageArchive);
    case Shape::kDataEvent: return Of<pb::WBDataEvent>(kDataEvent);
    case Shape::kControlEvent: return Of<pb::WBControlEvent>(kControlEvent);
    case Shape::kHistoryMsgEnd: return Of<pb::WBControlHistoryMsgEnd>(kHistoryMsgEnd);
    case Shape::kCloseConnection: return Of<pb::WBControlCloseConnection>(kCloseConnection);
    default: return ModelShape(shape);
  }
}

// The user events: rosters, joins, activity, sessions and subscriptions.
MessageShape UserShape(Shape shape) {
  static constexpr std::array kUserEvent{
      String(1), Message(2, Shape::kJoin), Message(3, Shape::kLeave), Message(4, Shape::kUpdate),
      Message(5, Shape::kAddRoaster), Message(6, Shape::kRemoveRoaster),
      Message(7, Shape::kRoasterList), Message(8, Shape::kActivity),
      Message(9, Shape::kPrivileges), Message(10, Shape::kJoinRes),
      Message(11, Shape::kRoasterList), Message(12, Shape::kActivitySubscription),
      Message(13, Shape::kSmallUserMessage), Message(14, Shape::kReqSession),
      Message(15, Shape::kReqSessionResp), Message(16, Shape::kEndSession),
      Message(17, Shape::kEndSession), Message(18, Shape::kReqSub),
      Message(19, Shape::kSmallUserMessage), Message(20, Shape::kSmallUserMessage),
      Message(21, Shape::kActivitySummoners), Message(22, Shape::kActivityNotifyAction),
      Message(23, Shape::kSmallUserMessage)};
  static constexpr std::array kFieldMask{Strings(1)};
  static constexpr std::array kDocInitMeta{Fixed64s(1, 0), MapOf(2, Shape::kDocInitMetaEntry, 1),
                                           Fixed64(3)};
  static constexpr std::array kReqSession{Varint(1), Varint(2), Varint(3), Varints(4), Varint(5)};
  static constexpr std::array kReqSessionResp{Varint(1), Varint(2), Varint(3), Varints(4),
                                              Varint(5), Varint(6)};
  static constexpr std::array kThreeVarints{Varint(1), Varint(2), Varint(3)};
  static constexpr std::array kReqSub{Varint(1), Varint(2), String(3), Varint(4), String(5),
                                      Varints(6), Varint(7), Varint(8), Varint(9)};
  static constexpr std::array kSummoners{Varint(1), Varints(2)};
  static constexpr std::array kNotifyAction{Varint(1), Messages(2, Shape::kRoaster, 0),
                                            Varints(3, 1)};
  static constexpr std::array kRoaster{Varint(1), String(2), Varint(3), String(4), Fixed64(5),
                                       String(6), String(7), Message(8, Shape::kFieldMask),
                                       Varint(9), Varint(10)};
  static constexpr std::array kJoin{Message(1, Shape::kRoaster), String(2), Fixed32(3)};
  static constexpr std::array kJoinRes{Message(1, Shape::kPrivilege),
                                       Message(2, Shape::kDocInitMeta), String(3)};
  static constexpr std::array kLeave{Varint(1), String(2)};
  static constexpr std::array kUpdate{Message(1, Shape::kRoaster)};
  static constexpr std::array kRoasterList{Messages(1, Shape::kRoaster)};
  static constexpr std::array kAddRoaster{Messages(1, Shape::kRoaster), Varint(2)};
  static constexpr std::array kRemoveRoaster{Varints(1, 0), Strings(2, 1), Varint(3)};
  static constexpr std::array kActivity{Messages(1, Shape::kCursor, 0),
                                        Messages(2, Shape::kSelection, 1),
                                        Messages(3, Shape::kViewport, 2)};
  static constexpr std::array kCursor{Fixed64(1), Varint(2), String(3),
                                      Fixed32(4), Fixed32(5), Varint(6)};
  static constexpr std::array kSelection{Fixed64(1), Varint(2), String(3), Fixed64s(4)};
  static constexpr std::array kViewport{Fixed64(1), Varint(2), String(3), Fixed32(4),
                                        Fixed32(5), Fixed32(6), Fixed32(7)};
  static constexpr std::array kSubscription{Varint(1), Varint(2), Varint(3), Varints(4)};
  static constexpr std::array kPrivileges{Messages(1, Shape::kPrivilege), String(2)};
  static constexpr std::array kPrivilege{Varint(1), Varint(2), Varint(3), Varint(4),
                                         Varint(5), Varint(6), Varint(7), Varint(8),
                                         Varint(9), String(10), String(11)};
  switch (shape) {
    case Shape::kUserEvent: return Of<pb::WBUserEvent>(kUserEvent);
    case Shape::kFieldMask: return Of<pb::FieldMask>(kFieldMask);
    case Shape::kDocInitMeta: return Of<pb::WBDocInitMeta>(kDocInitMeta);
    case Shape::kReqSession: return Of<pb::WBUserReqSession>(kReqSession);
    case Shape::kReqSessionResp: return Of<pb::WBUserReqSessionResp>(kReqSessionResp);
    // The end-session, status and switch messages: up to three numbers, the largest object.
    case Shape::kEndSession: return Of<pb::WBUserReqEndSession>(kThreeVarints);
    case Shape::kSmallUserMessage: return Of<pb::WBUserSwitchSubscription>(kThreeVarints);
    case Shape::kReqSub: return Of<pb::WBUserReqSub>(kReqSub);
    case Shape::kActivitySummoners: return Of<pb::WBUserActivitySummoners>(kSummoners);
    case Shape::kActivityNotifyAction: return Of<pb::WBUserActivityNotifyAction>(kNotifyAction);
    case Shape::kRoaster: return Of<pb::WBUserRoaster>(kRoaster);
    case Shape::kJoin: return Of<pb::WBUserJoin>(kJoin);
    case Shape::kJoinRes: return Of<pb::WBUserJoinRes>(kJoinRes);
    case Shape::kLeave: return Of<pb::WBUserLeave>(kLeave);
    case Shape::kUpdate: return Of<pb::WBUserUpdate>(kUpdate);
    case Shape::kRoasterList: return Of<pb::WBUserUpdateRoaster>(kRoasterList);
    case Shape::kAddRoaster: return Of<pb::WBUserAddRoaster>(kAddRoaster);
    case Shape::kRemoveRoaster: return Of<pb::WBUserRemoveRoaster>(kRemoveRoaster);
    case Shape::kActivity: return Of<pb::WBUserActivity>(kActivity);
    case Shape::kCursor: return Of<pb::WBUserCursor>(kCursor);
    case Shape::kSelection: return Of<pb::WBUserSelection>(kSelection);
    case Shape::kViewport: return Of<pb::WBUserViewport>(kViewport);
    case Shape::kActivitySubscription: return Of<pb::WBUserActivitySubscription>(kSubscription);
    case Shape::kPrivileges: return Of<pb::WBUserPrivileges>(kPrivileges);
    case Shape::kPrivilege: return Of<pb::WBUserPrivilege>(kPrivilege);
    default: return EnvelopeShape(shape);
  }
}

// The small user messages share a shape; it must stand for the largest of them.
static_assert(sizeof(pb::WBUserSwitchSubscription) >= sizeof(pb::WBUserReqSubStatus) &&
              sizeof(pb::WBUserSwitchSubscription) >= sizeof(pb::WBUserRespSubStatus) &&
              sizeof(pb::WBUserSwitchSubscription) >= sizeof(pb::WBUserRequestPushActivity));
static_assert(sizeof(pb::WBUserReqEndSession) >= sizeof(pb::WBUserNotifyEndSession));
static_assert(sizeof(pb::WBUserUpdateRoaster) >= sizeof(pb::WBUserUpdatePreviewRoaster));

// Looked up once per message scanned, so built once when the library loads.
using ShapeTable = std::array<MessageShape, static_cast<size_t>(Shape::kCount)>;
const ShapeTable kShapes = [] {
  ShapeTable shapes{};
  for (size_t i = 0; i < shapes.size(); ++i) shapes[i] = UserShape(static_cast<Shape>(i));
  return shapes;
}();

const MessageShape& ShapeOf(Shape shape) { return kShapes[static_cast<size_t>(shape)]; }

const Field* FindField(const MessageShape& shape, uint32_t number) {
  // Most messages number their fields from 1 without gaps.
  if (number - 1 < shape.fields.size() && shape.fields[number - 1].number == number) {
    return &shape.fields[number - 1];
  }
  for (const Field& field : shape.fields) {
    if (field.number == number) return &field;
  }
  return nullptr;
}

enum WireType : uint32_t {
  kWireVarint = 0,
  kWireFixed64 = 1,
  kWireLength = 2,
  kWireStartGroup = 3,
  kWireEndGroup = 4,
  kWireFixed32 = 5,
};

// Whether protobuf reads a field of this kind from this wire type; otherwise it keeps the field
// as unknown.
bool WireTypeFits(Kind kind, uint32_t wire) {
  switch (kind) {
    case Kind::kVarint: return wire == kWireVarint;
    case Kind::kFixed32: return wire == kWireFixed32;
    case Kind::kFixed64: return wire == kWireFixed64;
    case Kind::kRepeatedVarint32: return wire == kWireVarint || wire == kWireLength;
    case Kind::kRepeatedFixed32: return wire == kWireFixed32 || wire == kWireLength;
    case Kind::kRepeatedFixed64: return wire == kWireFixed64 || wire == kWireLength;
    default: return wire == kWireLength;
  }
}

// What each one-byte tag (fields 1 to 15, nearly every field received) means in a message,
// worked out once so that the scan need not decode the tag, search the fields and check the
// wire type for each field: the index of the field it reads, or one of these.
constexpr uint8_t kTagUnknown = 0xfe;  // kept as an unknown field
constexpr uint8_t kTagRefused = 0xff;  // tag 0 or an end of group: protobuf refuses the message
using TagTable = std::array<uint8_t, 0x80>;

TagTable BuildTagTable(const MessageShape& shape) {
  TagTable table{};
  for (uint32_t tag = 0; tag < table.size(); ++tag) {
    const uint32_t number = tag >> 3;
    const uint32_t wire = tag & 7;
    const Field* field = FindField(shape, number);
    if (number == 0 || wire == kWireEndGroup) {
      table[tag] = kTagRefused;
    } else if (field != nullptr && WireTypeFits(field->kind, wire)) {
      table[tag] = static_cast<uint8_t>(field - shape.fields.data());
    } else {
      table[tag] = kTagUnknown;
    }
  }
  return table;
}

const std::array<TagTable, static_cast<size_t>(Shape::kCount)> kTagTables = [] {
  std::array<TagTable, static_cast<size_t>(Shape::kCount)> tables{};
  for (size_t i = 0; i < tables.size(); ++i) tables[i] = BuildTagTable(kShapes[i]);
  return tables;
}();

// A repeated field's element count and capacity (for a map: entries and buckets).
struct Growth {
  uint64_t size = 0;
  uint64_t capacity = 0;
};

// The record a message instance keeps while it is scanned.
struct Frame {
  std::array<Growth, kSlots> repeated{};
  uint64_t unknown_bytes = 0;
};

class WireScanner {
 public:
  explicit WireScanner(uint64_t stop_above) : stop_above_(stop_above) {}
  // False for bytes that are no message, and once the estimate passes the stopping point.
  bool ScanMessage(Shape shape, const uint8_t* p, const uint8_t* end, int depth);
  // Beside what the fields cost: the one leaf that crosses the end of protobuf's input buffer is
  // read in two pieces, which may take a second block of up to twice its size.
  uint64_t Total() const { return bytes_ + 2 * Chunk(2 * largest_leaf_ + 32); }
  bool Stopped() const { return stopped_; }

 private:
  bool ScanField(const Field& field, uint32_t wire, const uint8_t*& p, const uint8_t* end,
                 int depth, Frame& frame);
  bool ScanPacked(const Field& field, const uint8_t* p, const uint8_t* end, Growth& growth);
  bool ScanMapEntry(const Field& field, const uint8_t* p, const uint8_t* end, int depth,
                    Growth& buckets);
  bool SkipUnknown(uint32_t number, uint32_t wire, const uint8_t*& p, const uint8_t* end,
                   int depth);
  // Appends count elements of elem_bytes each, one at a time or (reserve) at once.
  void Grow(Growth& growth, uint64_t count, uint64_t elem_bytes, bool reserve) {
    if (growth.size + count <= growth.capacity) {  // room left: nothing allocated
      growth.size += count;
      return;
    }
    GrowBlocks(growth, count, elem_bytes, reserve);
  }
  void GrowBlocks(Growth& growth, uint64_t count, uint64_t elem_bytes, bool reserve);
  void Leaf(uint64_t length) { largest_leaf_ = std::max(largest_leaf_, length); }

  uint64_t stop_above_;
  uint64_t bytes_ = 0;
  uint64_t largest_leaf_ = 0;
  bool stopped_ = false;
};

// A varint of more than one byte (or none left): kept out of line, so that the one-byte case
// below stays small enough to be inlined wherever a varint is read.
[[gnu::noinline]] bool ReadLongVarint(const uint8_t*& p, const uint8_t* end, int max_bytes,
                                      uint64_t& value) {
  value = 0;
  for (int i = 0; i < max_bytes && p < end; ++i) {
    const uint8_t byte = *p++;
    if (i < 10) value |= static_cast<uint64_t>(byte & 0x7f) << (7 * i);
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

// A varint of at most max_bytes bytes, the last without its continuation bit.
inline bool ReadVarint(const uint8_t*& p, const uint8_t* end, int max_bytes, uint64_t& value) {
  if (p < end && *p < 0x80) [[likely]] {  // most tags, lengths and numbers take one byte
    value = *p++;
    return true;
  }
  return ReadLongVarint(p, end, max_bytes, value);
}

// protobuf reads a tag in at most 5 bytes, a length in at most 5 and a value in at most 10.
constexpr int kMaxTagBytes = 5;
constexpr int kMaxLengthBytes = 5;
constexpr int kMaxVarintBytes = 10;

inline bool ReadLength(const uint8_t*& p, const uint8_t* end, const uint8_t*& field_end) {
  uint64_t length = 0;
  if (!ReadVarint(p, end, kMaxLengthBytes, length)) return false;
  if (length > static_cast<uint64_t>(end - p)) return false;
  field_end = p + length;
  return true;
}

inline bool Skip(const uint8_t*& p, const uint8_t* end, size_t count) {
  if (static_cast<size_t>(end - p) < count) return false;
  p += count;
  return true;
}

// A tag of more than one byte, and the field it reads (null when the message keeps it as
// unknown); false when protobuf refuses it.
bool ReadLongTag(const MessageShape& shape, const uint8_t*& p, const uint8_t* end,
                 uint32_t& number, uint32_t& wire, const Field*& field) {
  uint64_t tag = 0;
  if (!ReadVarint(p, end, kMaxTagBytes, tag)) return false;
  tag &= 0xffffffffu;  // the fifth byte's high bits fall off
  number = static_cast<uint32_t>(tag >> 3);
  wire = static_cast<uint32_t>(tag & 7);
  // Tag 0 or an end of group here ends the message early, which protobuf refuses.
  if (number == 0 || wire == kWireEndGroup) return false;
  field = FindField(shape, number);
  if (field != nullptr && !WireTypeFits(field->kind, wire)) field = nullptr;
  return true;
}

bool WireScanner::ScanMessage(Shape shape_id, const uint8_t* p, const uint8_t* end, int depth) {
  const MessageShape& shape = ShapeOf(shape_id);
  const TagTable& tags = kTagTables[static_cast<size_t>(shape_id)];
  Frame frame;
  while (p < end) {
    const uint8_t* field_start = p;
    uint32_t number = 0;
    uint32_t wire = 0;
    const Field* field = nullptr;
    if (*p < 0x80) {
      const uint8_t tag = *p++;
      if (tags[tag] == kTagRefused) return false;
      number = tag >> 3u;
      wire = tag & 7u;
      if (tags[tag] != kTagUnknown) field = &shape.fields[tags[tag]];
    } else if (!ReadLongTag(shape, p, end, number, wire, field)) {
      return false;
    }
    if (field != nullptr) {
      if (!ScanField(*field, wire, p, end, depth, frame)) return false;
    } else {
      if (!SkipUnknown(number, wire, p, end, depth)) return false;
      frame.unknown_bytes += static_cast<uint64_t>(p - field_start);
    }
    if (bytes_ > stop_above_) {
      stopped_ = true;
      return false;
    }
  }
  if (frame.unknown_bytes > 0) {
    bytes_ += Chunk(kUnknownFieldsHolderBytes) + AppendedStringBlocks(frame.unknown_bytes);
  }
  return true;
}

bool WireScanner::ScanField(const Field& field, uint32_t wire, const uint8_t*& p,
                            const uint8_t* end, int depth, Frame& frame) {
  switch (field.kind) {
    case Kind::kVarint: {
      uint64_t ignored = 0;
      return ReadVarint(p, end, kMaxVarintBytes, ignored);
    }
    case Kind::kFixed32: return Skip(p, end, 4);
    case Kind::kFixed64: return Skip(p, end, 8);
    case Kind::kRepeatedVarint32:
    case Kind::kRepeatedFixed32:
    case Kind::kRepeatedFixed64: {
      Growth& growth = frame.repeated[field.slot];
      if (wire != kWireLength) {
        uint64_t ignored = 0;
        const bool read = field.kind == Kind::kRepeatedVarint32
                              ? ReadVarint(p, end, kMaxVarintBytes, ignored)
                              : Skip(p, end, field.kind == Kind::kRepeatedFixed32 ? 4 : 8);
        Grow(growth, 1, field.kind == Kind::kRepeatedFixed64 ? 8 : 4, false);
        return read;
      }
      const uint8_t* field_end = nullptr;
      if (!ReadLength(p, end, field_end)) return false;
      const uint8_t* begin = p;
      p = field_end;
      return ScanPacked(field, begin, field_end, growth);
    }
    default: break;
  }
  const uint8_t* field_end = nullptr;
  if (!ReadLength(p, end, field_end)) return false;
  const uint8_t* begin = p;
  p = field_end;
  const auto length = static_cast<uint64_t>(field_end - begin);
  switch (field.kind) {
    case Kind::kString:
      bytes_ += Chunk(sizeof(std::string)) + StringContents(length);
      Leaf(length);
      return true;
    case Kind::kMapValue:
      bytes_ += StringContents(length);
      Leaf(length);
      return true;
    case Kind::kRepeatedString:
      Grow(frame.repeated[field.slot], 1, sizeof(void*), false);
      bytes_ += Chunk(sizeof(std::string)) + StringContents(length);
      Leaf(length);
      return true;
    case Kind::kRepeatedMessage:
      Grow(frame.repeated[field.slot], 1, sizeof(void*), false);
      [[fallthrough]];
    case Kind::kMessage:
      if (depth + 1 > kMaxNesting) return false;
      bytes_ += Chunk(ShapeOf(field.shape).object_bytes);
      return ScanMessage(field.shape, begin, field_end, depth + 1);
    case Kind::kMap: return ScanMapEntry(field, begin, field_end, depth, frame.repeated[field.slot]);
    default: return false;
  }
}

bool WireScanner::ScanPacked(const Field& field, const uint8_t* p, const uint8_t* end,
                             Growth& growth) {
  const auto length = static_cast<uint64_t>(end - p);
  if (field.kind != Kind::kRepeatedVarint32) {
    const uint64_t elem_bytes = field.kind == Kind::kRepeatedFixed32 ? 4 : 8;
    if (length % elem_bytes != 0) return false;
    Grow(growth, length / elem_bytes, elem_bytes, true);
    Leaf(length);
    return true;
  }
  uint64_t count = 0;
  while (p < end) {
    uint64_t ignored = 0;
    if (!ReadVarint(p, end, kMaxVarintBytes, ignored)) return false;
    ++count;
  }
  Grow(growth, count, 4, false);
  return true;
}

// An entry protobuf reads straight into the map: the key, then the value, and nothing else.
// Any other entry is parsed into an entry object first and moved into the map from there.
bool IsDirectMapEntry(const uint8_t* p, const uint8_t* end) {
  constexpr uint8_t kKeyTag = (1 << 3) | kWireFixed64;
  constexpr uint8_t kValueTag = (2 << 3) | kWireLength;
  if (end - p < 10 || p[0] != kKeyTag || p[9] != kValueTag) return false;
  const uint8_t* value = p + 10;
  const uint8_t* value_end = nullptr;
  return ReadLength(value, end, value_end) && value_end == end;
}

bool WireScanner::ScanMapEntry(const Field& field, const uint8_t* p, const uint8_t* end,
                               int depth, Growth& buckets) {
  if (depth + 1 > kMaxNesting) return false;
  // Bucket tables double when three quarters are taken; the first has 8 buckets.
  if (buckets.capacity == 0) {
    buckets.capacity = kMapFirstBuckets;
    bytes_ += Chunk(kMapFirstBuckets * sizeof(void*));
  }
  if (++buckets.size >= buckets.capacity * 3 / 4) {
    buckets.capacity *= 2;
    bytes_ += Chunk(buckets.capacity * sizeof(void*));
  }
  bytes_ += Chunk(kMapNodeBytes) + Chunk(kMapTreeNodeBytes);
  if (!IsDirectMapEntry(p, end)) {
    bytes_ += Chunk(ShapeOf(field.shape).object_bytes) + Chunk(sizeof(std::string));
  }
  return ScanMessage(field.shape, p, end, depth + 1);
}

bool WireScanner::SkipUnknown(uint32_t number, uint32_t wire, const uint8_t*& p,
                              const uint8_t* end, int depth) {
  switch (wire) {
    case kWireVarint: {
      uint64_t ignored = 0;
      return ReadVarint(p, end, kMaxVarintBytes, ignored);
    }
    case kWireFixed64: return Skip(p, end, 8);
    case kWireFixed32: return Skip(p, end, 4);
    case kWireLength: {
      const uint8_t* field_end = nullptr;
      if (!ReadLength(p, end, field_end)) return false;
      p = field_end;
      return true;
    }
    case kWireStartGroup: break;
    default: return false;
  }
  // A group runs to the end-of-group tag of its own number; protobuf counts it as a level.
  if (depth + 1 > kMaxNesting) return false;
  while (p < end) {
    uint64_t tag = 0;
    if (!ReadVarint(p, end, kMaxTagBytes, tag)) return false;
    tag &= 0xffffffffu;
    const auto inner_number = static_cast<uint32_t>(tag >> 3);
    const auto inner_wire = static_cast<uint32_t>(tag & 7);
    if (inner_number == 0) return false;
    if (inner_wire == kWireEndGroup) return inner_number == number;
    if (!SkipUnknown(inner_number, inner_wire, p, end, depth + 1)) return false;
  }
  return false;
}

void WireScanner::GrowBlocks(Growth& growth, uint64_t count, uint64_t elem_bytes,
                             bool reserve) {
  // protobuf's growth: at least one header's worth of elements, then the block's bytes doubled
  // (or, for a reserve beyond that, exactly what is asked).
  const uint64_t least = kRepeatedHeaderBytes / elem_bytes;
  while (count > 0) {
    if (growth.size == growth.capacity || (reserve && growth.size + count > growth.capacity)) {
      const uint64_t wanted = reserve ? growth.size + count : growth.size + 1;
      const uint64_t doubled = 2 * growth.capacity + least;
      growth.capacity = std::max({least, doubled, wanted});
      bytes_ += Chunk(kRepeatedHeaderBytes + elem_bytes * growth.capacity);
    }
    const uint64_t taken = std::min(count, growth.capacity - growth.size);
    growth.size += taken;
    count -= taken;
  }
}

}  // namespace

WireParseEstimate EstimateParseMemory(WireRoot root, const void* data, size_t size,
                                      uint64_t stop_above) {
  const auto* begin = static_cast<const uint8_t*>(data);
  if (begin == nullptr && size > 0) return {};
  WireScanner scanner(stop_above);
  const Shape shape = root == WireRoot::kMessage ? Shape::kEnvelope : Shape::kElement;
  if (size > 0 && !scanner.ScanMessage(shape, begin, begin + size, 0) && !scanner.Stopped()) {
    return {};
  }
  return {true, scanner.Total()};
}

// protobuf caps the bytes, not what parsing them takes: an empty record of two bytes becomes an
// object of 56.
bool ParseFitsMemoryBound(WireRoot root, const void* data, size_t size, const char* caller) {
  const uint64_t bound = ParseMemoryBound(size);
  const WireParseEstimate estimate = EstimateParseMemory(root, data, size, bound);
  if (!estimate.well_formed) {
    util::SdkLog(kLogError, "[%s] %zu bytes are no message; dropped.", caller, size);
    return false;
  }
  if (estimate.parse_bytes > bound) {
    util::SdkLog(kLogError, "[%s] %zu bytes would take more than %llu bytes to parse; dropped.",
                 caller, size, static_cast<unsigned long long>(bound));
    return false;
  }
  return true;
}

}  // namespace wbsdk::sync
