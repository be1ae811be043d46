// CAnnoTextInputController: the platform side of the inline text editor. It opens the editor view
// over the canvas view for one edit, vets and follows every change as the editor's delegate
// (the 2000-unit cap, the height refit, the short context menu), and when the edit ends turns
// the view's contents into a text frame for its delegate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "anno/anno_engine.h"
#include "engine/anno_affine.h"
#include "platform/mac/anno_text_container.h"
#include "platform/mac/anno_text_input_view.h"

class CAnnoTextFrame;

// Who hears of the text when an edit ends. The frame is the controller's until the call returns.
class CAnnoTextInputControllerDelegate {
 public:
  virtual uint32_t OnEditingEnded(CAnnoTextFrame* frame) = 0;
  virtual ~CAnnoTextInputControllerDelegate() = default;
};

// Idle (no view) or editing (a view, and possibly a container window). Main thread only.
//
// Where the editor goes: on the one system range where the canvas draws in a plain view
// (CachedIsUniqueCriterion), into a floating container window over the canvas window; elsewhere
// into the canvas view itself. Without a window for the container the editor is made but shown
// nowhere, and the edit still runs until it ends.
class CAnnoTextInputController final : public CAnnoTextInputViewDelegate {
 public:
  // The longest text the editor holds, in UTF-16 units.
  static constexpr size_t kMaxTextLength = 2000;
  // The context menu keeps at most this many of its first items.
  static constexpr size_t kMaxMenuItems = 3;

  CAnnoTextInputController() = default;
  CAnnoTextInputController(const CAnnoTextInputController&) = delete;
  CAnnoTextInputController& operator=(const CAnnoTextInputController&) = delete;
  // Tears an open editor down without reporting its text.
  ~CAnnoTextInputController();

  // Results: 0 success, 1 failure.
  // A new text box at a click point (window->rect of zero size) or the text of a shape without
  // one (a non-empty rect), in the format's font. An open edit is discarded first, unreported.
  int32_t BeginEditing(const tagAnnoWindow* window, const tagAnnoToolFormat* format);
  // Re-editing a frame: a free text box when window->rect is all zero, else an auto shape's text.
  int32_t BeginEditing(const tagAnnoWindow* window, const CAnnoTextFrame* frame,
                       const tagAnnoTransform* transform);
  // Reads the text into a new frame, closes the editor and reports the frame to the delegate; 1
  // when nothing is open.
  int32_t EndEditing();
  // UTF-16 units in the editor; 0 without one.
  uint32_t GetTextLength() const;
  // 0 without an editor; else the editor's answer (1 for a null format).
  int32_t ApplyToolFormat(const tagAnnoToolFormat* format);

  // Not owned; cleared by whoever goes away first.
  void SetDelegate(CAnnoTextInputControllerDelegate* delegate) { delegate_ = delegate; }
  CAnnoTextInputControllerDelegate* delegate() const { return delegate_; }
  // The open editor, or null.
  CAnnoTextInputView* annoTextInputView() const { return view_.get(); }
  // The floating container while the editor is in one, or null.
  CAnnoTextContainerWindow* annoTextContainerWindow() const { return container_window_.get(); }
  CAnnoTextContainerView* annoTextContainerView() const { return container_view_.get(); }

  // ---- The editor's delegate ----------------------------------------------------------------
  int32_t KeyEscDidClick() override { return EndEditing(); }
  int32_t FontDidChange() override { return 0; }
  bool text_should_begin_editing(port::ui::TextView& view) override;
  bool text_should_end_editing(port::ui::TextView& view) override;
  void text_did_begin_editing(port::ui::TextView& view) override;
  void text_did_change(port::ui::TextView& view) override;
  // Allows a change only when the text stays within kMaxTextLength units, or does not grow.
  bool should_change_text(port::ui::TextView& view, port::ui::TextRange range,
                          std::u16string_view replacement) override;
  std::vector<port::ui::MenuItem> menu(port::ui::TextView& view,
                                       std::vector<port::ui::MenuItem> menu,
                                       const port::ui::Event& event, size_t index) override;

 private:
  int32_t CreateAnnoTextInputView(const tagAnnoWindow& window, const tagAnnoToolFormat& format);
  int32_t CreateAnnoTextInputView(const tagAnnoWindow& window, const CAnnoTextFrame& frame);
  // Keeps the view, becomes its delegate and puts it into the container or the canvas view; 1
  // without a view.
  int32_t PlaceView(std::shared_ptr<CAnnoTextInputView> view, port::ui::View& canvas);
  // Puts the editor into a new container panel over the canvas view's window, attached above it
  // and made key; 1 (nothing made) when the canvas view has no window or a part cannot be made.
  int32_t initTextContainer(port::ui::View& canvas);
  int32_t MakeFirstResponder();
  // Closes the editor without reading it, then the container.
  int32_t DestroyAnnoTextInputView();
  void destroyTextContainer();

  std::shared_ptr<CAnnoTextInputView> view_;
  std::shared_ptr<CAnnoTextContainerWindow> container_window_;
  std::shared_ptr<CAnnoTextContainerView> container_view_;
  CAnnoTextInputControllerDelegate* delegate_ = nullptr;  // not owned
};
