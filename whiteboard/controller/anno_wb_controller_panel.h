// Where the bundle's object panel shows itself beside an object, and the panel call that carries
// that place: shared by the selection report and the text-editing notice.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/mac/anno_wb_bridge_proxy.h"
#include "whiteboard/objs/dc_obj.h"

namespace anno_wb_panel {

// left, top, right, bottom as the bundle's four floats.
using PanelRect = std::array<float, 4>;

// The object's decorated box in view coordinates (scaled, then moved by the offset). All zero for
// a box the transform cannot map.
PanelRect ScreenRect(const CDCObj& obj, const float (&offset)[2], float scale);

// The panel operation with the rectangle and, when given, one more word (a record's address or a
// value).
void CallPanel(AnnoWBBridgeObject* panel, uint32_t op, const PanelRect& rect,
               std::optional<uint64_t> word = std::nullopt);

}  // namespace anno_wb_panel
