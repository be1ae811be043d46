// The host's image resource answers: pictures waiting on the active page take their file (a
// vector image its text, read whole within its limit), up to the page's count; other objects take
// the file as their local tag and have their drawable's transform captured again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/whiteboard/app/dc_app_fixture.h"
#include "tests/whiteboard/app/wb_app_test_context.h"
#include "wbsdk/src/data/wb_obj_kinds.h"
#include "whiteboard/app/dc_vector_image_text.h"

namespace dc_app_test {
namespace {

constexpr uint64_t kPage = 18, kOtherPage = 19, kObject = 0x501;

// An SDK document the stand-in document hands out; only its presence is read.
class EmptySdkDoc final : public wbsdk::data::IWBDoc {
 public:
  std::shared_ptr<wbsdk::data::IWBElement> QueryElement() override { return nullptr; }
};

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

class DCAppImageResourceTest : public DCAppTest {
 protected:
  CDCApp& Start() {
    CDCApp& app = StartApp();
    parts_.doc->sdk_document = std::make_shared<EmptySdkDoc>();
    parts_.doc->active_page = kPage;
    parts_.doc->drawables[kObject] = {};
    return app;
  }
  std::shared_ptr<wbsdk::data::CWBObjImage> AddImage(uint32_t state = 2, uint64_t page = kPage) {
    auto image = std::make_shared<wbsdk::data::CWBObjImage>();
    image->SetObjType(8);
    image->SetImageLocalState(state);
    parts_.doc->sdk_objects[{page, kObject}] = image;
    return image;
  }
  std::shared_ptr<wbsdk::data::CWBObjGeneric> AddObject(uint32_t transform_state = 2) {
    auto object = std::make_shared<wbsdk::data::CWBObjGeneric>();
    object->SetObjType(3);
    object->SetTransformState(transform_state);
    parts_.doc->sdk_objects[{kPage, kObject}] = object;
    return object;
  }
  std::vector<uint32_t> DocEvents() const {
    std::vector<uint32_t> kinds;
    for (const auto& event : parts_.view->doc_events) {
      kinds.push_back(event.kind);
      EXPECT_EQ(event.data.id, kObject);
    }
    return kinds;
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
    parts_.doc->image_count = 7;
    ImageAnswer answer(c.origin, c.path);
    EXPECT_EQ(app.WhiteboardOp64(answer.Record()), 0u);
    EXPECT_EQ(Tag(*image), c.tag);
    EXPECT_EQ(State(*image), 3u);
    EXPECT_EQ(DocEvents(), std::vector<uint32_t>{kDCDocEventObjectChanged});
    EXPECT_EQ(parts_.doc->image_count, 8u);
    app_.reset();
    pump();
  }
}

TEST_F(DCAppImageResourceTest, AFailedOrEmptyAnswerMarksThePictureFailedAndCounts) {
  for (ImageAnswer* answer : {new ImageAnswer(1, "p", 1), new ImageAnswer(1, "")}) {
    std::unique_ptr<ImageAnswer> owned(answer);
    CDCApp& app = Start();
    auto image = AddImage();
    EXPECT_EQ(app.OnImageResource(answer->Record()), 0u);
    EXPECT_EQ(State(*image), 4u);
    EXPECT_EQ(Tag(*image), (std::pair<uint32_t, std::string>{0, ""}));
    EXPECT_TRUE(DocEvents().empty());
    EXPECT_EQ(parts_.doc->image_count, 1u);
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
    EXPECT_EQ(app.OnImageResource(ImageAnswer(0, path).Record()), 0u);
    EXPECT_EQ(State(*image), 4u);
    EXPECT_TRUE(Tag(*image).second.empty());
    EXPECT_TRUE(DocEvents().empty());
    app_.reset();
    pump();
  }
}

TEST_F(DCAppImageResourceTest, APageTakesPicturesWhileFewerThan101WereTaken) {
  for (uint32_t taken : {100u, 101u}) {
    SCOPED_TRACE(taken);
    CDCApp& app = Start();
    auto image = AddImage();
    parts_.doc->image_count = taken;
    EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p").Record()), 0u);
    EXPECT_EQ(State(*image), taken == 100 ? 3u : 2u);
    EXPECT_EQ(parts_.doc->image_count, 101u);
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
  EXPECT_EQ(parts_.doc->image_count, 1u);
}

TEST_F(DCAppImageResourceTest, AnswersThatChangeNothing) {
  CDCApp& app = Start();
  auto image = AddImage(2, kOtherPage);
  // Another page than the active one.
  EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p", 0, "19").Record()), 0u);
  EXPECT_EQ(State(*image), 2u);
  // Paused.
  app.SetReceivePaused(true);
  EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p", 0, "19").Record()), 0u);
  app.SetReceivePaused(false);
  // No drawable object for it.
  auto on_page = AddImage();
  parts_.doc->drawables.clear();
  EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p").Record()), 0u);
  EXPECT_EQ(State(*on_page), 2u);
  EXPECT_EQ(parts_.doc->image_count, 0u);
  EXPECT_TRUE(DocEvents().empty());
}

TEST_F(DCAppImageResourceTest, AnswersWithoutDocumentObjectOrActivePageAnswerOne) {
  CDCApp& app = Start();
  EXPECT_EQ(app.OnImageResource(nullptr), 1u);
  EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p").Record()), 1u);  // no such object
  AddImage();
  EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p", 0, "x18").Record()), 1u);
  EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p", 0, "18446744073709551615").Record()), 1u);
  parts_.doc->active_page.reset();
  EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p").Record()), 1u);
  parts_.doc->active_page = kPage;
  parts_.doc->sdk_document.reset();
  EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p").Record()), 1u);

  CDCApp relay(WhiteboardSettings(kAppId + 1, CDCApp::kRelayModeFlag),
               port::rt::current_thread_id(), parts_);
  EXPECT_EQ(relay.OnImageResource(ImageAnswer(1, "p").Record()), 1u);  // no document
}

// ---- Other objects -------------------------------------------------------------------------------

TEST_F(DCAppImageResourceTest, ARenderableDrawableOnlyDropsItsTransformState) {
  for (bool captured : {false, true}) {
    SCOPED_TRACE(captured);
    CDCApp& app = Start();
    auto object = AddObject();
    parts_.doc->drawables[kObject].renderable = true;
    parts_.doc->drawables[kObject].transform_captured = captured;
    EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p", 0, "18", 3).Record()), 0u);
    EXPECT_EQ(parts_.doc->drawables[kObject].transform_states, std::vector<uint32_t>{0});
    EXPECT_EQ(DocEvents().size(), captured ? 1u : 0u);
    uint32_t state = 0;
    object->GetTransformState(state);
    EXPECT_EQ(state, 2u);
    app_.reset();
    pump();
  }
}

TEST_F(DCAppImageResourceTest, AnObjectWaitingTakesItsFileAsLocalTagAndRect) {
  CDCApp& app = Start();
  auto object = AddObject();
  object->SetLocalOffset(5, 6);
  object->SetLocalFlagB();
  parts_.journal.clear();
  EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p", 0, "18", 3).Record()), 0u);
  uint32_t kind = 0, state = 0;
  std::string text;
  object->GetLocalTag(kind, text);
  EXPECT_EQ(kind, 2u);
  EXPECT_EQ(text, "p");
  wbsdk::data::WBObjRect rect;
  object->GetLocalRect(rect);
  EXPECT_EQ(rect, (wbsdk::data::WBObjRect{1, 2, 30, 40}));
  object->GetTransformState(state);
  EXPECT_EQ(state, 3u);
  float x = 1, y = 1;
  object->GetLocalOffset(x, y);
  EXPECT_EQ(std::pair(x, y), std::pair(0.0f, 0.0f));
  // Local flag B: the drawable's transform is captured again.
  EXPECT_EQ(parts_.doc->drawables[kObject].transform_states, std::vector<uint32_t>{1});
  EXPECT_EQ(parts_.journal, Journal{"doc.CaptureObjectTransform " + std::to_string(kObject)});
  EXPECT_EQ(DocEvents(), std::vector<uint32_t>{kDCDocEventObjectChanged});
}

TEST_F(DCAppImageResourceTest, AnObjectNotWaitingIsLeftAsItIs) {
  CDCApp& app = Start();
  auto object = AddObject(3);
  EXPECT_EQ(app.OnImageResource(ImageAnswer(1, "p", 0, "18", 3).Record()), 0u);
  uint32_t kind = 9;
  std::string text = "x";
  object->GetLocalTag(kind, text);
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(parts_.doc->drawables[kObject].transform_states.empty());
  EXPECT_TRUE(DocEvents().empty());
}

TEST_F(DCAppImageResourceTest, AFailedAnswerForAnObjectMarksItFailedAndRecapturesTheDrawable) {
  const ScratchFile longer("object-long.svg", "");
  longer.Resize(kMaxVectorImageTextBytes + 1);
  for (ImageAnswer* answer : {new ImageAnswer(1, "p", 1, "18", 3), new ImageAnswer(1, "", 0, "18", 3),
                              new ImageAnswer(0, longer.Path(), 0, "18", 3)}) {
    std::unique_ptr<ImageAnswer> owned(answer);
    CDCApp& app = Start();
    auto object = AddObject();
    parts_.journal.clear();
    EXPECT_EQ(app.OnImageResource(answer->Record()), 0u);
    uint32_t state = 0;
    object->GetTransformState(state);
    EXPECT_EQ(state, 4u);
    EXPECT_EQ(parts_.doc->drawables[kObject].transform_states, std::vector<uint32_t>{1});
    EXPECT_EQ(parts_.journal, Journal{"doc.CaptureObjectTransform " + std::to_string(kObject)});
    app_.reset();
    pump();
  }
}

TEST_F(DCAppImageResourceTest, AVectorImageObjectNoLongerCountsItsEarlierPictures) {
  const ScratchFile svg("object.svg", "<svg/>");
  CDCApp& app = Start();
  auto object = AddObject();
  object->SetLocalString(0, L"old-0");
  object->SetLocalString(1, L"old-1");
  uint32_t pictures = 0;
  object->GetLocalValue(pictures);
  parts_.doc->image_count = 10;
  EXPECT_EQ(app.OnImageResource(ImageAnswer(0, svg.Path(), 0, "18", 3).Record()), 0u);
  EXPECT_EQ(parts_.doc->image_count, 10u - pictures);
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
