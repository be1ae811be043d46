// The device context's image cache: lookups, first-in-first-out eviction, removal by key and by
// owner, and the teardown that releases every image once.
#include "render/anno_image_cache.h"

#include <algorithm>
#include <utility>

namespace {

// The containers' maximum load factor: lookups stay constant-time on a map this small.
constexpr float kMaxLoadFactor = 1.0f;

}  // namespace

CAnnoImageCache::CAnnoImageCache(CAnnoImageLoader& loader) : loader_(loader) {
  images_.max_load_factor(kMaxLoadFactor);
  owners_.max_load_factor(kMaxLoadFactor);
}

CAnnoImageCache::~CAnnoImageCache() { ReleaseAll(); }

AnnoImageHandle CAnnoImageCache::FindOrAdd(const std::wstring& key, uint64_t owner) {
  const auto cached = images_.find(key);
  if (cached != images_.end()) return cached->second.image;

  AnnoImageHandle image = loader_.LoadImageFile(key);
  order_.push_front(key);
  images_[key] = Entry{image, owner};
  owners_[owner].insert(key);
  if (order_.size() >= kEvictionCount) EvictOldest();
  return image;
}

void CAnnoImageCache::Remove(const std::wstring& key, uint64_t /*owner*/) {
  // The entry knows the owner that added the key; the caller's owner may be another, and removing
  // from that one's set only would leave the key stale in the adder's set.
  if (images_.count(key) == 0) return;
  Forget(key);
}

void CAnnoImageCache::DropOwner(uint64_t owner) {
  const auto found = owners_.find(owner);
  if (found == owners_.end()) return;
  // A copy: each removal changes the owner's set and may drop it.
  const std::set<std::wstring> keys = found->second;
  for (const std::wstring& key : keys) Remove(key, owner);
}

void CAnnoImageCache::ReleaseAll() {
  std::vector<uint64_t> owners;
  owners.reserve(owners_.size());
  for (const auto& [owner, keys] : owners_) owners.push_back(owner);
  std::sort(owners.begin(), owners.end());
  for (uint64_t owner : owners) DropOwner(owner);

  // Every key has an owner, so nothing should be left; release anything that is, once.
  std::unordered_map<std::wstring, Entry> left = std::move(images_);
  images_.clear();
  owners_.clear();
  order_.clear();
  for (const auto& [key, entry] : left) {
    if (entry.image != nullptr) loader_.ReleaseImageHandle(entry.image);
  }
}

std::vector<std::wstring> CAnnoImageCache::KeysNewestFirst() const {
  return std::vector<std::wstring>(order_.begin(), order_.end());
}

void CAnnoImageCache::EvictOldest() {
  // A copy: the key in the queue goes away while it is being forgotten.
  const std::wstring oldest = order_.back();
  Forget(oldest);
}

void CAnnoImageCache::Forget(const std::wstring& key) {
  const auto found = images_.find(key);
  if (found == images_.end()) return;
  const Entry entry = found->second;
  images_.erase(found);
  const auto queued = std::find(order_.begin(), order_.end(), key);
  if (queued != order_.end()) order_.erase(queued);
  ForgetOwnersKey(entry.owner, key);
  // Released last, with the containers already consistent, in case releasing reaches back here.
  if (entry.image != nullptr) loader_.ReleaseImageHandle(entry.image);
}

void CAnnoImageCache::ForgetOwnersKey(uint64_t owner, const std::wstring& key) {
  const auto found = owners_.find(owner);
  if (found == owners_.end()) return;
  found->second.erase(key);
  if (found->second.empty()) owners_.erase(found);
}
