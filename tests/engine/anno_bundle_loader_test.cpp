// The whiteboard bundle loader: where it looks, that only a loaded bundle is kept, that a missing
// or broken bundle is logged and looked for again, and that concurrent first calls load once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/anno_bundle_loader.h"
#include "port/sys/bundle.h"
#include "port/test/port_test.h"
#include "tests/port/test_bundle/test_bundle_class.h"

namespace {

namespace fs = std::filesystem;

const std::string kBundlesDir = ANNO_TEST_BUNDLES_DIR;
const std::string kBuiltFrameworksBundle =
    kBundlesDir + "/fallback/Host/Frameworks/whiteboard.bundle";
const std::string kBuiltNoLookupBundle = kBundlesDir + "/no_lookup/whiteboard.bundle";

std::string Canonical(const std::string& path) { return fs::canonical(path).string(); }

// A fresh folder for laying out a host, removed afterwards.
class ScratchHost {
 public:
  explicit ScratchHost(const std::string& name)
      : root_(testing::TempDir() + "loader_test_" + std::to_string(getpid()) + "_" + name) {
    fs::remove_all(root_);
    fs::create_directories(MainBundle());
  }
  ~ScratchHost() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  ScratchHost(const ScratchHost&) = delete;
  ScratchHost& operator=(const ScratchHost&) = delete;

  std::string MainBundle() const { return root_ + "/Host"; }
  std::string Beside() const { return root_ + "/whiteboard.bundle"; }
  std::string InFrameworks() const { return MainBundle() + "/Frameworks/whiteboard.bundle"; }
  // Puts a link to one of the built test bundles at place.
  static void Link(const std::string& place, const std::string& built_bundle) {
    fs::create_directories(fs::path(place).parent_path());
    fs::create_directory_symlink(built_bundle, place);
  }

 private:
  std::string root_;
};

const TestBundleClass* BridgeClass() {
  port::sys::Bundle* bundle = WhiteboardBundle();
  if (bundle == nullptr) return nullptr;
  return static_cast<const TestBundleClass*>(bundle->class_named(kWhiteboardBridgeClassName));
}

class BundleLoaderTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    ResetWhiteboardBundleForTesting();
  }
  void TearDown() override {
    ResetWhiteboardBundleForTesting();
    port::sys::reset_main_bundle_path();
    PortTest::TearDown();
  }
};

TEST_F(BundleLoaderTest, FindsTheBundleBesideTheMainBundle) {
  port::sys::set_main_bundle_path(kBundlesDir + "/beside/Host");
  ASSERT_TRUE(LoadWhiteboardBundle());
  ASSERT_NE(WhiteboardBundle(), nullptr);
  EXPECT_EQ(WhiteboardBundle()->bundle_path(), kBundlesDir + "/beside/whiteboard.bundle");
  ASSERT_NE(BridgeClass(), nullptr);
  EXPECT_STREQ(BridgeClass()->name, "WBBridge");
  EXPECT_STREQ(BridgeClass()->place, "beside");
}

TEST_F(BundleLoaderTest, FallsBackToThePrivateFrameworks) {
  port::sys::set_main_bundle_path(kBundlesDir + "/fallback/Host");
  ASSERT_TRUE(LoadWhiteboardBundle());
  ASSERT_NE(WhiteboardBundle(), nullptr);
  EXPECT_EQ(WhiteboardBundle()->bundle_path(),
            kBundlesDir + "/fallback/Host/Frameworks/whiteboard.bundle");
  ASSERT_NE(BridgeClass(), nullptr);
  EXPECT_STREQ(BridgeClass()->place, "frameworks");
}

TEST_F(BundleLoaderTest, KeepsTheFirstLoadedBundle) {
  port::sys::set_main_bundle_path(kBundlesDir + "/beside/Host");
  ASSERT_TRUE(LoadWhiteboardBundle());
  port::sys::Bundle* first = WhiteboardBundle();

  port::sys::set_main_bundle_path(kBundlesDir + "/fallback/Host");
  EXPECT_TRUE(LoadWhiteboardBundle());
  EXPECT_EQ(WhiteboardBundle(), first);
  EXPECT_STREQ(BridgeClass()->place, "beside");
}

TEST_F(BundleLoaderTest, AMissingBundleIsLoggedNotKeptAndLookedForAgain) {
  ScratchHost host("missing");
  port::sys::set_main_bundle_path(host.MainBundle());

  EXPECT_FALSE(LoadWhiteboardBundle());
  EXPECT_EQ(WhiteboardBundle(), nullptr);
  EXPECT_TRUE(logs().contains("[LoadWhiteboardBundle] no whiteboard.bundle at " + host.Beside() +
                              " or " + host.InFrameworks()));

  ScratchHost::Link(host.InFrameworks(), kBuiltFrameworksBundle);
  ASSERT_TRUE(LoadWhiteboardBundle());
  EXPECT_EQ(WhiteboardBundle()->bundle_path(), host.InFrameworks());
  EXPECT_STREQ(BridgeClass()->place, "frameworks");
}

TEST_F(BundleLoaderTest, ABrokenBundleBesideIsLoggedAndNotReplacedByTheFrameworksCopy) {
  ScratchHost host("broken");
  ScratchHost::Link(host.Beside(), kBuiltNoLookupBundle);
  ScratchHost::Link(host.InFrameworks(), kBuiltFrameworksBundle);
  port::sys::set_main_bundle_path(host.MainBundle());

  EXPECT_FALSE(LoadWhiteboardBundle());
  EXPECT_EQ(WhiteboardBundle(), nullptr);
  EXPECT_TRUE(logs().contains("does not export anno_bundle_class"));
  EXPECT_TRUE(logs().contains("[LoadWhiteboardBundle] " + host.Beside() + " did not load"));

  // Once the broken copy is gone the next call finds the other.
  fs::remove(host.Beside());
  ASSERT_TRUE(LoadWhiteboardBundle());
  EXPECT_EQ(WhiteboardBundle()->bundle_path(), host.InFrameworks());
}

TEST_F(BundleLoaderTest, ABundleThatIsNoFolderIsLoggedAndNotKept) {
  ScratchHost host("file");
  { std::ofstream(host.Beside()) << "not a folder"; }
  port::sys::set_main_bundle_path(host.MainBundle());
  EXPECT_FALSE(LoadWhiteboardBundle());
  EXPECT_EQ(WhiteboardBundle(), nullptr);
  EXPECT_TRUE(logs().contains("not a bundle folder"));
}

TEST_F(BundleLoaderTest, MainBundlePathsWithoutAParentFindNothing) {
  struct Case {
    const char* main_bundle;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"", "the host's main bundle path is unknown"},
      {"Host", "the main bundle Host has no parent folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.main_bundle);
    port::sys::set_main_bundle_path(c.main_bundle);
    EXPECT_FALSE(LoadWhiteboardBundle());
    EXPECT_EQ(WhiteboardBundle(), nullptr);
    EXPECT_TRUE(logs().contains(c.logged));
  }
}

TEST_F(BundleLoaderTest, ConcurrentFirstCallsLoadOneBundle) {
  port::sys::set_main_bundle_path(kBundlesDir + "/beside/Host");
  constexpr int kThreads = 8;
  std::vector<port::sys::Bundle*> seen(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&seen, i] {
      if (LoadWhiteboardBundle()) seen[i] = WhiteboardBundle();
    });
  }
  for (std::thread& thread : threads) thread.join();
  ASSERT_NE(seen[0], nullptr);
  for (port::sys::Bundle* bundle : seen) EXPECT_EQ(bundle, seen[0]);
}

TEST_F(BundleLoaderTest, TheBridgeClassComesFromTheLoadedBundlesCode) {
  port::sys::set_main_bundle_path(kBundlesDir + "/beside/Host");
  ASSERT_TRUE(LoadWhiteboardBundle());
  const void* bridge = BridgeClass();
  ASSERT_NE(bridge, nullptr);
  EXPECT_EQ(Canonical(port::sys::folder_of_code_containing(bridge)),
            Canonical(WhiteboardBundle()->bundle_path()));
}

}  // namespace
