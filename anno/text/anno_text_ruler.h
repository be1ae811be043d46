// The ruler of a text frame: its levels and tab stops, carried from the wire and back unchanged
// (nothing here creates one or gives their values a meaning).
#pragma once

#include <cstdint>
#include <vector>

#include "anno/doc/anno_seriable.h"
#include "engine/anno_buf.h"

// Framing fields of every record here: zero when built, the values read after Deserialize.
// Serialize writes the exact sizes whatever they hold, and stores them back.

// Section of 14 bytes: u16 header length, u32 section length, f32 value0, f32 value1.
struct tagAnnoRulerLevel {
  uint16_t header_length;
  uint32_t section_length;
  float value0;
  float value1;
};

class CAnnoRulerLevel final : public CAnnoSeriable {
 public:
  static constexpr uint16_t kHeaderLength = 14;

  CAnnoRulerLevel() = default;
  explicit CAnnoRulerLevel(const tagAnnoRulerLevel& record) : record_(record) {}

  // 0, or 1 when the stream could not take the section.
  uint32_t Serialize(CAnnoBuf& stream) const override;
  // 0, or 1 on a parse error (the record then stays as it was).
  uint32_t Deserialize(CAnnoBuf& stream) override;

  const tagAnnoRulerLevel& Record() const { return record_; }
  tagAnnoRulerLevel& MutableRecord() { return record_; }

 private:
  // Serialize stores the section sizes it wrote in the framing fields.
  mutable tagAnnoRulerLevel record_{};
};

// Section of 14 bytes: u16 header length, u32 section length, u32 code, f32 value.
struct tagAnnoTabStop {
  uint16_t header_length;
  uint32_t section_length;
  uint32_t code;
  float value;
};

class CAnnoTabStop final : public CAnnoSeriable {
 public:
  static constexpr uint16_t kHeaderLength = 14;

  CAnnoTabStop() = default;
  explicit CAnnoTabStop(const tagAnnoTabStop& record) : record_(record) {}

  // Results as CAnnoRulerLevel's.
  uint32_t Serialize(CAnnoBuf& stream) const override;
  uint32_t Deserialize(CAnnoBuf& stream) override;

  const tagAnnoTabStop& Record() const { return record_; }
  tagAnnoTabStop& MutableRecord() { return record_; }

 private:
  // Serialize stores the section sizes it wrote in the framing fields.
  mutable tagAnnoTabStop record_{};
};

// Section: u16 header length, u32 section length, u32 level count, u32 tab count (header 14),
// then the level sections and then the tab-stop sections, in list order.
//
// The counts on the wire are always the list sizes: a count kept apart from its list could
// announce elements that are not written, and the reader would take the next record's bytes
// for them.
class CAnnoRuler final : public CAnnoSeriable {
 public:
  static constexpr uint16_t kHeaderLength = 14;

  CAnnoRuler() = default;

  // 0, or 1 when the stream could not take the section.
  uint32_t Serialize(CAnnoBuf& stream) const override;
  // Replaces both lists by the ones read. 0, or 1 on a parse error (a count the section cannot
  // hold, a broken element); the ruler then stays as it was.
  uint32_t Deserialize(CAnnoBuf& stream) override;

  uint16_t HeaderLength() const { return header_length_; }
  uint32_t SectionLength() const { return section_length_; }

  std::vector<CAnnoRulerLevel>& Levels() { return levels_; }
  const std::vector<CAnnoRulerLevel>& Levels() const { return levels_; }
  std::vector<CAnnoTabStop>& TabStops() { return tab_stops_; }
  const std::vector<CAnnoTabStop>& TabStops() const { return tab_stops_; }

 private:
  // The framing read, or the sizes Serialize wrote last.
  mutable uint16_t header_length_ = 0;
  mutable uint32_t section_length_ = 0;
  std::vector<CAnnoRulerLevel> levels_;
  std::vector<CAnnoTabStop> tab_stops_;
};
