// The chunked output stream and its way into a file: an explicit UTF-8 path, a temporary file
// beside the target, every write checked, then a rename over the target.
#include "export/anno_file_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/anno_log.h"
#include "engine/bounded_copy.h"
#include "platform/mac/anno_text_conversion.h"

namespace {

// The temporary file is the target's name with ".part", the process id and a number; the room
// they need is kept free under the path limit.
constexpr size_t kTempSuffixRoom = 48;
constexpr int kTempNameTries = 16;

std::atomic<uint64_t> g_temp_counter{0};

// Creates a new file beside target (with the usual permissions, as the umask leaves them) and
// returns its descriptor and name; -1 when none could be made.
int CreateTempBeside(const std::string& target, std::string& temp) {
  for (int i = 0; i < kTempNameTries; ++i) {
    char suffix[kTempSuffixRoom];
    std::snprintf(suffix, sizeof(suffix), ".part%ld-%llu", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(g_temp_counter.fetch_add(1)));
    temp = target + suffix;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Writes all n bytes to fd, resuming after short writes and interruptions.
bool WriteAll(int fd, const uint8_t* bytes, uint64_t n) {
  while (n > 0) {
    const ssize_t written = ::write(fd, bytes, n);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) return false;
    bytes += written;
    n -= static_cast<uint64_t>(written);
  }
  return true;
}

}  // namespace

bool AnnoPathToUtf8(const std::wstring& path, std::string& out) {
  if (path.empty() || path.find(L'\0') != std::wstring::npos) return false;
  size_t replaced = 0;
  out = Utf32ToUtf8(path.c_str(), &replaced);
  return replaced == 0;
}

uint32_t CAnnoFileStream::Write(const void* bytes, uint64_t n) {
  if (n == 0) return 0;
  if (bytes == nullptr || n > kMaxTotalLength - total_length_) return 1;
  auto chunk = std::make_unique<CAnnoBuf>();
  if (chunk->AssignBytes(static_cast<const uint8_t*>(bytes), n) != 0) return 1;
  chunks_.push_back(std::move(chunk));
  total_length_ += n;
  return 0;
}

uint32_t CAnnoFileStream::CopyOut(uint8_t* buffer, uint64_t buffer_size) {
  if (buffer == nullptr || buffer_size < total_length_) return 1;
  uint32_t result = 0;
  uint64_t at = 0;
  for (const auto& chunk : chunks_) {
    if (chunk == nullptr) {
      result = 1;
      break;
    }
    result |= CopyBounded(buffer + at, buffer_size - at, chunk->Data(), chunk->Length());
    at += chunk->Length();
  }
  Clear();
  return result;
}

void CAnnoFileStream::Clear() {
  chunks_.clear();
  total_length_ = 0;
}

uint32_t CAnnoFileStream::WriteToFile(const std::wstring& path) {
  std::string target;
  if (!AnnoPathToUtf8(path, target)) {
    ANNO_LOG_ERROR("[CAnnoFileStream::WriteToFile] the path is empty or not a valid text");
    Clear();
    return 1;
  }
  if (target.size() + kTempSuffixRoom > kMaxPathBytes) {
    ANNO_LOG_ERROR("[CAnnoFileStream::WriteToFile] the path is too long (%zu bytes)", target.size());
    Clear();
    return 1;
  }

  const uint64_t length = total_length_;
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[length + 1]);
  if (bytes == nullptr || CopyOut(bytes.get(), length + 1) != 0) {
    ANNO_LOG_ERROR("[CAnnoFileStream::WriteToFile] the document (%llu bytes) could not be assembled",
                   static_cast<unsigned long long>(length));
    Clear();
    return 1;
  }

  std::string temp;
  const int fd = CreateTempBeside(target, temp);
  if (fd < 0) {
    ANNO_LOG_ERROR("[CAnnoFileStream::WriteToFile] cannot create a file beside {E}%s{/E}: %s",
                   target.c_str(), std::strerror(errno));
    return 1;
  }
  const bool written = WriteAll(fd, bytes.get(), length);
  const int write_errno = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ANNO_LOG_ERROR("[CAnnoFileStream::WriteToFile] writing {E}%s{/E} failed: %s", temp.c_str(),
                   std::strerror(written ? errno : write_errno));
    ::unlink(temp.c_str());
    return 1;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    ANNO_LOG_ERROR("[CAnnoFileStream::WriteToFile] cannot replace {E}%s{/E}: %s", target.c_str(),
                   std::strerror(errno));
    ::unlink(temp.c_str());
    return 1;
  }
  return 0;
}
