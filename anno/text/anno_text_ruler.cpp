// Serialisation of ruler levels, tab stops and the ruler that lists them.
#include "anno/text/anno_text_ruler.h"

#include <utility>

#include "anno/text/anno_text_section.h"

// ---- Ruler level ------------------------------------------------------------------------------

uint32_t CAnnoRulerLevel::Serialize(CAnnoBuf& stream) const {
  CAnnoSectionWriter writer(stream, "CAnnoRulerLevel");
  writer.Put(record_.value0).Put(record_.value1);
  // There is no payload after the two floats, so header length and section length both come to 6 +
  // 4 + 4 = 14.
  writer.EndHeader();
  return writer.FinishInto(record_.header_length, record_.section_length);
}

uint32_t CAnnoRulerLevel::Deserialize(CAnnoBuf& stream) {
  tagAnnoRulerLevel read{};
  CAnnoSectionReader reader(stream, "CAnnoRulerLevel");
  reader.Get(read.value0).Get(read.value1);
  reader.EndHeader();
  // The one test for the whole read: record_ is replaced in a single assignment after it, never
  // field by field.
  if (reader.Finish() != kSectionOk) return kSectionFailed;
  read.header_length = reader.HeaderLength();
  read.section_length = reader.SectionLength();
  record_ = read;
  return kSectionOk;
}

// ---- Tab stop ---------------------------------------------------------------------------------

uint32_t CAnnoTabStop::Serialize(CAnnoBuf& stream) const {
  // Same size as a ruler level, and nothing in the bytes tells the two apart. Only the position in
  // the ruler's lists does.
  CAnnoSectionWriter writer(stream, "CAnnoTabStop");
  writer.Put(record_.code).Put(record_.value);
  writer.EndHeader();
  return writer.FinishInto(record_.header_length, record_.section_length);
}

uint32_t CAnnoTabStop::Deserialize(CAnnoBuf& stream) {
  tagAnnoTabStop read{};
  CAnnoSectionReader reader(stream, "CAnnoTabStop");
  reader.Get(read.code).Get(read.value);
  reader.EndHeader();
  if (reader.Finish() != kSectionOk) return kSectionFailed;
  read.header_length = reader.HeaderLength();
  read.section_length = reader.SectionLength();
  record_ = read;
  return kSectionOk;
}

// ---- Ruler ------------------------------------------------------------------------------------

namespace {

// Reads count sections into fresh zeroed elements; false at the first broken one.
template <typename Element>
bool ReadElements(CAnnoSectionReader& reader, uint32_t count, std::vector<Element>& elements) {
  // The caller has already checked count against the bytes left in the section, which keeps this
  // reservation in proportion to the data.
  elements.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    Element element;
    // On failure the elements read so far stay in the vector, so the caller has to pass one it can
    // throw away.
    if (!reader.GetSection(element)) return false;
    elements.push_back(element);
  }
  return true;
}

}  // namespace

uint32_t CAnnoRuler::Serialize(CAnnoBuf& stream) const {
  CAnnoSectionWriter writer(stream, "CAnnoRuler");
  // Both counts go into the header because the reader needs them to know where the levels stop and
  // the tab stops begin.
  writer.Put(static_cast<uint32_t>(levels_.size())).Put(static_cast<uint32_t>(tab_stops_.size()));
  writer.EndHeader();
  for (const CAnnoRulerLevel& level : levels_) writer.PutSection(level);
  for (const CAnnoTabStop& tab_stop : tab_stops_) writer.PutSection(tab_stop);
  // Two levels and one tab stop give a header length of 14 and a section length of 14 + 3 * 14 =
  // 56.
  return writer.FinishInto(header_length_, section_length_);
}

uint32_t CAnnoRuler::Deserialize(CAnnoBuf& stream) {
  uint32_t level_count = 0;
  uint32_t tab_count = 0;
  CAnnoSectionReader reader(stream, "CAnnoRuler");
  reader.Get(level_count).Get(tab_count);
  reader.EndHeader();
  // The lists share the same bytes, so their counts are checked together. The sum is made in 64
  // bits: 4294967295 + 1 would wrap to 0 in 32 and pass.
  if (!reader.CheckCount(uint64_t{level_count} + tab_count, kMinSectionSize, "level and tab")) {
    return kSectionFailed;
  }
  std::vector<CAnnoRulerLevel> levels;
  std::vector<CAnnoTabStop> tab_stops;
  // Levels come first on the wire, and a broken level stops the read before any tab stop is tried.
  if (!ReadElements(reader, level_count, levels) || !ReadElements(reader, tab_count, tab_stops)) {
    return kSectionFailed;
  }
  if (reader.Finish() != kSectionOk) return kSectionFailed;
  // From here on nothing returns early, so the framing and both lists change together or not at
  // all.
  header_length_ = reader.HeaderLength();
  section_length_ = reader.SectionLength();
  levels_ = std::move(levels);
  tab_stops_ = std::move(tab_stops);
  return kSectionOk;
}
