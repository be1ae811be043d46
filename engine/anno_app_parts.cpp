// The built-in parts factory: the tool set, both views and the page menu.
#include "engine/anno_app_parts.h"

#include "anno/tools/anno_tool_set_impl.h"
#include "anno/view/anno_local_view_impl.h"
#include "anno/view/anno_remote_view_impl.h"
#include "platform/mac/anno_menu_mac.h"

namespace {

class CBuiltInPartsFactory final : public CAnnoAppPartsFactory {
 public:
  std::unique_ptr<CAnnoToolSet> CreateToolSet(const CAnnoAppSettings& settings) override {
    return std::make_unique<CAnnoToolSetImpl>(&settings);
  }
  std::unique_ptr<CAnnoLocalView> CreateLocalView(const CAnnoAppSettings& settings) override {
    return std::make_unique<CAnnoLocalViewImpl>(settings);
  }
  std::unique_ptr<CAnnoRemoteView> CreateRemoteView(const CAnnoAppSettings& settings) override {
    return std::make_unique<CAnnoRemoteViewImpl>(settings);
  }
  // The built-in local view hears the menu's clicks; another has no menu face.
  std::unique_ptr<CAnnoMenu> CreatePageMenu(CAnnoLocalView& view) override {
    return std::make_unique<CAnnoMenuMac>(dynamic_cast<CAnnoMenuObserver*>(&view));
  }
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
