// The canvas window factory. Until the macOS window object exists the factory makes none.
#include "platform/mac/anno_window.h"

std::unique_ptr<CAnnoWindow> CreateAnnoWindow(const CAnnoAppSettings& /*settings*/) {
  return nullptr;
}
