// The process-wide rich-text input.
#include "whiteboard/text/dc_text_input.h"

namespace {
CDCTextInput* g_text_input = nullptr;
}  // namespace

CDCTextInput* CurrentTextInput() { return g_text_input; }

void SetCurrentTextInput(CDCTextInput* input) { g_text_input = input; }
