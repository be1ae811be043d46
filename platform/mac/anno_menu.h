// CAnnoMenu: the page-navigation menu a presenter's second annotation application shows beside
// its canvas. Deleting it releases its window.
#pragma once

#include <cstdint>

#include "anno/anno_engine.h"

class CAnnoCanvasView;

// Where the menu goes: the canvas view it sits on, the canvas frame and the host window.
struct tagAnnoMenuPlacement {
  CAnnoCanvasView* canvas_view = nullptr;
  tagAnnoRect frame{};
  void* native_handle = nullptr;
};

class CAnnoMenu {
 public:
  virtual ~CAnnoMenu() = default;

  virtual uint32_t Init(const tagAnnoMenuPlacement& placement) = 0;
  virtual uint32_t Show() = 0;
  virtual uint32_t Hide() = 0;

 protected:
  CAnnoMenu() = default;
  CAnnoMenu(const CAnnoMenu&) = default;
  CAnnoMenu& operator=(const CAnnoMenu&) = default;
};
