// Bundles on Linux: the host's main bundle folder, the folder of a piece of loaded code, and
// sibling bundles opened with dlopen whose classes are looked up by name.
//
// A bundle is a folder "<name>.bundle" that holds its code as the shared object "<name>.so"
// (whiteboard.bundle/whiteboard.so). The shared object exports one C function,
//   extern "C" void* anno_bundle_class(const char* name);
// which answers the opaque class registered under name, or null when it has none.
//
// The host's main bundle is the folder that holds its executable (found from /proc/self/exe);
// its private frameworks live in "<main bundle>/Frameworks".
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace port::sys {

inline constexpr char kBundleClassLookupSymbol[] = "anno_bundle_class";
inline constexpr char kBundleExtension[] = ".bundle";
inline constexpr char kBundleExecutableExtension[] = ".so";
inline constexpr char kPrivateFrameworksFolder[] = "Frameworks";

using BundleClassLookup = void* (*)(const char* name);

// ---- Paths, with the platform's string rules ------------------------------------------------

// "/a/b/c" gives "/a/b", "/a/b/" gives "/a", "/a" gives "/", "/" gives "/", "a" gives "".
std::string deleting_last_path_component(std::string_view path);
// Joins with exactly one "/" between path and component; an empty path gives the component.
std::string appending_path_component(std::string_view path, std::string_view component);
// True when anything (file, folder, link to an existing target) is at path.
bool file_exists_at_path(const std::string& path);

// The host's main bundle folder; empty when it cannot be found.
std::string main_bundle_path();
// "<main bundle>/Frameworks"; empty when the main bundle path is empty.
std::string main_bundle_private_frameworks_path();
// Hosts and tests: replace the main bundle folder (an empty path means "none"); reset goes back
// to the folder of the running executable.
void set_main_bundle_path(std::string path);
void reset_main_bundle_path();

// The folder of the shared object (or executable) whose code or data holds address, found with
// dladdr; empty when the address lies in none.
std::string folder_of_code_containing(const void* address);

// ---- Bundles -------------------------------------------------------------------------------

class Bundle {
 public:
  // The bundle in the folder at path; null (and logged) when no folder is there.
  static std::unique_ptr<Bundle> bundle_with_path(std::string path);

  // Unloads the code, if it was loaded.
  ~Bundle();
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;

  const std::string& bundle_path() const { return path_; }
  // "<bundle>/<name>.so", name being the folder's name without ".bundle".
  std::string executable_path() const;
  bool is_loaded() const { return lookup_ != nullptr; }

  // Opens the bundle's code and finds its class look-up. True only when both succeed (also when
  // already loaded); otherwise the reason is logged, written to error when given, and nothing is
  // kept, so that a later call tries again.
  bool load(std::string* error = nullptr);

  // The class registered under name; null when not loaded, for a null name or an unknown class.
  void* class_named(const char* name) const;

 private:
  explicit Bundle(std::string path);

  std::string path_;
  void* handle_ = nullptr;              // owned: the dlopen handle, closed by the destructor
  BundleClassLookup lookup_ = nullptr;  // inside handle_'s code
};

}  // namespace port::sys
