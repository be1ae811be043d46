// The platform's inline text editor. Not built yet: no editor can be made, so the text tools
// type nothing.
#include "anno/text/anno_text_input.h"

std::unique_ptr<CAnnoTextInput> CreatePlatformTextInput() { return nullptr; }
