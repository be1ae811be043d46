// CDCToolStickyNote: the whiteboard tool that places square sticky notes. A drag previews the
// square on the feedback layer; a click (or a drag too small to mean a size) places a note of the
// last size made. The new note goes onto the page and straight to the picker for typing.
#pragma once

#include <cstdint>

#include "anno/tools/anno_tool.h"
#include "engine/anno_geometry_types.h"
#include "render/anno_draw_types.h"

// Cursor images of the note tool.
inline constexpr uint64_t kDCCursorStickyNote = 120;
inline constexpr uint64_t kDCCursorStickyNoteDrag = 106;

// Results: 0 success, ORed over the calls made; 1 without owner or feedback layer, or when the
// owner makes no note (nothing is added then and the tool stays in its drag until cancelled).
// Main thread only.
class CDCToolStickyNote final : public CAnnoTool {
 public:
  static constexpr uint32_t kToolType = 40;
  // The side of the first note, and the least side a drag must reach to set the size.
  static constexpr int32_t kFirstNoteSide = 100;
  static constexpr int32_t kLeastDraggedSide = 5;

  explicit CDCToolStickyNote(const CAnnoAppSettings* settings);

  uint32_t UpdateCursor() override;
  // A translucent light-yellow fill and a thin white line.
  uint32_t InitFormat() override;
  uint32_t Deactivate() override;
  uint32_t HandleMessage(const AnnoToolMessage& message, bool& handled) override;
  // The square being dragged.
  uint32_t Draw(CAnnoLayerDrawSession& session) override;
  // The format's line width taken back to host units (see DCUnscaleFormatWidth).
  uint32_t OnFormatChanged(const tagAnnoRect& size, const tagAnnoToolFormat& format) override;

  tagAnnoRect Square() const { return square_; }
  tagAnnoSize NoteSize() const { return note_size_; }

 private:
  uint32_t OnButtonDown(int32_t x, int32_t y, bool& handled);
  uint32_t OnMove(int32_t x, int32_t y, bool& handled);
  uint32_t OnButtonUp(int32_t x, int32_t y, bool& handled);
  // The square from the anchor to the point, its side the larger of the two moves.
  tagAnnoPoint SquareCorner(int32_t x, int32_t y) const;
  uint32_t RedrawPreview();
  void ShowCursor(uint64_t cursor);
  // A note made, styled, sized and placed over the square, added and handed to the picker.
  uint32_t PlaceNote();
  // A square too small to mean a size becomes one of the remembered size about the last point.
  void SizeSmallSquare();

  tagAnnoPoint anchor_{0, 0};
  tagAnnoRect square_{0, 0, 0, 0};
  tagAnnoSize note_size_{kFirstNoteSide, kFirstNoteSide};
  uint64_t idle_cursor_ = 0;
  uint64_t drag_cursor_ = 0;
};
