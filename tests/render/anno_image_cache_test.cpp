// Tests of the device context's image cache over real PNG files written to a temporary folder:
// one load per file, first-in-first-out eviction at ten, failed loads remembered, removal by key
// and by owner, and a teardown that releases every image exactly once.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "port/gfx/image.h"
#include "port/gfx/png_codec.h"
#include "port/test/port_test.h"
#include "render/anno_image_cache.h"

namespace {

using port::gfx::Image;
using port::gfx::PixelFormat;

constexpr uint64_t kOwnerA = 0xA;
constexpr uint64_t kOwnerB = 0xB;
constexpr int kFileCount = 12;

std::string Narrow(const std::wstring& path) { return std::string(path.begin(), path.end()); }

// Each file i is a 2 x 2 opaque picture whose blue channel is 20·i, so an image tells its file.
uint8_t BlueOfFile(int index) { return static_cast<uint8_t>(20 * index); }

// Loads PNG files through port/gfx and checks that every image it made is released exactly once.
class PngFileLoader : public CAnnoImageLoader {
 public:
  ~PngFileLoader() {
    for (const auto& [image, path] : live_) delete image;
  }

  AnnoImageHandle LoadImageFile(const std::wstring& path) override {
    ++loads_[path];
    std::optional<Image> image = port::gfx::read_png_file(Narrow(path));
    if (!image) return nullptr;
    auto* handle = new Image(*image);
    live_[handle] = path;
    return handle;
  }

  void ReleaseImageHandle(AnnoImageHandle image) override {
    auto* handle = static_cast<Image*>(image);
    const auto found = live_.find(handle);
    if (found == live_.end()) {
      ADD_FAILURE() << "released an image that is not live (twice, or never loaded)";
      return;
    }
    released_.push_back(found->second);
    live_.erase(found);
    delete handle;
  }

  int Loads(const std::wstring& path) const {
    const auto found = loads_.find(path);
    return found == loads_.end() ? 0 : found->second;
  }
  size_t LiveCount() const { return live_.size(); }
  const std::vector<std::wstring>& Released() const { return released_; }

 private:
  std::map<std::wstring, int> loads_;
  std::map<Image*, std::wstring> live_;
  std::vector<std::wstring> released_;
};

class ImageCacheTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "anno_image_cache_XXXXXX");
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    for (int i = 1; i <= kFileCount; ++i) WritePicture(i);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    PortTest::TearDown();
  }

  std::wstring Key(int index) const {
    const std::string path = (folder_ / ("image" + std::to_string(index) + ".png")).string();
    return std::wstring(path.begin(), path.end());
  }
  std::wstring Missing() const { return Key(0); }
  std::wstring Corrupt() const {
    const std::filesystem::path path = folder_ / "corrupt.png";
    std::ofstream(path, std::ios::binary) << "\x89PNG\r\n\x1a\n but no chunks follow";
    const std::string text = path.string();
    return std::wstring(text.begin(), text.end());
  }
  std::vector<std::wstring> Keys(std::initializer_list<int> indices) const {
    std::vector<std::wstring> keys;
    for (int i : indices) keys.push_back(Key(i));
    return keys;
  }
  void AddFiles(int first, int last, uint64_t owner) {
    for (int i = first; i <= last; ++i) ASSERT_NE(cache_.FindOrAdd(Key(i), owner), nullptr) << i;
  }

  PngFileLoader loader_;  // declared first: outlives the cache
  CAnnoImageCache cache_{loader_};

 private:
  void WritePicture(int index) {
    const uint8_t b = BlueOfFile(index);
    const std::array<uint8_t, 16> pixels = {b, 1, 2, 255, b, 1, 2, 255,
                                            b, 1, 2, 255, b, 1, 2, 255};
    const std::optional<Image> image =
        Image::create(2, 2, 8, PixelFormat::kPremultipliedFirst32Little, pixels);
    ASSERT_TRUE(image);
    ASSERT_TRUE(port::gfx::write_png_file(*image, Narrow(Key(index))));
  }

  std::filesystem::path folder_;
};

TEST_F(ImageCacheTest, FindOrAdd_LoadsAFileOnceAndHandsBackItsPixels) {
  AnnoImageHandle first = cache_.FindOrAdd(Key(3), kOwnerA);
  ASSERT_NE(first, nullptr);
  const Image& image = *static_cast<Image*>(first);
  EXPECT_EQ(image.width(), 2);
  EXPECT_EQ(image.pixel_bytes(1, 1), (std::array<uint8_t, 4>{BlueOfFile(3), 1, 2, 255}));

  EXPECT_EQ(cache_.FindOrAdd(Key(3), kOwnerA), first);
  EXPECT_EQ(cache_.FindOrAdd(Key(3), kOwnerB), first);  // a hit for any owner
  EXPECT_EQ(loader_.Loads(Key(3)), 1);
  EXPECT_EQ(cache_.Count(), 1u);
  EXPECT_FALSE(cache_.HasOwner(kOwnerB));  // a hit adds nothing to the asking owner
}

TEST_F(ImageCacheTest, TenthKey_EvictsTheFirstAndReleasesItOnce) {
  AddFiles(1, 9, kOwnerA);
  EXPECT_EQ(cache_.Count(), 9u);
  EXPECT_TRUE(loader_.Released().empty());

  AddFiles(10, 10, kOwnerA);
  EXPECT_EQ(cache_.Count(), CAnnoImageCache::kMaxCachedImages);
  EXPECT_EQ(loader_.Released(), Keys({1}));
  EXPECT_EQ(cache_.KeysNewestFirst(), Keys({10, 9, 8, 7, 6, 5, 4, 3, 2}));
  EXPECT_EQ(loader_.LiveCount(), 9u);
}

TEST_F(ImageCacheTest, EvictedKey_IsLoadedAgainAndEvictsTheNextOldest) {
  AddFiles(1, 10, kOwnerA);
  AddFiles(1, 1, kOwnerA);
  EXPECT_EQ(loader_.Loads(Key(1)), 2);
  EXPECT_EQ(loader_.Released(), Keys({1, 2}));
  EXPECT_EQ(cache_.KeysNewestFirst(), Keys({1, 10, 9, 8, 7, 6, 5, 4, 3}));
}

TEST_F(ImageCacheTest, Hit_DoesNotRenewAKeysAge) {
  AddFiles(1, 9, kOwnerA);
  AddFiles(1, 1, kOwnerA);  // a hit: key 1 stays the oldest
  AddFiles(10, 10, kOwnerA);
  EXPECT_EQ(loader_.Released(), Keys({1}));
  EXPECT_EQ(loader_.Loads(Key(1)), 1);
}

TEST_F(ImageCacheTest, FailedLoad_IsRememberedAsNullUntilItsKeyLeaves) {
  for (const std::wstring& key : {Missing(), Corrupt()}) {
    SCOPED_TRACE(Narrow(key));
    EXPECT_EQ(cache_.FindOrAdd(key, kOwnerA), nullptr);
    EXPECT_EQ(cache_.FindOrAdd(key, kOwnerA), nullptr);
    EXPECT_EQ(loader_.Loads(key), 1);
    EXPECT_TRUE(cache_.Contains(key));

    cache_.Remove(key, kOwnerA);
    EXPECT_FALSE(cache_.Contains(key));
    EXPECT_EQ(cache_.FindOrAdd(key, kOwnerA), nullptr);
    EXPECT_EQ(loader_.Loads(key), 2);
  }
  EXPECT_TRUE(loader_.Released().empty());  // nothing was loaded, so nothing is released
}

TEST_F(ImageCacheTest, FailedLoad_TakesAPlaceAndIsEvictedInTurn) {
  EXPECT_EQ(cache_.FindOrAdd(Missing(), kOwnerA), nullptr);
  AddFiles(1, 9, kOwnerA);
  EXPECT_FALSE(cache_.Contains(Missing()));
  EXPECT_TRUE(loader_.Released().empty());
  EXPECT_EQ(cache_.Count(), 9u);
}

TEST_F(ImageCacheTest, Remove_ReleasesOnlyThatKeyAndIgnoresUncachedKeys) {
  AddFiles(1, 3, kOwnerA);
  cache_.Remove(Key(7), kOwnerA);  // not cached: nothing happens
  EXPECT_TRUE(loader_.Released().empty());

  cache_.Remove(Key(2), kOwnerA);
  EXPECT_EQ(loader_.Released(), Keys({2}));
  EXPECT_EQ(cache_.KeysNewestFirst(), Keys({3, 1}));
  cache_.Remove(Key(2), kOwnerA);  // already gone: not released twice
  EXPECT_EQ(loader_.Released(), Keys({2}));
}

TEST_F(ImageCacheTest, DropOwner_RemovesOnlyThatOwnersKeys) {
  AddFiles(1, 3, kOwnerA);
  AddFiles(4, 5, kOwnerB);
  cache_.DropOwner(kOwnerA);
  EXPECT_EQ(std::set<std::wstring>(loader_.Released().begin(), loader_.Released().end()),
            std::set<std::wstring>({Key(1), Key(2), Key(3)}));
  EXPECT_FALSE(cache_.HasOwner(kOwnerA));
  EXPECT_TRUE(cache_.HasOwner(kOwnerB));
  EXPECT_EQ(cache_.KeysNewestFirst(), Keys({5, 4}));

  cache_.DropOwner(0x99);  // unknown owner: nothing happens
  EXPECT_EQ(cache_.Count(), 2u);
}

TEST_F(ImageCacheTest, OwnerEntry_GoesWithItsLastKey) {
  AddFiles(1, 1, kOwnerA);
  AddFiles(2, 10, kOwnerB);  // evicts key 1, A's only key
  EXPECT_FALSE(cache_.HasOwner(kOwnerA));
  AddFiles(11, 11, kOwnerA);
  cache_.Remove(Key(11), kOwnerA);
  EXPECT_FALSE(cache_.HasOwner(kOwnerA));
}

// A removal that names another owner than the one that added the key must not leave the key in
// the adder's set, where dropping the adder later would release an image someone else re-added.
TEST_F(ImageCacheTest, RemoveByAnotherOwner_LeavesNoStaleKeyBehind) {
  AddFiles(1, 1, kOwnerA);
  cache_.Remove(Key(1), kOwnerB);
  EXPECT_FALSE(cache_.Contains(Key(1)));
  EXPECT_FALSE(cache_.HasOwner(kOwnerA));

  AddFiles(1, 1, kOwnerB);
  cache_.DropOwner(kOwnerA);
  EXPECT_TRUE(cache_.Contains(Key(1)));
  EXPECT_EQ(loader_.Released(), Keys({1}));
}

TEST_F(ImageCacheTest, Teardown_ReleasesEveryImageOnceInOwnerOrder) {
  constexpr uint64_t kOwner3 = 3;
  constexpr uint64_t kOwner5 = 5;
  constexpr uint64_t kOwner7 = 7;
  {
    PngFileLoader loader;
    {
      CAnnoImageCache cache(loader);
      for (int i : {1, 2}) cache.FindOrAdd(Key(i), kOwner7);
      for (int i : {4, 3}) cache.FindOrAdd(Key(i), kOwner3);
      cache.FindOrAdd(Missing(), kOwner3);
      for (int i : {6, 5}) cache.FindOrAdd(Key(i), kOwner5);
      cache.Remove(Key(6), kOwner5);
      EXPECT_EQ(loader.Released(), Keys({6}));
    }
    EXPECT_EQ(loader.LiveCount(), 0u);
    // Owners in ascending id order, each owner's keys in key order; the null image of the missing
    // file is not released.
    EXPECT_EQ(loader.Released(), Keys({6, 3, 4, 5, 1, 2}));
  }
  // A context that evicted and removed along the way still releases each image once.
  {
    PngFileLoader loader;
    {
      CAnnoImageCache cache(loader);
      for (int i = 1; i <= kFileCount; ++i) cache.FindOrAdd(Key(i), i % 2 ? kOwnerA : kOwnerB);
      cache.DropOwner(kOwnerA);
      cache.FindOrAdd(Key(1), kOwnerB);
    }
    EXPECT_EQ(loader.LiveCount(), 0u);
    EXPECT_EQ(loader.Released().size(), static_cast<size_t>(kFileCount + 1));
  }
}

TEST_F(ImageCacheTest, ReleaseAll_LeavesAnEmptyCacheThatWorksOn) {
  AddFiles(1, 4, kOwnerA);
  cache_.ReleaseAll();
  EXPECT_EQ(cache_.Count(), 0u);
  EXPECT_FALSE(cache_.HasOwner(kOwnerA));
  EXPECT_EQ(loader_.LiveCount(), 0u);
  AddFiles(1, 1, kOwnerB);
  EXPECT_EQ(loader_.Loads(Key(1)), 2);
}

}  // namespace
