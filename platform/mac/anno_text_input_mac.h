// CAnnoTextInputMac: the text input the classic tools drive (CAnnoTextInput), over the platform's
// editing controller, and the controller's delegate face that relays the finished frame to the
// tool's observer.
#pragma once

#include <cstdint>
#include <memory>

#include "anno/text/anno_text_input.h"
#include "platform/mac/anno_text_input_controller.h"

class CAnnoTextInputMac final : public CAnnoTextInput, public CAnnoTextInputControllerDelegate {
 public:
  // controller may be null: every operation then answers 0 and does nothing.
  explicit CAnnoTextInputMac(std::unique_ptr<CAnnoTextInputController> controller);
  ~CAnnoTextInputMac() override;

  uint32_t BeginEditing(const tagAnnoWindow* window, const tagAnnoToolFormat* format,
                        uint32_t flag) override;
  uint32_t BeginEditingTextFrame(const tagAnnoWindow* window, const tagAnnoFillFormat* fill,
                                 CAnnoTextFrame* frame, const tagAnnoTransform* transform,
                                 uint32_t flag) override;
  uint32_t EndEditing() override;
  uint32_t GetTextLength() override;
  uint32_t ApplyToolFormat(const tagAnnoToolFormat* format) override;

  // Passes the frame to the observer, when one is set; 0.
  uint32_t OnEditingEnded(CAnnoTextFrame* frame) override;

  CAnnoTextInputController* controller() const { return controller_.get(); }

 private:
  std::unique_ptr<CAnnoTextInputController> controller_;
};
