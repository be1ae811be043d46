// CAnnoToolSetImpl: the tool set of an application, one tool per tool-type code
// built by the tool factory, holding one reference on each, and carrying host
// formats and the display scale to them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "anno/tools/anno_tool.h"
#include "anno/tools/anno_tool_set.h"
#include "engine/anno_app_settings.h"

class CAnnoToolSetImpl final : public CAnnoToolSet {
 public:
  // Makes the tool of a code (no reference taken) or null; the default is
  // AnnoCreateTool.
  using ToolMaker = std::function<CAnnoTool*(int32_t code, const CAnnoAppSettings* settings)>;

  // settings is not owned and may be null (the classic family is built then).
  explicit CAnnoToolSetImpl(const CAnnoAppSettings* settings);
  CAnnoToolSetImpl(const CAnnoAppSettings* settings, ToolMaker maker);
  ~CAnnoToolSetImpl() override;
  CAnnoToolSetImpl(const CAnnoToolSetImpl&) = delete;
  CAnnoToolSetImpl& operator=(const CAnnoToolSetImpl&) = delete;

  uint32_t CreateTools() override;
  void Clear() override;
  CAnnoTool* FindTool(int32_t code) override;
  uint32_t SetToolFormat(int32_t code, const tagAnnoRect& size,
                         const tagAnnoToolFormat& format) override;
  void UnscaleRect(int32_t code, tagAnnoRect& size, tagAnnoToolFormat& format) override;
  uint32_t SetScale(float scale) override;

  size_t ToolCount() const { return tools_.size(); }
  float CurrentScale() const { return current_scale_; }

 private:
  bool IsWhiteboardApp() const;
  // Classic lines and single arrows are always solid.
  bool ForcesSolidLine(int32_t code) const;
  static uint32_t RescaleTool(CAnnoTool& tool, float scale);
  // Alphas within 0 to 1 and the line width up to kAnnoMaxHostLineWidth, each change logged.
  static void KeepWithinDrawableRange(int32_t code, tagAnnoToolFormat& format);

  std::map<int32_t, CAnnoTool*> tools_;  // one reference held on each
  const CAnnoAppSettings* settings_;     // not owned
  ToolMaker maker_;
  float current_scale_ = 1.0f;
};
