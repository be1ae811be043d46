// The view's small faces: what the tools get from their owner, the file saver's notice and
// sizes, the layers' resize report, the capturer, and the controller's queries and requests.
#include <array>
#include <list>

#include "tests/whiteboard/view/dc_view_test_support.h"

namespace dc_view_test {
namespace {

// Journals the application's numbered operations and answers each with its number times 10.
class OperationObserver final : public CAnnoViewObserver {
 public:
  // Serves both journals. The defaulted comparison lets a test match a whole vector at once, so a
  // missing, extra or reordered call fails along with a wrong argument.
  struct Call {
    uint32_t op;
    uint64_t a;
    uint64_t b;
    bool operator==(const Call&) const = default;
  };
  // The record's two fields are copied out, so the journal does not depend on the record outliving
  // the call.
  uint32_t OnViewEvent(uint32_t event_id, tagAnnoViewEvent* record) override {
    events.push_back({event_id, record->data, record->value});
    return 0;
  }
  uint32_t SendData(uint32_t, const uint8_t*, uint32_t) override { return 0; }
  // Each override passes its own number as a literal, so a call that lands in the wrong operation
  // shows in the journal and in the answer: operation 7 answers 70.
  uint32_t ViewObserverOp2(uint64_t a, uint64_t b) override { return Note(2, a, b); }
  uint32_t ViewObserverOp3(uint64_t a, uint64_t b) override { return Note(3, a, b); }
  uint32_t ViewObserverOp4(uint64_t a, uint64_t b) override { return Note(4, a, b); }
  uint32_t ViewObserverOp5(uint64_t a, uint64_t b) override { return Note(5, a, b); }
  uint32_t ViewObserverOp6(uint64_t a, uint64_t b) override { return Note(6, a, b); }
  uint32_t ViewObserverOp7(uint64_t a, uint64_t b) override { return Note(7, a, b); }
  uint32_t ViewObserverOp8(uint64_t a, uint64_t b) override { return Note(8, a, b); }
  uint32_t ViewObserverOp9(uint64_t a, uint64_t b) override { return Note(9, a, b); }

  std::vector<Call> calls;
  std::vector<Call> events;  // op holds the event id

 private:
  // Answers run from 20 to 90, so none can be mistaken for the 0 or 1 that the view returns by
  // itself.
  uint32_t Note(uint32_t op, uint64_t a, uint64_t b) {
    calls.push_back({op, a, b});
    return op * 10;
  }
};

// Works for integer and float rectangles alike. The element type follows rect.left, so the
// expected array must name the same type: int32_t for tagAnnoRect, float for the canvas bounds.
template <typename Rect>
auto Corners(const Rect& rect) {
  return std::array<decltype(rect.left), 4>{rect.left, rect.top, rect.right, rect.bottom};
}
// Flattens the matrix so that two transforms compare in one step; the floats must match exactly.
std::array<float, 6> Words(const tagAnnoTransform& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

class DCViewFacesTest : public DCViewTest {
 protected:
  // These two reach the view through its base classes, as its callers do. Both dereference view_,
  // so a test must build the view before using them.
  CAnnoCmdObserver& Owner() { return *view_; }
  CAnnoWBControllerObserver& ControllerFace() { return *view_; }
  uint64_t Id(const std::shared_ptr<wbsdk::data::CWBPage>& page) { return page->GetID(); }
};

// ---- The tools' owner -------------------------------------------------------------------------

TEST_F(DCViewFacesTest, LayersByNumberAndById) {
  BuildWithCanvas();
  ASSERT_NE(ContentLayer(), nullptr);
  ASSERT_NE(FeedbackLayer(), nullptr);

  // The first argument picks the layer by kind, and the second counts only when the first is
  // kAnnoLayerById.
  EXPECT_EQ(Owner().GetLayer(CDCView::kContentLayerKind, 0), ContentLayer());
  EXPECT_EQ(Owner().GetLayer(CDCView::kFeedbackLayerKind, 0), FeedbackLayer());
  EXPECT_EQ(Owner().GetLayer(CDCView::kThirdLayerKind, 0), nullptr);  // none is made
  EXPECT_EQ(Owner().GetLayer(kAnnoLayerById, View().ContentLayerId()), ContentLayer());
  EXPECT_EQ(Owner().GetLayer(kAnnoLayerById, 0x7777), nullptr);
  // The id belongs to a live layer, yet the answer is null: an id is not looked up under any other
  // selector, such as 5 here.
  EXPECT_EQ(Owner().GetLayer(5, View().ContentLayerId()), nullptr);
}

TEST_F(DCViewFacesTest, WithoutCanvasThereIsNoLayerWindowOrCaptureLayer) {
  Build();
  const tagAnnoLayerDesc desc{{0, 0, 10, 10}, kAnnoPixelFormatBgra, 1, 0, 0, 0, 0};
  EXPECT_EQ(Owner().CreateLayer(desc), nullptr);
  EXPECT_EQ(Owner().GetWindowHandle(), nullptr);
  EXPECT_EQ(Owner().GetLayer(CDCView::kContentLayerKind, 0), nullptr);
  EXPECT_EQ(Owner().GetNameTag(1), nullptr);
  EXPECT_EQ(View().GetCaptureLayer(), nullptr);
  // Filled with distinct values so that a write by the failing call would show; the call must
  // return 1 and leave the rectangle as it was.
  tagAnnoRect frame{1, 2, 3, 4};
  CAnnoCanvasView* canvas_view = nullptr;
  EXPECT_EQ(ControllerFace().GetFrameAndCanvasView(&frame, &canvas_view), 1u);
  EXPECT_EQ(Corners(frame), (std::array<int32_t, 4>{1, 2, 3, 4}));
}

TEST_F(DCViewFacesTest, TheCanvasGivesLayersItsViewAndTheCaptureLayer) {
  BuildWithCanvas();
  ASSERT_NE(window_, nullptr);
  const tagAnnoLayerDesc desc{{0, 0, 10, 10}, kAnnoPixelFormatBgra, 1, 0, 0, 0, 0};

  CAnnoLayer* made = Owner().CreateLayer(desc);

  ASSERT_NE(made, nullptr);
  // The new layer must also be found under its own id, so creating it registers it and does not
  // just hand back a pointer.
  EXPECT_EQ(Layer(made->LayerId()), made);
  EXPECT_EQ(Owner().GetWindowHandle(), window_->CanvasView());
  // Making another layer does not change the answer: the content layer stays the one to capture.
  EXPECT_EQ(View().GetCaptureLayer(), ContentLayer());
  // The origin is not zero on purpose. The area is 800 by 600, but the right and bottom edges are
  // 805 and 606, so an answer given as a size, or moved to the origin, would fail.
  window_->content_rect = {5, 6, 805, 606};
  tagAnnoRect frame{};
  CAnnoCanvasView* canvas_view = nullptr;
  EXPECT_EQ(ControllerFace().GetFrameAndCanvasView(&frame, &canvas_view), 0u);
  EXPECT_EQ(Corners(frame), (std::array<int32_t, 4>{5, 6, 805, 606}));
  EXPECT_EQ(canvas_view, window_->CanvasView());
}

TEST_F(DCViewFacesTest, NewObjectsAreMadeOnNoPage) {
  Build();
  std::shared_ptr<CDCObj> made = Owner().CreateDCObj(wbsdk::data::kWBObjShape);

  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetObjType(), wbsdk::data::kWBObjShape);
  // The object comes back complete but unattached: it has no parent, and the active page's list
  // stays empty until someone adds it.
  EXPECT_EQ(made->GetParentElement(), nullptr);
  std::list<std::shared_ptr<wbsdk::data::IWBObj>> on_page;
  ActiveDataPage()->GetAllObjs(on_page);
  EXPECT_TRUE(on_page.empty());

  // Both calls depend on the document, so without one they answer null.
  View().SetDocument(nullptr);
  EXPECT_EQ(Owner().CreateDCObj(wbsdk::data::kWBObjShape), nullptr);
  EXPECT_EQ(Owner().GetDCSelection(true), nullptr);
}

TEST_F(DCViewFacesTest, TheSelectionFlagAsksForEveryObjectOfThePage) {
  Build();
  AddObj(wbsdk::data::kWBObjShape, {0, 0, 10, 10});
  AddObj(wbsdk::data::kWBObjShape, {20, 0, 30, 10});

  // Nothing has been selected, so a count of 2 can only come from the page's own objects.
  const std::shared_ptr<CDCObjs> all = Owner().GetDCSelection(true);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->Count(), 2u);
  const std::shared_ptr<CDCObjs> selected = Owner().GetDCSelection(false);
  // Null and an empty collection both count as no selection here, so callers have to cope with
  // either.
  EXPECT_TRUE(selected == nullptr || selected->Count() == 0u);
}

// ---- The file saver ----------------------------------------------------------------------------

TEST_F(DCViewFacesTest, TheSaveNoticeGoesToTheBundleInTheWhiteboardsModeElseToTheApplication) {
  Build();
  ConnectBridge();
  tagAnnoSaveRequest request{};

  EXPECT_EQ(View().OnSaveResult(request), 0u);
  const auto main = bridge_.CallsTo(AnnoWBBridgePart::kMain);
  ASSERT_EQ(main.size(), 1u);
  EXPECT_EQ(main[0].op, 8u);
  // The request travels as its address packed in one word, so what the receiver gets refers to the
  // caller's own object.
  EXPECT_EQ(main[0].args, std::vector<uint64_t>{AnnoWBBridgeWord(&request)});
  EXPECT_TRUE(observer_.events.empty());

  // With the main part unavailable the notice is dropped: the call still returns 0 and does not
  // fall back to the application.
  bridge_.SetAvailable(AnnoWBBridgePart::kMain, false);
  EXPECT_EQ(View().OnSaveResult(request), 0u);
  EXPECT_TRUE(observer_.events.empty());

  // The mode is changed after the view was built and still takes effect, so the route is chosen at
  // the time of each notice.
  settings_.mode = 1;
  EXPECT_EQ(View().OnSaveResult(request), 0u);
  const auto notices = observer_.Of(17);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].data, AnnoWBBridgeWord(&request));
  EXPECT_EQ(notices[0].value, 0u);
  // Unlike an unavailable bundle part, a missing application is reported to the caller as 1.
  View().SetAppObserver(nullptr);
  EXPECT_EQ(View().OnSaveResult(request), 1u);
}

TEST_F(DCViewFacesTest, TheSaveSizeAndCanvasBoundsAreTheCanvasInPixels) {
  // At a backing scale of 2, the expected 1600 by 1200 pixels stand for a canvas of 800 by 600 in
  // view units.
  BuildWithCanvas({.backing_scale = 2.0});
  uint64_t packed = 0;
  EXPECT_EQ(View().GetSaveSize(packed), 0u);
  EXPECT_EQ(packed, AnnoPackSize(1600, 1200));
  EXPECT_EQ(Corners(View().GetCanvasBounds()), (std::array<float, 4>{0, 0, 1600, 1200}));
}

TEST_F(DCViewFacesTest, WithoutWindowTheSaveSizeAndCanvasBoundsAreEmpty) {
  Build();
  // Starts at 99 to show that the call writes a zero size, and does not merely succeed and leave
  // the value alone.
  uint64_t packed = 99;
  EXPECT_EQ(View().GetSaveSize(packed), 0u);
  EXPECT_EQ(packed, 0u);
  EXPECT_EQ(Corners(View().GetCanvasBounds()), (std::array<float, 4>{0, 0, 0, 0}));
}

// ---- Layers and the capturer -------------------------------------------------------------------

TEST_F(DCViewFacesTest, AResizedLayerGetsTheDeviceTransformAgain) {
  BuildWithCanvas({.backing_scale = 2.0});
  CAnnoLayer* content = ContentLayer();
  ASSERT_NE(content, nullptr);
  ASSERT_NE(content->DeviceContext(), nullptr);
  // Overwrites the layer's transform first, so that the match at the end can only come from the
  // resize report and not from the setup.
  content->DeviceContext()->SetTransform(CAnnoTransform(kAnnoIdentityTransform));

  View().OnLayerResized(AnnoPackSize(1600, 1200), View().ContentLayerId());

  CAnnoTransform now;
  ASSERT_EQ(content->DeviceContext()->GetTransform(now), 0u);
  EXPECT_EQ(Words(now.Matrix()), Words(View().GetDeviceTransform()));
}

TEST_F(DCViewFacesTest, CapturedContentGoesToTheApplicationsSecondOperation) {
  Build();
  OperationObserver operations;
  View().SetAppObserver(&operations);
  tagAnnoContent content{};

  View().OnCapturedContent(&content);

  EXPECT_EQ(operations.calls,
            (std::vector<OperationObserver::Call>{{2, AnnoWBBridgeWord(&content), 0}}));
  // The view holds a plain pointer to a local observer, so it is detached before that observer
  // goes out of scope.
  View().SetAppObserver(nullptr);
  View().OnCapturedContent(&content);  // no application: nothing, no crash
}

// ---- The controller's queries ------------------------------------------------------------------

TEST_F(DCViewFacesTest, PageIdsAndStatesInDocumentOrder) {
  Build();
  forwarder_.document = nullptr;  // this page arrives through no page-added event: not loaded
  auto second = AddPage();
  forwarder_.document = doc_.get();

  // The 42 already in the vector must survive: ids are appended after what the caller has, and the
  // vector is not cleared.
  std::vector<uint64_t> ids{42};
  EXPECT_EQ(ControllerFace().GetPageIds(ids), 0u);
  EXPECT_EQ(ids, (std::vector<uint64_t>{42, Id(first_page_), Id(second)}));
  std::vector<DCPageState> states;
  EXPECT_EQ(ControllerFace().GetPageStates(states), 0u);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].page_id, Id(first_page_));
  EXPECT_EQ(states[0].state, kDCPageLoaded);
  EXPECT_EQ(states[1].page_id, Id(second));
  EXPECT_EQ(states[1].state, kDCPageNotLoaded);
  EXPECT_EQ(ControllerFace().GetPageState(Id(first_page_)), kDCPageLoaded);
  EXPECT_EQ(ControllerFace().GetPageState(Id(second)), kDCPageNotLoaded);
  // An id that no page has answers 0.
  EXPECT_EQ(ControllerFace().GetPageState(0x5151), 0u);
}

TEST_F(DCViewFacesTest, WithoutTheDataModelDocumentNoPagesAreReported) {
  Build();
  // The view still has its document, but the data model behind it is gone. The lists then succeed
  // with nothing added, and even a real page's id gives state 0.
  doc_->ForgetSDKDocument();
  std::vector<uint64_t> ids;
  std::vector<DCPageState> states;
  EXPECT_EQ(ControllerFace().GetPageIds(ids), 0u);
  EXPECT_EQ(ControllerFace().GetPageStates(states), 0u);
  EXPECT_TRUE(ids.empty());
  EXPECT_TRUE(states.empty());
  EXPECT_EQ(ControllerFace().GetPageState(Id(first_page_)), 0u);
  View().SetDocument(nullptr);
  EXPECT_EQ(ControllerFace().GetPageIds(ids), 0u);
  EXPECT_TRUE(ids.empty());
}

TEST_F(DCViewFacesTest, PageImagesNeedThePage) {
  Build();
  uint64_t page_id = 0;
  uint32_t colour = 0;
  // Number 7 is past the only page: the call fails and page_id stays 0.
  EXPECT_EQ(ControllerFace().RenderPageByIndex(7, &page_id, &colour, 0), 1u);
  EXPECT_EQ(page_id, 0u);
  EXPECT_EQ(ControllerFace().RenderPageById(0x5151, &colour, 0), 1u);

  // The page is found and its id written out; without file saver no image is made.
  EXPECT_EQ(ControllerFace().RenderPageByIndex(1, &page_id, &colour, 0), 1u);
  // Pages are numbered from 1. This call returns 1 just like the one for a missing page, so only
  // the written id shows that the page was found.
  EXPECT_EQ(page_id, Id(first_page_));
}

TEST_F(DCViewFacesTest, SlotsEightToFourteenAreTheApplicationsOperations) {
  Build();
  OperationObserver operations;
  View().SetAppObserver(&operations);
  using Slot = uint32_t (CAnnoWBControllerObserver::*)(uint64_t, uint64_t);
  struct Case {
    Slot slot;
    uint32_t op;
  };
  // The operation numbers do not rise with the slots: the first three go to 7, 8 and 9, the other
  // four to 3 through 6. The pairs are therefore spelled out and not computed.
  const Case cases[] = {
      {&CAnnoWBControllerObserver::RequestPage, 7},
      {&CAnnoWBControllerObserver::Report783, 8},
      {&CAnnoWBControllerObserver::GetCachedAnswer, 9},
      {&CAnnoWBControllerObserver::CheckRosterComplete, 3},
      {&CAnnoWBControllerObserver::GetUserInfo, 4},
      {&CAnnoWBControllerObserver::Report781, 5},
      {&CAnnoWBControllerObserver::AppOperation6, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    operations.calls.clear();
    // Needed in every pass, because the pass before ended with the application detached.
    View().SetAppObserver(&operations);
    // The two arguments differ from each other and between rows, so swapped or lost ones are
    // caught. For operation 7 they are 107 and 207, and the answer 70 must come back unchanged.
    EXPECT_EQ((ControllerFace().*c.slot)(c.op + 100, c.op + 200), c.op * 10);
    EXPECT_EQ(operations.calls,
              (std::vector<OperationObserver::Call>{{c.op, c.op + 100, c.op + 200}}));
    View().SetAppObserver(nullptr);
    EXPECT_EQ((ControllerFace().*c.slot)(1, 2), 1u);
  }
}

TEST_F(DCViewFacesTest, TurningIndicatorsOffHidesThemAllAtOnce) {
  BuildWithCanvas();
  CWbIndicatorMgr* indicators = View().IndicatorMgr();
  ASSERT_NE(indicators, nullptr);
  ASSERT_NE(indicators->CreateIndicator(11), nullptr);
  ASSERT_NE(indicators->CreateIndicator(12), nullptr);

  // Turning the flag on leaves existing indicators alone; only turning it off removes them.
  EXPECT_EQ(ControllerFace().SetIndicatorsEnabled(true), 0u);
  EXPECT_EQ(indicators->IndicatorCount(), 2u);
  EXPECT_EQ(ControllerFace().SetIndicatorsEnabled(false), 0u);
  EXPECT_EQ(indicators->IndicatorCount(), 0u);
  // Starts as the opposite of the expected answer, so the false has to be written by the call.
  bool enabled = true;
  EXPECT_EQ(ControllerFace().GetIndicatorsEnabled(&enabled), 0u);
  EXPECT_FALSE(enabled);
  EXPECT_EQ(ControllerFace().SetIndicatorsEnabled(true), 0u);
  EXPECT_EQ(ControllerFace().GetIndicatorsEnabled(&enabled), 0u);
  EXPECT_TRUE(enabled);
}

TEST_F(DCViewFacesTest, WithoutIndicatorManagerTheFlagCannotBeSetOrRead) {
  Build();
  // Both calls return 1 without a manager, and the reading one leaves the caller's value
  // untouched, so true must remain.
  bool enabled = true;
  EXPECT_EQ(ControllerFace().SetIndicatorsEnabled(false), 1u);
  EXPECT_EQ(ControllerFace().GetIndicatorsEnabled(&enabled), 1u);
  EXPECT_TRUE(enabled);
}

TEST_F(DCViewFacesTest, DocumentAttribute62IsReadAsABool) {
  Build();
  // Starts true because an attribute that was never set still reads successfully, as false.
  bool value = true;
  EXPECT_EQ(ControllerFace().GetDocAttr62(&value), 0u);
  EXPECT_FALSE(value);  // not set yet

  data_doc_->UpdateBoolAttr(62, true, false);
  EXPECT_EQ(ControllerFace().GetDocAttr62(&value), 0u);
  EXPECT_TRUE(value);

  // The value 7 is not converted to true: a number stored under 62 reads as false, and the call
  // still returns 0.
  data_doc_->UpdateUint32Attr(62, 7, false);  // another type: not readable
  EXPECT_EQ(ControllerFace().GetDocAttr62(&value), 0u);
  EXPECT_FALSE(value);

  View().SetDocument(nullptr);
  // Set back to true to show the difference: with no document the call returns 1 and writes
  // nothing, whereas an unreadable attribute returns 0 and writes false.
  value = true;
  EXPECT_EQ(ControllerFace().GetDocAttr62(&value), 1u);
  EXPECT_TRUE(value);
}

}  // namespace
}  // namespace dc_view_test
