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
#include "platform/mac/anno_text_input_view.h"

class CAnnoTextFrame;

// Who hears of the text when an edit ends. The frame is the controller's until the call returns.
class CAnnoTextInputControllerDelegate {
 public:
  virtual uint32_t OnEditingEnded(CAnnoTextFrame* frame) = 0;
  virtual ~CAnnoTextInputControllerDelegate() = default;
};

// Idle (no view) or editing (a view in the canvas view). Main thread only.
//
// The editor always becomes a subview of the canvas view: the floating container window the
// platform's one old system range puts it in instead is not built here, where that range never
// holds.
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
  // Keeps the view, becomes its delegate and puts it into the canvas view; 1 without one.
  int32_t PlaceView(std::shared_ptr<CAnnoTextInputView> view, port::ui::View& canvas);
  int32_t MakeFirstResponder();
  int32_t DestroyAnnoTextInputView();

  std::shared_ptr<CAnnoTextInputView> view_;
  CAnnoTextInputControllerDelegate* delegate_ = nullptr;  // not owned
};
