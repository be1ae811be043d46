// Where the whiteboard bundle is looked for, in order: the folder that holds the host's main
// bundle, then the main bundle's private frameworks. A bundle found in the first place that fails
// to load is not looked for in the second.
#include "engine/anno_bundle_loader.h"

#include <memory>
#include <mutex>
#include <string>

#include "engine/anno_log.h"

namespace {

using port::sys::Bundle;

std::mutex g_mutex;
Bundle* g_bundle = nullptr;  // owned; kept until the process ends (or a test reset)

std::string BundleBesideMainBundle() {
  const std::string main = port::sys::main_bundle_path();
  if (main.empty()) {
    ANNO_LOG_WARNING("[LoadWhiteboardBundle] the host's main bundle path is unknown");
    return {};
  }
  const std::string parent = port::sys::deleting_last_path_component(main);
  if (parent.empty()) {
    ANNO_LOG_WARNING("[LoadWhiteboardBundle] the main bundle %s has no parent folder",
                     main.c_str());
    return {};
  }
  return port::sys::appending_path_component(parent, kWhiteboardBundleName);
}

std::string BundleInPrivateFrameworks() {
  const std::string frameworks = port::sys::main_bundle_private_frameworks_path();
  if (frameworks.empty()) return {};
  return port::sys::appending_path_component(frameworks, kWhiteboardBundleName);
}

// The path of the bundle to load; empty (and logged) when there is none.
std::string FindWhiteboardBundle() {
  const std::string beside = BundleBesideMainBundle();
  if (beside.empty()) return {};
  if (port::sys::file_exists_at_path(beside)) return beside;
  const std::string inside = BundleInPrivateFrameworks();
  if (port::sys::file_exists_at_path(inside)) return inside;
  ANNO_LOG_WARNING("[LoadWhiteboardBundle] no %s at %s or %s", kWhiteboardBundleName,
                   beside.c_str(), inside.c_str());
  return {};
}

}  // namespace

bool LoadWhiteboardBundle() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_bundle != nullptr) return true;
  const std::string path = FindWhiteboardBundle();
  if (path.empty()) return false;
  std::unique_ptr<Bundle> bundle = Bundle::bundle_with_path(path);
  std::string error;
  if (bundle == nullptr || !bundle->load(&error)) {
    ANNO_LOG_WARNING("[LoadWhiteboardBundle] %s did not load: %s", path.c_str(),
                     bundle == nullptr ? "not a bundle folder" : error.c_str());
    return false;
  }
  g_bundle = bundle.release();
  return true;
}

Bundle* WhiteboardBundle() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_bundle;
}

void ResetWhiteboardBundleForTesting() {
  std::lock_guard<std::mutex> lock(g_mutex);
  delete g_bundle;
  g_bundle = nullptr;
}
