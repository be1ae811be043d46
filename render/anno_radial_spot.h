// The spotlight's picture: a glowing spot filling a layer, white at its centre through red to
// transparent at its rim, in a brighter look while the button is held.
#pragma once

#include <cstdint>

class CAnnoLayerDrawSession;

// Clears the session's whole target to transparent and fills it with a radial gradient centred
// in it, whose radius is half the target's width; the whole target becomes dirty. 0 on success;
// 1 without device context or for a target without positive width and height (after the clear),
// else the fill's and the gradient's results ORed with the clear's.
uint32_t AnnoDrawRadialSpot(const CAnnoLayerDrawSession& session, bool pressed);
