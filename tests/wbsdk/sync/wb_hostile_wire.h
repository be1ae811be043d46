// Received messages shaped to make protobuf's parse take many times their size, written byte by
// byte (field numbers from the wire schema) so that no writer of this system could have made
// them: used by the parse-bound tests and the parse-memory benchmark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wbsdk::test {

inline void AppendVarint(std::string& out, uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7f) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

inline void AppendTag(std::string& out, uint32_t field, uint32_t wire) {
  AppendVarint(out, (uint64_t{field} << 3) | wire);
}

// A length-delimited field holding bytes.
inline std::string Nested(uint32_t field, const std::string& bytes) {
  std::string out;
  AppendTag(out, field, 2);
  AppendVarint(out, bytes.size());
  out += bytes;
  return out;
}

inline std::string Repeat(const std::string& item, size_t count) {
  std::string out;
  out.reserve(item.size() * count);
  for (size_t i = 0; i < count; ++i) out += item;
  return out;
}

// How many items of item_bytes fit in budget bytes, beside the wrapping's tags and lengths.
inline size_t ItemsWithin(size_t budget, size_t item_bytes, size_t overhead = 64) {
  return (budget - overhead) / item_bytes;
}

struct HostileWire {
  const char* name;
  std::string bytes;  // one WBMessage
};

// Wire field numbers of the envelope and the payloads the shapes use.
inline constexpr uint32_t kEnvelopePageArchive = 4, kEnvelopeDataElement = 5,
                          kEnvelopeUserEvent = 7;
inline constexpr uint32_t kPageArchiveObjects = 3, kElementAttributes = 2, kArrayAttributes = 1;
inline constexpr uint32_t kAttributeFloatArray = 9, kAttributeFixed64Array = 10,
                          kAttributeMap = 16, kAttributeNested = 29;
inline constexpr uint32_t kUserEventAddRoaster = 5, kUserEventRemoveRoaster = 6,
                          kUserEventReqSession = 14;

// The worst shape found: empty rosters, each two bytes that protobuf makes an object of 88.
inline std::string EmptyRoastersWire(size_t size) {
  const std::string empty_roaster = Nested(1, "");
  return Nested(kEnvelopeUserEvent,
                Nested(kUserEventAddRoaster,
                       Repeat(empty_roaster, ItemsWithin(size, empty_roaster.size()))));
}

// Every shape fills about size bytes.
inline std::vector<HostileWire> HostileWireShapes(size_t size) {
  const auto fill = [size](const std::string& item) {
    return Repeat(item, ItemsWithin(size, item.size()));
  };
  std::string unknown_field;
  AppendTag(unknown_field, 15, 0);
  AppendVarint(unknown_field, 0);
  std::string entries;
  for (size_t i = 0; i < ItemsWithin(size, 11); ++i) {
    std::string entry;
    AppendTag(entry, 1, 1);
    for (int b = 0; b < 8; ++b) entry.push_back(static_cast<char>((i >> (8 * b)) & 0xff));
    entries += Nested(1, entry);
  }
  // Values nested 99 messages deep, as deep as protobuf parses (its limit is 100).
  std::string chain;
  for (int level = 0; level < 48; ++level) {
    chain = Nested(kArrayAttributes, Nested(kAttributeNested, chain));
  }
  return {
      {"empty_object_records", Nested(kEnvelopePageArchive, fill(Nested(kPageArchiveObjects, "")))},
      {"empty_roasters", EmptyRoastersWire(size)},
      {"empty_attributes", Nested(kEnvelopeDataElement, fill(Nested(kElementAttributes, "")))},
      {"empty_nested_values",
       Nested(kEnvelopeDataElement,
              fill(Nested(kElementAttributes, Nested(kAttributeNested, ""))))},
      {"empty_strings",
       Nested(kEnvelopeUserEvent, Nested(kUserEventRemoveRoaster, fill(Nested(2, ""))))},
      {"unknown_field_records",
       Nested(kEnvelopePageArchive, fill(Nested(kPageArchiveObjects, unknown_field)))},
      {"packed_varints",
       Nested(kEnvelopeUserEvent,
              Nested(kUserEventReqSession, Nested(4, std::string(ItemsWithin(size, 1), '\x01'))))},
      {"packed_floats",
       Nested(kEnvelopeDataElement,
              Nested(kElementAttributes,
                     Nested(kAttributeFloatArray,
                            Nested(1, std::string(ItemsWithin(size, 4) * 4, '\0')))))},
      {"map_entries",
       Nested(kEnvelopeDataElement, Nested(kElementAttributes, Nested(kAttributeMap, entries)))},
      {"deep_nested_values",
       Nested(kEnvelopeDataElement,
              fill(Nested(kElementAttributes, Nested(kAttributeNested, chain))))},
      {"oneof_switches",
       Nested(kEnvelopeDataElement,
              Nested(kElementAttributes, fill(Nested(kAttributeFloatArray, "") +
                                              Nested(kAttributeFixed64Array, ""))))},
  };
}

}  // namespace wbsdk::test
