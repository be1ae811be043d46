// CAnnoMultiTool: several pointers drawing at once with one pen type. Each drawing pointer gets an
// inner pen of its own from a small pool; the multi tool is the inner pens' owner, keeps the
// strokes they finish, and hands them to its own owner together once the last pointer has lifted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_tool.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_ref_ptr.h"

// Tool types 28 (smooth pens), 29 (white pens), 30 (thickness pens) and 34 (shape-detecting
// pens). Results: 0 success, 1 without owner, for a refused pointer or event, or without the
// feedback layer where it is redrawn; results of several steps are ORed. Main thread only.
class CAnnoMultiTool final : public CAnnoTool, public CAnnoCmdObserver {
 public:
  // At most this many pointers draw at the same time; a further one is refused.
  static constexpr size_t kPoolLimit = 10;

  CAnnoMultiTool(uint32_t tool_type, const CAnnoAppSettings* settings);
  // Drops the collected strokes, the pointers and the inner pens.
  ~CAnnoMultiTool() override;
  CAnnoMultiTool(const CAnnoMultiTool&) = delete;
  CAnnoMultiTool& operator=(const CAnnoMultiTool&) = delete;

  // A solid round line: white and 32 wide for type 29, else red and 2 wide (host units).
  uint32_t InitFormat() override;
  // Takes pointer messages itself; types 28 to 30 clear the feedback layer after the last
  // pointer when the local user shares, type 34 redraws it after every finished stroke.
  uint32_t InitFlags() override;
  uint32_t Activate() override;
  // Hands over what was finished and drops the pointers still drawing (their strokes with them).
  uint32_t Deactivate() override;
  // As Deactivate, while the pens keep their owner: a pointer that never lifted gives up its pen.
  uint32_t Reset() override;
  // Mouse and key messages are not the multi tool's: nothing is handled.
  uint32_t HandleMessage(const AnnoToolMessage& message, bool& handled) override;
  // One pointer's event, passed to the inner pen that pointer draws with.
  uint32_t HandlePointerMessage(const AnnoPointerEvent& event, bool& handled) override;
  // Every inner pen takes the new format, and the new scale.
  uint32_t OnFormatChanged(const tagAnnoRect& size, const tagAnnoToolFormat& format) override;
  uint32_t SetScale(float scale) override;

  // ---- The inner pens' owner: finished strokes are kept, the rest goes to the real owner ----
  uint32_t OnCmd(uint32_t command, void* parameter, bool& handled) override;
  uint32_t OnNotify(uint32_t code, uint32_t parameter, uintptr_t value) override;
  CAnnoRefPtr<CAnnoObj> CreateObj(uint32_t object_type) override;
  CAnnoLayer* CreateLayer(const tagAnnoLayerDesc& desc) override;
  void* GetWindowHandle() override;
  tagAnnoWindow GetViewTransform() override;
  CAnnoLayer* GetLayer(uint32_t layer_number, uint32_t layer_id) override;
  CAnnoNameTag* GetNameTag(uint32_t user_id) override;
  tagAnnoOwnerInfo QueryInfo() override;
  tagAnnoOwnerInfo QueryInfoEx(bool flag) override;
  void DocToView(tagAnnoPoint& point) override;
  // The inner pens never ask it; nothing is converted.
  void ViewToDoc(tagAnnoPoint& point) override;

  size_t PoolSize() const { return pool_.size(); }
  size_t ActivePointers() const { return active_.size(); }
  size_t CollectedObjects() const { return collected_.size(); }
  // The inner pen drawing for the pointer, or null.
  CAnnoTool* ActiveTool(uint32_t pointer_id) const;

 private:
  // The pen for a pointer: its own, an idle one of the pool, or a new one while the pool is not
  // full; null when the pointer is refused.
  CAnnoTool* ToolForPointer(uint32_t pointer_id, uint32_t& result);
  CAnnoRefPtr<CAnnoTool> NewInnerTool(uint32_t& result);
  // The pointer's pen went idle: the pointer leaves, and the feedback layer follows.
  uint32_t FinishPointer(uint32_t pointer_id);
  // The active pens' tracks and the collected strokes, on a cleared feedback layer.
  uint32_t RedrawFeedback();
  uint32_t HandOverCollected();
  // Cancels the pens of pointers still drawing and lets them go from the pool.
  uint32_t DropActivePointers();
  uint32_t UpdateOwnDrawingState();

  std::vector<CAnnoRefPtr<CAnnoTool>> pool_;           // every inner pen made, in order made
  std::map<uint32_t, CAnnoRefPtr<CAnnoTool>> active_;  // pointer id to the pen it draws with
  std::vector<CAnnoRefPtr<CAnnoObj>> collected_;       // finished strokes, in finish order
};
