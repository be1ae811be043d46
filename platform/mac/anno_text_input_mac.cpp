// The platform's inline text editor behind CAnnoTextInput: each operation forwards to the editing
// controller, and the controller's report goes on to the tool's observer.
#include "platform/mac/anno_text_input_mac.h"

#include <new>
#include <utility>

#include "engine/anno_log.h"

// The controller keeps a plain pointer to this object, which the destructor has to clear. A null
// controller is accepted, and the operations then do nothing and return 0.
CAnnoTextInputMac::CAnnoTextInputMac(std::unique_ptr<CAnnoTextInputController> controller)
    : controller_(std::move(controller)) {
  if (controller_) controller_->SetDelegate(this);
}

// This body runs before controller_ is destroyed, so the controller's own teardown no longer knows
// this object.
CAnnoTextInputMac::~CAnnoTextInputMac() {
  // An edit still open goes with the controller, unreported.
  if (controller_) controller_->SetDelegate(nullptr);
}

uint32_t CAnnoTextInputMac::BeginEditing(const tagAnnoWindow* window,
                                         const tagAnnoToolFormat* format, uint32_t /*flag*/) {
  return controller_ ? static_cast<uint32_t>(controller_->BeginEditing(window, format)) : 0;
}

uint32_t CAnnoTextInputMac::BeginEditingTextFrame(const tagAnnoWindow* window,
                                                  const tagAnnoFillFormat* /*fill*/,
                                                  CAnnoTextFrame* frame,
                                                  const tagAnnoTransform* transform,
                                                  uint32_t /*flag*/) {
  return controller_ ? static_cast<uint32_t>(controller_->BeginEditing(window, frame, transform))
                     : 0;
}

// The observer is told before this returns, because the controller calls OnEditingEnded from
// inside its EndEditing.
uint32_t CAnnoTextInputMac::EndEditing() {
  return controller_ ? static_cast<uint32_t>(controller_->EndEditing()) : 0;
}

uint32_t CAnnoTextInputMac::GetTextLength() {
  return controller_ ? controller_->GetTextLength() : 0;
}

uint32_t CAnnoTextInputMac::ApplyToolFormat(const tagAnnoToolFormat* format) {
  return controller_ ? static_cast<uint32_t>(controller_->ApplyToolFormat(format)) : 0;
}

// The controller drops its reference to the frame once this returns, so an observer that needs the
// text later must keep its own reference or copy.
uint32_t CAnnoTextInputMac::OnEditingEnded(CAnnoTextFrame* frame) {
  if (CAnnoTextInputObserver* observer = GetObserver()) observer->OnTextInputEnd(frame);
  return 0;
}

// A missing controller is only logged and the input is still built around it; null comes back only
// when the input itself cannot be allocated.
std::unique_ptr<CAnnoTextInput> CreatePlatformTextInput() {
  std::unique_ptr<CAnnoTextInputController> controller(new (std::nothrow)
                                                            CAnnoTextInputController());
  if (!controller) ANNO_LOG_ERROR("[CreateAnnoTextInput] the controller could not be made");
  std::unique_ptr<CAnnoTextInput> input(new (std::nothrow)
                                            CAnnoTextInputMac(std::move(controller)));
  if (!input) ANNO_LOG_ERROR("[CreateAnnoTextInput] out of memory");
  return input;
}
