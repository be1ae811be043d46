// The built-in parts factory: no views, tool set or page menu exist in this build yet.
#include "engine/anno_app_parts.h"

namespace {

class CBuiltInPartsFactory final : public CAnnoAppPartsFactory {
 public:
  std::unique_ptr<CAnnoToolSet> CreateToolSet(const CAnnoAppSettings&) override { return nullptr; }
  std::unique_ptr<CAnnoLocalView> CreateLocalView(const CAnnoAppSettings&) override {
    return nullptr;
  }
  std::unique_ptr<CAnnoRemoteView> CreateRemoteView(const CAnnoAppSettings&) override {
    return nullptr;
  }
  std::unique_ptr<CAnnoMenu> CreatePageMenu(CAnnoLocalView&) override { return nullptr; }
  // This port has no system-wide input monitoring to refuse, so the process counts as trusted.
  bool IsAccessibilityTrusted(bool) override { return true; }
  // There is no rich-text input yet.
  void ClearTextInputOwner() override {}
};

CBuiltInPartsFactory g_built_in_parts;
CAnnoAppPartsFactory* g_parts = &g_built_in_parts;

}  // namespace

CAnnoAppPartsFactory& AnnoAppPartsFactory() { return *g_parts; }

void SetAnnoAppPartsFactory(CAnnoAppPartsFactory* factory) {
  g_parts = factory != nullptr ? factory : &g_built_in_parts;
}
