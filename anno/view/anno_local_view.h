// CAnnoLocalView: the view the local participant draws in. It feeds the current tool, draws the
// document into its layers, and owns its canvas window, page menu, name tags and file saver,
// which its application tears down in order when it stops.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "anno/anno_engine.h"
#include "anno/doc/anno_doc_observer.h"
#include "anno/tools/anno_tool.h"
#include "anno/view/anno_name_tag_pool.h"
#include "engine/anno_affine.h"
#include "engine/anno_app_observer.h"
#include "export/anno_file_saver.h"
#include "platform/mac/anno_menu.h"
#include "platform/mac/anno_window.h"

class CAnnoDoc;
class CAnnoScreenShareViewerDoc;
class CAnnoRemoteView;

// The tool-input notification (CAnnoCmdObserver::OnNotify code kAnnoNotifyToolInput, its value
// pointing to this record): the view completes the info record and sends the input on as a
// tool-input PDU.
inline constexpr uint32_t kAnnoNotifyToolInput = 0;
struct tagAnnoToolInputNotice {
  // Five words: local user id, document id and current page id (the view writes them), then two
  // values of the tool's own. Not owned; null makes the notification fail.
  uint32_t* info = nullptr;
  const AnnoToolMessage* input = nullptr;  // not owned
};

class CAnnoLocalView : public CAnnoDocObserver {
 public:
  static constexpr uint32_t kNoLayer = 0xFFFFFFFF;
  // The view's own layers, by their index in layer_ids: the document (the presenter's drawing),
  // the fading objects and the tools' feedback (an attendee's drawing too). The application
  // removes them in this order.
  static constexpr size_t kMainLayer = 0;
  static constexpr size_t kFadeLayer = 1;
  static constexpr size_t kFeedbackLayer = 2;
  static constexpr size_t kLayerCount = 3;

  uint32_t GetViewType() const final { return kViewTypeLocal; }
  CAnnoCanvasView* GetCanvasView() override {
    return window != nullptr ? window->GetCanvasView() : nullptr;
  }

  // Deactivates the previous current tool, activates tool (null: none) and reports the change.
  virtual uint32_t SetCurrentTool(CAnnoTool* tool) = 0;
  // A document command (erase, pages) on the documents the view serves; flag is the command's
  // one-byte flag record.
  virtual uint32_t DoCommand(uint32_t code, uint32_t argument, uint8_t& flag) = 0;
  // Redraws and presents the layers.
  virtual uint32_t Refresh() = 0;

  // Layers and compositor.
  virtual bool HasCompositor() const = 0;
  // The view transform built from the canvas frame's scale factors.
  virtual tagAnnoTransform GetTransform() const = 0;
  virtual void SetLayerTransform(const tagAnnoTransform& transform, uint32_t layer_id) = 0;
  // Lays the layers out again after the canvas frame changed.
  virtual uint32_t Relayout() = 0;
  // Detaches and destroys one layer; kNoLayer is ignored.
  virtual void RemoveLayer(uint32_t layer_id) = 0;
  // Releases and deletes the compositor (the layers are gone by then).
  virtual void DisposeCompositor() = 0;

  // Host requests the view carries out itself.
  // The 48-byte share rectangle record: kept, passed to the window, layers laid out again.
  virtual void SetShareRect(const uint8_t* record48) = 0;
  // Window opaqueness and the page background colour and opacity; 1 without a document.
  virtual uint32_t SetWindowOpacity(uint32_t color, uint32_t a, uint32_t b, float opacity) = 0;
  // Kind 1 titles the canvas window.
  virtual void SetWindowTitle(uint32_t kind, const std::wstring& title) = 0;

  // Fields the application reads and writes.
  CAnnoViewObserver* observer = nullptr;  // the application; not owned
  CAnnoDoc* document = nullptr;           // not owned
  CAnnoScreenShareViewerDoc* viewer_document = nullptr;  // not owned
  CAnnoRemoteView* remote_view = nullptr;               // not owned
  CAnnoTool* current_tool = nullptr;  // not owned: the tool set holds the tools
  bool hidden = false;                // the host hid the annotation
  bool stopped = false;               // the second application ended its annotation
  std::unique_ptr<CAnnoWindow> window;
  std::unique_ptr<CAnnoMenu> menu;
  std::unique_ptr<CAnnoNameTagPool> name_tags;
  std::unique_ptr<CAnnoFileSaver> file_saver;
  std::array<uint32_t, kLayerCount> layer_ids{kNoLayer, kNoLayer, kNoLayer};
  tagAnnoWindow canvas_frame{};  // the last canvas frame applied

 protected:
  CAnnoLocalView() = default;
};
