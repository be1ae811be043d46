// The text box tool: a click opens the inline editor at the click point with the tool's font, and
// when typing ends the typed frame becomes a new text box object that the owner adds to the page.
// A second click or a right click while typing ends the typing.
#pragma once

#include <cstdint>

#include "anno/text/anno_text_input.h"
#include "anno/tools/anno_text_edit.h"
#include "anno/tools/anno_tool.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_geometry_types.h"

// Results: 0 success, ORed over the calls made; 1 without owner, without an editor (none can be
// made, or it did not open: the tool then stays idle), or when the owner makes no text box.
class CAnnoToolTextbox final : public CAnnoTool, public CAnnoTextInputObserver {
 public:
  static constexpr uint32_t kToolType = 5;

  explicit CAnnoToolTextbox(const CAnnoAppSettings* settings);
  // An open editor is destroyed without ending its typing.
  ~CAnnoToolTextbox() override;

  // Ends the typing (which adds the text box): the editor's result, 0 without one.
  uint32_t EndEditing(CAnnoTool* next = nullptr) override;
  // Font Verdana at 12 points; no line and no fill.
  uint32_t InitFormat() override;
  // 0x201 opens an editor at the press, or while typing ends the typing; 0x205 while typing ends
  // it instead of the right click; 0x203 is taken and does nothing.
  uint32_t HandleMessage(const AnnoToolMessage& message, bool& handled) override;
  // A format the host sets while text is typed reaches the editor.
  uint32_t OnFormatChanged(const tagAnnoRect& size, const tagAnnoToolFormat& format) override;

  // Hands the tool's format to the open editor while typing; always 0.
  uint32_t ApplyFormatToTextInput();
  // The end of typing: a frame that carries text becomes a text box at the frame's rectangle
  // (command 1); the editor is closed and the tool is idle again.
  uint32_t OnTextInputEnd(CAnnoTextFrame* frame) override;

  CAnnoTextInput* TextInput() const { return input_.Get(); }

 private:
  uint32_t OnPress(const tagAnnoPoint& point);
  // An editor at the last point, the tool typing; the tool stays idle when none opens.
  uint32_t OpenTextInput();
  uint32_t AddTextBox(CAnnoTextFrame& frame);

  CAnnoTextInputHolder input_;
  // Set while a press is handled: ending the typing reports to the owner, which must not start
  // another press inside this one.
  bool press_guard_ = false;
};
