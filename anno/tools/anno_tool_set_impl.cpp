// CAnnoToolSetImpl: building, formatting, rescaling and releasing an
// application's tools.
#include "anno/tools/anno_tool_set_impl.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "anno/tools/anno_tool_factory.h"
#include "anno/tools/anno_tool_format.h"
#include "engine/anno_log.h"

namespace {

constexpr float kFloatZero = 1e-6f;
// The codes of the straight-line and single-arrow tools.
constexpr int32_t kLineCodes[] = {11, 12, 20};

bool CountsAsZero(float value) { return value > -kFloatZero && value < kFloatZero; }

// An alpha within 0 to 1; one that is no number stays as it is.
float BoundedAlpha(float alpha) {
  return std::isnan(alpha) ? alpha : std::clamp(alpha, 0.0f, 1.0f);
}

}  // namespace

CAnnoToolSetImpl::CAnnoToolSetImpl(const CAnnoAppSettings* settings)
    : CAnnoToolSetImpl(settings, AnnoCreateTool) {}

CAnnoToolSetImpl::CAnnoToolSetImpl(const CAnnoAppSettings* settings, ToolMaker maker)
    : settings_(settings), maker_(std::move(maker)) {}

CAnnoToolSetImpl::~CAnnoToolSetImpl() { Clear(); }

uint32_t CAnnoToolSetImpl::CreateTools() {
  uint32_t result = 0;
  for (int32_t code = kAnnoFirstToolCode; code <= kAnnoLastToolCode; ++code) {
    if (tools_.contains(code)) continue;  // a set is filled once; keep what is there
    CAnnoTool* tool = maker_ ? maker_(code, settings_) : nullptr;
    if (tool == nullptr) continue;
    tool->AddRef();
    result |= tool->UpdateCursor();
    result |= tool->InitFormat();
    result |= tool->InitFlags();
    tools_.emplace(code, tool);
  }
  return result;
}

void CAnnoToolSetImpl::Clear() {
  // Emptied first so that a tool destroyed here never sees itself still filed.
  std::map<int32_t, CAnnoTool*> tools = std::exchange(tools_, {});
  // Tools built after this start at scale 1, and the next SetScale must reach them.
  current_scale_ = 1.0f;
  for (auto& [code, tool] : tools) {
    if (tool != nullptr) tool->ReleaseRef();
  }
}

CAnnoTool* CAnnoToolSetImpl::FindTool(int32_t code) {
  const auto it = tools_.find(code);
  return it == tools_.end() ? nullptr : it->second;
}

bool CAnnoToolSetImpl::IsWhiteboardApp() const {
  return settings_ != nullptr && settings_->mode == kAnnoModeWhiteboard;
}

bool CAnnoToolSetImpl::ForcesSolidLine(int32_t code) const {
  if (IsWhiteboardApp()) return false;
  for (int32_t line_code : kLineCodes) {
    if (code == line_code) return true;
  }
  return false;
}

uint32_t CAnnoToolSetImpl::SetToolFormat(int32_t code, const tagAnnoRect& size,
                                         const tagAnnoToolFormat& format) {
  if (code == kAnnoToolCodeIgnoredFormat) return 0;
  if (!AnnoIsToolCode(code)) return 1;
  CAnnoTool* tool = FindTool(code);
  if (tool == nullptr) return 1;
  tagAnnoToolFormat taken = format;  // the host's record stays as it is
  if (ForcesSolidLine(code)) taken.line.color_line.dash_style = 0;
  KeepWithinDrawableRange(code, taken);
  return tool->SetFormat(size, taken);
}

void CAnnoToolSetImpl::KeepWithinDrawableRange(int32_t code, tagAnnoToolFormat& format) {
  // Tools copy their format into the objects they make, and objects travel to the peers: what
  // no tool draws must not leave this side either. An alpha that is no number is the tool's to
  // refuse.
  tagAnnoColorLine& line = format.line.color_line;
  tagAnnoColorFill& fill = format.fill.color_fill;
  if (const float alpha = BoundedAlpha(line.alpha); alpha != line.alpha) {
    ANNO_LOG_WARNING("[CAnnoToolSet::SetToolFormat] tool %d: line alpha %g taken as %g", code,
                     static_cast<double>(line.alpha), static_cast<double>(alpha));
    line.alpha = alpha;
  }
  if (const float alpha = BoundedAlpha(fill.alpha); alpha != fill.alpha) {
    ANNO_LOG_WARNING("[CAnnoToolSet::SetToolFormat] tool %d: fill alpha %g taken as %g", code,
                     static_cast<double>(fill.alpha), static_cast<double>(alpha));
    fill.alpha = alpha;
  }
  if (line.width > kAnnoMaxHostLineWidth) {
    ANNO_LOG_WARNING("[CAnnoToolSet::SetToolFormat] tool %d: line width %u taken as %u", code,
                     line.width, kAnnoMaxHostLineWidth);
    line.width = kAnnoMaxHostLineWidth;
  }
}

void CAnnoToolSetImpl::UnscaleRect(int32_t code, tagAnnoRect& size, tagAnnoToolFormat& format) {
  if (!AnnoIsToolCode(code)) return;
  const CAnnoTool* tool = FindTool(code);
  if (tool != nullptr) tool->UnscaleRect(size, format);
}

uint32_t CAnnoToolSetImpl::RescaleTool(CAnnoTool& tool, float scale) {
  tagAnnoRect size{};
  tagAnnoToolFormat format = AnnoEmptyToolFormat();
  tool.UnscaleRect(size, format);
  uint32_t result = tool.SetToolScale(scale);
  result |= tool.SetScale(scale);
  result |= tool.SetFormat(size, format);
  return result;
}

uint32_t CAnnoToolSetImpl::SetScale(float scale) {
  if (!std::isfinite(scale) || CountsAsZero(scale)) return 1;
  if (CountsAsZero(scale - current_scale_)) return 0;
  if (tools_.empty()) return 0;
  uint32_t result = 0;
  for (auto& [code, tool] : tools_) {
    result |= tool == nullptr ? 1 : RescaleTool(*tool, scale);
  }
  current_scale_ = scale;
  return result;
}
