// Captures and the render-request queue: the capture states, one queue entry per distinct
// request, the image cap per page visit, what a request carries, and the end of a capture.
#include <gtest/gtest.h>

#include <string>

#include "tests/whiteboard/doc/dc_page_test_support.h"
#include "wbsdk/src/data/wb_obj_kinds.h"
#include "wbsdk/src/proto/wbsdk.pb.h"
#include "tests/whiteboard/objs/dc_obj_test_support.h"

namespace dc_doc_test {
namespace {

using wbsdk::data::IWBObj;

class DCDocCapturesTest : public DCPageTest {
 protected:
  // MakeFallback has to run before the drawable is asked for a picture: a plain object of the same
  // kind queues no transform request, as the last part of the queue tests shows.
  std::shared_ptr<CDCObj> Fallback(const wbsdk::data::WBObjRect& r = {0, 0, 10, 10}) {
    auto obj = AddObj(1, r);
    MakeFallback(obj);
    return CreateDCObjFromElement(obj);
  }
  std::shared_ptr<CDCObj> Image(const std::string& reference) {
    auto obj = AddObj(8, {0, 0, 10, 10});
    obj->QueryImage()->SetAttr49(reference);
    return CreateDCObjFromElement(obj);
  }
  // Empties the queue oldest first. Each request is copied before the pop, because the pointer
  // refers to the queue's own entry, which the pop takes away.
  std::vector<DCRenderRequest> Drain() {
    std::vector<DCRenderRequest> requests;
    while (const DCRenderRequest* request = doc_.OldestRenderRequest()) {
      requests.push_back(*request);
      doc_.PopRenderRequest();
    }
    return requests;
  }
};

// Transforms and images move through the same capture states.
TEST_F(DCDocCapturesTest, ACaptureQueuesFromIdleAskedAndFailedOnly) {
  struct Case {
    uint32_t from;
    uint32_t to;
    size_t queued;
  };
  // Each row is the state before, the state after and the requests queued. States 0, 1 and 4 move
  // to 2 and queue one request. State 2 stays 2 and state 3 stays 3, both without a request, so
  // asking again for a capture that is under way or finished costs nothing.
  const Case cases[] = {{0, 2, 1}, {1, 2, 1}, {4, 2, 1}, {2, 2, 0}, {3, 3, 0}};
  for (const bool image : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (image ? "image from " : "transform from ") << c.from);
      const std::shared_ptr<CDCObj> obj = image ? Image("img") : Fallback();
      ASSERT_NE(obj, nullptr);
      const std::shared_ptr<IWBObj> data = obj->GetWBObj();
      if (image) {
        SetObjImageLocalState(data, c.from);
        doc_.CaptureImage(obj.get());
      } else {
        data->SetTransformState(c.from);
        doc_.CaptureObjectTransform(obj.get());
      }
      EXPECT_EQ(image ? GetObjImageLocalState(data) : TransformState(data), c.to);
      EXPECT_EQ(doc_.QueuedRenderRequestCount(), c.queued);
      // A request left over from this row would be counted in the next one, which uses a new
      // object and so would not merge with it.
      Drain();
    }
  }
  // A null drawable is accepted and ignored by both captures.
  doc_.CaptureObjectTransform(nullptr);
  doc_.CaptureImage(nullptr);
  EXPECT_EQ(doc_.QueuedRenderRequestCount(), 0u);
}

TEST_F(DCDocCapturesTest, AnEqualRequestIsQueuedOnceUntilDelivered) {
  const std::shared_ptr<CDCObj> obj = Fallback();
  ASSERT_NE(obj, nullptr);
  // The queue is called directly here. CaptureObjectTransform would stop the second request by its
  // state 2 already, and the queue's own check for equal requests would never be reached.
  doc_.QueueRenderRequest(obj.get(), kDCRenderKindTransform);
  doc_.QueueRenderRequest(obj.get(), kDCRenderKindTransform);
  EXPECT_EQ(doc_.QueuedRenderRequestCount(), 1u);
  doc_.QueueRenderRequest(obj.get(), kDCRenderKindImage);  // another kind: another request
  EXPECT_EQ(doc_.QueuedRenderRequestCount(), 2u);
  ASSERT_NE(doc_.OldestRenderRequest(), nullptr);
  EXPECT_EQ(doc_.OldestRenderRequest()->kind, kDCRenderKindTransform);

  // Requests leave in the order they came: the transform first, then the image, even though both
  // name the same object.
  doc_.PopRenderRequest();
  ASSERT_NE(doc_.OldestRenderRequest(), nullptr);
  EXPECT_EQ(doc_.OldestRenderRequest()->kind, kDCRenderKindImage);
  doc_.QueueRenderRequest(obj.get(), kDCRenderKindTransform);  // delivered: may come again
  EXPECT_EQ(doc_.QueuedRenderRequestCount(), 2u);
  EXPECT_EQ(Drain().size(), 2u);
  doc_.PopRenderRequest();  // nothing left to take
  EXPECT_EQ(doc_.OldestRenderRequest(), nullptr);
}

// A transform request carries a serialized message of the same form that announces added objects,
// so a receiver can build the object from the payload alone.
TEST_F(DCDocCapturesTest, AnObjectPictureCarriesTheEventThatAddsItAndWhatItHolds) {
  auto a = AddObj(1, {0, 0, 10, 10});
  auto b = AddObj(1, {20, 0, 30, 10});
  auto group = GroupOf({a, b});
  MakeFallback(group);
  ASSERT_EQ(group->SetTransform({1, 0, 0, 1, 7, 9}), 0u);
  const std::shared_ptr<CDCObj> drawable = CreateDCObjFromElement(group);
  ASSERT_NE(drawable, nullptr);
  doc_.QueueRenderRequest(drawable.get(), kDCRenderKindTransform);

  const std::vector<DCRenderRequest> requests = Drain();
  ASSERT_EQ(requests.size(), 1u);
  const DCRenderRequest& request = requests[0];
  EXPECT_EQ(request.reserved, "");
  EXPECT_EQ(request.kind, kDCRenderKindTransform);
  EXPECT_EQ(request.object_id, ObjId(group));
  EXPECT_EQ(request.doc_id, "doc-1");
  // The request names its page as text, while the event inside the payload keeps the same id as a
  // number.
  EXPECT_EQ(request.page_id, std::to_string(PageId(first_page_)));
  EXPECT_EQ(request.request_type, kDCRenderTypeObject);

  wbsdk::proto::WBMessage message;
  ASSERT_TRUE(message.ParseFromString(request.payload));
  ASSERT_TRUE(message.has_data_event());
  const wbsdk::proto::WBDataEvent& event = message.data_event();
  EXPECT_EQ(event.doc_id(), "doc-1");
  EXPECT_EQ(event.page_id(), PageId(first_page_));
  EXPECT_EQ(event.data_event_type(), 2u);  // objects added
  // A group brings its members along: the group comes first and then A and B in their order, which
  // makes three elements for one requested object.
  ASSERT_EQ(event.elements_size(), 3);
  EXPECT_EQ(event.elements(0).id(), ObjId(group));
  EXPECT_EQ(event.elements(1).id(), ObjId(a));
  EXPECT_EQ(event.elements(2).id(), ObjId(b));
}

TEST_F(DCDocCapturesTest, AnImageRequestCarriesItsReference) {
  const std::shared_ptr<CDCObj> image = Image("picture-17");
  ASSERT_NE(image, nullptr);
  doc_.CaptureImage(image.get());
  const std::vector<DCRenderRequest> requests = Drain();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, kDCRenderKindImage);
  EXPECT_EQ(requests[0].object_id, image->GetObjID());
  EXPECT_EQ(requests[0].request_type, kDCRenderTypeImage);
  // The payload of an image request is the bare reference, not a serialized message as it is for
  // an object's picture.
  EXPECT_EQ(requests[0].payload, "picture-17");
}

TEST_F(DCDocCapturesTest, ImagesWaitForTheNextVisitOfAPageOverItsCap) {
  const std::shared_ptr<CDCObj> image = Image("img");
  ASSERT_NE(image, nullptr);
  // The cap is 100 and the test is for more than that: a count of 101 refuses the request, a count
  // of 100 still lets it through.
  doc_.GetActivePage()->SetImageRequestCount(101);
  doc_.QueueRenderRequest(image.get(), kDCRenderKindImage);
  EXPECT_EQ(doc_.QueuedRenderRequestCount(), 0u);
  doc_.GetActivePage()->SetImageRequestCount(100);  // at the cap, not over it
  doc_.QueueRenderRequest(image.get(), kDCRenderKindImage);
  EXPECT_EQ(Drain().size(), 1u);

  // The page is left with its count over the cap. Coming back must set the count to 0 before
  // images are asked for, or the request expected below would be refused just as the first one
  // was.
  doc_.GetActivePage()->SetImageRequestCount(101);
  auto other = AddPage();
  ASSERT_EQ(doc_.SwitchToPage(other), 0u);
  ASSERT_EQ(doc_.SwitchToPage(first_page_), 0u);  // the image's picture is asked for again
  EXPECT_EQ(doc_.GetActivePage()->ImageRequestCount(), 0u);
  // Both page switches happen before this drain, so the single request also shows that the page in
  // between asked for nothing.
  const std::vector<DCRenderRequest> requests = Drain();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].object_id, image->GetObjID());
  EXPECT_EQ(requests[0].request_type, kDCRenderTypeImage);
}

TEST_F(DCDocCapturesTest, NoRequestWithoutObjectDocumentOrPicture) {
  doc_.QueueRenderRequest(nullptr, kDCRenderKindTransform);
  // Drawn by the drawables themselves, and no image: nothing to make a picture of.
  const std::shared_ptr<CDCObj> plain = CreateDCObjFromElement(AddObj(1, {0, 0, 10, 10}));
  doc_.QueueRenderRequest(plain.get(), kDCRenderKindTransform);
  // A drawable around no data object has no id that a request could name.
  const std::shared_ptr<CDCObj> loose = std::make_shared<dc_obj_test::PlainDCObj>(nullptr);  // no id
  doc_.QueueRenderRequest(loose.get(), kDCRenderKindTransform);
  EXPECT_EQ(doc_.QueuedRenderRequestCount(), 0u);

  // Made while the first document is still bound. The same drawable would queue there, so the
  // refusals below come from the missing page and the missing document, not from the object.
  const std::shared_ptr<CDCObj> obj = Fallback();
  ASSERT_NE(obj, nullptr);
  // A document without pages has no active page for a request to name.
  wbsdk::data::DocMeta_s meta;
  meta.doc_id = "doc-2";
  std::shared_ptr<wbsdk::data::IWBDoc> empty;
  ASSERT_EQ(client_->CreateDocument(meta, empty), 0u);
  doc_.BindSDKDocument(client_.get(), empty);
  ASSERT_EQ(doc_.GetActivePageID(), kDCNoElementId);
  doc_.QueueRenderRequest(obj.get(), kDCRenderKindTransform);
  EXPECT_EQ(doc_.QueuedRenderRequestCount(), 0u);

  doc_.ForgetSDKDocument();
  doc_.QueueRenderRequest(obj.get(), kDCRenderKindTransform);
  EXPECT_EQ(doc_.QueuedRenderRequestCount(), 0u);
}

// The end of a member's transform is passed up to the group that is drawn as one picture: the
// group goes to state 2 and is the object requested, not the member that was moved.
TEST_F(DCDocCapturesTest, EndingAMembersTransformCapturesItsNonRenderableGroup) {
  auto member = AddObj(1, {0, 0, 10, 10});
  auto group = GroupOf({member});
  MakeFallback(group);
  doc_.EndObjTransform(CreateDCObjFromElement(member));
  EXPECT_EQ(TransformState(group), 2u);
  const std::vector<DCRenderRequest> requests = Drain();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].object_id, ObjId(group));
  EXPECT_EQ(view_.Count(kDCDocEventObjectChanged), 0u);
}

TEST_F(DCDocCapturesTest, EndingACapturedTransformTellsTheView) {
  auto captured = AddObj(1, {0, 0, 10, 10});
  // Only an object in state 3 has something to give up when its transform ends. It goes back to 0
  // and the view gets one object-changed event; the idle object next to it causes none.
  captured->SetTransformState(3);  // its picture came: the data model keeps its transform
  auto idle = AddObj(1, {20, 0, 30, 10});
  doc_.EndObjTransform(CreateDCObjFromElement(idle));
  EXPECT_EQ(view_.Count(kDCDocEventObjectChanged), 0u);
  doc_.EndObjTransform(CreateDCObjFromElement(captured));
  EXPECT_EQ(view_.Count(kDCDocEventObjectChanged), 1u);
  EXPECT_EQ(TransformState(captured), 0u);
  // Ending the transform of nothing is ignored, so the count stays at 1.
  doc_.EndObjTransform(nullptr);
  EXPECT_EQ(view_.Count(kDCDocEventObjectChanged), 1u);
}

}  // namespace
}  // namespace dc_doc_test
