// The section writer's failure tracking and length patches, and the section reader's bounds:
// fixed fields, payload and nested sections inside the section length.
#include "anno/text/anno_text_section.h"

#include <limits>

// PutUnitBytes and GetUnitBytes copy text as raw memory at kUnitSize bytes a unit, so a wider
// character type would break the layout.
static_assert(sizeof(char16_t) == sizeof(uint16_t), "text units travel as 2 bytes each");

#include "engine/anno_log.h"

namespace {

constexpr uint64_t kUnitSize = sizeof(uint16_t);
constexpr uint64_t kMaxHeaderLength = std::numeric_limits<uint16_t>::max();

}  // namespace

// ---- Writer -----------------------------------------------------------------------------------

CAnnoSectionWriter::CAnnoSectionWriter(CAnnoBuf& stream, const char* record)
    : stream_(stream), record_(record) {
  // start_ is the base for everything later: both lengths are measured from it and patched in at
  // it.
  start_ = stream_.BeginSection();
  // BeginSection reports nothing; a head that did not go in shows as a position that stayed.
  if (stream_.Position() != uint64_t{start_} + CAnnoBuf::kSectionHeadSize) FailWrite();
}

CAnnoSectionWriter& CAnnoSectionWriter::PutBytes(const void* bytes, uint64_t n) {
  // The first failure clears ok_ and later puts skip the stream, so a chain of Put calls needs no
  // checks in between and the warning is logged once.
  if (ok_ && !stream_.Write(bytes, n)) FailWrite();
  return *this;
}

CAnnoSectionWriter& CAnnoSectionWriter::PutRect(const tagAnnoRect& rect) {
  return Put(rect.left).Put(rect.top).Put(rect.right).Put(rect.bottom);
}

CAnnoSectionWriter& CAnnoSectionWriter::PutUnitBytes(const void* units, size_t count) {
  // An empty text adds no bytes, and its pointer is never handed to the stream.
  if (count == 0) return *this;
  return PutBytes(units, uint64_t{count} * kUnitSize);
}

CAnnoSectionWriter& CAnnoSectionWriter::PutSection(const CAnnoSeriable& nested) {
  // The nested record writes its own head and lengths on the same stream. Its bytes count towards
  // this section too, since Finish measures by position.
  return PutNested([&nested](CAnnoBuf& stream) { return nested.Serialize(stream); });
}

void CAnnoSectionWriter::EndHeader() {
  if (!ok_) return;
  // Call this after the last fixed field and before any payload, which would otherwise count as
  // header. A paragraph starting at 200 stands at 235 here and gets 35. A length of 65536 would
  // become 0 in the cast below.
  if (stream_.Position() - start_ > kMaxHeaderLength) {
    ANNO_LOG_ERROR("[%s::Serialize] fixed part longer than a header length can say", record_);
    ok_ = false;
    return;
  }
  header_written_ = static_cast<uint16_t>(stream_.Position() - start_);
  stream_.EndHeader(start_);
}

uint32_t CAnnoSectionWriter::Finish() {
  // After a failure the section length is not patched, and bytes already written are not taken
  // back here.
  if (!ok_) return kSectionFailed;
  // Streams end below kMaxStreamEnd, so the distance fits in u32.
  section_written_ = static_cast<uint32_t>(stream_.Position() - start_);
  stream_.EndSection(start_);
  return kSectionOk;
}

void CAnnoSectionWriter::FailWrite() {
  ok_ = false;
  ANNO_LOG_WARNING("[%s::Serialize] the stream could not take the section's bytes", record_);
}

// ---- Reader -----------------------------------------------------------------------------------

CAnnoSectionReader::CAnnoSectionReader(CAnnoBuf& stream, const char* record)
    : stream_(stream), record_(record) {
  // Taken before the head is read, so that the warning can tell how much there was to begin with.
  const uint64_t left = stream_.Remaining();
  if (stream_.ReadSectionHead(header_length_, section_length_, start_)) return;
  ok_ = false;
  ANNO_LOG_WARNING(
      "[%s::Deserialize] section head missing or inconsistent: header %u, section %u, "
      "%llu bytes left",
      record_, static_cast<unsigned>(header_length_), static_cast<unsigned>(section_length_),
      static_cast<unsigned long long>(left));
}

bool CAnnoSectionReader::FailCount(uint64_t count, const char* what) {
  // A reader that has already failed has logged its cause, so a count checked afterwards adds no
  // second warning.
  if (!ok_) return false;
  ANNO_LOG_WARNING("[%s::Deserialize] %s count %llu cannot fit the %llu bytes left", record_,
                   what, static_cast<unsigned long long>(count),
                   static_cast<unsigned long long>(PayloadLeft()));
  ok_ = false;
  return false;
}

bool CAnnoSectionReader::GetUnitBytes(void* dest, uint64_t count) {
  // Bounding count by the bytes left also keeps the product below from wrapping.
  if (!CheckCount(count, kUnitSize, "text unit")) return false;
  if (count > 0) stream_.Read(dest, count * kUnitSize);
  return true;
}

bool CAnnoSectionReader::SkipUnits(uint64_t count) {
  if (!CheckCount(count, kUnitSize, "text unit")) return false;
  // Moves only after the check: skipping 5 units from position 40 lands on 50, still inside the
  // section.
  stream_.SetPosition(stream_.Position() + count * kUnitSize);
  return true;
}

bool CAnnoSectionReader::GetSection(CAnnoSeriable& nested) {
  return GetNested([&nested](CAnnoBuf& stream) { return nested.Deserialize(stream); });
}

void CAnnoSectionReader::Fail(const char* reason) {
  // Unlike FailCount, this logs on every call, even when the reader had failed before.
  ok_ = false;
  ANNO_LOG_WARNING("[%s::Deserialize] %s", record_, reason);
}
