// The document commands: which codes the document takes, the parameters they require, adding
// and committing, hit tests at the view's scale, pages, groups, stacking order and deletion.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <vector>

#include "engine/anno_dpi_scale.h"
#include "tests/whiteboard/doc/dc_doc_test_support.h"
#include "wbsdk/src/data/wb_obj_group.h"
#include "whiteboard/objs/dc_obj_group.h"

namespace dc_doc_test {
namespace {

using wbsdk::data::CWBObj;
using wbsdk::data::CWBPage;
using wbsdk::data::IWBObj;

constexpr uint32_t kSelected = 3;
constexpr uint32_t kShape = 1;
constexpr uint32_t kText = 3;
constexpr uint32_t kRichText = 4;
constexpr uint32_t kGroup = 5;
constexpr uint32_t kScribble = 6;

class DCDocCommandsTest : public DCDocTest {
 protected:
  // A command gives two separate answers: the result (0 or 1) and the handled flag. Tests pass the
  // flag in themselves, because some commands must leave it exactly as it was set.
  uint32_t Run(uint32_t code, void* param, bool* handled) {
    return doc_.DoCommand(code, param, handled);
  }
  static void Select(const std::shared_ptr<IWBObj>& obj) { obj->SetSelectState(kSelected, false); }
  static void Deselect(const std::shared_ptr<IWBObj>& obj) { obj->SetSelectState(0, false); }
  // The ids of the page's objects, back-most first.
  static std::vector<uint64_t> Order(const std::shared_ptr<CWBPage>& page) {
    std::list<std::shared_ptr<IWBObj>> objs;
    page->GetAllObjs(objs);
    std::vector<uint64_t> ids;
    for (const auto& obj : objs) ids.push_back(ObjId(obj));
    return ids;
  }
  static uint32_t ObjCount(const std::shared_ptr<CWBPage>& page) {
    uint32_t count = 0;
    page->GetObjCount(count);
    return count;
  }
  // The page is in the document's removed pages, out of its pages.
  bool IsDeleted(const std::shared_ptr<CWBPage>& page) const {
    for (const auto& p : data_doc_->Pages()) {
      if (p == page) return false;
    }
    for (const auto& p : data_doc_->RemovedPages()) {
      if (p == page) return true;
    }
    return false;
  }
  uint64_t ActiveId() const { return data_doc_->ActivePageId(); }
};

// ---- Dispatch ----

TEST_F(DCDocCommandsTest, AnUnboundDocumentAnswers0AndLeavesHandledAlone) {
  CDCDoc unbound(0);
  RecordingDocObserver view;
  unbound.SetObserver(&view);
  auto obj = std::shared_ptr<CDCObj>();
  uint64_t page_id = PageId(first_page_);
  for (uint32_t code : {0u, 3u, 16u, 29u, 38u, 39u, 54u, 58u, 66u, 67u, 500u}) {
    // Both starting values are tried, since a command that wrote a fixed value would still match
    // one of them.
    for (bool preset : {true, false}) {
      SCOPED_TRACE(code);
      bool handled = preset;
      // The parameter is an untyped pointer that the command code gives its meaning: code 39 reads
      // a page id, most of the others a drawable. The arguments are valid, so only the missing
      // document can stop the commands.
      void* param = code == 39 ? static_cast<void*>(&page_id) : static_cast<void*>(&obj);
      EXPECT_EQ(unbound.DoCommand(code, param, &handled), 0u);
      EXPECT_EQ(handled, preset);
    }
  }
  EXPECT_TRUE(view.events.empty());
}

TEST_F(DCDocCommandsTest, CodesThatActOnNothingAnswerByTheirKind) {
  struct Case {
    std::vector<uint32_t> codes;
    bool preset;
    bool handled_after;
  };
  // Where the flag must be written, it starts as the opposite of the expected value, so a code
  // that leaves it alone fails. Codes 45 and 46 must not touch it and are therefore run with both
  // values.
  const Case cases[] = {
      // not taken
      {{16, 21, 22, 25, 26, 27, 28, 31, 32, 33, 34, 35, 36, 37, 47, 48, 49, 50, 51, 52, 53, 65,
        67, 100, 0xFFFFFFFF},
       true,
       false},
      // taken, nothing done
      {{2, 4, 5, 9, 10, 11, 17, 18, 19, 20, 23, 24, 41, 43, 44}, false, true},
      // handled left as the caller set it
      {{45, 46}, true, true},
      {{45, 46}, false, false},
  };
  const size_t objs_before = ObjCount(first_page_);
  for (const Case& c : cases) {
    for (uint32_t code : c.codes) {
      SCOPED_TRACE(code);
      bool handled = c.preset;
      EXPECT_EQ(Run(code, nullptr, &handled), 0u);
      EXPECT_EQ(handled, c.handled_after);
    }
  }
  EXPECT_TRUE(view_.events.empty());
  EXPECT_EQ(ObjCount(first_page_), objs_before);
}

TEST_F(DCDocCommandsTest, CommitOperationsCommitsAndLeavesHandledAlone) {
  AddObj(kShape, {0, 0, 10, 10});
  // The add itself reaches the view as an event; it is dropped so that the commit's report stands
  // alone.
  view_.events.clear();
  bool handled = false;
  EXPECT_EQ(Run(54, nullptr, &handled), 0u);
  EXPECT_FALSE(handled);
  ASSERT_EQ(view_.Codes(), std::vector<uint32_t>{kDCDocEventUndoState});
  EXPECT_EQ(view_.events[0].data.value_a, 1u);
}

TEST_F(DCDocCommandsTest, AMissingRequiredParameterAnswers1AndLeavesHandledAlone) {
  // A pointer to an empty drawable counts as missing, just like a null parameter. Both forms are
  // tried for each code that takes a drawable.
  std::shared_ptr<CDCObj> empty;
  std::shared_ptr<CDCObj> out;
  const int32_t coords[4] = {0, 0, 10, 10};
  // The hit-test parameters are structs, and one unset member is enough to refuse them: either the
  // place to test or the address for the result.
  DCHitTestPointParam point_without_result{coords, nullptr};
  DCHitTestPointParam point_without_point{nullptr, &out};
  DCHitTestSegmentParam segment_without_result{coords, nullptr};
  DCHitTestRectParam rect_without_rect{nullptr, &out};
  DCHitTestPointExParam ex_without_result;
  struct Case {
    uint32_t code;
    void* param;
  };
  const Case cases[] = {
      {0, nullptr},  {0, &empty},  {1, nullptr},  {1, &empty},  {3, nullptr},
      {3, &empty},   {14, nullptr}, {14, &empty}, {15, nullptr}, {15, &empty},
      {39, nullptr}, {40, nullptr}, {42, nullptr}, {6, nullptr}, {6, &point_without_result},
      {6, &point_without_point},   {13, &point_without_point},   {7, nullptr},
      {7, &segment_without_result}, {8, &segment_without_result}, {12, nullptr},
      {12, &rect_without_rect},    {66, nullptr}, {66, &ex_without_result},
  };
  for (const Case& c : cases) {
    for (bool preset : {true, false}) {
      SCOPED_TRACE(c.code);
      bool handled = preset;
      EXPECT_EQ(Run(c.code, c.param, &handled), 1u);
      EXPECT_EQ(handled, preset);
    }
  }
  // A refusal has no side effects: the view hears nothing and no page has come or gone.
  EXPECT_TRUE(view_.events.empty());
  EXPECT_EQ(data_doc_->Pages().size(), 1u);
}

// ---- Adding, selecting, undo ----

TEST_F(DCDocCommandsTest, AnAddCommitsUnlessTheObjectTakesText) {
  // The kind of object decides about the commit, not the code: codes 0 and 1 each appear once with
  // a commit and once without.
  struct Case {
    const char* name;
    uint32_t code;
    uint32_t type;
    uint32_t shape_type;  // 0: none set
    bool commits;
  };
  const Case cases[] = {
      {"text", 1, kText, 0, false},
      {"shape that holds text", 0, kShape, 1, false},
      {"scribble", 1, kScribble, 0, true},
      {"shape without text", 0, kShape, 1013, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view_.events.clear();
    // Closes the operations that a row without a commit left open, so that each row starts with
    // none pending.
    data_doc_->CommitOperations();
    auto data = MakeObj(c.type, {0, 0, 10, 10});
    if (c.shape_type != 0) data->QueryShape()->SetShapeType(c.shape_type);
    std::shared_ptr<CDCObj> obj = CreateDCObjFromElement(data);
    ASSERT_TRUE(obj);
    const uint32_t before = ObjCount(first_page_);
    bool handled = false;
    EXPECT_EQ(Run(c.code, &obj, &handled), 0u);
    EXPECT_TRUE(handled);
    EXPECT_EQ(ObjCount(first_page_), before + 1);
    if (c.commits) {
      // The data model reports the add (0), the commit the undo state (9).
      ASSERT_EQ(view_.Codes(),
                (std::vector<uint32_t>{kDCDocEventObjAdded, kDCDocEventUndoState}));
      EXPECT_EQ(view_.events[1].data.value_a, 1u);
      EXPECT_EQ(view_.events[1].data.value_b, 0u);
    } else {
      // An object that takes text is on the page but not yet committed, so the view hears of no
      // new undo state.
      EXPECT_EQ(view_.Count(kDCDocEventUndoState), 0u);
    }
  }
}

TEST_F(DCDocCommandsTest, RemoveTakesTheObjectOffAndCommits) {
  auto data = AddObj(kShape, {0, 0, 10, 10});
  std::shared_ptr<CDCObj> obj = CreateDCObjFromElement(data);
  bool handled = false;
  EXPECT_EQ(Run(3, &obj, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(ObjCount(first_page_), 0u);
  // The add in the setup was never committed through the document, so the one undo-state report
  // belongs to the removal.
  EXPECT_EQ(view_.Count(kDCDocEventUndoState), 1u);
}

TEST_F(DCDocCommandsTest, SelectAndClearTellTheViewTheSelection) {
  std::shared_ptr<CDCObj> obj = CreateDCObjFromElement(AddObj(kShape, {0, 0, 10, 10}));
  view_.events.clear();
  bool handled = false;
  EXPECT_EQ(Run(14, &obj, &handled), 0u);
  EXPECT_TRUE(handled);
  // Clearing needs a valid drawable as its parameter, yet the event it sends carries no object: to
  // the view, an empty selection is a select event with a null object.
  EXPECT_EQ(Run(15, &obj, &handled), 0u);
  ASSERT_EQ(view_.Codes(), (std::vector<uint32_t>{kDCDocEventSelect, kDCDocEventSelect}));
  EXPECT_EQ(view_.events[0].data.object, obj);
  EXPECT_EQ(view_.events[1].data.object, nullptr);
  // The result of both commands is whatever the view answers. With no view there is nobody to
  // answer and the result is 1.
  view_.answer = 1;
  EXPECT_EQ(Run(14, &obj, &handled), 1u);  // the view's answer
  doc_.SetObserver(nullptr);
  EXPECT_EQ(Run(15, &obj, &handled), 1u);
}

TEST_F(DCDocCommandsTest, UndoAndRedoReportTheUndoState) {
  AddObj(kShape, {0, 0, 10, 10});
  // Committing makes the add a step of its own, so one undo takes away this object and nothing
  // else.
  data_doc_->CommitOperations();
  view_.events.clear();
  bool handled = false;
  EXPECT_EQ(Run(29, nullptr, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(ObjCount(first_page_), 0u);
  EXPECT_EQ(Run(30, nullptr, &handled), 0u);
  EXPECT_EQ(ObjCount(first_page_), 1u);
  // The page the fixture added stays undoable.
  // Undo takes the object away (18), redo brings it back (0), each followed by the undo state.
  ASSERT_EQ(view_.Codes(), (std::vector<uint32_t>{kDCDocEventDeleted, kDCDocEventUndoState,
                                                   kDCDocEventObjAdded, kDCDocEventUndoState}));
  // After the undo both directions are open (1, 1), because the fixture's page can still be
  // undone. After the redo nothing is left to redo (1, 0).
  EXPECT_EQ(view_.events[1].data.value_a, 1u);
  EXPECT_EQ(view_.events[1].data.value_b, 1u);
  EXPECT_EQ(view_.events[3].data.value_a, 1u);
  EXPECT_EQ(view_.events[3].data.value_b, 0u);
}

TEST_F(DCDocCommandsTest, TheSelectedCountIs1WithoutActivePage) {
  Select(AddObj(kShape, {0, 0, 10, 10}));
  Select(AddObj(kShape, {20, 0, 30, 10}));
  AddObj(kShape, {40, 0, 50, 10});
  EXPECT_EQ(doc_.GetSelectedCount(), 2u);
  // No page has this id, so the document has no active page. The count is then 1, not 0, which
  // means that a count of 1 alone does not prove that an object is selected.
  data_doc_->SetActivePage(0x4242);
  EXPECT_EQ(doc_.GetSelectedCount(), 1u);
}

TEST_F(DCDocCommandsTest, CreateObjMakesADrawableOnNoPage) {
  auto obj = CDCDoc::CreateObj(client_.get(), kShape);
  ASSERT_TRUE(obj);
  EXPECT_EQ(obj->GetObjType(), kShape);
  EXPECT_EQ(ObjCount(first_page_), 0u);
  EXPECT_EQ(CDCDoc::CreateObj(nullptr, kShape), nullptr);
  // A kind without a drawable gives null, the same answer as a missing client.
  EXPECT_EQ(CDCDoc::CreateObj(client_.get(), kRichText), nullptr);  // no drawable kind
}

// ---- Hit tests ----

class DCDocHitTestTest : public DCDocCommandsTest {
 protected:
  void SetUp() override {
    // The display scale is shared by the whole test program. It is reset before and after each
    // test, so that the value 2 neither builds on an earlier setting nor leaks into other tests.
    ResetDpiScaleForTesting();
    GetDpiScale().SetScale(2.0f);
  }
  void TearDown() override { ResetDpiScaleForTesting(); }

  // A miss is not an error: the command answers 0 and is handled either way, and only the result
  // pointer tells whether something was hit.
  std::shared_ptr<CDCObj> HitAt(int32_t x, int32_t y) {
    const int32_t point[2] = {x, y};
    std::shared_ptr<CDCObj> out;
    DCHitTestPointParam param{point, &out};
    bool handled = false;
    EXPECT_EQ(Run(6, &param, &handled), 0u);
    EXPECT_TRUE(handled);
    return out;
  }
};

TEST_F(DCDocHitTestTest, ThePointToleranceIsTheScaledFivePointsOverTheViewScale) {
  // 5 display points at display scale 2 are 10 pixels; at view scale 4 that is 2.5 page units.
  view_.view_state.scale = 4;
  auto box = AddObj(kText, {100, 100, 200, 200});
  // The box ends at x = 200 and starts at y = 100. The points at 202 and 98 are 2 units away and
  // hit; those at 203 and 97 are 3 units away, more than 2.5, and miss.
  auto hit = HitAt(202, 150);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->GetWBObj(), box);
  EXPECT_EQ(HitAt(203, 150), nullptr);
  EXPECT_EQ(HitAt(150, 97), nullptr);
  EXPECT_TRUE(HitAt(150, 98));
}

TEST_F(DCDocHitTestTest, SegmentTestsGiveTheLastHitOrEveryHit) {
  auto a = AddObj(kText, {0, 0, 10, 10});
  auto b = AddObj(kText, {20, 0, 30, 10});
  AddObj(kText, {0, 50, 10, 60});
  // The segment runs along y = 5 through the first two boxes and stays well above the third, which
  // starts at y = 50.
  const int32_t segment[4] = {-5, 5, 35, 5};
  std::shared_ptr<CDCObj> out;
  DCHitTestSegmentParam param{segment, &out};
  bool handled = false;
  ASSERT_EQ(Run(8, &param, &handled), 0u);
  ASSERT_TRUE(out && out->IsObjs());
  // Hits come back-most first: every hit is A then B, the top one is B.
  const auto& every = static_cast<CDCObjs&>(*out).Members();
  ASSERT_EQ(every.size(), 2u);
  EXPECT_EQ(every[0]->GetWBObj(), a);
  EXPECT_EQ(every[1]->GetWBObj(), b);
  // The same parameter is used again, so the result of the test before is overwritten. Even a
  // single hit comes back in a collection, unlike the point tests, which give the object itself.
  ASSERT_EQ(Run(7, &param, &handled), 0u);
  ASSERT_TRUE(out && out->IsObjs());
  const auto& top = static_cast<CDCObjs&>(*out).Members();
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0]->GetWBObj(), b);
  const int32_t miss[4] = {100, 100, 120, 100};
  param.segment = miss;
  EXPECT_EQ(Run(8, &param, &handled), 0u);
  // A miss resets the result. Without that, the caller would still be holding the hit from the
  // previous test.
  EXPECT_EQ(out, nullptr);
}

TEST_F(DCDocHitTestTest, TheRectangleTestGivesTheObjectsInsideIt) {
  auto inside = AddObj(kText, {10, 10, 20, 20});
  // It reaches to 40 while the rectangle ends at 30: overlapping is not enough, the whole object
  // has to fit.
  AddObj(kText, {15, 15, 40, 40});  // crosses the edge
  const int32_t rect[4] = {0, 0, 30, 30};
  std::shared_ptr<CDCObj> out;
  DCHitTestRectParam param{rect, &out};
  bool handled = false;
  ASSERT_EQ(Run(12, &param, &handled), 0u);
  ASSERT_TRUE(out && out->IsObjs());
  const auto& members = static_cast<CDCObjs&>(*out).Members();
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0]->GetWBObj(), inside);
  const int32_t empty_rect[4] = {500, 500, 600, 600};
  param.rect = empty_rect;
  EXPECT_EQ(Run(12, &param, &handled), 0u);
  EXPECT_EQ(out, nullptr);
}

TEST_F(DCDocHitTestTest, TheAreaTestPassesOverAnObjectInsideAGroupDrawnAsOnePicture) {
  auto free_obj = AddObj(kText, {200, 0, 300, 100});
  auto member = AddObj(kText, {0, 0, 100, 100});
  auto other = AddObj(kText, {0, 200, 100, 300});
  std::shared_ptr<IWBObj> group;
  ASSERT_EQ(first_page_->CreateAndAddObj(kGroup, group), 0u);
  ASSERT_EQ(group->QueryGroup()->Group({member, other}), 0u);
  // With this flag off the group is drawn as one picture, so its members can't be picked one by
  // one.
  dynamic_cast<CWBObj&>(*group).SetLocalFlagA(false);
  const int32_t point[2] = {50, 50};
  // The result starts out holding an unrelated object, so that a command that merely left it alone
  // could not pass for one that found nothing.
  std::shared_ptr<CDCObj> out = CreateDCObjFromElement(free_obj);
  DCHitTestPointParam param{point, &out};
  bool handled = false;
  EXPECT_EQ(Run(13, &param, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(out, nullptr);
  const int32_t free_point[2] = {250, 50};
  param.point = free_point;
  EXPECT_EQ(Run(13, &param, &handled), 0u);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->GetWBObj(), free_obj);
}

TEST_F(DCDocHitTestTest, WithoutActivePageTheFilledTestLeavesHandledAloneAndTheOthersTakeIt) {
  // Both tests answer 1 when no page is active, but a caller that looks at the handled flag sees a
  // difference: code 6 has taken the command and code 66 has not.
  data_doc_->SetActivePage(0x4242);
  const int32_t point[2] = {0, 0};
  std::shared_ptr<CDCObj> out;
  DCHitTestPointParam param{point, &out};
  bool handled = false;
  EXPECT_EQ(Run(6, &param, &handled), 1u);
  EXPECT_TRUE(handled);
  DCHitTestPointExParam ex;
  ex.result = &out;
  handled = false;
  EXPECT_EQ(Run(66, &ex, &handled), 1u);
  EXPECT_FALSE(handled);
}

TEST_F(DCDocHitTestTest, TheFilledTestUsesItsToleranceAndPassesOverTheExcludedObject) {
  auto lower = AddObj(kText, {0, 0, 100, 100});
  auto upper = AddObj(kText, {0, 0, 100, 100});
  std::shared_ptr<CDCObj> out;
  DCHitTestPointExParam ex;
  ex.x = 50;
  ex.y = 50;
  ex.result = &out;
  ex.tolerance = 0;
  // The upper box covers the lower one completely and would be hit first. Leaving it out must let
  // the search go on to the object beneath instead of ending it.
  ex.exclude = CreateDCObjFromElement(upper);
  bool handled = false;
  ASSERT_EQ(Run(66, &ex, &handled), 0u);
  EXPECT_TRUE(handled);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->GetWBObj(), lower);
  // The point is now 4 units right of the boxes, which end at 100: a miss with tolerance 0 and a
  // hit with tolerance 5. The exclusion is lifted, so distance alone decides.
  ex.x = 104;
  ex.exclude = nullptr;
  EXPECT_EQ(Run(66, &ex, &handled), 0u);
  EXPECT_EQ(out, nullptr);
  ex.tolerance = 5;
  EXPECT_EQ(Run(66, &ex, &handled), 0u);
  EXPECT_TRUE(out);
}

// ---- Pages ----

class DCDocPageCommandsTest : public DCDocCommandsTest {
 protected:
  // The pages are added in member order after the first one, which gives P1, P2, P3. The commit
  // and the clearing leave each test with no open operations and an empty event list.
  DCDocPageCommandsTest() : second_(AddPage()), third_(AddPage()) {
    data_doc_->CommitOperations();
    view_.events.clear();
  }
  uint32_t RemovePage(const std::shared_ptr<CWBPage>& page, bool* handled) {
    uint64_t id = PageId(page);
    return Run(39, &id, handled);
  }

  std::shared_ptr<CWBPage> second_;
  std::shared_ptr<CWBPage> third_;
};

TEST_F(DCDocPageCommandsTest, RemovingTheActivePageShowsThePageBeforeElseTheOneAfter) {
  // P2 is shown and has P1 before it, so P1 takes over. P1 then has no page before it, and the
  // next one left is P3.
  data_doc_->SetActivePage(PageId(second_));
  bool handled = false;
  EXPECT_EQ(RemovePage(second_, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(ActiveId(), PageId(first_page_));
  EXPECT_TRUE(IsDeleted(second_));

  EXPECT_EQ(RemovePage(first_page_, &handled), 0u);
  EXPECT_EQ(ActiveId(), PageId(third_));
  EXPECT_TRUE(IsDeleted(first_page_));
  EXPECT_GE(view_.Count(kDCDocEventUndoState), 2u);
}

// Of [P1, P2, P3] with P1 shown, the page after it is P2, not the last one.
TEST_F(DCDocPageCommandsTest, RemovingTheFirstPageShowsTheOneRightAfterIt) {
  ASSERT_EQ(ActiveId(), PageId(first_page_));
  bool handled = false;
  EXPECT_EQ(RemovePage(first_page_, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(ActiveId(), PageId(second_));
  EXPECT_TRUE(IsDeleted(first_page_));
  EXPECT_FALSE(IsDeleted(third_));
}

TEST_F(DCDocPageCommandsTest, RemovingAPageThatIsNotShownKeepsTheActivePage) {
  AddObj(kShape, {0, 0, 10, 10}, third_);
  bool handled = false;
  EXPECT_EQ(RemovePage(third_, &handled), 0u);
  EXPECT_EQ(ActiveId(), PageId(first_page_));
  EXPECT_TRUE(IsDeleted(third_));
  // Removing a page also takes its objects off, even when the page was not the one shown.
  EXPECT_EQ(ObjCount(third_), 0u);
}

TEST_F(DCDocPageCommandsTest, TheOnlyPageIsNotRemoved) {
  bool handled = true;
  // The two other pages go first while P1 stays active, which leaves P1 as the only page.
  ASSERT_EQ(RemovePage(third_, &handled), 0u);
  ASSERT_EQ(RemovePage(second_, &handled), 0u);
  view_.events.clear();
  EXPECT_EQ(RemovePage(first_page_, &handled), 1u);
  EXPECT_FALSE(handled);
  EXPECT_FALSE(IsDeleted(first_page_));
  EXPECT_EQ(ActiveId(), PageId(first_page_));
  // The document's list of children is checked along with its pages, since a refused removal must
  // not leave the two out of step.
  std::list<uint64_t> children;
  data_doc_->GetChildren(children);
  EXPECT_EQ(children, std::list<uint64_t>{PageId(first_page_)});
  EXPECT_TRUE(view_.events.empty());
}

TEST_F(DCDocPageCommandsTest, AnUnknownPageIsNotTaken) {
  uint64_t id = 0x4242;
  // Starts as true because the command has to write false here: an unknown page is refused as not
  // taken, not as taken and failed.
  bool handled = true;
  EXPECT_EQ(Run(39, &id, &handled), 1u);
  EXPECT_FALSE(handled);
  EXPECT_EQ(data_doc_->Pages().size(), 3u);
}

TEST_F(DCDocPageCommandsTest, APageHoldingObjectsWithoutDrawableIsRemovedWhole) {
  AddObj(kShape, {0, 0, 10, 10}, second_);
  // This kind has no drawable, so a removal that worked only through drawables would leave it
  // behind and the count below would be 1.
  AddObj(kRichText, {20, 0, 30, 10}, second_);
  AddObj(kShape, {40, 0, 50, 10}, second_);
  bool handled = false;
  EXPECT_EQ(RemovePage(second_, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_TRUE(IsDeleted(second_));
  EXPECT_EQ(ObjCount(second_), 0u);
  // The page and its three objects go in a single commit, so the view gets one report of the undo
  // state and not one for each object.
  EXPECT_EQ(view_.Count(kDCDocEventUndoState), 1u);
}

TEST_F(DCDocPageCommandsTest, GoingToAPageShowsIt) {
  for (uint32_t code : {40u, 42u}) {
    SCOPED_TRACE(code);
    // Going back to the first page keeps the second code from passing on the result of the first.
    data_doc_->SetActivePage(PageId(first_page_));
    uint64_t id = PageId(third_);
    bool handled = false;
    EXPECT_EQ(Run(code, &id, &handled), 0u);
    EXPECT_TRUE(handled);
    EXPECT_EQ(ActiveId(), PageId(third_));
  }
  uint64_t unknown = 0x4242;
  bool handled = false;
  // An unknown page fails here too, but the command still counts as handled, unlike the removal in
  // code 39.
  EXPECT_EQ(Run(42, &unknown, &handled), 1u);
  EXPECT_TRUE(handled);
}

TEST_F(DCDocPageCommandsTest, AnAddedPageIsShownAndCommittedOnlyWhenTheViewSaysSo) {
  for (bool record : {false, true}) {
    SCOPED_TRACE(record);
    // This answer from the view decides about the commit alone. The page is added and shown in
    // both rounds, but only the second one reports an undo state.
    view_.local_user_flag3 = record;
    view_.events.clear();
    const size_t pages_before = data_doc_->Pages().size();
    bool handled = false;
    EXPECT_EQ(Run(38, nullptr, &handled), 0u);
    EXPECT_TRUE(handled);
    ASSERT_EQ(data_doc_->Pages().size(), pages_before + 1);
    const auto added = std::dynamic_pointer_cast<CWBPage>(data_doc_->Pages().back());
    EXPECT_EQ(ActiveId(), PageId(added));
    EXPECT_EQ(view_.Count(kDCDocEventUndoState), record ? 1u : 0u);
  }
  // Without a view there is nobody to ask, and adding a page answers 1.
  doc_.SetObserver(nullptr);
  bool handled = false;
  EXPECT_EQ(Run(38, nullptr, &handled), 1u);
}

// ---- Groups ----

TEST_F(DCDocCommandsTest, GroupingOneObjectMakesNoGroup) {
  Select(AddObj(kShape, {0, 0, 10, 10}));
  AddObj(kShape, {20, 0, 30, 10});
  view_.events.clear();
  bool handled = false;
  // One selected object is too few for a group. The command is taken but fails, and the page still
  // holds its two objects with no new one among them.
  EXPECT_EQ(Run(55, nullptr, &handled), 1u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(ObjCount(first_page_), 2u);
  EXPECT_TRUE(view_.events.empty());
}

TEST_F(DCDocCommandsTest, GroupingTwoObjectsMakesAGroupOfThemAndSelectsIt) {
  auto a = AddObj(kShape, {0, 0, 10, 10});
  auto b = AddObj(kShape, {20, 0, 30, 10});
  Select(a);
  Select(b);
  bool handled = false;
  EXPECT_EQ(Run(55, nullptr, &handled), 0u);
  EXPECT_TRUE(handled);
  ASSERT_EQ(view_.Count(kDCDocEventSelect), 1u);
  // The selection is reported last, after the commit, and it carries the group itself rather than
  // a collection.
  const auto& selected = view_.events.back();
  EXPECT_EQ(selected.code, kDCDocEventSelect);
  auto group = std::dynamic_pointer_cast<CDCObjGroup>(selected.data.object);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->GetObjType(), kGroup);
  EXPECT_EQ(group->CollectChildObjs(), (std::list<std::shared_ptr<IWBObj>>{a, b}));
  EXPECT_EQ(view_.Count(kDCDocEventUndoState), 1u);
}

TEST_F(DCDocCommandsTest, UngroupingNeedsOneSelectedGroup) {
  auto a = AddObj(kShape, {0, 0, 10, 10});
  auto b = AddObj(kShape, {20, 0, 30, 10});
  Select(a);
  Select(b);
  view_.events.clear();
  bool handled = false;
  EXPECT_EQ(Run(56, nullptr, &handled), 1u);  // two selected
  // Leaves exactly one object selected, so the second refusal comes from its kind and no longer
  // from the number.
  Deselect(b);
  EXPECT_EQ(Run(56, nullptr, &handled), 1u);  // one, but no group
  EXPECT_TRUE(handled);
  EXPECT_TRUE(view_.events.empty());
}

TEST_F(DCDocCommandsTest, UngroupingGivesTheChildrenAsTheSelection) {
  auto a = AddObj(kShape, {0, 0, 10, 10});
  auto b = AddObj(kShape, {20, 0, 30, 10});
  Select(a);
  Select(b);
  bool handled = false;
  ASSERT_EQ(Run(55, nullptr, &handled), 0u);
  // The new group is known only from the select event, so it has to be taken from there before the
  // events are cleared.
  auto group = view_.events.back().data.object;
  ASSERT_TRUE(group);
  // The event only tells the view what to select. The select states on the page are set by hand
  // here, so that the group is the one selected object.
  Deselect(a);
  Deselect(b);
  Select(group->GetWBObj());
  view_.events.clear();

  EXPECT_EQ(Run(56, nullptr, &handled), 0u);
  ASSERT_EQ(view_.Count(kDCDocEventSelect), 1u);
  const auto& selection = view_.events.back().data.object;
  ASSERT_TRUE(selection && selection->IsObjs());
  const auto& members = static_cast<CDCObjs&>(*selection).Members();
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0]->GetWBObj(), a);
  EXPECT_EQ(members[1]->GetWBObj(), b);
  // The group is gone from the page, and its children are back in their old order.
  EXPECT_EQ(Order(first_page_), (std::vector<uint64_t>{ObjId(a), ObjId(b)}));
  EXPECT_EQ(ObjCount(first_page_), 2u);
}

// ---- Stacking order and deletion ----

TEST_F(DCDocCommandsTest, ZOrderCommandsMoveTheSelectionAndSelectIt) {
  struct Case {
    uint32_t code;
    int selected;                 // index in A, B, C, D
    std::vector<int> order_after;  // back-most first
  };
  // Starting from A, B, C, D: 61 moves B one step forward (A, C, B, D), 62 moves C one step back
  // (A, C, B, D), 63 takes B to the front (A, C, D, B) and 64 takes C to the back (C, A, B, D).
  const Case cases[] = {
      {61, 1, {0, 2, 1, 3}},
      {62, 2, {0, 2, 1, 3}},
      {63, 1, {0, 2, 3, 1}},
      {64, 2, {2, 0, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // A new page for each row, so that the order starts as A, B, C, D and no selection is carried
    // over.
    auto page = AddPage();
    data_doc_->SetActivePage(PageId(page));
    std::vector<std::shared_ptr<IWBObj>> objs;
    for (int i = 0; i < 4; ++i) {
      const float left = 20.0f * static_cast<float>(i);
      objs.push_back(AddObj(kShape, {left, 0, left + 10, 10}, page));
    }
    Select(objs[c.selected]);
    view_.events.clear();
    bool handled = false;
    EXPECT_EQ(Run(c.code, nullptr, &handled), 0u);
    EXPECT_TRUE(handled);
    std::vector<uint64_t> expected;
    for (int i : c.order_after) expected.push_back(ObjId(objs[i]));
    EXPECT_EQ(Order(page), expected);
    ASSERT_EQ(view_.Count(kDCDocEventSelect), 1u);
    const auto& selection = view_.events.back().data.object;
    ASSERT_TRUE(selection && selection->IsObjs());
    // The selection comes as a collection even for one object, unlike after grouping, where the
    // event carries the group directly.
    ASSERT_EQ(static_cast<CDCObjs&>(*selection).Count(), 1u);
    EXPECT_EQ(static_cast<CDCObjs&>(*selection).Members()[0]->GetWBObj(), objs[c.selected]);
  }
  data_doc_->SetActivePage(PageId(AddPage()));
  bool handled = false;
  EXPECT_EQ(Run(61, nullptr, &handled), 1u);  // nothing selected
  EXPECT_TRUE(handled);
}

TEST_F(DCDocCommandsTest, DeleteRemovesTheSelectionAndClearsIt) {
  Select(AddObj(kShape, {0, 0, 10, 10}));
  Select(AddObj(kShape, {20, 0, 30, 10}));
  auto kept = AddObj(kShape, {40, 0, 50, 10});
  view_.events.clear();
  bool handled = false;
  EXPECT_EQ(Run(60, nullptr, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(Order(first_page_), std::vector<uint64_t>{ObjId(kept)});
  // The data model reports each deletion (18); then the undo state and the empty selection.
  EXPECT_EQ(view_.Codes(), (std::vector<uint32_t>{kDCDocEventDeleted, kDCDocEventDeleted,
                                                   kDCDocEventUndoState, kDCDocEventSelect}));
  // The last event has a null object, so the view does not hold on to objects that are no longer
  // there.
  EXPECT_EQ(view_.events.back().data.object, nullptr);
  EXPECT_EQ(Run(60, nullptr, &handled), 1u);  // nothing selected
}

TEST_F(DCDocCommandsTest, RemovingATreeTakesAGroupWithEverythingInIt) {
  auto a = AddObj(kShape, {0, 0, 10, 10});
  auto b = AddObj(kShape, {20, 0, 30, 10});
  auto c = AddObj(kShape, {40, 0, 50, 10});
  Select(a);
  Select(b);
  bool handled = false;
  ASSERT_EQ(Run(55, nullptr, &handled), 0u);
  // Grouping reports the new group in its last event; the shared pointer keeps the drawable alive
  // after the events are cleared.
  auto group = view_.events.back().data.object;
  view_.events.clear();
  // The children go one by one, so the page may dissolve the group as it shrinks: what counts
  // is that nothing of it is left.
  doc_.RemoveObjTree(group);
  EXPECT_EQ(Order(first_page_), std::vector<uint64_t>{ObjId(c)});
  EXPECT_EQ(ObjCount(first_page_), 1u);
  // No commit and no event of the document's own: only what the data model reports of the
  // removal (deletions 18, children lists changed 14).
  EXPECT_EQ(view_.Count(kDCDocEventDeleted) + view_.Count(kDCDocEventRedrawPage),
            view_.events.size());
  // Removing a tree leaves the commit to its caller, who can put it into one undo step together
  // with other changes.
  EXPECT_EQ(view_.Count(kDCDocEventUndoState), 0u);
  // An object that is no group is a tree of one and is removed the same way; a null object is
  // refused with 1.
  EXPECT_EQ(doc_.RemoveObjTree(CreateDCObjFromElement(c)), 0u);
  EXPECT_EQ(ObjCount(first_page_), 0u);
  EXPECT_EQ(doc_.RemoveObjTree(nullptr), 1u);
}

}  // namespace
}  // namespace dc_doc_test
