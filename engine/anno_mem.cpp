// The stream's memory block: growth with zeroed tail and bounded copies of the old contents.
#include "engine/anno_mem.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/bounded_copy.h"

namespace {

constexpr uint32_t kMemOk = 0;
constexpr uint32_t kMemFailed = 1;

}  // namespace

CAnnoMem::~CAnnoMem() { Free(); }

CAnnoMem::CAnnoMem(CAnnoMem&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), capacity_(std::exchange(other.capacity_, 0)) {}

CAnnoMem& CAnnoMem::operator=(CAnnoMem&& other) noexcept {
  if (this == &other) return *this;
  Free();
  data_ = std::exchange(other.data_, nullptr);
  capacity_ = std::exchange(other.capacity_, 0);
  return *this;
}

uint32_t CAnnoMem::Reserve(uint64_t n) {
  if (capacity_ >= n) return kMemOk;
  if (n > kMaxBoundedCopy) return kMemFailed;
  auto* grown = static_cast<uint8_t*>(std::malloc(n));
  if (grown == nullptr) return kMemFailed;
  // The old bytes are copied over, so only the added tail needs clearing.
  std::memset(grown + capacity_, 0, n - capacity_);
  if (capacity_ > 0) CopyBounded(grown, n, data_, capacity_);
  Free();
  data_ = grown;
  capacity_ = n;
  return kMemOk;
}

uint32_t CAnnoMem::Assign(const void* bytes, uint64_t n) {
  if (bytes == nullptr || n == 0 || n > kMaxBoundedCopy) return kMemFailed;
  auto* fresh = static_cast<uint8_t*>(std::malloc(n));
  if (fresh == nullptr) return kMemFailed;
  CopyBounded(fresh, n, bytes, n);
  Free();
  data_ = fresh;
  capacity_ = n;
  return kMemOk;
}

void CAnnoMem::Free() {
  std::free(data_);
  data_ = nullptr;
  capacity_ = 0;
}
