// The page's colour attribute: the background a page is shown on, 0xRRGGBBAA.
#include "wbsdk/src/data/wb_page.h"

namespace wbsdk::data {
namespace {

constexpr int32_t kPageColour = 17;
// What a page without a colour of its own reads as.
constexpr uint32_t kNoPageColour = 0xFFFFFFFFu;

}  // namespace

uint32_t CWBPage::GetAttr17(uint32_t& color) const {
  color = kNoPageColour;
  auto it = Attributes().find(kPageColour);
  if (it == Attributes().end()) return 6;
  if (!it->second) return 0;
  uint32_t value = 0;
  if (GetTypedAttr(kPageColour, value) != 0) return 2;
  color = value;
  return 0;
}

uint32_t CWBPage::SetAttr17(uint32_t color) {
  SetDirty(true);
  UpdateUint32Attr(kPageColour, color, true);
  return 0;
}

}  // namespace wbsdk::data
