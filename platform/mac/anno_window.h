// CAnnoWindow: the canvas window object as an application drives it (frame, visibility, flags,
// its canvas view and window number, disposal). The macOS window implements it.
#pragma once

#include <cstdint>

#include "anno/anno_engine.h"

class CAnnoCanvasView;

class CAnnoWindow {
 public:
  virtual ~CAnnoWindow() = default;

  // Takes the canvas view out of the window and closes it; the object stays until deleted.
  virtual void DisposeCanvas() = 0;
  // Stops reporting to its observer (the local view), which is about to go.
  virtual void ClearObserver() = 0;
  // The view the canvas draws in, or null.
  virtual CAnnoCanvasView* GetCanvasView() = 0;
  // The window-server number of the window, 0 without one.
  virtual uint64_t GetWindowNumber() = 0;
  // Places the window over rect; native_handle is the host window it belongs to, or null.
  virtual uint32_t SetWindowFrame(const tagAnnoRect& rect, void* native_handle) = 0;
  virtual uint32_t SetVisible(bool visible) = 0;
  // The host's window flag and canvas placement, and a new display scale; the macOS window
  // takes none of them (the first two answer 0).
  virtual uint32_t SetWindowFlag(bool flag) = 0;
  virtual uint32_t SetCanvasPlaced(uint64_t a, uint64_t b) = 0;
  virtual void SetDisplayScale(float scale) = 0;

 protected:
  CAnnoWindow() = default;
  CAnnoWindow(const CAnnoWindow&) = default;
  CAnnoWindow& operator=(const CAnnoWindow&) = default;
};
