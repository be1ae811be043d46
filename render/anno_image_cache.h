// The small cache of loaded picture files that each device context keeps, so that whiteboard
// images and stamps read every file from disk once: keyed by file path, grouped by the owner (a
// whiteboard object or view id) that added them, first in first out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// The device context's image handle; opaque here. Null stands for a file that could not be loaded.
using AnnoImageHandle = void*;

// What the cache needs of its device context: loading an image file and releasing an image the
// cache owns. The context implements it by forwarding to its own image operations.
class CAnnoImageLoader {
 public:
  // The image in the file at `path`, or null when it cannot be read.
  virtual AnnoImageHandle LoadImageFile(const std::wstring& path) = 0;
  // Releases an image the loader made. Never called with null, and once per image.
  virtual void ReleaseImageHandle(AnnoImageHandle image) = 0;

 protected:
  ~CAnnoImageLoader() = default;
};

// Holds at most kMaxCachedImages images. Each key is held once, by the owner that added it; a
// failed load is remembered as null so the file is not read again until its key leaves. Images
// belong to the cache: callers use a handle for one drawing call and never release it.
//
// The loader is not owned and must outlive the cache. The owning context calls ReleaseAll() from
// its own destructor, while its loading and releasing still work; the cache's destructor runs it
// again as a safety net, which then finds nothing left.
//
// Used only on the thread that drives the context; not locked.
class CAnnoImageCache {
 public:
  // The count at which adding evicts the oldest key, so that at most one fewer stays cached.
  static constexpr size_t kEvictionCount = 10;
  static constexpr size_t kMaxCachedImages = kEvictionCount - 1;

  explicit CAnnoImageCache(CAnnoImageLoader& loader);
  ~CAnnoImageCache();
  CAnnoImageCache(const CAnnoImageCache&) = delete;
  CAnnoImageCache& operator=(const CAnnoImageCache&) = delete;

  // The cached image of `key` (possibly null), unchanged in age. Otherwise the file is loaded once,
  // cached as the newest key of `owner` (null when it failed), the oldest key is evicted once
  // kEvictionCount keys are held, and the loaded image is returned.
  AnnoImageHandle FindOrAdd(const std::wstring& key, uint64_t owner);
  // Releases and forgets the key; nothing when it is not cached. The key leaves the set of the
  // owner that added it, even when `owner` names another, so that no owner keeps a stale key.
  void Remove(const std::wstring& key, uint64_t owner);
  // Removes every key `owner` added, in key order; nothing for an unknown owner.
  void DropOwner(uint64_t owner);
  // Drops every owner in ascending id order, then releases whatever is left: the teardown.
  void ReleaseAll();

  size_t Count() const { return images_.size(); }
  bool Contains(const std::wstring& key) const { return images_.count(key) != 0; }
  bool HasOwner(uint64_t owner) const { return owners_.count(owner) != 0; }
  // The cached keys, newest first.
  std::vector<std::wstring> KeysNewestFirst() const;

 private:
  struct Entry {
    AnnoImageHandle image = nullptr;
    uint64_t owner = 0;  // the owner that added the key
  };

  void EvictOldest();
  // Takes the key out of every container, then releases its image.
  void Forget(const std::wstring& key);
  void ForgetOwnersKey(uint64_t owner, const std::wstring& key);

  CAnnoImageLoader& loader_;  // not owned; outlives the cache
  std::unordered_map<std::wstring, Entry> images_;
  std::unordered_map<uint64_t, std::set<std::wstring>> owners_;
  std::deque<std::wstring> order_;  // newest at the front
};
