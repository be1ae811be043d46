// The blocks an element's holders are carved from, and the store's choice of block.
#include "wbsdk/src/data/wb_attr_store.h"

namespace wbsdk::data {
namespace {

// A holder takes 40 to 80 bytes; a block is made for the holders a record announced, or for a
// few when the element grows one attribute at a time. Later blocks stay small: a block lives as
// long as any holder in it, so one value kept elsewhere pins no more than a few others' memory.
constexpr size_t kBytesPerHolder = 64;
constexpr size_t kFewHolders = 4;
constexpr size_t kMostHoldersPerBlock = 256;

}  // namespace

WBAttrBlock* WBAttrBlock::Make(size_t capacity) {
  void* memory = ::operator new(sizeof(WBAttrBlock) + capacity);
  auto* block = new (memory) WBAttrBlock(capacity);
  // Memory not yet carved reads as freed to the address checker.
  WB_ATTR_POISON(block->Data(), capacity);
  return block;
}

void WBAttrBlock::Give(void* at, size_t bytes) {
  WB_ATTR_POISON(at, bytes);
  Release();
}

void WBAttrBlock::Release() {
  if (references_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  WB_ATTR_UNPOISON(Data(), capacity_);
  this->~WBAttrBlock();
  // Unsized: not every compiler here declares the sized form by default.
  ::operator delete(static_cast<void*>(this));
}

void WBAttrStore::Reserve(size_t entries) {
  // A received record's count is the sender's to choose (and may repeat keys): room is made for
  // a bounded number at once; a store that grows beyond it grows as a vector does.
  entries_.reserve(std::min(entries, kMostHoldersPerBlock));
  expected_ = std::max(expected_, entries > entries_.size() ? entries - entries_.size() : 0);
}

WBAttrBlock* WBAttrStore::NewBlock() {
  const size_t fewest = block_ == nullptr ? kFirstEntries : kFewHolders;
  ReleaseBlock();
  const size_t holders = std::clamp(expected_, fewest, kMostHoldersPerBlock);
  expected_ = 0;
  // Room for the largest holder beyond the announced ones, so the last of them always fits.
  block_ = WBAttrBlock::Make(holders * kBytesPerHolder + WBAttrBlock::kMaxHolderBytes);
  return block_;
}

void WBAttrStore::ReleaseBlock() {
  if (block_ == nullptr) return;
  block_->Release();
  block_ = nullptr;
}

}  // namespace wbsdk::data
