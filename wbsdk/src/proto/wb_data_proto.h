// The conversion between the whiteboard data model and its wire records: the known-types table
// that grows with received keys, the writers that turn elements and data events into messages,
// and the loaders that apply received records to elements.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <google/protobuf/arena.h>

#include "wbsdk/src/data/wb_attr_data.h"
#include "wbsdk/src/data/wb_attr_table.h"
#include "wbsdk/src/data/wb_data_event.h"
#include "wbsdk/src/proto/wb_attribute.pb.h"
#include "wbsdk/src/proto/wbsdk.pb.h"

namespace wbsdk::data {
class CWBData;
class CWBDoc;
class CWBElement;
class CWBObj;
class CWBPage;
}  // namespace wbsdk::data

namespace wbsdk::proto {

using data::AttrUnion;
using data::WBAttrDataType;

// The limits put on what a received message may ask for. The largest message the system sends
// is a page package (one page archive of every object of a page): 3,000 objects, a third of them
// strokes of 500 points, take 4.7 MB. The whiteboard's transport carries messages of at most
// 16 MiB (the RTP framing's cap), so no peer can send a larger one: that is the parse cap too.
struct WBWireLimits {
  static constexpr size_t kMaxMessageBytes = 16u << 20;
  // Values one attribute may carry: a 500-point stroke takes 1,000 floats; a whole message could
  // hold 4 M floats, far more than any object draws.
  static constexpr size_t kMaxFloats = 1u << 20;
  static constexpr size_t kMaxIds = 1u << 16;       // id lists: children, members, reorders
  static constexpr size_t kMaxMapEntries = 1u << 16;
  static constexpr size_t kMaxNestedDepth = 32;     // nested attributes inside nested attributes
  static constexpr size_t kMaxNestedMembers = 1u << 16;
  // Keys the known-types table learns from received attributes.
  static constexpr size_t kMaxRegisteredKeys = 1024;
};

// Parses bytes as an envelope; false (with a log line) for empty input, input beyond the cap or
// bytes that are no message.
bool ParseWBMessage(const void* data, size_t size, WBMessage& message);

// An envelope on an arena of its own, for the large messages parsed whole (page packages): their
// thousands of small records go into a few large blocks, taken and given back at once, instead
// of an allocation each.
class WBArenaMessage {
 public:
  WBArenaMessage();
  WBArenaMessage(const WBArenaMessage&) = delete;
  WBArenaMessage& operator=(const WBArenaMessage&) = delete;
  WBMessage& Message() { return *message_; }

 private:
  google::protobuf::Arena arena_;
  WBMessage* message_;
};

// How a record is applied: a whole record (a fresh element takes its id and kind from it), an
// update of an element that has them already (a record never rewrites them), or a whole record
// into an element nothing can observe yet (an object built from it, on no page yet; a page built
// from it, on no document yet): its values go straight into the holders, with none of the data
// events the typed updates fire, which would reach no one.
enum class WBLoadKind { kWhole, kUpdate, kFresh };

// Makes an object of a kind; none for a kind it cannot make.
using WBObjMaker = std::function<std::shared_ptr<data::CWBObj>(uint32_t kind)>;

class WBDataProto : public data::WBDataProto {
 public:
  using KeySet = std::set<int32_t>;
  using ReorderEntries = std::unordered_map<uint32_t, std::unordered_set<uint64_t>>;
  using Transform = std::array<float, 6>;

  // ---- Attribute types ----
  // The built-in table, then the keys learned from received attributes; none for a key in
  // neither.
  static std::optional<WBAttrDataType> FindKnownAttrDataType(int32_t key);
  // The learned keys alone (every key of the known-types table that the built-in one lacks).
  static const std::map<int32_t, uint32_t>& GetRegisteredAttrDataTypeMap();
  // Learns a key with its type unless it is known already (then nothing changes) or the table
  // is full (then nothing changes either, and the first refusal is logged).
  static void RegisterAttrDataType(int32_t key, WBAttrDataType type);

  // ---- Model to messages ----
  static void AttrUnionToProto(WBAttribute* out, const AttrUnion& value);
  // Every attribute the element holds; key 21 replaced by the transform when one is given.
  static int ToProto(const data::CWBElement* element, WBDataElement* out,
                     const Transform* transform);
  // The id and the given keys.
  static int ToProto(const data::CWBElement* element, WBDataElement* out, KeySet keys);
  static int ToProtoUpdateAttr(const data::CWBElement* element, WBDataElement* out,
                               const KeySet& keys);
  // The last count values of a vector or list key (an append).
  static int ToProtoUpdateAttr(const data::CWBElement* element, WBDataElement* out, int32_t key,
                               uint64_t count);
  static int ToProtoReorderAttr(const data::CWBElement* element, const ReorderEntries& entries,
                                uint32_t reorder_case, uint64_t distance, WBDataElement* out,
                                const KeySet& keys);
  static int AttrEventToProto(const data::CWBData_Event* event, WBDataElement* out, KeySet keys);
  static int EventGroupToProto(const data::CWBData_Event* event, WBDataEvent* out);

  // ---- Page packages ----
  // An envelope holding one page archive (the header when given, the document id, the page and
  // each object in order, whole, without transform): the bytes protobuf writes for the message
  // that ToProto fills (map entries in key order), written straight from the elements without
  // building that message.
  static std::string WritePagePackage(const WBMessageHeader* header, const std::string& doc_id,
                                      const data::CWBElement* page,
                                      const std::vector<const data::CWBElement*>& objects);

  // ---- Messages to model ----
  // The client loader in client mode, else the server loader.
  static int LoadElementFromArchive(const std::shared_ptr<data::CWBElement>& element,
                                    const WBDataElement* record,
                                    WBLoadKind kind = WBLoadKind::kUpdate);
  static int LoadWBElementFromArchiveClient(const std::shared_ptr<data::CWBElement>& element,
                                            const WBDataElement* record,
                                            WBLoadKind kind = WBLoadKind::kUpdate);
  static void AttrUnionFromProto(const WBAttribute& attribute, AttrUnion& value);

  // An object record: the object passed in when it is of the record's kind (updated), else a
  // new one from the maker (loaded whole, or fresh when `new_object` says so: the archive
  // loaders, whose objects nothing observes before they are placed); without a maker, the
  // factory's object of the kind.
  static int LoadWBObjFromArchive(std::shared_ptr<data::CWBObj>& obj, const WBDataElement* record,
                                  const WBObjMaker& make = nullptr,
                                  WBLoadKind new_object = WBLoadKind::kWhole);
  static int InitLocalAttrFromArchive(const std::shared_ptr<data::CWBObj>& obj,
                                      const WBDataElement* record);
  static int UpdateLocalAttrFromArchive(const std::shared_ptr<data::CWBPage>& page,
                                        const std::shared_ptr<data::CWBObj>& obj,
                                        const WBDataElement* record);
  // A page archive into the page passed in (a new page when none): the page record, then each
  // object record in order; records that make no object are skipped. A new page and the
  // objects are loaded fresh; a page passed in takes its record through the typed updates.
  // 2 no archive or page.
  static int LoadWBPageFromArchive(std::shared_ptr<data::CWBPage>& page,
                                   const WBDataPageArchive* archive);
  // A document archive into the document passed in (a new one of the registry when none):
  // each page archive is loaded and added (recorded); 1 when a page failed, the others still
  // loaded. Without page archives, the pages the document lists as empty are made.
  static int LoadWBDocFromArchive(std::shared_ptr<data::CWBDoc>& doc,
                                  const WBDataDocArchive* archive, data::CWBData* registry);
};

// The loader of the service side: driven by the built-in type of each key.
class WBDataProtoServer {
 public:
  static int LoadWBElementFromArchive(const std::shared_ptr<data::CWBElement>& element,
                                      const WBDataElement* record,
                                      WBLoadKind kind = WBLoadKind::kUpdate);
};

}  // namespace wbsdk::proto
