// The page-navigation menu on this platform: CAnnoMenuMac drives a CAnnoMenuController, which owns
// a small child window of the canvas's window (CAnnoMenuWindow) with a rounded translucent
// background (CAnnoMenuContentView), the previous, next and add-page buttons (CAnnoMenuButton,
// their icons drawn as paths) and the page-number field between the first two. The window sits
// 8 points from the canvas window's right and bottom edges and grows to the left.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/mac/anno_menu.h"
#include "port/gfx/geometry.h"
#include "port/ui/tracking_area.h"
#include "port/ui/view.h"
#include "port/ui/window.h"

// Icons of the menu's buttons.
inline constexpr int32_t kAnnoMenuIconPrevious = 0;
inline constexpr int32_t kAnnoMenuIconNext = 1;
inline constexpr int32_t kAnnoMenuIconAddPage = 2;

// Pages beyond this many cannot be added from the menu.
inline constexpr uint64_t kAnnoMenuMaxPages = 20;

inline constexpr char kAnnoMenuWindowTitle[] = "PelkAnnoMenuWindow";

// A borderless button of the menu: a rounded background while hovered or pressed, and its icon.
class CAnnoMenuButton final : public port::ui::View {
 public:
  static constexpr double kSide = 24;
  static constexpr double kCornerRadius = 8;

  static std::shared_ptr<CAnnoMenuButton> Create(const port::gfx::Rect& frame, int32_t icon);

  // Run on a click (press and release on the button) while the button is enabled.
  void SetAction(std::function<void()> action) { action_ = std::move(action); }
  bool IsEnabled() const { return enabled_; }
  // Disabling drops the hover background at once.
  void SetEnabled(bool enabled);
  // Hiding drops the hover background too.
  void SetShown(bool shown);
  bool IsHovered() const { return hovered_; }
  bool IsHighlighted() const { return highlighted_; }
  int32_t Icon() const { return icon_; }

  void draw_rect(const port::gfx::Rect& dirty) override;
  void mouse_down(const port::ui::Event& event) override;
  void mouse_up(const port::ui::Event& event) override;
  void mouse_entered(const port::ui::Event& event) override;
  void mouse_exited(const port::ui::Event& event) override;
  void view_did_move_to_window() override;
  // Rebuilds the hover tracking area over the visible rectangle.
  void UpdateTrackingAreas();

 private:
  CAnnoMenuButton(const port::gfx::Rect& frame, int32_t icon) : View(frame), icon_(icon) {}
  void SetHovered(bool hovered);
  // Marks the button for drawing and displays its window.
  void Redraw();
  void DrawIcon(port::gfx::BitmapContext& context) const;

  int32_t icon_;
  bool enabled_ = true;
  bool hovered_ = false;
  bool highlighted_ = false;
  std::function<void()> action_;
  std::shared_ptr<port::ui::TrackingArea> tracking_area_;
};

// The page number between the previous and next buttons: one line of grey text, centred.
class CAnnoMenuPageField final : public port::ui::View {
 public:
  static std::shared_ptr<CAnnoMenuPageField> Create(const port::gfx::Rect& frame);

  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  // As wide and high as the current text in the field's font (the frame stays when the font
  // cannot be measured).
  void SizeToFit();
  void draw_rect(const port::gfx::Rect& dirty) override;

 private:
  explicit CAnnoMenuPageField(const port::gfx::Rect& frame) : View(frame) {}
  std::string text_;
};

// The menu's background: a white, translucent rounded rectangle.
class CAnnoMenuContentView final : public port::ui::View {
 public:
  static constexpr double kCornerRadius = 12;
  static std::shared_ptr<CAnnoMenuContentView> Create(const port::gfx::Rect& frame);
  void draw_rect(const port::gfx::Rect& dirty) override;

 private:
  explicit CAnnoMenuContentView(const port::gfx::Rect& frame) : View(frame) {}
};

// The menu's window: clear, not opaque, titled "PelkAnnoMenuWindow", kept when closed.
class CAnnoMenuWindow final : public port::ui::Window {
 public:
  CAnnoMenuWindow(CreationKey key, const port::ui::ScreenRect& frame);
};

// What the controller calls back.
class CAnnoMenuControllerDelegate {
 public:
  virtual ~CAnnoMenuControllerDelegate() = default;
  virtual uint32_t OnMenuButtonClick(uint32_t button) = 0;
  // Applies the latest placement given to the menu.
  virtual uint32_t SetAnnoWindow() = 0;

 protected:
  CAnnoMenuControllerDelegate() = default;
  CAnnoMenuControllerDelegate(const CAnnoMenuControllerDelegate&) = default;
  CAnnoMenuControllerDelegate& operator=(const CAnnoMenuControllerDelegate&) = default;
};

// The menu window and its controls. Main thread only; results 0 unless said otherwise.
class CAnnoMenuController {
 public:
  static constexpr double kWindowHeight = 40;
  static constexpr double kMargin = 8;   // window edge to the outer controls; menu to canvas
  static constexpr double kSpacing = 4;  // between the field and the buttons beside it

  CAnnoMenuController() = default;
  // Runs UninitMenu.
  ~CAnnoMenuController();
  CAnnoMenuController(const CAnnoMenuController&) = delete;
  CAnnoMenuController& operator=(const CAnnoMenuController&) = delete;

  void SetDelegate(CAnnoMenuControllerDelegate* delegate) { delegate_ = delegate; }

  // Builds the window (hidden) with the add-page button only, placed for the placement's frame;
  // 1 for a null placement.
  uint32_t InitMenu(const tagAnnoMenuPlacement* placement);
  uint32_t UninitMenu();
  // Attaches the window above the canvas view's window, aligned to its bottom right, and shows it.
  uint32_t ShowMenu();
  uint32_t HideMenu();
  // A new canvas frame: re-attached as ShowMenu does (not shown), and aligned again when its width
  // or height changed; 1 for a null placement.
  uint32_t SetAnnoWindow(const tagAnnoMenuPlacement* placement);
  // 1 when current > total; nothing to do when both are as before.
  uint32_t SetPageNumber(uint64_t current, uint64_t total);
  port::ui::Window* MenuWindow() const { return menu_window_.get(); }

  void OnAddPageClick();
  void OnPrevPageClick();
  void OnNextPageClick();

  // The controls, for tests; null outside InitMenu..UninitMenu.
  CAnnoMenuButton* PrevPageButton() const { return prev_page_button_.get(); }
  CAnnoMenuButton* NextPageButton() const { return next_page_button_.get(); }
  CAnnoMenuButton* AddPageButton() const { return add_page_button_.get(); }
  CAnnoMenuPageField* PageNumberField() const { return page_number_field_.get(); }

 private:
  void UpdateLayout();
  // Where the window goes for a canvas frame (y upward): 8 points from its right and bottom.
  port::gfx::Point CalculateMenuWindowOrigin(const port::ui::ScreenRect& frame) const;
  void AlignMenuWindowToRightBottom();
  // Makes the canvas view's window the menu window's parent, when it is not already.
  void Reattach();
  void AddMenuWindow(port::ui::Window& parent);
  void RemoveMenuWindow(port::ui::Window& parent);
  void Click(uint32_t button);

  CAnnoMenuControllerDelegate* delegate_ = nullptr;  // not owned
  std::shared_ptr<CAnnoMenuWindow> menu_window_;
  CAnnoCanvasView* parent_view_ = nullptr;  // not owned: the canvas view
  port::ui::ScreenRect parent_frame_{};
  uint64_t number_of_pages_ = 1;
  uint64_t current_page_number_ = 1;
  std::shared_ptr<CAnnoMenuButton> prev_page_button_;
  std::shared_ptr<CAnnoMenuButton> next_page_button_;
  std::shared_ptr<CAnnoMenuButton> add_page_button_;
  std::shared_ptr<CAnnoMenuPageField> page_number_field_;
};

class CAnnoMenuMac final : public CAnnoMenu, public CAnnoMenuControllerDelegate {
 public:
  // observer (not owned, may be null) hears the button clicks.
  explicit CAnnoMenuMac(CAnnoMenuObserver* observer);
  ~CAnnoMenuMac() override;
  CAnnoMenuMac(const CAnnoMenuMac&) = delete;
  CAnnoMenuMac& operator=(const CAnnoMenuMac&) = delete;

  uint32_t Init(const tagAnnoMenuPlacement& placement) override;
  uint32_t Uninit() override;
  uint32_t Show() override;
  uint32_t Hide() override;
  uint32_t SetAnnoWindowAsync(const tagAnnoMenuPlacement& placement) override;
  port::ui::Window* GetMenuWindow() override;
  uint32_t SetPageNumber(uint32_t current, uint32_t total) override;

  // 0 without an observer; else the observer's result, with 1 added when it did not act.
  uint32_t OnMenuButtonClick(uint32_t button) override;
  uint32_t SetAnnoWindow() override;

  CAnnoMenuController* Controller() const { return controller_.get(); }

 private:
  // The latest placement, shared with the work queued for the main thread, which finds the menu
  // gone (null) once it was destroyed.
  struct Pending {
    std::mutex mutex;
    tagAnnoMenuPlacement placement{};
    CAnnoMenuMac* menu = nullptr;
  };

  CAnnoMenuObserver* observer_;  // not owned
  std::unique_ptr<CAnnoMenuController> controller_;
  std::shared_ptr<Pending> pending_;
};
