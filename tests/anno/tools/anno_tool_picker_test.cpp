// Tests of the picker and the object editor it selects with: selection by press and by rubber
// band, moving and resizing, removal of the selection and what the picker holds afterwards, the
// author's name tag while hovering, Shift, the double click and the cursors.
#include "anno/tools/anno_tool_picker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_obj_auto_shape.h"
#include "anno/doc/anno_objs.h"
#include "anno/doc/anno_transform.h"
#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_cursor_post.h"
#include "anno/tools/anno_obj_editor.h"
#include "anno/tools/anno_tool_message.h"
#include "anno/view/anno_name_tag_pool.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_ref_ptr.h"
#include "port/test/port_test.h"
#include "render/anno_layer.h"
#include "render/anno_layer_desc.h"
#include "tests/anno/doc/anno_obj_test_support.h"
#include "tests/anno/tools/anno_tool_test_support.h"

namespace {

using anno_test::CTestObj;
using anno_test::PaintedPixels;

constexpr int kLayerSide = 128;
constexpr uint32_t kAuthor = 0x400;
constexpr uint32_t kOtherAuthor = 0x800;

// A name tag that keeps what it was told.
class FakeTag final : public CAnnoNameTag {
 public:
  explicit FakeTag(std::vector<std::string>& log) : log_(log) {}
  uint32_t Show(bool auto_hide) override {
    log_.push_back(std::string("show ") + (auto_hide ? "auto" : "stay"));
    return 0;
  }
  uint32_t Hide() override {
    log_.push_back("hide");
    return 0;
  }
  uint32_t MoveTo(const tagAnnoPointF& at) override {
    log_.push_back("move " + std::to_string(static_cast<int>(at.x)) + "," +
                   std::to_string(static_cast<int>(at.y)));
    return 0;
  }

 private:
  std::vector<std::string>& log_;
};

// An owner whose page holds the objects of a list: a point finds the topmost whose selection
// rectangle (grown by nothing) holds it; a rectangle selects those lying inside it.
class PickOwner final : public anno_test::QuietToolOwner {
 public:
  struct Cmd {
    uint32_t command;
    std::optional<tagAnnoPoint> point;
    std::optional<tagAnnoRect> rect;
    CAnnoObj* object;
  };

  uint32_t OnCmd(uint32_t command, void* parameter, bool&) override {
    Cmd cmd{command, std::nullopt, std::nullopt, nullptr};
    if (command == kAnnoToolCmdHitTestObj || command == kAnnoToolCmdSelectObjInRect) {
      auto* query = static_cast<tagAnnoDocQuery*>(parameter);
      query->answer = nullptr;
      if (query->point != nullptr) {
        cmd.point = *query->point;
        query->answer = Topmost(*query->point);
      }
      if (query->rect != nullptr) {
        cmd.rect = *query->rect;
        query->answer = rect_answer;
      }
    } else {
      cmd.object = static_cast<CAnnoObj*>(parameter);
      if (command == kAnnoToolCmdRemoveObj) Remove(cmd.object);
    }
    commands.push_back(cmd);
    return 0;
  }
  uint32_t OnNotify(uint32_t code, uint32_t, uintptr_t value) override {
    if (code == kAnnoNotifyDrawingState) states.push_back(static_cast<uint32_t>(value));
    return 0;
  }
  CAnnoNameTag* GetNameTag(uint32_t user_id) override {
    tag_log.push_back("get " + std::to_string(user_id));
    auto& tag = tags[user_id];
    if (!tag) tag = std::make_unique<FakeTag>(tag_log);
    return tag.get();
  }

  std::vector<uint32_t> Codes() const {
    std::vector<uint32_t> codes;
    for (const Cmd& cmd : commands) codes.push_back(cmd.command);
    return codes;
  }
  size_t Count(uint32_t command) const {
    size_t count = 0;
    for (const Cmd& cmd : commands) count += cmd.command == command ? 1 : 0;
    return count;
  }

  std::vector<CAnnoRefPtr<CAnnoObj>> page;  // drawing order: last on top
  CAnnoRefPtr<CAnnoObj> rect_answer;
  std::vector<Cmd> commands;
  std::vector<uint32_t> states;
  std::vector<std::string> tag_log;
  std::map<uint32_t, std::unique_ptr<FakeTag>> tags;

 private:
  CAnnoRefPtr<CAnnoObj> Topmost(const tagAnnoPoint& p) const {
    for (auto it = page.rbegin(); it != page.rend(); ++it) {
      const tagAnnoRect r = (*it)->GetSelectionRect();
      if (p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom) return *it;
    }
    return nullptr;
  }
  void Remove(CAnnoObj* object) {
    std::erase_if(page, [&](const CAnnoRefPtr<CAnnoObj>& o) { return o.Get() == object; });
  }
};

// A box of the kind given over rect, with an identity transform and its author set.
CAnnoRefPtr<CTestObj> Box(const tagAnnoRect& rect, uint32_t author = kAuthor,
                          AnnoObjKind kind = AnnoObjKind::kPen) {
  static uint32_t next_id = 1;
  CAnnoRefPtr<CTestObj> box = anno_test::MakeObj(author, next_id++, kind);
  box->SetRects(rect);
  box->SetTransform(new CAnnoTransform());
  return box;
}

class AnnoToolPickerTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    settings_.sharer = 1;
    settings_.mode = 0;
    layer_ = CAnnoLayer::Create(
        nullptr, nullptr, {{0, 0, kLayerSide, kLayerSide}, kAnnoPixelFormatBgra, 4, 0, 0.0f, 0, 0});
    ASSERT_NE(layer_, nullptr);
    owner_.feedback_layer = layer_.get();
    picker_ = MakePicker();
  }

  std::unique_ptr<CAnnoToolPicker> MakePicker() {
    auto picker = std::make_unique<CAnnoToolPicker>(&settings_);
    picker->UpdateCursor();
    picker->InitFormat();
    picker->InitFlags();
    picker->SetOwner(&owner_);
    return picker;
  }

  uint32_t Send(uint32_t message, int32_t x = 0, int32_t y = 0, bool* handled_out = nullptr) {
    bool handled = false;
    const uint32_t result =
        picker_->HandleMouseEvent({message, 0, AnnoPackMessagePoint(x, y)}, handled);
    if (handled_out != nullptr) *handled_out = handled;
    return result;
  }
  uint32_t Key(uint32_t message, uint64_t key, bool* handled_out = nullptr) {
    bool handled = false;
    const uint32_t result = picker_->HandleMouseEvent({message, key, 0}, handled);
    if (handled_out != nullptr) *handled_out = handled;
    return result;
  }
  void Click(int32_t x, int32_t y) {
    Send(kAnnoMsgLButtonDown, x, y);
    Send(kAnnoMsgLButtonUp, x, y);
  }
  // Puts a box on the owner's page and selects it with a click on its middle.
  CAnnoRefPtr<CTestObj> SelectBox(const tagAnnoRect& rect,
                                  AnnoObjKind kind = AnnoObjKind::kPen) {
    CAnnoRefPtr<CTestObj> box = Box(rect, kAuthor, kind);
    owner_.page.push_back(box);
    Click((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    return box;
  }

  CAnnoAppSettings settings_;
  PickOwner owner_;
  std::unique_ptr<CAnnoLayer> layer_;
  std::unique_ptr<CAnnoToolPicker> picker_;
};

// ---- Selection ----------------------------------------------------------------------------------

TEST_F(AnnoToolPickerTest, AnEmptyPressAndReleaseSelectInAnEmptyRectangleAtThePressPoint) {
  bool handled = false;
  EXPECT_EQ(Send(kAnnoMsgLButtonDown, 20, 30, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(picker_->DrawingState(), kAnnoToolRubberBand);
  EXPECT_EQ(Send(kAnnoMsgLButtonUp, 20, 30, &handled), 0u);
  EXPECT_EQ(owner_.Codes(),
            (std::vector<uint32_t>{kAnnoToolCmdCapturePointer, kAnnoToolCmdHitTestObj,
                                   kAnnoToolCmdSelectObjInRect, kAnnoToolCmdReleasePointer}));
  ASSERT_TRUE(owner_.commands[2].rect.has_value());
  const tagAnnoRect rect = *owner_.commands[2].rect;
  EXPECT_EQ(rect.left, 20);
  EXPECT_EQ(rect.top, 30);
  EXPECT_EQ(rect.right, 20);
  EXPECT_EQ(rect.bottom, 30);
  EXPECT_EQ(owner_.states, (std::vector<uint32_t>{kAnnoToolRubberBand, kAnnoToolIdle}));
  EXPECT_EQ(picker_->Editor().Object(), nullptr);
}

TEST_F(AnnoToolPickerTest, APressOnAnObjectSelectsItForEditing) {
  CAnnoRefPtr<CTestObj> box = SelectBox({20, 20, 60, 60});
  EXPECT_EQ(picker_->Editor().Object(), box.Get());
  EXPECT_EQ(picker_->Editor().EditState(), kAnnoEditHolding);
  EXPECT_EQ(picker_->Editor().HitPart(), CAnnoObj::kPartBody);
  EXPECT_EQ(picker_->DrawingState(), kAnnoToolObjectSelected);
  EXPECT_EQ(owner_.Count(kAnnoToolCmdBeginEditObj), 1u);
  EXPECT_EQ(owner_.Count(kAnnoToolCmdSelectObjInRect), 0u);
  EXPECT_EQ(owner_.states, (std::vector<uint32_t>{kAnnoToolObjectSelected}));

  // A press elsewhere gives it up (editing ends) and starts a rubber band.
  Send(kAnnoMsgLButtonDown, 100, 100);
  EXPECT_EQ(owner_.Count(kAnnoToolCmdEndEditObj), 1u);
  EXPECT_EQ(picker_->Editor().Object(), nullptr);
  EXPECT_EQ(picker_->DrawingState(), kAnnoToolRubberBand);
}

TEST_F(AnnoToolPickerTest, ARubberBandReleaseSelectsTheGroupTheOwnerAnswers) {
  auto group = MakeAnnoRef<CAnnoObjs>();
  CAnnoRefPtr<CTestObj> one = Box({20, 20, 30, 30});
  group->AddObj(one.Get());
  owner_.rect_answer = group;
  Send(kAnnoMsgLButtonDown, 60, 50);
  Send(kAnnoMsgMouseMove, 30, 40);
  EXPECT_GT(PaintedPixels(*layer_), 0);  // the band
  Send(kAnnoMsgMouseMove, 10, 10);
  Send(kAnnoMsgLButtonUp, 10, 10);
  ASSERT_EQ(owner_.Count(kAnnoToolCmdSelectObjInRect), 1u);
  const tagAnnoRect rect = *owner_.commands[owner_.commands.size() - 3].rect;
  EXPECT_EQ(rect.left, 10);  // normalised: the drag went up and left
  EXPECT_EQ(rect.top, 10);
  EXPECT_EQ(rect.right, 60);
  EXPECT_EQ(rect.bottom, 50);
  EXPECT_EQ(picker_->Editor().Object(), group.Get());
  EXPECT_EQ(picker_->DrawingState(), kAnnoToolObjectSelected);
  EXPECT_EQ(owner_.states, (std::vector<uint32_t>{kAnnoToolRubberBand, kAnnoToolIdle,
                                                  kAnnoToolObjectSelected}));
  // A group of one shows its member's author by the member's label point (left, bottom).
  EXPECT_EQ(owner_.tag_log, (std::vector<std::string>{"get 1024", "move 25,35", "show stay"}));
}

TEST_F(AnnoToolPickerTest, AGroupOfSeveralShowsNoNameTagAndAnEmptyGroupIsNotEditable) {
  auto several = MakeAnnoRef<CAnnoObjs>();
  several->AddObj(Box({20, 20, 30, 30}).Get());
  several->AddObj(Box({40, 20, 50, 30}, kOtherAuthor).Get());
  owner_.rect_answer = several;
  Click(5, 5);
  EXPECT_EQ(picker_->DrawingState(), kAnnoToolObjectSelected);
  EXPECT_TRUE(owner_.tag_log.empty());

  owner_.rect_answer = MakeAnnoRef<CAnnoObjs>();
  Click(120, 120);
  EXPECT_EQ(picker_->Editor().EditState(), kAnnoEditNotEditable);
  EXPECT_EQ(picker_->DrawingState(), kAnnoToolIdle);
}

TEST_F(AnnoToolPickerTest, APressOnAHandleKeepsTheSelectionWithoutANewHitQuery) {
  CAnnoRefPtr<CTestObj> box = SelectBox({20, 20, 60, 60});
  const size_t queries = owner_.Count(kAnnoToolCmdHitTestObj);
  owner_.page.clear();  // a query now would find nothing
  Send(kAnnoMsgLButtonDown, 61, 59);
  EXPECT_EQ(owner_.Count(kAnnoToolCmdHitTestObj), queries);
  EXPECT_EQ(picker_->Editor().Object(), box.Get());
  EXPECT_EQ(picker_->Editor().HitPart(), CAnnoObj::kPartBottomRight);
  EXPECT_EQ(picker_->Editor().Anchor(), (tagAnnoPoint{20, 20}));
  EXPECT_EQ(picker_->DrawingState(), kAnnoToolObjectSelected);
}

// ---- Moving and resizing -----------------------------------------------------------------------

TEST_F(AnnoToolPickerTest, DraggingTheBodyMovesTheObjectAndTheReleaseCommitsIt) {
  CAnnoRefPtr<CTestObj> box = SelectBox({20, 20, 60, 60});
  owner_.commands.clear();
  owner_.tag_log.clear();
  Send(kAnnoMsgLButtonDown, 40, 40);
  Send(kAnnoMsgMouseMove, 45, 42);
  Send(kAnnoMsgMouseMove, 50, 45);
  EXPECT_EQ(owner_.Count(kAnnoToolCmdChangeObj), 0u);
  const tagAnnoTransform& moved = box->Transform()->Matrix();
  EXPECT_FLOAT_EQ(moved.tx, 10.0f);  // from where the drag began, not step on step
  EXPECT_FLOAT_EQ(moved.ty, 5.0f);
  EXPECT_FLOAT_EQ(moved.a, 1.0f);
  Send(kAnnoMsgLButtonUp, 50, 45);
  ASSERT_EQ(owner_.Count(kAnnoToolCmdChangeObj), 1u);
  EXPECT_NE(box->StateFlags() & CAnnoObj::kStateTransformChanged, 0u);
  EXPECT_FALSE(picker_->Editor().IsDragging());
  EXPECT_EQ(picker_->DrawingState(), kAnnoToolObjectSelected);
  EXPECT_EQ(owner_.tag_log.back(), "show stay");

  // A click without a drag commits nothing.
  Click(40, 40);
  EXPECT_EQ(owner_.Count(kAnnoToolCmdChangeObj), 1u);
}

TEST(AnnoObjEditorDrag, HandlesScaleAboutTheAnchorAndConstrainedBoxesKeepTheirAspect) {
  struct Case {
    const char* name;
    tagAnnoRect rect;
    AnnoObjKind kind;
    tagAnnoPoint press;
    tagAnnoPoint pointer;
    bool constrain;
    tagAnnoTransform expected;  // a, b, c, d, tx, ty
  };
  const Case cases[] = {
      {"bottom-right corner doubles the width", {100, 100, 200, 150}, AnnoObjKind::kPen,
       {200, 150}, {300, 150}, false, {2, 0, 0, 1, -100, 0}},
      {"right edge scales x only", {100, 100, 200, 150}, AnnoObjKind::kPen, {200, 125},
       {250, 180}, false, {1.5f, 0, 0, 1, -50, 0}},
      {"bottom edge scales y only", {100, 100, 200, 150}, AnnoObjKind::kPen, {150, 150},
       {190, 200}, false, {1, 0, 0, 2, 0, -100}},
      {"a corner dragged onto the anchor's x leaves a tenth of a unit", {100, 100, 200, 150},
       AnnoObjKind::kPen, {200, 150}, {100, 150}, false, {0.001f, 0, 0, 1, 100, 0}},
      {"constrained rectangle 100 by 50 widened by half becomes a square",
       {100, 100, 200, 150}, AnnoObjKind::kAutoRectangle, {200, 150}, {250, 150}, true,
       {1.5f, 0, 0, 3, -50, -200}},
      {"constrained line stretched to slope 0.2 snaps to 15 degrees", {100, 100, 200, 150},
       AnnoObjKind::kAutoLine, {200, 150}, {300, 140}, true,
       {2, 0, 0, 1.0717968f, -100, -7.17968f}},
      {"constrained line stretched to slope 0.05 lies flat at the anchor's height",
       {100, 100, 200, 150}, AnnoObjKind::kAutoArrow1, {200, 150}, {300, 110}, true,
       {2, 0, 0, 1e-6f, -100, 99.999899f}},
      {"constrained line at slope 3 snaps to 75 degrees", {100, 100, 200, 150},
       AnnoObjKind::kAutoDoubleArrow, {200, 150}, {150, 250}, true,
       {0.40192378f, 0, 0, 3, 59.807622f, -200}},
      {"constrained line steeper than 82.5 degrees stands upright", {100, 100, 200, 150},
       AnnoObjKind::kAutoLine, {200, 150}, {101, 250}, true,
       {1e-6f, 0, 0, 3, 99.999899f, -200}},
      {"constraint leaves a stroke alone", {100, 100, 200, 150}, AnnoObjKind::kPen, {200, 150},
       {250, 150}, true, {1.5f, 0, 0, 1, -50, 0}},
      {"constrained rectangle widened past the anchor stays mirrored and square",
       {100, 100, 200, 150}, AnnoObjKind::kAutoRectangle, {200, 150}, {-50, 150}, true,
       {-1.5f, 0, 0, 3, 250, -200}},
      {"constrained rectangle raised past the anchor stays mirrored and square",
       {100, 100, 200, 150}, AnnoObjKind::kAutoRectangle, {200, 150}, {150, 0}, true,
       {1, 0, 0, -2, 0, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PickOwner owner;
    CAnnoToolPicker tool(nullptr);
    tool.SetOwner(&owner);
    CAnnoObjEditor& editor = tool.MutableEditor();
    CAnnoRefPtr<CTestObj> box = Box(c.rect, kAuthor, c.kind);
    ASSERT_EQ(editor.SetObject(box.Get()), 1u);  // no feedback layer to redraw on
    const uint32_t part = editor.PartAt(c.press);
    editor.SetHitPart(part);
    editor.Drag(c.pointer, c.press, c.constrain);
    const tagAnnoTransform& m = box->Transform()->Matrix();
    EXPECT_NEAR(m.a, c.expected.a, 1e-4f);
    EXPECT_NEAR(m.d, c.expected.d, 1e-4f);
    EXPECT_NEAR(m.tx, c.expected.tx, 1e-3f);
    EXPECT_NEAR(m.ty, c.expected.ty, 1e-3f);
  }
}

// Steps of one drag along the anchor's x: the first leaves the shape a tenth of a unit wide, which
// its integer rectangle rounds to no width; the next steps still scale the height.
TEST(AnnoObjEditorDrag, ACornerHeldOnTheAnchorsXKeepsATenthOfAUnitOnEveryStep) {
  PickOwner owner;
  CAnnoToolPicker tool(nullptr);
  tool.SetOwner(&owner);
  CAnnoObjEditor& editor = tool.MutableEditor();
  auto shape = MakeAnnoRef<CAnnoObjAutoRectangle>();
  shape->SetTransform(new CAnnoTransform());
  anno_test::Placed(shape, {100, 100, 200, 150}, nullptr, nullptr);
  editor.SetObject(shape.Get());
  const tagAnnoPoint press{200, 150};
  editor.SetHitPart(editor.PartAt(press));
  ASSERT_EQ(editor.Anchor(), (tagAnnoPoint{100, 100}));

  editor.Drag({100, 150}, press, false);
  EXPECT_EQ(shape->GetSelectionRect().right - shape->GetSelectionRect().left, 0);
  for (const int32_t y : {200, 250}) {
    SCOPED_TRACE(y);
    editor.Drag({100, y}, press, false);
    const tagAnnoTransform& m = shape->Transform()->Matrix();
    EXPECT_FLOAT_EQ(m.a, 0.001f);  // 100 units wide as the drag began: 0.1 now
    EXPECT_FLOAT_EQ(m.d, static_cast<float>(y - 100) / 50.0f);
    EXPECT_EQ(shape->GetSelectionRect().bottom, y);
  }
}

// An object without width cannot be flattened further: a corner dragged onto the anchor's x
// leaves its width alone and still scales its height.
TEST(AnnoObjEditorDrag, AnObjectWithoutWidthKeepsItsPlaceWhenFlattened) {
  PickOwner owner;
  CAnnoToolPicker tool(nullptr);
  tool.SetOwner(&owner);
  CAnnoObjEditor& editor = tool.MutableEditor();
  CAnnoRefPtr<CTestObj> upright = Box({100, 100, 100, 150});
  editor.SetObject(upright.Get());
  const tagAnnoPoint press{102, 150};  // within the handle's reach, right of the line
  editor.SetHitPart(editor.PartAt(press));
  ASSERT_EQ(editor.HitPart(), CAnnoObj::kPartBottomRight);
  ASSERT_NE(editor.Anchor().x, press.x);
  editor.Drag({editor.Anchor().x, 200}, press, false);
  const tagAnnoTransform& m = upright->Transform()->Matrix();
  EXPECT_FLOAT_EQ(m.a, 1.0f);
  EXPECT_FLOAT_EQ(m.tx, 0.0f);
  EXPECT_FLOAT_EQ(m.d, 2.0f);
  EXPECT_FLOAT_EQ(m.ty, -100.0f);
}

TEST(AnnoObjEditorRelease, WithoutObjectOnlyAClaimedSelectionFails) {
  PickOwner owner;
  CAnnoToolPicker tool(nullptr);
  tool.SetOwner(&owner);
  CAnnoObjEditor& editor = tool.MutableEditor();
  EXPECT_EQ(editor.Release(), 0u);
  EXPECT_EQ(editor.Drag({1, 1}, {0, 0}, false), 1u);
  EXPECT_EQ(editor.Commit(), 1u);
  EXPECT_TRUE(owner.commands.empty());
}

// ---- Removal ------------------------------------------------------------------------------------

TEST_F(AnnoToolPickerTest, BackspaceOrDeleteWithNothingSelectedIsNotHandled) {
  for (uint64_t key : {kAnnoVirtualKeyBackspace, kAnnoVirtualKeyDelete}) {
    bool handled = true;
    EXPECT_EQ(Key(kAnnoMsgKeyDown, key, &handled), 0u);
    EXPECT_FALSE(handled) << key;
  }
  EXPECT_TRUE(owner_.commands.empty());
}

TEST_F(AnnoToolPickerTest, DeleteRemovesTheSelectionAndThePickerLetsGoOfIt) {
  for (uint64_t key : {kAnnoVirtualKeyBackspace, kAnnoVirtualKeyDelete}) {
    SCOPED_TRACE(key);
    owner_.commands.clear();
    CAnnoRefPtr<CTestObj> box = SelectBox({20, 20, 60, 60});
    Send(kAnnoMsgMouseMove, 40, 40);  // hovering over it as well
    bool handled = false;
    EXPECT_EQ(Key(kAnnoMsgKeyDown, key, &handled), 0u);
    EXPECT_TRUE(handled);
    ASSERT_EQ(owner_.Count(kAnnoToolCmdRemoveObj), 1u);
    EXPECT_EQ(picker_->DrawingState(), kAnnoToolIdle);
    // Editing of the removed object ends, and no reference of the picker is left on it.
    EXPECT_EQ(owner_.Codes().back(), kAnnoToolCmdEndEditObj);
    EXPECT_EQ(picker_->Editor().Object(), nullptr);
    EXPECT_EQ(picker_->HoverObject(), nullptr);
    EXPECT_EQ(box->RefCount(), 1u);
  }
}

TEST_F(AnnoToolPickerTest, APressWhereARemovedObjectWasStartsARubberBand) {
  SelectBox({20, 20, 60, 60});
  Key(kAnnoMsgKeyDown, kAnnoVirtualKeyDelete);
  owner_.commands.clear();
  Send(kAnnoMsgLButtonDown, 40, 40);
  EXPECT_EQ(owner_.Count(kAnnoToolCmdHitTestObj), 1u);  // the press is not swallowed
  EXPECT_EQ(picker_->DrawingState(), kAnnoToolRubberBand);
  Send(kAnnoMsgLButtonUp, 40, 40);
  EXPECT_EQ(owner_.Count(kAnnoToolCmdSelectObjInRect), 1u);
}

TEST_F(AnnoToolPickerTest, DeleteInTheMiddleOfADragCommitsNothingLater) {
  CAnnoRefPtr<CTestObj> box = SelectBox({20, 20, 60, 60});
  Send(kAnnoMsgLButtonDown, 40, 40);
  Send(kAnnoMsgMouseMove, 50, 50);
  ASSERT_TRUE(picker_->Editor().IsDragging());
  Key(kAnnoMsgKeyDown, kAnnoVirtualKeyDelete);
  Send(kAnnoMsgMouseMove, 55, 55);
  Send(kAnnoMsgLButtonUp, 55, 55);
  EXPECT_EQ(picker_->EndEditing(), 0u);
  EXPECT_EQ(owner_.Count(kAnnoToolCmdChangeObj), 0u);
  EXPECT_EQ(box->RefCount(), 1u);
}

// ---- Hovering and the name tag -----------------------------------------------------------------

TEST_F(AnnoToolPickerTest, HoveringShowsTheAuthorsTagBesideThePointerAndHidesItOffObjects) {
  owner_.page.push_back(Box({20, 20, 60, 60}));
  owner_.page.push_back(Box({50, 50, 90, 90}, kOtherAuthor));
  bool handled = false;
  EXPECT_EQ(Send(kAnnoMsgMouseMove, 30, 30, &handled), 0u);
  EXPECT_TRUE(handled);
  Send(kAnnoMsgMouseMove, 32, 31);
  EXPECT_EQ(owner_.tag_log, (std::vector<std::string>{"get 1024", "move 35,35", "show stay",
                                                      "move 37,36", "show stay"}));
  owner_.tag_log.clear();
  // Straight onto another author's object: that author's tag.
  Send(kAnnoMsgMouseMove, 55, 55);
  EXPECT_EQ(owner_.tag_log,
            (std::vector<std::string>{"hide", "get 2048", "move 60,60", "show stay"}));
  owner_.tag_log.clear();
  Send(kAnnoMsgMouseMove, 100, 5);
  EXPECT_EQ(owner_.tag_log, (std::vector<std::string>{"hide"}));
  EXPECT_EQ(picker_->NameTag(), nullptr);
}

TEST_F(AnnoToolPickerTest, LeavingThePickerOrTheCanvasForgetsTheTagBeforeItsPoolGoes) {
  owner_.page.push_back(Box({20, 20, 60, 60}));
  for (const bool deactivate : {true, false}) {
    SCOPED_TRACE(deactivate ? "deactivated" : "editing fields cleared");
    Send(kAnnoMsgMouseMove, 30, 30);
    ASSERT_NE(picker_->NameTag(), nullptr);
    owner_.tag_log.clear();
    if (deactivate) {
      EXPECT_EQ(picker_->Deactivate(), 0u);
    } else {
      picker_->ClearEditingFields();
    }
    EXPECT_EQ(owner_.tag_log, (std::vector<std::string>{"hide"}));
    EXPECT_EQ(picker_->NameTag(), nullptr);
    EXPECT_EQ(picker_->HoverObject(), nullptr);
    owner_.tags.clear();  // the pool's tags are gone
    Send(kAnnoMsgMouseMove, 31, 30);
    EXPECT_EQ(owner_.tag_log.back(), "show stay");  // a tag fetched anew
    EXPECT_EQ(owner_.tag_log[owner_.tag_log.size() - 3], "get 1024");
  }
}

TEST_F(AnnoToolPickerTest, TheHoverObjectIsHeldWhileThePointerRestsOnIt) {
  bool destroyed = false;
  {
    CAnnoRefPtr<CTestObj> box = Box({20, 20, 60, 60});
    box->WatchDestruction(&destroyed);
    owner_.page.push_back(box);
  }
  Send(kAnnoMsgMouseMove, 30, 30);
  owner_.page.clear();  // the document let go of it (undone, say)
  EXPECT_FALSE(destroyed);
  ASSERT_NE(picker_->HoverObject(), nullptr);
  EXPECT_EQ(picker_->HoverObject()->OwnerUserId(), kAuthor);
  Send(kAnnoMsgMouseMove, 31, 30);
  EXPECT_TRUE(destroyed);
}

TEST_F(AnnoToolPickerTest, WhileAnObjectIsSelectedHoveringAsksNothing) {
  SelectBox({20, 20, 60, 60});
  owner_.commands.clear();
  bool handled = false;
  EXPECT_EQ(Send(kAnnoMsgMouseMove, 100, 100, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_TRUE(owner_.commands.empty());
}

// ---- Keys and the double click ------------------------------------------------------------------

TEST_F(AnnoToolPickerTest, ShiftConstrainsOnlyWhenPressedBeforeADragAndItsReleaseAlwaysClears) {
  bool handled = false;
  EXPECT_EQ(Key(kAnnoMsgKeyDown, kAnnoVirtualKeyShift, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_TRUE(picker_->IsConstrained());
  Send(kAnnoMsgLButtonDown, 5, 5);
  EXPECT_EQ(Key(kAnnoMsgKeyUp, kAnnoVirtualKeyShift, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_FALSE(picker_->IsConstrained());
  handled = true;
  EXPECT_EQ(Key(kAnnoMsgKeyDown, kAnnoVirtualKeyShift, &handled), 0u);
  EXPECT_FALSE(handled);
  EXPECT_FALSE(picker_->IsConstrained());
  // Other keys are left alone.
  for (uint32_t message : {kAnnoMsgKeyDown, kAnnoMsgKeyUp}) {
    handled = true;
    EXPECT_EQ(picker_->HandleMessage({message, 65, 0}, handled), 0u);
    EXPECT_TRUE(handled) << message;
  }
}

TEST_F(AnnoToolPickerTest, TheDoubleClickNeedsTheSharersTextCapability) {
  struct Case {
    const char* name;
    uint8_t sharer;
    uint32_t mode;
    uint16_t flags;
  };
  const Case cases[] = {
      {"attendee", 0, 0, 0},
      {"sharer, first annotation", 1, 0, kAnnoToolTypesIntoObjects | kAnnoToolSharerPicker},
      {"sharer, second annotation", 1, 1, kAnnoToolTypesIntoObjects | kAnnoToolSharerPicker},
      {"sharer, whiteboard", 1, 2, kAnnoToolSharerPicker},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings_.sharer = c.sharer;
    settings_.mode = c.mode;
    EXPECT_EQ(MakePicker()->Flags(), c.flags);
  }
  settings_.sharer = 0;
  settings_.mode = 0;
  picker_ = MakePicker();
  SelectBox({20, 20, 60, 60});
  owner_.commands.clear();
  bool handled = true;
  EXPECT_EQ(picker_->HandleMessage({kAnnoMsgLButtonDoubleClick, 0, AnnoPackMessagePoint(40, 40)},
                                   handled),
            0u);
  EXPECT_TRUE(handled);  // left alone
  handled = false;
  picker_->HandleMessage({kAnnoMsgLButtonDoubleClick, 0, AnnoPackMessagePoint(40, 40)}, handled);
  EXPECT_FALSE(handled);
  EXPECT_TRUE(owner_.commands.empty());

  // With the capability a double click on the selection gives it up for text editing.
  settings_.sharer = 1;
  picker_ = MakePicker();
  SelectBox({20, 20, 60, 60});
  handled = false;
  picker_->HandleMessage({kAnnoMsgLButtonDoubleClick, 0, AnnoPackMessagePoint(40, 40)}, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(picker_->Editor().Object(), nullptr);
}

// ---- Cursors ------------------------------------------------------------------------------------

TEST_F(AnnoToolPickerTest, TheCursorFollowsThePartOfTheSelectionOrAnyObjectUnderThePointer) {
  std::vector<uint64_t> posted;
  SetShapeEditingCursorPoster([&](uint64_t id) { posted.push_back(id); });
  ResetShapeEditingCursorMemo();
  CAnnoRefPtr<CTestObj> other = Box({80, 80, 100, 100});
  owner_.page.push_back(other);
  SelectBox({20, 20, 60, 60});
  struct Case {
    tagAnnoPoint at;
    uint64_t cursor;
  };
  const Case cases[] = {{{40, 40}, 108}, {{20, 20}, 112}, {{40, 20}, 110}, {{60, 20}, 111},
                        {{60, 40}, 109}, {{60, 60}, 112}, {{40, 60}, 110}, {{20, 60}, 111},
                        {{20, 40}, 109}, {{90, 90}, 108}};
  for (const Case& c : cases) {
    bool handled = false;
    EXPECT_EQ(Send(kAnnoMsgSetCursor, c.at.x, c.at.y, &handled), 0u);
    EXPECT_TRUE(handled) << c.at.x << "," << c.at.y;
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back(), c.cursor) << c.at.x << "," << c.at.y;
  }
  // Off every object a picker without cursors of its own does not handle it.
  bool handled = true;
  Send(kAnnoMsgSetCursor, 120, 5, &handled);
  EXPECT_FALSE(handled);
  SetShapeEditingCursorPoster(nullptr);
}

TEST_F(AnnoToolPickerTest, DefaultsAndWhatFailsWithoutOwner) {
  const tagAnnoToolFormat& format = picker_->Format();
  EXPECT_EQ(format.line.color_line.color, 0x737373u);
  EXPECT_EQ(format.line.color_line.width, 1u);
  EXPECT_EQ(format.fill.kind, 1);
  EXPECT_FLOAT_EQ(format.fill.color_fill.alpha, 0.27f);
  EXPECT_EQ(format.font.descriptor.size, 24);
  EXPECT_EQ(format.font.descriptor.face_name[0], u'V');
  EXPECT_EQ(picker_->ToolType(), 9u);

  picker_->SetOwner(nullptr);
  EXPECT_EQ(picker_->ClearEditFeedback(), 1u);
  bool handled = false;
  EXPECT_EQ(picker_->HandleMessage({kAnnoMsgLButtonDown, 0, AnnoPackMessagePoint(5, 5)}, handled),
            1u);
}

}  // namespace
