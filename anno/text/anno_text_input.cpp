/*
 * Keeps a single factory pointer that is read on each creation, so a swap affects only editors
 * made afterwards.
 */
#include "anno/text/anno_text_input.h"

namespace {
AnnoTextInputFactory g_text_input_factory = nullptr;
}  // namespace

void SetAnnoTextInputFactory(AnnoTextInputFactory factory) { g_text_input_factory = factory; }

std::unique_ptr<CAnnoTextInput> CreateAnnoTextInput() {
  if (g_text_input_factory != nullptr) return g_text_input_factory();
  return CreatePlatformTextInput();
}
