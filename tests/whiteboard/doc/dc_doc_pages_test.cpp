// The document's pages: wrappers, look-ups by id and visible position, page switching with the
// preparation of the new page's objects, page states, backgrounds and per-page view states.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/whiteboard/doc/dc_page_test_support.h"

namespace dc_doc_test {
namespace {

using wbsdk::data::IWBObj;

using DCDocPagesTest = DCPageTest;

// The background is set before the page is added, so the wrapper starts with these values
// whichever call makes it first. The pointer comparisons then show that each look-up returns the
// same wrapper and not an equal copy.
TEST_F(DCDocPagesTest, OneWrapperPerPageIdWithTheDefaultBackground) {
  doc_.SetDefaultPageBackground(0x00123456, 0.5f);
  auto second = AddPage();
  const std::shared_ptr<CDCPage> wrapper = doc_.GetPageByID(PageId(second));
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(wrapper->Page(), second);
  EXPECT_EQ(wrapper->BackgroundColor(), 0x00123456u);
  EXPECT_EQ(wrapper->BackgroundAlpha(), 0.5f);
  EXPECT_EQ(doc_.GetPageWrapper(second), wrapper);
  // The page argument does not belong to this id. An id that already has a wrapper gives that
  // wrapper back, and the argument neither replaces nor rebinds it.
  EXPECT_EQ(doc_.FindOrCreatePage(PageId(second), first_page_), wrapper);  // kept by id

  EXPECT_EQ(doc_.GetPageByID(0x7777), nullptr);  // unknown to the data model
  EXPECT_EQ(doc_.GetPageWrapper(nullptr), nullptr);
  // A null page gives null even though this id already has a wrapper, so the argument is not
  // ignored altogether.
  EXPECT_EQ(doc_.FindOrCreatePage(PageId(second), nullptr), nullptr);
}

TEST_F(DCDocPagesTest, TheActivePageAndItsId) {
  ASSERT_NE(doc_.GetActivePage(), nullptr);
  EXPECT_EQ(doc_.GetActivePage()->Page(), first_page_);
  EXPECT_EQ(doc_.GetActivePageID(), PageId(first_page_));
  // The page still exists in the data model here; only the document's binding to it is gone.
  // Look-ups then have to give null or kDCNoElementId, and a switch to an id that was valid a
  // moment ago returns 1.
  doc_.ForgetSDKDocument();
  EXPECT_EQ(doc_.GetActivePage(), nullptr);
  EXPECT_EQ(doc_.GetActivePageID(), kDCNoElementId);
  EXPECT_EQ(doc_.GetPageByID(PageId(first_page_)), nullptr);
  EXPECT_EQ(doc_.SwitchToPageID(PageId(first_page_)), 1u);
}

TEST_F(DCDocPagesTest, VisiblePositionsSkipFlaggedPages) {
  first_page_->UpdateUint32Attr(wbsdk::data::WBAttr::kFlags, 0, false);  // pages made here have none
  ASSERT_EQ(first_page_->SetFlag2(true), 0u);
  auto second = AddPage();
  auto third = AddPage();
  // With the first of three pages flagged, positions 1 and 2 give the second and third pages,
  // while 0 and 3 give null. Callers therefore have to expect null at both ends.
  EXPECT_EQ(doc_.GetPageByVisibleIndex(0), nullptr);
  ASSERT_NE(doc_.GetPageByVisibleIndex(1), nullptr);
  EXPECT_EQ(doc_.GetPageByVisibleIndex(1)->Page(), second);
  ASSERT_NE(doc_.GetPageByVisibleIndex(2), nullptr);
  EXPECT_EQ(doc_.GetPageByVisibleIndex(2)->Page(), third);
  EXPECT_EQ(doc_.GetPageByVisibleIndex(3), nullptr);
}

// The list follows the data model's pages, not the pages the document was told about: a page whose
// arrival it never heard of is still listed, as not loaded.
TEST_F(DCDocPagesTest, PageStatesInDocumentOrder) {
  forwarder_.forwarding = false;  // these pages arrive through no page-added event
  auto second = AddPage();
  auto third = AddPage();
  // The list starts with a stale entry. Three pages must give a size of 3, not 4, so the call
  // replaces what the caller passed in.
  std::vector<DCPageState> states{{1, 1}};
  doc_.GetPageStates(states);
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0].page_id, PageId(first_page_));
  EXPECT_EQ(states[1].page_id, PageId(second));
  EXPECT_EQ(states[1].state, kDCPageNotLoaded);
  EXPECT_EQ(states[2].page_id, PageId(third));
  EXPECT_EQ(states[2].state, kDCPageNotLoaded);
  doc_.ForgetSDKDocument();
  doc_.GetPageStates(states);
  EXPECT_TRUE(states.empty());
}

TEST_F(DCDocPagesTest, BackgroundOfTheActivePageElseTheDefaults) {
  doc_.SetDefaultPageBackground(0x00000011, 0.25f);
  // The page's own background differs from the defaults in both colour and alpha, so the two reads
  // below cannot be mistaken for each other.
  doc_.GetActivePage()->SetBackground(0x00ABCDEF, 0.75f);
  uint32_t color = 0;
  float alpha = 0;
  doc_.GetPageBackground(&color, &alpha);
  EXPECT_EQ(color, 0x00ABCDEFu);
  EXPECT_EQ(alpha, 0.75f);
  doc_.ForgetSDKDocument();
  doc_.GetPageBackground(&color, &alpha);
  EXPECT_EQ(color, 0x00000011u);
  EXPECT_EQ(alpha, 0.25f);
}

TEST_F(DCDocPagesTest, ViewRectFromTheStoredStateAndTheViewFrame) {
  struct Case {
    const char* name;
    bool stored;
    DCPageViewState state;
    DCViewState frame;
    tagAnnoRectF expected;
  };
  // For the second row, w = 810 - 10 = 800 and h = 620 - 20 = 600. Left is 100 / 2 = 50 and top 50
  // / 2 = 25; right is 800 / 2 + 50 = 450 and bottom 600 / 2 + 25 = 325. The frame's origin (10,
  // 20) counts only through the size.
  const Case cases[] = {
      {"no state", false, {}, {0, 0, 800, 600}, {0, 0, 800, 600}},
      // (-ox / s, -oy / s, w / s - ox / s, h / s - oy / s) with w 800, h 600
      {"scaled and moved", true, {2, -100, -50}, {10, 20, 810, 620}, {50, 25, 450, 325}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The stored case uses another id, so the first case really reads a page without a state.
    const uint64_t page = PageId(first_page_) + (c.stored ? 1 : 0);
    if (c.stored) doc_.SetPageViewState(page, c.state.scale, c.state.offset_x, c.state.offset_y);
    view_.view_state = c.frame;
    const tagAnnoRectF rect = doc_.GetPageViewRect(page);
    EXPECT_EQ(rect.left, c.expected.left);
    EXPECT_EQ(rect.top, c.expected.top);
    EXPECT_EQ(rect.right, c.expected.right);
    EXPECT_EQ(rect.bottom, c.expected.bottom);
  }
}

// A peer's viewport that would make the view rectangle divide by zero or lose its numbers.
TEST_F(DCDocPagesTest, AViewStateThatIsNotFiniteOrNotAboveZeroIsNotKept) {
  const uint64_t page = PageId(first_page_);
  // A good state is stored first, because the test is about what survives: one bad number rejects
  // the whole call. {1, nan, 0} has a usable scale, yet the scale must stay 2.
  doc_.SetPageViewState(page, 2, 10, 20);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float scale, x, y;
  };
  for (const Case& c : {Case{nan, 0, 0}, Case{0, 0, 0}, Case{-1, 0, 0}, Case{inf, 0, 0},
                        Case{1, nan, 0}, Case{1, 0, -inf}}) {
    SCOPED_TRACE(testing::Message() << c.scale << " " << c.x << " " << c.y);
    doc_.SetPageViewState(page, c.scale, c.x, c.y);
    const DCPageViewState kept = doc_.GetPageViewState(page);
    EXPECT_EQ(kept.scale, 2.0f);
    EXPECT_EQ(kept.offset_x, 10.0f);
    EXPECT_EQ(kept.offset_y, 20.0f);
  }
  // A page with nothing stored reads as scale 1 and no offset, which is also what a rejected first
  // state must leave behind.
  const DCPageViewState none = doc_.GetPageViewState(page + 1);
  EXPECT_EQ(none.scale, 1.0f);
  EXPECT_EQ(none.offset_x, 0.0f);
  EXPECT_EQ(none.offset_y, 0.0f);
  // Kept as it is, scale 0 would make the right edge 800 / 0. Once rejected, the page still reads
  // as scale 1 and the rectangle stays finite.
  doc_.SetPageViewState(page + 1, 0, 0, 0);
  view_.view_state = {0, 0, 800, 600};
  const tagAnnoRectF rect = doc_.GetPageViewRect(page + 1);
  EXPECT_TRUE(std::isfinite(rect.right) && std::isfinite(rect.bottom));
}

TEST_F(DCDocPagesTest, SwitchingResetsTheOldPagesImageCount) {
  doc_.GetActivePage()->SetImageRequestCount(50);
  auto second = AddPage();
  EXPECT_EQ(doc_.SwitchToPageID(PageId(second)), 0u);
  EXPECT_EQ(doc_.GetActivePageID(), PageId(second));
  EXPECT_EQ(doc_.GetPageByID(PageId(first_page_))->ImageRequestCount(), 0u);
  // A failed switch returns 1 and leaves the active page alone, both for a null page and for an
  // unknown id.
  EXPECT_EQ(doc_.SwitchToPage(nullptr), 1u);
  EXPECT_EQ(doc_.SwitchToPageID(0x7777), 1u);
  EXPECT_EQ(doc_.GetActivePageID(), PageId(second));
}

// Each kind of object of the page that becomes active is made ready to be shown.
TEST_F(DCDocPagesTest, SwitchingPreparesTheObjectsOfTheNewPage) {
  auto second = AddPage();
  auto fallback = AddObj(1, {0, 0, 10, 10}, second);
  MakeFallback(fallback);
  std::shared_ptr<IWBObj> image = AddObj(8, {20, 0, 30, 10}, second);
  auto captured = AddObj(1, {40, 0, 50, 10}, second);
  captured->SetTransformState(3);  // its picture came: the data model keeps its transform
  ASSERT_TRUE(captured->IsTransformCaptured());
  auto idle = AddObj(1, {60, 0, 70, 10}, second);
  auto member = AddObj(1, {80, 0, 90, 10}, second);
  // The member has the same state as the captured object above. Only its place in a group shown as
  // a picture sets it apart, so the different results below come from that.
  member->SetTransformState(3);
  std::list<std::shared_ptr<IWBObj>> members{member};
  std::shared_ptr<IWBObj> group;
  ASSERT_EQ(second->CreateAndAddObj(5, group), 0u);
  ASSERT_EQ(group->QueryGroup()->Group(members), 0u);
  MakeFallback(group);
  // Building the page raises events of its own; they are dropped so that the count below covers
  // the switch alone.
  view_.events.clear();

  EXPECT_EQ(doc_.SwitchToPage(second), 0u);
  EXPECT_EQ(TransformState(fallback), 2u);
  EXPECT_EQ(GetObjImageLocalState(image), 2u);
  EXPECT_EQ(TransformState(captured), 0u);
  EXPECT_EQ(TransformState(idle), 0u);
  EXPECT_EQ(TransformState(member), 3u);  // drawn in the group's picture: left alone
  EXPECT_EQ(TransformState(group), 2u);
  EXPECT_EQ(view_.Count(kDCDocEventObjectChanged), 1u);  // the captured one only

  std::vector<uint64_t> requested;
  // The id is copied before the pop, since the request belongs to the queue. An empty queue gives
  // null, which ends the loop.
  while (const DCRenderRequest* request = doc_.OldestRenderRequest()) {
    requested.push_back(request->object_id);
    doc_.PopRenderRequest();
  }
  // Oldest first, the requests follow the order in which the objects were added. The captured,
  // idle and member objects ask for nothing.
  EXPECT_EQ(requested, (std::vector<uint64_t>{ObjId(fallback), ObjId(image), ObjId(group)}));
}

}  // namespace
}  // namespace dc_doc_test
