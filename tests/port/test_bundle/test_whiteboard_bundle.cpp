// A stand-in for the whiteboard bundle: it presents the one class "WBBridge", whose handle is the
// address of a record inside this shared object, so a test can tell which copy answered.
#include <cstring>

#include "tests/port/test_bundle/test_bundle_class.h"

namespace {

constexpr char kBridgeClassName[] = "WBBridge";
constinit TestBundleClass bridge_class{kBridgeClassName, ANNO_TEST_BUNDLE_PLACE};

}  // namespace

extern "C" __attribute__((visibility("default"))) void* anno_bundle_class(const char* name) {
  if (name == nullptr || std::strcmp(name, kBridgeClassName) != 0) return nullptr;
  return &bridge_class;
}
