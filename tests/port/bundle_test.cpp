// Bundles: the path rules, the host's main bundle and its private frameworks, the folder of loaded
// code, and loading the test bundles (and broken ones) with their classes looked up by name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "port/sys/bundle.h"
#include "port/test/port_test.h"
#include "tests/port/test_bundle/test_bundle_class.h"

namespace {

namespace fs = std::filesystem;
using port::sys::Bundle;

// ANNO_TEST_BUNDLES_DIR has to be defined by the build as a string literal. This constant stays
// above the two below, because they are built from it at start-up and a file's globals are
// initialised in the order they are written.
const std::string kBundlesDir = ANNO_TEST_BUNDLES_DIR;
const std::string kBesideBundle = kBundlesDir + "/beside/whiteboard.bundle";
const std::string kNoLookupBundle = kBundlesDir + "/no_lookup/whiteboard.bundle";

// Resolves symbolic links, dots and doubled slashes, so that two spellings of one folder compare
// equal. The path must exist: fs::canonical throws otherwise, which fails the test.
std::string canonical(const std::string& path) { return fs::canonical(path).string(); }

// A fresh folder under the test temp folder, removed with everything in it afterwards.
class ScratchFolder {
 public:
  // The process id keeps test processes running side by side apart. Within one process the name
  // does that, so two live objects must not share one: the second would delete the first one's
  // files.
  explicit ScratchFolder(const std::string& name)
      : path_(testing::TempDir() + "bundle_test_" + std::to_string(getpid()) + "_" + name) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchFolder() {
    // The overload taking an error code does not throw on a file system error; an exception
    // leaving a destructor would end the whole test run.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // A copy would remove the same folder a second time, and while the other object still uses it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string make_folder(const std::string& relative) const {
    const std::string folder = path_ + "/" + relative;
    fs::create_directories(folder);
    return folder;
  }
  void write_file(const std::string& relative, const std::string& content) const {
    // The temporary stream is closed at the end of this statement, so the content can be read back
    // as soon as the method returns. Parent folders are not created here: make_folder has to come
    // first for a nested path.
    std::ofstream(path_ + "/" + relative, std::ios::binary) << content;
  }

 private:
  std::string path_;
};

const TestBundleClass* as_test_class(void* handle) {
  // The cast is unchecked, so the handle must be one that class_named returned from a test bundle.
  return static_cast<const TestBundleClass*>(handle);
}

class BundleTest : public port::test::PortTest {
 protected:
  void TearDown() override {
    // The main bundle path belongs to the whole process. Resetting it here, and not at the end of
    // a test body, undoes a changed path even when an assertion leaves the test early.
    port::sys::reset_main_bundle_path();
    PortTest::TearDown();
  }
};

TEST(BundlePaths, DeletingTheLastComponentFollowsThePlatformRules) {
  // A trailing slash does not count as a component: "/a/b/" loses "b" and gives "/a". The root
  // stays the root, while a single relative name leaves the empty string and not "/".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/a/b/c", "/a/b"}, {"/a/b/", "/a"}, {"/a//b", "/a"}, {"/a", "/"}, {"/", "/"},
      {"//a", "/"},       {"a/b", "a"},    {"a", ""},       {"", ""},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(port::sys::deleting_last_path_component(path), expected) << path;
  }
}

TEST(BundlePaths, AppendingPutsExactlyOneSlashBetween) {
  struct Case {
    std::string path;
    std::string component;
    std::string expected;
  };
  // A slash on either side is not doubled, and an empty path gets none at all: "" and "b" give
  // "b", which stays relative instead of becoming "/b".
  const std::vector<Case> cases = {
      {"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"}, {"/", "b", "/b"},
      {"", "b", "b"},      {"/a", "/b", "/a/b"}, {"a", "b.bundle", "a/b.bundle"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(port::sys::appending_path_component(c.path, c.component), c.expected)
        << c.path << " + " << c.component;
  }
}

TEST(BundlePaths, FileExistsForFilesAndFoldersOnly) {
  ScratchFolder scratch("exists");
  scratch.write_file("file", "x");
  EXPECT_TRUE(port::sys::file_exists_at_path(scratch.path()));
  EXPECT_TRUE(port::sys::file_exists_at_path(scratch.path() + "/file"));
  EXPECT_FALSE(port::sys::file_exists_at_path(scratch.path() + "/missing"));
  EXPECT_FALSE(port::sys::file_exists_at_path(""));
}

TEST_F(BundleTest, MainBundleIsTheFolderOfTheRunningExecutable) {
  EXPECT_EQ(canonical(port::sys::main_bundle_path()), canonical(ANNO_PORT_TESTS_DIR));
  EXPECT_EQ(port::sys::main_bundle_private_frameworks_path(),
            port::sys::main_bundle_path() + "/Frameworks");
}

TEST_F(BundleTest, MainBundleCanBeSetAndReset) {
  port::sys::set_main_bundle_path("/opt/host/bin");
  EXPECT_EQ(port::sys::main_bundle_path(), "/opt/host/bin");
  EXPECT_EQ(port::sys::main_bundle_private_frameworks_path(), "/opt/host/bin/Frameworks");

  // An empty path is a value of its own and does not bring the default back; only the reset does.
  // The frameworks path is then empty too, not "/Frameworks" at the root of the disk.
  port::sys::set_main_bundle_path("");
  EXPECT_EQ(port::sys::main_bundle_path(), "");
  EXPECT_EQ(port::sys::main_bundle_private_frameworks_path(), "");

  port::sys::reset_main_bundle_path();
  EXPECT_EQ(canonical(port::sys::main_bundle_path()), canonical(ANNO_PORT_TESTS_DIR));
}

TEST_F(BundleTest, CodeFolderIsFoundForLoadedCodeOnly) {
  // The address of any function in the port library would do; it only has to lie inside that
  // library's loaded code.
  const auto* port_code = reinterpret_cast<const void*>(&port::sys::main_bundle_path);
  const std::string port_folder = port::sys::folder_of_code_containing(port_code);
  // An empty folder has to stop the test, or the next check would look for "/libannoport.so" in
  // the root.
  ASSERT_FALSE(port_folder.empty());
  EXPECT_TRUE(fs::exists(port_folder + "/libannoport.so")) << port_folder;

  // A valid address that belongs to no loaded library or executable, unlike the null pointer tried
  // after it.
  int on_the_stack = 0;
  EXPECT_EQ(port::sys::folder_of_code_containing(&on_the_stack), "");
  EXPECT_EQ(port::sys::folder_of_code_containing(nullptr), "");
}

TEST_F(BundleTest, ABundleNeedsAFolder) {
  ScratchFolder scratch("folder");
  scratch.write_file("plain.bundle", "not a folder");
  EXPECT_EQ(Bundle::bundle_with_path(scratch.path() + "/missing.bundle"), nullptr);
  EXPECT_EQ(Bundle::bundle_with_path(scratch.path() + "/plain.bundle"), nullptr);
  EXPECT_EQ(Bundle::bundle_with_path(""), nullptr);
  // One log check serves all three calls, so it shows that at least one of them logged the
  // message.
  EXPECT_TRUE(logs().contains("[Bundle::bundle_with_path] no folder at"));
}

TEST_F(BundleTest, CodeIsNamedAfterTheBundleFolder) {
  ScratchFolder scratch("names");
  const std::string whiteboard = scratch.make_folder("whiteboard.bundle");
  const std::string plain = scratch.make_folder("plain");
  EXPECT_EQ(Bundle::bundle_with_path(whiteboard)->executable_path(),
            whiteboard + "/whiteboard.so");
  // With the slash at the end the name still comes from "whiteboard.bundle", and the result holds
  // no doubled slash.
  EXPECT_EQ(Bundle::bundle_with_path(whiteboard + "/")->executable_path(),
            whiteboard + "/whiteboard.so");
  // There is no extension to strip here, so the whole folder name becomes the name of the code.
  EXPECT_EQ(Bundle::bundle_with_path(plain)->executable_path(), plain + "/plain.so");
}

TEST_F(BundleTest, LoadedBundleAnswersItsClassFromItsOwnCode) {
  std::unique_ptr<Bundle> bundle = Bundle::bundle_with_path(kBesideBundle);
  ASSERT_NE(bundle, nullptr);
  EXPECT_FALSE(bundle->is_loaded());
  EXPECT_EQ(bundle->class_named("WBBridge"), nullptr);  // nothing before loading

  std::string error;
  ASSERT_TRUE(bundle->load(&error)) << error;
  EXPECT_TRUE(bundle->is_loaded());
  EXPECT_TRUE(bundle->load());  // loading again changes nothing

  void* bridge = bundle->class_named("WBBridge");
  ASSERT_NE(bridge, nullptr);
  EXPECT_STREQ(as_test_class(bridge)->name, "WBBridge");
  EXPECT_STREQ(as_test_class(bridge)->place, "beside");
  // The handle points into the loaded library itself, so its address tells which file answered.
  // This would expose a class of the same name coming from some other loaded bundle.
  EXPECT_EQ(canonical(port::sys::folder_of_code_containing(bridge)), canonical(kBesideBundle));

  // The name has to match as a whole: a known name with one more letter finds nothing.
  EXPECT_EQ(bundle->class_named("WBBridgeX"), nullptr);
  EXPECT_EQ(bundle->class_named(""), nullptr);
  EXPECT_EQ(bundle->class_named(nullptr), nullptr);
}

TEST_F(BundleTest, BrokenBundlesFailToLoadWithTheirReason) {
  ScratchFolder scratch("broken");
  scratch.make_folder("empty.bundle");
  scratch.make_folder("garbage.bundle");
  // The file carries the name the bundle derives from its folder, garbage.bundle to garbage.so, so
  // that loading finds it and fails on its content. In empty.bundle the file itself is missing.
  scratch.write_file("garbage.bundle/garbage.so", "this is not a shared object");

  struct Case {
    const char* name;
    std::string path;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"code without the class look-up", kNoLookupBundle, "does not export anno_bundle_class"},
      {"no code at all", scratch.path() + "/empty.bundle", "cannot open"},
      {"code that is no shared object", scratch.path() + "/garbage.bundle", "cannot open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two of the cases expect the same reason, "cannot open". Without clearing, the log of the
    // earlier one would satisfy the check for the later one.
    logs().clear();
    std::unique_ptr<Bundle> bundle = Bundle::bundle_with_path(c.path);
    ASSERT_NE(bundle, nullptr);
    for (int attempt = 0; attempt < 2; ++attempt) {  // a failure keeps nothing: it tries again
      std::string error;
      EXPECT_FALSE(bundle->load(&error));
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
      EXPECT_FALSE(bundle->is_loaded());
      EXPECT_EQ(bundle->class_named("WBBridge"), nullptr);
    }
    EXPECT_TRUE(logs().contains(std::string("W PORT [Bundle::load] ")));
    EXPECT_TRUE(logs().contains(c.reason));
    EXPECT_FALSE(bundle->load());  // without an error slot too
  }
}

}  // namespace
