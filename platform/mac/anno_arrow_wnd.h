// CAnnoArrowWnd: the remote-pointer arrow window, one per process, shared by every window arrow
// and reference counted by them; and CAnnoArrowWndObserver, the face through which the window
// asks the arrow it shows what to draw and tells it of drags and of the close button.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "anno/anno_engine.h"
#include "engine/anno_geometry_types.h"
#include "engine/anno_ref_count.h"

class CAnnoCanvasView;

// Implemented by the window arrow. The getters answer null when there is nothing to draw; what
// they point at stays valid until the arrow changes. Points and rectangles are in the arrow
// window's own coordinates (y upward from its bottom-left corner).
class CAnnoArrowWndObserver {
 public:
  // The window was dragged by (dx, dy): dx to the right, dy downward on the canvas.
  virtual uint32_t OnArrowMoved(int32_t dx, int32_t dy) = 0;
  // The close button was clicked while the window stood at (x, y) on the screen.
  virtual uint32_t OnArrowClose(double x, double y) = 0;
  virtual const std::vector<tagAnnoPoint>* GetArrowPoints() const = 0;
  // 0x00BBGGRR.
  virtual const uint32_t* GetArrowColor() const = 0;
  // The participant's name, one UTF-16 unit per wide character.
  virtual const std::wstring* GetArrowTitle() const = 0;
  virtual const tagAnnoRect* GetXButtonRect() const = 0;
  virtual const tagAnnoRect* GetTitleRect() const = 0;

 protected:
  CAnnoArrowWndObserver() = default;
  virtual ~CAnnoArrowWndObserver() = default;
  CAnnoArrowWndObserver(const CAnnoArrowWndObserver&) = default;
  CAnnoArrowWndObserver& operator=(const CAnnoArrowWndObserver&) = default;
};

// The shared window. Every window arrow holds one reference; the last one let go destroys it and
// the process has none until the next window arrow is made. Main thread only; nothing is locked.
class CAnnoArrowWnd : public CAnnoRefCount {
 public:
  // What the shown-arrow field holds before any arrow showed itself.
  static constexpr int64_t kNoShownArrow = -1;

  // The process's arrow window, or null while no window arrow exists.
  static CAnnoArrowWnd* Shared();

  // Destroys this window (the reference count reached zero) and, when it is the process's one,
  // forgets it there.
  void Destroy() override;

  // Places the window's bottom-left corner at `point` of the canvas view (its coordinates) and
  // shows or hides it. 1, nothing done, without a window, without view or for a view in no
  // window.
  virtual uint32_t DrawArrowAt(CAnnoCanvasView* view, const int32_t point[2], bool visible) = 0;

  // The arrow that answers the window's questions; not owned. The arrow that draws last sets it.
  CAnnoArrowWndObserver* Observer() const { return observer_; }
  void SetObserver(CAnnoArrowWndObserver* observer) { observer_ = observer; }
  // The owner of the arrow shown visibly last (kNoShownArrow before the first).
  int64_t ShownArrow() const { return shown_arrow_; }
  void SetShownArrow(int64_t user_id) { shown_arrow_ = user_id; }

  CAnnoArrowWnd(const CAnnoArrowWnd&) = delete;
  CAnnoArrowWnd& operator=(const CAnnoArrowWnd&) = delete;

 protected:
  CAnnoArrowWnd() = default;
  virtual ~CAnnoArrowWnd();
  // Makes window the process's one (it must have none).
  static void SetShared(CAnnoArrowWnd* window);

 private:
  CAnnoArrowWndObserver* observer_ = nullptr;  // not owned
  int64_t shown_arrow_ = kNoShownArrow;
};
