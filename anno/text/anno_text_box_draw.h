// Drawing an in-canvas text box through a layer's draw session: its selection, glyphs and caret
// under its object's transform, and the release of the layout it holds.
#pragma once

#include <cstdint>

class CAnnoLayerDrawSession;
class CAnnoTextBoxImpl;

// Applies the object's transform, brings the layout up to date, fills the selection, draws the
// glyphs (the bounds invalidated with a margin of 2) and, while it blinks on, the caret; the
// context's transform is put back. 1, drawing nothing, without a device context or an object.
uint32_t AnnoDrawTextBox(const CAnnoLayerDrawSession& session, CAnnoTextBoxImpl& box);
// Releases the layout the box holds through the session's context and clears it. 1 without a
// device context.
uint32_t AnnoDrawReleaseTextLayout(const CAnnoLayerDrawSession& session, CAnnoTextBoxImpl& box);
