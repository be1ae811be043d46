// CAnnoFileStream: a growable output made of chunks, each a private copy of one write, filled
// front to back and read out once, into memory or into a file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anno_buf.h"
#include "engine/bounded_copy.h"

class CAnnoFileStream {
 public:
  // The stream never grows past what one bounded copy can move, so it can always be read out.
  static constexpr uint64_t kMaxTotalLength = kMaxBoundedCopy;
  // Longest converted (UTF-8) path accepted, its terminating NUL not counted.
  static constexpr size_t kMaxPathBytes = 4095;

  CAnnoFileStream() = default;
  CAnnoFileStream(const CAnnoFileStream&) = delete;
  CAnnoFileStream& operator=(const CAnnoFileStream&) = delete;

  // Appends a chunk holding a copy of n bytes. 0 on success (n 0 appends nothing); 1, with the
  // stream unchanged, when bytes is null, the total would pass kMaxTotalLength or the copy
  // cannot be made.
  uint32_t Write(const void* bytes, uint64_t n);

  // Copies every chunk in order into buffer (buffer_size bytes, at least TotalLength()) and
  // empties the stream. 0 on success; 1 when the buffer is missing or too small (the stream is
  // then left as it was) or a copy fails.
  uint32_t CopyOut(uint8_t* buffer, uint64_t buffer_size);

  // Writes the whole stream to the file at path (UTF-32) and empties the stream. The bytes go to
  // a temporary file beside the target, which replaces the target only once every byte was
  // written and the file closed, so a failed write never leaves a partial document under the
  // name. 0 on success; 1 (logged) when the path cannot be converted, is too long, or a file
  // step fails. An empty stream writes an empty file.
  uint32_t WriteToFile(const std::wstring& path);

  uint64_t TotalLength() const { return total_length_; }

 private:
  void Clear();

  uint64_t total_length_ = 0;
  std::vector<std::unique_ptr<CAnnoBuf>> chunks_;
};

// The UTF-8 form of a host's path (UTF-32). False for an empty path, one that holds a NUL, a
// surrogate or a value above U+10FFFF.
bool AnnoPathToUtf8(const std::wstring& path, std::string& out);
