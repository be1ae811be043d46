// Bundle paths and sibling-bundle loading over the file system, /proc/self/exe, dladdr and dlopen.
// Nothing here throws: file-system errors are answered as "not there".
#include "port/sys/bundle.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "port/tkb/logger.h"

namespace port::sys {
namespace {

constexpr char kLoggerName[] = "PORT";
constexpr char kSelfExecutableLink[] = "/proc/self/exe";

// The optional separates "never set" from "set to an empty path": an empty string stored here is
// still an override, so main_bundle_path returns it and does not fall back to the executable's
// folder.
struct MainBundleOverride {
  std::mutex mutex;
  std::optional<std::string> path;  // none: the running executable's folder
};

// Leaked on purpose: the path may be asked for while the process runs its exit handlers.
MainBundleOverride& main_bundle_override() {
  static auto* made = new MainBundleOverride;
  return *made;
}

// Stops at one character so that the root survives: "///" becomes "/", not an empty string.
void drop_trailing_slashes(std::string& path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
}

// "/x/whiteboard.bundle/" gives "whiteboard.bundle", because trailing slashes go first; without
// that the text after the last slash would be empty. "/" alone still gives an empty string.
std::string last_path_component(std::string path) {
  drop_trailing_slashes(path);
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string executable_folder() {
  std::error_code error;
  const std::filesystem::path executable =
      std::filesystem::read_symlink(kSelfExecutableLink, error);
  if (error) {
    tkb::logf(kLoggerName, tkb::log_level::warning,
              "[Bundle::main_bundle_path] %s cannot be read: %s", kSelfExecutableLink,
              error.message().c_str());
    return {};
  }
  return deleting_last_path_component(executable.string());
}

// Resolves a relative path against the working directory at the time of the call. If that fails,
// the path is passed on as given.
std::string absolute_path(const char* path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? std::string(path) : absolute.string();
}

// dlerror clears its message when read, so this is called once per failure, before any other dl
// call can replace the text.
std::string dl_error_text() {
  const char* text = dlerror();
  return text != nullptr ? text : "unknown error";
}

void report_load_failure(const std::string& reason, std::string* error) {
  tkb::logf(kLoggerName, tkb::log_level::warning, "[Bundle::load] %s", reason.c_str());
  if (error != nullptr) *error = reason;
}

}  // namespace

// Slashes are dropped before the cut and again after it: "/a//b/" becomes "/a//b", is cut at the
// last slash to "/a/", and ends as "/a".
std::string deleting_last_path_component(std::string_view path) {
  std::string result(path);
  drop_trailing_slashes(result);
  const size_t slash = result.rfind('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  result.resize(slash);
  drop_trailing_slashes(result);
  return result;
}

// The component's leading slashes go before the empty-path test, so "/c" joined to an empty path
// gives the relative "c". An empty component leaves a closing slash: "/a" gives "/a/".
std::string appending_path_component(std::string_view path, std::string_view component) {
  while (!component.empty() && component.front() == '/') component.remove_prefix(1);
  std::string result(path);
  if (result.empty()) return std::string(component);
  if (result.back() != '/') result += '/';
  result += component;
  return result;
}

bool file_exists_at_path(const std::string& path) {
  if (path.empty()) return false;
  std::error_code error;
  // With an error_code the call reports a failed query, such as a folder that may not be searched,
  // as false instead of throwing.
  return std::filesystem::exists(path, error);
}

std::string main_bundle_path() {
  MainBundleOverride& override_state = main_bundle_override();
  {
    // The lock covers only the copy of the override; the symlink is read after it is released.
    std::lock_guard<std::mutex> lock(override_state.mutex);
    if (override_state.path.has_value()) return *override_state.path;
  }
  return executable_folder();
}

std::string main_bundle_private_frameworks_path() {
  const std::string main = main_bundle_path();
  if (main.empty()) return {};
  return appending_path_component(main, kPrivateFrameworksFolder);
}

void set_main_bundle_path(std::string path) {
  MainBundleOverride& override_state = main_bundle_override();
  std::lock_guard<std::mutex> lock(override_state.mutex);
  override_state.path = std::move(path);
}

void reset_main_bundle_path() {
  MainBundleOverride& override_state = main_bundle_override();
  std::lock_guard<std::mutex> lock(override_state.mutex);
  override_state.path.reset();
}

std::string folder_of_code_containing(const void* address) {
  if (address == nullptr) return {};
  Dl_info info{};
  // dladdr returns 0 on failure, unlike most C calls. The file name is tested as well, since an
  // empty one would otherwise be resolved as a path.
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == '\0') {
    return {};
  }
  return deleting_last_path_component(absolute_path(info.dli_fname));
}

std::unique_ptr<Bundle> Bundle::bundle_with_path(std::string path) {
  std::error_code error;
  if (path.empty() || !std::filesystem::is_directory(path, error)) {
    tkb::logf(kLoggerName, tkb::log_level::warning, "[Bundle::bundle_with_path] no folder at %s",
              path.c_str());
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not reach it.
  return std::unique_ptr<Bundle>(new Bundle(std::move(path)));
}

Bundle::Bundle(std::string path) : path_(std::move(path)) {}

// dlclose may unmap the shared object, so no pointer into its code or data may be used once the
// Bundle is gone.
Bundle::~Bundle() {
  if (handle_ != nullptr) dlclose(handle_);
}

std::string Bundle::executable_path() const {
  std::string name = last_path_component(path_);
  const std::string_view extension(kBundleExtension);
  // The strict comparison keeps a folder named just ".bundle" from ending up with an empty name. A
  // folder without the extension keeps its full name: "/x/tools" gives "/x/tools/tools.so".
  if (name.size() > extension.size() && name.ends_with(extension)) {
    name.resize(name.size() - extension.size());
  }
  return appending_path_component(path_, name + kBundleExecutableExtension);
}

bool Bundle::load(std::string* error) {
  if (is_loaded()) return true;
  const std::string executable = executable_path();
  // RTLD_NOW makes unresolved symbols fail here and not in the middle of a later call. RTLD_LOCAL
  // keeps the look-up function, which has the same name in each bundle, out of the scope used to
  // resolve other libraries' symbols.
  void* handle = dlopen(executable.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    report_load_failure("cannot open " + executable + ": " + dl_error_text(), error);
    return false;
  }
  void* symbol = dlsym(handle, kBundleClassLookupSymbol);
  if (symbol == nullptr) {
    // The reason is built before dlclose, which could overwrite the pending dlerror text.
    report_load_failure(executable + " does not export " + kBundleClassLookupSymbol + ": " +
                            dl_error_text(),
                        error);
    dlclose(handle);
    return false;
  }
  // Both members are set only after both steps succeed, so is_loaded can test lookup_ alone and
  // the destructor never closes a handle twice.
  handle_ = handle;
  lookup_ = reinterpret_cast<BundleClassLookup>(symbol);
  return true;
}

void* Bundle::class_named(const char* name) const {
  if (lookup_ == nullptr || name == nullptr) return nullptr;
  return lookup_(name);
}

}  // namespace port::sys
