// Writing and reading one length-framed section of the classic text, line and fill formats: the
// writer fails as soon as the stream cannot take a byte, the reader keeps every read inside the
// section the peer announced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "anno/anno_engine.h"
#include "anno/doc/anno_seriable.h"
#include "engine/anno_buf.h"

inline constexpr uint32_t kSectionOk = 0;
inline constexpr uint32_t kSectionFailed = 1;

// The smallest possible nested section: its two length fields. Counts of nested sections are
// checked against the bytes left at this size per element before anything is read or allocated.
inline constexpr uint64_t kMinSectionSize = CAnnoBuf::kSectionHeadSize;

// One section written at the stream's position:
//   CAnnoSectionWriter writer(stream, "CAnnoRuler");
//   writer.Put(count);            // fixed fields
//   writer.EndHeader();           // patches the header length
//   writer.PutSection(level);     // strings and nested sections
//   return writer.Finish();       // patches the section length; 0, or 1 after any failed write
// Both lengths are always the exact byte counts written. After the first write that fails
// (the stream cannot grow) nothing more is written and Finish answers 1; the stream then holds a
// partial section and must be discarded by the caller.
class CAnnoSectionWriter {
 public:
  // record names the class in the log line of a failure.
  CAnnoSectionWriter(CAnnoBuf& stream, const char* record);

  CAnnoSectionWriter(const CAnnoSectionWriter&) = delete;
  CAnnoSectionWriter& operator=(const CAnnoSectionWriter&) = delete;

  template <typename T>
  CAnnoSectionWriter& Put(T value) {
    static_assert(std::is_arithmetic_v<T>, "scalars only");
    return PutBytes(&value, sizeof(value));
  }
  CAnnoSectionWriter& PutRect(const tagAnnoRect& rect);
  // UTF-16 code units, 2 bytes each, no terminator.
  CAnnoSectionWriter& PutUnits(const uint16_t* units, size_t count) {
    return PutUnitBytes(units, count);
  }
  CAnnoSectionWriter& PutUnits(const char16_t* units, size_t count) {
    return PutUnitBytes(units, count);
  }
  CAnnoSectionWriter& PutSection(const CAnnoSeriable& nested);
  // A nested section written by write(stream) -> 0 or 1, for records without a class of their
  // own (the colour line of a line format).
  template <typename WriteFn>
  CAnnoSectionWriter& PutNested(WriteFn write) {
    if (ok_ && write(stream_) != kSectionOk) ok_ = false;  // the nested writer logged why
    return *this;
  }

  void EndHeader();
  uint32_t Finish();
  // Finish; once the section is whole its two lengths are stored in the record's framing fields
  // as well, so that a record holds its own section sizes after a write. A failed section leaves
  // them as they were.
  template <typename Header, typename Section>
  uint32_t FinishInto(Header& header_length, Section& section_length) {
    if (Finish() != kSectionOk) return kSectionFailed;
    header_length = static_cast<Header>(header_written_);
    section_length = static_cast<Section>(section_written_);
    return kSectionOk;
  }

 private:
  CAnnoSectionWriter& PutBytes(const void* bytes, uint64_t n);
  CAnnoSectionWriter& PutUnitBytes(const void* units, size_t count);
  void FailWrite();

  CAnnoBuf& stream_;
  const char* record_;
  size_t start_ = 0;
  uint16_t header_written_ = 0;
  uint32_t section_written_ = 0;
  bool ok_ = true;
};

// One section read from the stream's position:
//   CAnnoSectionReader reader(stream, "CAnnoRuler");
//   reader.Get(count);            // fixed fields
//   reader.EndHeader();           // skips a newer writer's extra fixed fields
//   reader.GetSection(level);     // strings and nested sections
//   return reader.Finish();       // skips trailing data; 0, or 1 after any parse error
// The head must be complete and consistent, and the whole announced section must lie inside the
// received bytes, else nothing is read. Every fixed field this version knows is read whatever the
// header length says, as long as it lies wholly inside the section: a peer's header length may
// fall short of the fields it wrote. A field past the section end (and every one after it) is
// left as it was. EndHeader skips forward to a longer header's end and never moves back, so the
// payload follows the fixed fields when the header is shorter. Payload reads are bounded by the
// section's end; nested sections must end inside it. Every parse error is logged once, where it is
// found; after one, reads do nothing and the stream position is left somewhere before its length.
class CAnnoSectionReader {
 public:
  CAnnoSectionReader(CAnnoBuf& stream, const char* record);

  CAnnoSectionReader(const CAnnoSectionReader&) = delete;
  CAnnoSectionReader& operator=(const CAnnoSectionReader&) = delete;

  bool Ok() const { return ok_; }
  uint16_t HeaderLength() const { return header_length_; }
  uint32_t SectionLength() const { return section_length_; }

  template <typename T>
  CAnnoSectionReader& Get(T& value) {
    static_assert(std::is_arithmetic_v<T>, "scalars only");
    if (FitsInSection(sizeof(T))) stream_.ReadValue(value);
    return *this;
  }
  CAnnoSectionReader& GetRect(tagAnnoRect& rect) {
    return Get(rect.left).Get(rect.top).Get(rect.right).Get(rect.bottom);
  }

  // The small steps every section takes are inline: a text frame is a dozen sections.
  void EndHeader() {
    // The head check placed the header end inside the data; after a short header the fixed
    // reads are already past it and the position stays.
    if (ok_) SkipForwardTo(HeaderEnd());
  }

  // Bytes of the section after the position (0 once it failed).
  uint64_t PayloadLeft() const {
    const uint64_t position = stream_.Position();
    if (!ok_ || position >= SectionEnd()) return 0;
    return SectionEnd() - position;
  }
  // A count of elements of at least min_size bytes each that the payload must be able to hold;
  // a parse error (false) when it cannot, so a count from outside never drives a loop or an
  // allocation beyond the bytes that arrived.
  bool CheckCount(uint64_t count, uint64_t min_size, const char* what) {
    if (ok_ && count <= PayloadLeft() / min_size) return true;
    return FailCount(count, what);
  }
  // count UTF-16 units (2 bytes each) into dest, which holds at least count units. A parse error
  // when the payload holds fewer.
  bool GetUnits(uint16_t* dest, uint64_t count) { return GetUnitBytes(dest, count); }
  bool GetUnits(char16_t* dest, uint64_t count) { return GetUnitBytes(dest, count); }
  // Passes over count units that are not kept.
  bool SkipUnits(uint64_t count);
  // nested.Deserialize at the position; a parse error when it fails or reads past this
  // section's end.
  bool GetSection(CAnnoSeriable& nested);
  // The same for a nested section read by read(stream) -> 0 or 1.
  template <typename ReadFn>
  bool GetNested(ReadFn read) {
    return BeginNested() && EndNested(read(stream_));
  }

  uint32_t Finish() {
    if (!ok_) return kSectionFailed;
    SkipForwardTo(SectionEnd());
    return kSectionOk;
  }

 private:
  // Inline: every fixed field of every record passes here.
  bool FitsInSection(uint64_t n) {
    if (!ok_ || fixed_exhausted_) return false;
    if (stream_.Position() + n <= SectionEnd()) return true;
    fixed_exhausted_ = true;
    return false;
  }
  bool GetUnitBytes(void* dest, uint64_t count);
  bool BeginNested() {
    if (ok_ && PayloadLeft() >= kMinSectionSize) return true;
    if (ok_) Fail("no room left for a nested section");
    return false;
  }
  bool EndNested(uint32_t nested_result) {
    if (nested_result != kSectionOk) {
      ok_ = false;  // the nested reader logged why
      return false;
    }
    // The nested reader kept inside the data, but its own length may still reach into whatever
    // follows this section.
    if (stream_.Position() <= SectionEnd()) return true;
    Fail("a nested section runs past the section end");
    return false;
  }
  // Forward only; the head check keeps both ends of the section inside the data.
  void SkipForwardTo(uint64_t target) {
    if (stream_.Position() < target) stream_.SetPosition(target);
  }
  bool FailCount(uint64_t count, const char* what);
  void Fail(const char* reason);
  uint64_t HeaderEnd() const { return uint64_t{start_} + header_length_; }
  uint64_t SectionEnd() const { return uint64_t{start_} + section_length_; }

  CAnnoBuf& stream_;
  const char* record_;
  size_t start_ = 0;
  uint16_t header_length_ = 0;
  uint32_t section_length_ = 0;
  bool ok_ = true;
  // Set by the first fixed field that did not fit the section: the fields after it were not
  // written either, even the ones small enough to fit the bytes that are left.
  bool fixed_exhausted_ = false;
};
