// CAnnoMenu: the page-navigation menu a presenter's second annotation application shows beside
// its canvas: previous page, the current page number, next page and add page. Deleting it
// releases its window.
#pragma once

#include <cstdint>

#include "anno/anno_engine.h"

class CAnnoCanvasView;
namespace port::ui {
class Window;
}

// Where the menu goes: the canvas view it sits on, the canvas frame and the host window.
struct tagAnnoMenuPlacement {
  CAnnoCanvasView* canvas_view = nullptr;
  tagAnnoRect frame{};
  void* native_handle = nullptr;
};

// The menu's buttons as its observer hears them.
inline constexpr uint32_t kAnnoMenuButtonAddPage = 0;
inline constexpr uint32_t kAnnoMenuButtonPrevPage = 1;
inline constexpr uint32_t kAnnoMenuButtonNextPage = 2;

// Who hears the menu's button clicks (the classic local view).
class CAnnoMenuObserver {
 public:
  virtual ~CAnnoMenuObserver() = default;
  // A click of `button`; the observer sets *handled when it acted.
  virtual uint32_t OnMenuButtonClick(uint32_t button, bool* handled) = 0;

 protected:
  CAnnoMenuObserver() = default;
  CAnnoMenuObserver(const CAnnoMenuObserver&) = default;
  CAnnoMenuObserver& operator=(const CAnnoMenuObserver&) = default;
};

class CAnnoMenu {
 public:
  virtual ~CAnnoMenu() = default;

  // Builds the menu window, hidden, for the placement's canvas.
  virtual uint32_t Init(const tagAnnoMenuPlacement& placement) = 0;
  // Destroys the menu window.
  virtual uint32_t Uninit() = 0;
  virtual uint32_t Show() = 0;
  virtual uint32_t Hide() = 0;
  // Follows the canvas to a new place; any thread (the window work runs on the main thread, with
  // the latest placement given).
  virtual uint32_t SetAnnoWindowAsync(const tagAnnoMenuPlacement& placement) = 0;
  // The menu window; null before Init and after Uninit.
  virtual port::ui::Window* GetMenuWindow() = 0;
  // The current page (from 1) of `total`; 1 and nothing changes when current > total.
  virtual uint32_t SetPageNumber(uint32_t current, uint32_t total) = 0;

 protected:
  CAnnoMenu() = default;
  CAnnoMenu(const CAnnoMenu&) = default;
  CAnnoMenu& operator=(const CAnnoMenu&) = default;
};
