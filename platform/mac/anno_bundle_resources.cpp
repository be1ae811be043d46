// Finding the plug-in's bundle from its own code and loading PNG resources from it.
#include "platform/mac/anno_bundle_resources.h"

#include <mutex>

#include "engine/anno_log.h"
#include "port/gfx/png_codec.h"
#include "port/sys/bundle.h"

namespace {

// Guards only g_path_for_testing; the found path is a function-local static, which the language
// initialises once even when threads race for it.
std::mutex g_mutex;
std::string g_path_for_testing;  // empty: the one found

// Any function of the engine's own code tells which shared object (or executable) holds it.
const std::string& FoundBundlePath() {
  // The result of the first search is kept even when it is empty, so a failure is logged once and
  // not tried again.
  static const std::string path = [] {
    const std::string found =
        port::sys::folder_of_code_containing(reinterpret_cast<const void*>(&AnnoBundlePath));
    if (found.empty()) ANNO_LOG_WARNING("[AnnoBundlePath] the plug-in's folder is unknown");
    return found;
  }();
  return path;
}

// An empty string passes, which lets AnnoResourcePath take a resource without a type; dots inside
// a longer name pass too.
bool StaysInResourceFolder(std::string_view name) {
  return name.find('/') == std::string_view::npos && name != "." && name != "..";
}

}  // namespace

std::string AnnoBundlePath() {
  {
    // The block gives the lock back before FoundBundlePath runs, so the search and its warning
    // happen outside it.
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_path_for_testing.empty()) return g_path_for_testing;
  }
  return FoundBundlePath();
}

std::string AnnoResourcePath(std::string_view name, std::string_view type) {
  if (name.empty()) return {};
  if (!StaysInResourceFolder(name) || !StaysInResourceFolder(type)) {
    // A string_view need not end in a zero byte, so the length is passed with the pointer.
    ANNO_LOG_WARNING("[AnnoResourcePath] refused resource name %.*s",
                     static_cast<int>(name.size()), name.data());
    return {};
  }
  const std::string bundle = AnnoBundlePath();
  if (bundle.empty()) return {};
  std::string file(name);
  // Name "cursor" with type "png" gives "cursor.png"; an empty type adds no dot.
  if (!type.empty()) file.append(".").append(type);
  const std::string path = port::sys::appending_path_component(
      port::sys::appending_path_component(bundle, kAnnoResourcesFolder), file);
  return port::sys::file_exists_at_path(path) ? path : std::string();
}

std::optional<port::gfx::Image> AnnoImage(std::string_view name) {
  const std::string path = AnnoResourcePath(name, kAnnoPngType);
  if (path.empty()) return std::nullopt;
  std::optional<port::gfx::Image> image = port::gfx::read_png_file(path);
  if (!image.has_value()) ANNO_LOG_WARNING("[AnnoImage] %s is no readable PNG", path.c_str());
  return image;
}

void SetAnnoBundlePathForTesting(std::string path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_path_for_testing = std::move(path);
}
