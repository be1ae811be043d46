// The shape-editing cursor announcement of the tools: a cursor image id goes out only when it
// differs from the last one posted in the process, to whatever the window layer registered.
#pragma once

#include <cstdint>
#include <functional>

// Receives the posted cursor image ids (the window layer's cursor centre). Main thread only.
using AnnoCursorPoster = std::function<void(uint64_t cursor_id)>;

// Replaces the receiver; an empty one drops the posts (the last id is still remembered).
void SetShapeEditingCursorPoster(AnnoCursorPoster poster);
// Posts id unless it is 0 or the id posted last; returns id.
uint64_t PostShapeEditingCursor(uint64_t cursor_id);
// Forgets the last posted id, so that the next post goes out again.
void ResetShapeEditingCursorMemo();
