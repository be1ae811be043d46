// The process-wide memo of the last posted shape-editing cursor and the receiver of the posts.
#include "anno/tools/anno_cursor_post.h"

#include <utility>

namespace {

// Tools run on the main thread only, so neither needs a lock.
AnnoCursorPoster& Poster() {
  static AnnoCursorPoster poster;
  return poster;
}

uint64_t& LastPosted() {
  static uint64_t last = 0;
  return last;
}

}  // namespace

void SetShapeEditingCursorPoster(AnnoCursorPoster poster) { Poster() = std::move(poster); }

uint64_t PostShapeEditingCursor(uint64_t cursor_id) {
  if (cursor_id == 0 || cursor_id == LastPosted()) return cursor_id;
  LastPosted() = cursor_id;
  if (Poster()) Poster()(cursor_id);
  return cursor_id;
}

void ResetShapeEditingCursorMemo() { LastPosted() = 0; }
