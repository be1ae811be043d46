// Which outline the auto-shape builder draws for each whiteboard shape type.
#pragma once

#include <cstdint>

// The outline code (AnnoShapeType) the auto-shape outline builder draws for a whiteboard shape
// type; kNoOutlineCode for a type that has no outline.
inline constexpr int32_t kNoOutlineCode = -1;

int32_t ShapeTypeToOutlineCode(int32_t shape_type);
