// An element's attribute store: its entries sorted by key in one vector, and the value holders
// the element makes carved out of blocks it shares with them, so that loading an object costs a
// few allocations instead of two per attribute.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "wbsdk/src/data/wb_attr_data.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WB_ATTR_ADDRESS_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(WB_ATTR_ADDRESS_CHECKED)
#include <sanitizer/asan_interface.h>
#define WB_ATTR_POISON(at, bytes) ASAN_POISON_MEMORY_REGION(at, bytes)
#define WB_ATTR_UNPOISON(at, bytes) ASAN_UNPOISON_MEMORY_REGION(at, bytes)
#else
#define WB_ATTR_POISON(at, bytes) ((void)(at), (void)(bytes))
#define WB_ATTR_UNPOISON(at, bytes) ((void)(at), (void)(bytes))
#endif

namespace wbsdk::data {

// A block the holders of one element are carved from, one after the other. Every holder in it
// keeps it alive (so does the element while it carves from it): a holder kept by someone else
// after the element changed or went away still has its memory. Freed with its last holder.
class alignas(std::max_align_t) WBAttrBlock {
 public:
  // The most one holder may take: a shared holder's counts and allocator with the largest value
  // type beside them.
  static constexpr size_t kMaxHolderBytes = 128;

  // A block with room for the given bytes of holders; the caller holds its one reference.
  static WBAttrBlock* Make(size_t capacity);
  WBAttrBlock(const WBAttrBlock&) = delete;
  WBAttrBlock& operator=(const WBAttrBlock&) = delete;

  bool HasRoomFor(size_t bytes) const { return Aligned(used_) + bytes <= capacity_; }
  // The next bytes of the block, with a reference for them; null when they do not fit.
  void* Take(size_t bytes) {
    if (!HasRoomFor(bytes)) return nullptr;
    used_ = Aligned(used_);
    std::byte* at = Data() + used_;
    used_ += bytes;
    // Carved memory opens to the address checker; the rest of the block reads as freed.
    WB_ATTR_UNPOISON(at, bytes);
    Hold();
    return at;
  }
  // The end of the use of bytes taken: a holder's memory goes with its reference.
  void Give(void* at, size_t bytes);
  void Hold() { references_.fetch_add(1, std::memory_order_relaxed); }
  void Release();

 private:
  explicit WBAttrBlock(size_t capacity) : capacity_(capacity) {}
  ~WBAttrBlock() = default;
  static size_t Aligned(size_t offset) {
    return (offset + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
  }
  std::byte* Data() { return reinterpret_cast<std::byte*>(this + 1); }

  // Holders may be let go on another thread than the one that made them (a shared value handed
  // on); only the count is shared, carving happens on the element's thread.
  std::atomic<uint32_t> references_{1};
  size_t used_ = 0;
  size_t capacity_;
};
static_assert(sizeof(WBAttrBlock) % alignof(std::max_align_t) == 0,
              "the holders start right after the block's header");

// The allocator of a holder carved from a block. The block was chosen with room for the largest
// holder, so a holder never has to be placed elsewhere.
template <typename T>
class WBAttrBlockAllocator {
 public:
  using value_type = T;

  explicit WBAttrBlockAllocator(WBAttrBlock* block) : block_(block) {}
  template <typename U>
  WBAttrBlockAllocator(const WBAttrBlockAllocator<U>& other) : block_(other.block_) {}  // NOLINT

  T* allocate(size_t count) {
    static_assert(sizeof(T) <= WBAttrBlock::kMaxHolderBytes, "a holder larger than a block's room");
    static_assert(alignof(T) <= alignof(std::max_align_t), "a holder aligned beyond a block's");
    void* at = count == 1 ? block_->Take(sizeof(T)) : nullptr;
    if (at == nullptr) throw std::bad_alloc();
    return static_cast<T*>(at);
  }
  void deallocate(T* at, size_t count) { block_->Give(at, count * sizeof(T)); }

  template <typename U>
  bool operator==(const WBAttrBlockAllocator<U>& other) const {
    return block_ == other.block_;
  }

 private:
  template <typename U>
  friend class WBAttrBlockAllocator;
  WBAttrBlock* block_;
};

// The attributes of one element by key, in ascending key order (the order the writers write
// them and the readers walk them). The faces are those of the ordered map it replaces.
class WBAttrStore {
 public:
  using value_type = std::pair<int32_t, std::shared_ptr<IWBMutableAttrData>>;
  using Entries = std::vector<value_type>;
  using iterator = Entries::iterator;
  using const_iterator = Entries::const_iterator;

  // The entries and holders made room for when nothing announced how many come.
  static constexpr size_t kFirstEntries = 8;

  WBAttrStore() = default;
  WBAttrStore(const WBAttrStore&) = delete;
  WBAttrStore& operator=(const WBAttrStore&) = delete;
  ~WBAttrStore() { ReleaseBlock(); }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  iterator find(int32_t key) {
    auto it = LowerBound(key);
    return it != entries_.end() && it->first == key ? it : entries_.end();
  }
  const_iterator find(int32_t key) const {
    return const_cast<WBAttrStore*>(this)->find(key);
  }
  size_t count(int32_t key) const { return find(key) == end() ? 0 : 1; }
  bool contains(int32_t key) const { return find(key) != end(); }
  const std::shared_ptr<IWBMutableAttrData>& at(int32_t key) const {
    auto it = find(key);
    if (it == end()) throw std::out_of_range("WBAttrStore::at");
    return it->second;
  }

  // The entry of the key, made empty when the key is new; true when it was made. A new key
  // usually goes at the end (records list their keys in ascending order) without a search.
  std::pair<iterator, bool> try_emplace(int32_t key) {
    // An element grown one attribute at a time (a new object, a received add) starts with room
    // for the attributes an object usually has, made right beside it, instead of moving its
    // entries from one place to the next as they come.
    if (entries_.capacity() == 0) entries_.reserve(kFirstEntries);
    if (entries_.empty() || entries_.back().first < key) {
      entries_.emplace_back(key, nullptr);
      return {std::prev(entries_.end()), true};
    }
    auto it = LowerBound(key);
    if (it != entries_.end() && it->first == key) return {it, false};
    return {entries_.emplace(it, key, nullptr), true};
  }
  std::shared_ptr<IWBMutableAttrData>& operator[](int32_t key) { return try_emplace(key).first->second; }
  size_t erase(int32_t key) {
    auto it = find(key);
    if (it == entries_.end()) return 0;
    entries_.erase(it);
    return 1;
  }
  void swap(WBAttrStore& other) noexcept {
    entries_.swap(other.entries_);
    std::swap(block_, other.block_);
    std::swap(expected_, other.expected_);
  }

  // Room for that many entries and their holders, made at once: a record says how many
  // attributes it brings.
  void Reserve(size_t entries);

  // A new holder of the value, carved from the element's block.
  template <typename T, typename... Args>
  std::shared_ptr<IWBMutableAttrData> MakeHolder(Args&&... args) {
    return std::allocate_shared<WBMutableAttrData<T>>(
        WBAttrBlockAllocator<WBMutableAttrData<T>>(BlockWithRoom()), std::forward<Args>(args)...);
  }

 private:
  iterator LowerBound(int32_t key) {
    return std::lower_bound(entries_.begin(), entries_.end(), key,
                            [](const value_type& entry, int32_t k) { return entry.first < k; });
  }
  WBAttrBlock* BlockWithRoom() {
    if (block_ != nullptr && block_->HasRoomFor(WBAttrBlock::kMaxHolderBytes)) return block_;
    return NewBlock();
  }
  WBAttrBlock* NewBlock();
  void ReleaseBlock();

  Entries entries_;
  WBAttrBlock* block_ = nullptr;
  // The holders the next block is made for: what a record announced, else a few.
  size_t expected_ = 0;
};

}  // namespace wbsdk::data
