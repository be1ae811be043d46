// The host's image resource answers: pictures waiting on the active page take their file (a
// vector image its text, read whole within its limit), up to the page's count; other objects take
// the file as their local tag and have their drawable's transform captured again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/whiteboard/app/dc_app_fixture.h"
#include "tests/whiteboard/app/wb_app_test_context.h"
#include "wbsdk/src/data/wb_obj_kinds.h"
#include "whiteboard/app/dc_vector_image_text.h"
#include "whiteboard/objs/dc_obj.h"

namespace dc_app_test {
namespace {

constexpr uint64_t kPage = 18, kOtherPage = 19, kObject = 0x501;
constexpr uint32_t kImageType = 8;

// A file in the test's scratch folder, removed at the end.
class ScratchFile {
 public:
  ScratchFile(const std::string& name, const std::string& content)
      : path_(std::filesystem::temp_directory_path() /
              ("dc_app_image_" + std::to_string(::getpid()) + "_" + name)) {
    std::ofstream(path_, std::ios::binary) << content;
  }
  ~ScratchFile() { std::filesystem::remove(path_); }
  std::string Path() const { return path_.string(); }
  void Resize(uintmax_t size) const { std::filesystem::resize_file(path_, size); }

 private:
  std::filesystem::path path_;
};

// An answer over texts that live as long as it does.
class ImageAnswer {
 public:
  ImageAnswer(uint32_t origin, std::string path, uint32_t status = 0, std::string page = "18",
              uint32_t resource_type = 8)
      : page_(std::move(page)), path_(std::move(path)) {
    record_.origin = origin;
    record_.object_id = kObject;
    record_.page_id = {page_.data(), page_.size(), 0};
    record_.resource_type = resource_type;
    record_.status = status;
    record_.path = {path_.data(), path_.size(), 0};
    const float size[4] = {1, 2, 30, 40};
    std::memcpy(record_.size, size, sizeof(size));
  }
  tagAnnoImageResourceAnswer* Record() { return &record_; }

 private:
  std::string page_, path_;
  tagAnnoImageResourceAnswer record_{};
};

// The factory makes no drawable of any kind while installed.
class NoDrawables final : public CDCObjMaker {
 public:
  NoDrawables() { SetDCObjMaker(this); }
  ~NoDrawables() override { SetDCObjMaker(nullptr); }
  std::shared_ptr<CDCObj> Make(const std::shared_ptr<wbsdk::data::IWBObj>&, uint32_t) override {
    return nullptr;
  }
};

// The application with document "doc-1" open, page 18 shown and page 19 beside it.
class DCAppImageResourceTest : public DCAppTest {
 protected:
  CDCApp& Start() {
    CDCApp& app = StartApp();
    EXPECT_TRUE(OpenDocument(app));
    ShowPage(kOtherPage);
    ShowPage(kPage);
    TapDocEvents();
    return app;
  }
  std::shared_ptr<wbsdk::data::IWBObjImage> AddImage(uint32_t state = 2, uint64_t page = kPage) {
    std::shared_ptr<wbsdk::data::IWBObjImage> image =
        AddDataObj(kImageType, page, kObject)->QueryImage();
    const wbsdk::ScopedWBSdkContext scope = SdkScope();
    image->SetImageLocalState(state);
    return image;
  }
  // An object that the drawables do not draw themselves, in that transform state.
  std::shared_ptr<wbsdk::data::CWBObj> AddObject(uint32_t transform_state = 2) {
    std::shared_ptr<wbsdk::data::CWBObj> object = AddFallbackDrawnObj(kPage, kObject);
    const wbsdk::ScopedWBSdkContext scope = SdkScope();
    object->SetTransformState(transform_state);
    return object;
  }
  // The image resources the active page took (all ones without an active page).
  uint32_t Taken() {
    const std::shared_ptr<CDCPage> page = parts_.doc->GetActivePage();
    EXPECT_NE(page, nullptr);
    return page != nullptr ? page->ImageRequestCount() : ~0u;
  }
  void SetTaken(uint32_t count) {
    const std::shared_ptr<CDCPage> page = parts_.doc->GetActivePage();
    ASSERT_NE(page, nullptr);
    page->SetImageRequestCount(count);
  }
  // The object's transform captures asked of the document: its render requests.
  size_t CapturesQueued() const { return parts_.doc->QueuedRenderRequestCount(); }
  std::vector<uint32_t> DocEvents() const {
    std::vector<uint32_t> kinds;
    if (doc_tap_ == nullptr) return kinds;
    for (const auto& event : doc_tap_->events) {
      kinds.push_back(event.kind);
      if (event.kind == kDCDocEventObjectChanged) {
        EXPECT_EQ(event.data.id, kObject);
      }
    }
    return kinds;
  }
  // The document events of the kind the view was told.
  size_t Told(uint32_t kind) const {
    const std::vector<uint32_t> kinds = DocEvents();
    return static_cast<size_t>(std::count(kinds.begin(), kinds.end(), kind));
  }
  static std::pair<uint32_t, std::string> Tag(wbsdk::data::IWBObjImage& image) {
    uint32_t kind = 0;
    std::string text;
    image.GetImageLocalTag(kind, text);
    return {kind, text};
  }
  static uint32_t State(wbsdk::data::IWBObjImage& image) {
    uint32_t state = 0;
    image.GetImageLocalState(state);
    return state;
  }
  static uint32_t TransformState(const wbsdk::data::IWBObj& object) {
    uint32_t state = 0;
    object.GetTransformState(state);
    return state;
  }

  WbAppTestContext context_;
};

// ---- Pictures ------------------------------------------------------------------------------------

TEST_F(DCAppImageResourceTest, AWaitingPictureTakesItsFileByOrigin) {
  const ScratchFile svg("origin0.svg", "<svg width=\"4\"/>");
  struct Case {
    uint32_t origin;
    std::string path;
    std::pair<uint32_t, std::string> tag;
  };
  for (const Case& c : {Case{1, "p", {2, "p"}}, Case{2, "p", {0, "p"}},
                        Case{0, svg.Path(), {1, "<svg width=\"4\"/>"}}}) {
    SCOPED_TRACE(c.origin);
    CDCApp& app = Start();
    auto image = AddImage();
    SetTaken(7);
    TapDocEvents();
    ImageAnswer answer(c.origin, c.path);
    EXPECT_EQ(app.WhiteboardOp64(answer.Record()), 0u);
    EXPECT_EQ(Tag(*image), c.tag);
    EXPECT_EQ(State(*image), 3u);
    EXPECT_EQ(DocEvents(), std::vector<uint32_t>{kDCDocEventObjectChanged});
    EXPECT_EQ(Taken(), 8u);
    app_.reset();
    pump();
  }
}

TEST_F(DCAppImageResourceTest, AFailedOrEmptyAnswerMarksThePictureFailedAndCounts) {
  for (ImageAnswer* answer : {new ImageAnswer(1, "p", 1), new ImageAnswer(1, "")}) {
    std::unique_ptr<ImageAnswer> owned(answer);
    CDCApp& app = Start();
    auto image = AddImage();
    TapDocEvents();
    EXPECT_EQ(app.OnImageResource(answer->Record()), 0u);
    EXPECT_EQ(State(*image), 4u);
    EXPECT_EQ(Tag(*image), (std::pair<uint32_t, std::string>{0, ""}));
    EXPECT_EQ(Told(kDCDocEventObjectChanged), 0u);
    EXPECT_EQ(Taken(), 1u);
    app_.reset();
    pump();
  }
}

// A vector image file that cannot be read, or is longer than the reader takes, is a failed answer.
TEST_F(DCAppImageResourceTest, AnUnreadableOrTooLongVectorImageIsAFailedAnswer) {
  const ScratchFile longer("long.svg", "");
  longer.Resize(kMaxVectorImageTextBytes + 1);
  for (const std::string& path : {std::string("/nonexistent/dir/x.svg"), longer.Path()}) {
    SCOPED_TRACE(path);
    CDCApp& app = Start();
    auto image = AddImage();
    TapDocEvents();
    EXPECT_EQ(app.OnImageResource(ImageAnswer(0, path).Record()), 0u);
    EXPECT_EQ(State(*image), 4u);
    EXPECT_TRUE(Tag(*image).second.empty());
    EXPECT_EQ(Told(kDCDocEventObjectChanged), 0u);
    app_.reset();
    pump();
  }
}

TEST_F(DCAppImageResourceTest, APageTakesPicturesWhileFewerThan101WereTaken) {
  for (uint32_t taken : {100u, 101u}) {
    SCOPED_TRACE(taken);
    CDCApp& app = Start();
    auto image = AddImage();
    SetTaken(taken);
    EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p").Record()), 0u);
    EXPECT_EQ(State(*image), taken == 100 ? 3u : 2u);
    EXPECT_EQ(Taken(), 101u);
    app_.reset();
    pump();
  }
}

TEST_F(DCAppImageResourceTest, APictureNotWaitingKeepsItsStateButCounts) {
  CDCApp& app = Start();
  auto image = AddImage(3);
  EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p").Record()), 0u);
  EXPECT_EQ(State(*image), 3u);
  EXPECT_TRUE(Tag(*image).second.empty());
  EXPECT_EQ(Taken(), 1u);
}

TEST_F(DCAppImageResourceTest, AnswersThatChangeNothing) {
  CDCApp& app = Start();
  auto image = AddImage(2, kOtherPage);
  TapDocEvents();
  // Another page than the active one.
  EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p", 0, "19").Record()), 0u);
  EXPECT_EQ(State(*image), 2u);
  // Paused.
  app.SetReceivePaused(true);
  EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p", 0, "19").Record()), 0u);
  app.SetReceivePaused(false);
  EXPECT_EQ(Taken(), 0u);
  EXPECT_TRUE(DocEvents().empty());
}

TEST_F(DCAppImageResourceTest, AnAnswerForAnObjectWithoutDrawableChangesNothing) {
  CDCApp& app = Start();
  auto on_page = AddImage();
  TapDocEvents();
  const NoDrawables none;
  EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p").Record()), 0u);
  EXPECT_EQ(State(*on_page), 2u);
  EXPECT_EQ(Taken(), 0u);
  EXPECT_TRUE(DocEvents().empty());
}

TEST_F(DCAppImageResourceTest, AnswersWithoutDocumentObjectOrActivePageAnswerOne) {
  CDCApp& app = StartApp();
  EXPECT_EQ(app.OnImageResource(nullptr), 1u);
  EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p").Record()), 1u);  // no SDK document
  ASSERT_TRUE(OpenDocument(app));
  {
    // Page 18 is there but shown is none.
    const wbsdk::ScopedWBSdkContext scope = SdkScope();
    ASSERT_EQ(DataDoc()->CreateAndAddPageWithID(kPage), 0u);
  }
  AddImage();
  EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p").Record()), 1u);  // no active page
  ShowPage(kPage);
  EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p", 0, "x18").Record()), 1u);
  EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p", 0, "18446744073709551615").Record()), 1u);
  EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p", 0, "77").Record()), 1u);  // no such page
  ImageAnswer other_object(1, "p");
  other_object.Record()->object_id = kObject + 1;
  EXPECT_EQ(app.OnImageResource(other_object.Record()), 1u);  // no such object
  app.LeaveDoc();
  EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p").Record()), 1u);  // left: no SDK document

  CDCApp relay(WhiteboardSettings(kAppId + 1, CDCApp::kRelayModeFlag),
               port::rt::current_thread_id(), parts_);
  EXPECT_EQ(relay.OnImageResource(ImageAnswer(1, "p").Record()), 1u);  // no document
}

// ---- Other objects -------------------------------------------------------------------------------

// A drawable that draws itself (here an image answered as another kind of resource) only drops
// its transform state; the view hears of it when a captured transform was held before (state 3
// holds one, state 2 does not).
TEST_F(DCAppImageResourceTest, ARenderableDrawableOnlyDropsItsTransformState) {
  for (uint32_t before : {2u, 3u}) {
    SCOPED_TRACE(before);
    CDCApp& app = Start();
    auto image = AddImage(2);
    auto object = std::dynamic_pointer_cast<wbsdk::data::CWBObj>(image);
    ASSERT_NE(object, nullptr);
    {
      const wbsdk::ScopedWBSdkContext scope = SdkScope();
      object->SetTransformState(before);
    }
    TapDocEvents();
    EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p", 0, "18", 3).Record()), 0u);
    EXPECT_EQ(TransformState(*object), 0u);
    EXPECT_FALSE(object->IsTransformCaptured());
    EXPECT_EQ(Told(kDCDocEventObjectChanged), before == 3 ? 1u : 0u);
    EXPECT_EQ(State(*image), 2u);  // the picture's own state is not the answer's
    uint32_t kind = 9;
    std::string text = "x";
    object->GetLocalTag(kind, text);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(CapturesQueued(), 0u);
    app_.reset();
    pump();
  }
}

TEST_F(DCAppImageResourceTest, AnObjectWaitingTakesItsFileAsLocalTagAndRect) {
  CDCApp& app = Start();
  auto object = AddObject();
  {
    const wbsdk::ScopedWBSdkContext scope = SdkScope();
    object->SetLocalOffset(5, 6);
    object->SetLocalFlagB();
  }
  TapDocEvents();
  const size_t queued = CapturesQueued();
  EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p", 0, "18", 3).Record()), 0u);
  uint32_t kind = 0;
  std::string text;
  object->GetLocalTag(kind, text);
  EXPECT_EQ(kind, 2u);
  EXPECT_EQ(text, "p");
  wbsdk::data::WBObjRect rect;
  object->GetLocalRect(rect);
  EXPECT_EQ(rect, (wbsdk::data::WBObjRect{1, 2, 30, 40}));
  float x = 1, y = 1;
  object->GetLocalOffset(x, y);
  EXPECT_EQ(std::pair(x, y), std::pair(0.0f, 0.0f));
  // Local flag B: the drawable made anew asks for its transform's picture again, so the state
  // goes from 3 through 1 to 2 (waiting) and the document queues one request for it.
  EXPECT_EQ(TransformState(*object), 2u);
  ASSERT_EQ(CapturesQueued(), queued + 1);
  EXPECT_EQ(parts_.doc->OldestRenderRequest()->object_id, kObject);
  EXPECT_EQ(parts_.doc->OldestRenderRequest()->kind, kDCRenderKindTransform);
  EXPECT_EQ(Told(kDCDocEventObjectChanged), 1u);
}

TEST_F(DCAppImageResourceTest, AnObjectWithoutTheRecaptureMarkIsLeftLoaded) {
  CDCApp& app = Start();
  auto object = AddObject();
  TapDocEvents();
  const size_t queued = CapturesQueued();
  EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p", 0, "18", 3).Record()), 0u);
  EXPECT_EQ(TransformState(*object), 3u);
  EXPECT_EQ(CapturesQueued(), queued);
  EXPECT_EQ(Told(kDCDocEventObjectChanged), 1u);
}

TEST_F(DCAppImageResourceTest, AnObjectNotWaitingIsLeftAsItIs) {
  CDCApp& app = Start();
  auto object = AddObject(3);
  TapDocEvents();
  const size_t queued = CapturesQueued();
  EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p", 0, "18", 3).Record()), 0u);
  uint32_t kind = 9;
  std::string text = "x";
  object->GetLocalTag(kind, text);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(TransformState(*object), 3u);
  EXPECT_EQ(CapturesQueued(), queued);
  EXPECT_TRUE(DocEvents().empty());
}

// A failed answer marks the object failed (4), and the drawable made anew asks for the picture
// again: 1, then 2 as the document queues the request.
TEST_F(DCAppImageResourceTest, AFailedAnswerForAnObjectMarksItFailedAndRecapturesTheDrawable) {
  const ScratchFile longer("object-long.svg", "");
  longer.Resize(kMaxVectorImageTextBytes + 1);
  for (ImageAnswer* answer : {new ImageAnswer(1, "p", 1, "18", 3), new ImageAnswer(1, "", 0, "18", 3),
                              new ImageAnswer(0, longer.Path(), 0, "18", 3)}) {
    std::unique_ptr<ImageAnswer> owned(answer);
    CDCApp& app = Start();
    auto object = AddObject();
    const size_t queued = CapturesQueued();
    EXPECT_EQ(app.OnImageResource(answer->Record()), 0u);
    EXPECT_EQ(TransformState(*object), 2u);
    ASSERT_EQ(CapturesQueued(), queued + 1);
    EXPECT_EQ(parts_.doc->OldestRenderRequest()->object_id, kObject);
    app_.reset();
    pump();
  }
}

TEST_F(DCAppImageResourceTest, AVectorImageObjectNoLongerCountsItsEarlierPictures) {
  const ScratchFile svg("object.svg", "<svg/>");
  CDCApp& app = Start();
  auto object = AddObject();
  uint32_t pictures = 0;
  {
    const wbsdk::ScopedWBSdkContext scope = SdkScope();
    object->SetLocalString(0, L"old-0");
    object->SetLocalString(1, L"old-1");
    object->GetLocalValue(pictures);
  }
  SetTaken(10);
  EXPECT_EQ(app.OnImageResource(ImageAnswer(0, svg.Path(), 0, "18", 3).Record()), 0u);
  EXPECT_EQ(Taken(), 10u - pictures);
  std::wstring left;
  object->GetLocalString(0, left);
  EXPECT_TRUE(left.empty());
  uint32_t kind = 0;
  std::string text;
  object->GetLocalTag(kind, text);
  EXPECT_EQ(std::pair(kind, text), std::pair(1u, std::string("<svg/>")));
}

// ---- The reader ----------------------------------------------------------------------------------

TEST(VectorImageText, ReadWholeUpToTheLimit) {
  const ScratchFile exact("exact.svg", "");
  exact.Resize(kMaxVectorImageTextBytes);
  std::string text = "stale";
  EXPECT_TRUE(ReadVectorImageText(exact.Path(), &text));
  EXPECT_EQ(text.size(), kMaxVectorImageTextBytes);
  exact.Resize(kMaxVectorImageTextBytes + 1);
  EXPECT_FALSE(ReadVectorImageText(exact.Path(), &text));
  EXPECT_TRUE(text.empty());
  const ScratchFile empty("empty.svg", "");
  text = "stale";
  EXPECT_TRUE(ReadVectorImageText(empty.Path(), &text));
  EXPECT_TRUE(text.empty());
  EXPECT_FALSE(ReadVectorImageText("/nonexistent/dir/x.svg", &text));
}

}  // namespace
}  // namespace dc_app_test
