// What the view does with the bundle controller's events: document commands (the selection's
// order, grouping and clipboard, undo, pages) after the tool ends, scale steps and the reset,
// tool choices and formats, the document's title and save, and the steps handed on unchanged to
// the application.
#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/mac/anno_wb_bridge_proxy.h"
#include "tests/whiteboard/view/dc_view_test_support.h"

namespace dc_view_test {
namespace {

using anno_view_test::ViewEventRecord;
using wbsdk::data::CWBPage;
using wbsdk::data::IWBObj;

constexpr uint32_t kShape = 1;
constexpr uint32_t kGroup = 5;
constexpr uint32_t kSelected = 3;
constexpr uint32_t kPanTool = 43;
constexpr uint32_t kLeaveFollowingEvent = 42;
constexpr uint32_t kSavePathEvent = 31;
constexpr uint32_t kToolbarToolType = 0;
constexpr uint32_t kToolbarUndoState = 4;

uint64_t Word(const void* pointer) { return AnnoWBBridgeWord(pointer); }

// A saver that records the document saves it is asked for.
class RecordingSaver final : public CAnnoFileSaver {
 public:
  struct Saved {
    uint32_t kind;
    std::wstring path;
    CDCDoc* document;
  };
  explicit RecordingSaver(std::vector<Saved>* saved) : saved_(saved) {}
  uint32_t Save(uint32_t kind, const std::wstring& path, CDCDoc* document) override {
    saved_->push_back({kind, path, document});
    return answer;
  }
  uint32_t answer = 0;

 private:
  std::vector<Saved>* saved_;
};

class DCViewControllerEventsTest : public DCViewTest {
 protected:
  uint32_t Post(uint32_t code, uint64_t a = 0, uint64_t b = 0) {
    return View().OnWBControllerEvent(code, {a, b});
  }
  static void Select(const std::shared_ptr<IWBObj>& obj) { obj->SetSelectState(kSelected, false); }
  static void Deselect(const std::shared_ptr<IWBObj>& obj) { obj->SetSelectState(0, false); }
  // A new active page with five shapes side by side, back-most first.
  std::vector<std::shared_ptr<IWBObj>> FreshPageOfFive() {
    page_ = AddPage();
    data_doc_->SetActivePage(PageId(page_));
    std::vector<std::shared_ptr<IWBObj>> objs;
    for (int i = 0; i < 5; ++i) {
      const float left = 20.0f * static_cast<float>(i);
      objs.push_back(AddObj(kShape, {left, 0, left + 10, 10}, page_));
    }
    data_doc_->CommitOperations();
    return objs;
  }
  std::vector<std::shared_ptr<IWBObj>> Groups() const {
    std::vector<std::shared_ptr<IWBObj>> groups;
    for (const auto& obj : PageObjs()) {
      uint32_t type = 0;
      if (obj->GetObjType(type) == 0 && type == kGroup) groups.push_back(obj);
    }
    return groups;
  }
  std::list<std::shared_ptr<IWBObj>> PageObjs() const {
    std::list<std::shared_ptr<IWBObj>> objs;
    page_->GetAllObjs(objs);
    return objs;
  }
  uint32_t PageCount() const {
    uint32_t count = 0;
    data_doc_->GetPageCount(count);
    return count;
  }
  void Follow() {
    wbsdk::user::UserInfo_s user;
    user.user_index = 7;
    View().EnterFollowMode(&user);
  }
  // The pan tool current (it needs no canvas); the journal from here on.
  void PanToolCurrent() {
    View().SetCurrentTool(&ToolOfType(kPanTool));
    Forget();
  }
  size_t JournalIndex(const std::string& entry) const {
    for (size_t i = 0; i < journal_.size(); ++i) {
      if (journal_[i] == entry) return i;
    }
    return journal_.size();
  }

  std::shared_ptr<CWBPage> page_;
};

// ---- Document commands --------------------------------------------------------------------------

// Each event is one document command on the selection: delete, the four order moves, group,
// ungroup and paste. Five shapes 0..4 back-most first; shape 2 selected unless the case says.
TEST_F(DCViewControllerEventsTest, EventsThatAreOneCommandActOnTheSelection) {
  using Objs = std::vector<std::shared_ptr<IWBObj>>;
  struct Case {
    const char* name;
    uint32_t event;
    std::function<void(const Objs&)> set_up;
    std::function<void(const Objs&)> check;
  };
  const auto order_is = [this](std::vector<int> order) {
    return [this, order](const Objs& objs) {
      std::list<std::shared_ptr<IWBObj>> expected;
      for (int i : order) expected.push_back(objs[i]);
      EXPECT_EQ(PageObjs(), expected);
    };
  };
  const auto select_2 = [](const Objs& objs) { Select(objs[2]); };
  const auto count_is = [this](size_t count) {
    return [this, count](const Objs&) { EXPECT_EQ(PageObjs().size(), count); };
  };
  const auto groups_are = [this](size_t count) {
    return [this, count](const Objs&) { EXPECT_EQ(Groups().size(), count); };
  };
  const Case cases[] = {
      {"delete", 18, select_2, order_is({0, 1, 3, 4})},
      {"bring forward", 19, select_2, order_is({0, 1, 3, 2, 4})},
      {"send backward", 20, select_2, order_is({0, 2, 1, 3, 4})},
      {"bring to front", 21, select_2, order_is({0, 1, 3, 4, 2})},
      {"send to back", 22, select_2, order_is({2, 0, 1, 3, 4})},
      {"group", 13,
       [](const Objs& objs) {
         Select(objs[2]);
         Select(objs[3]);
       },
       groups_are(1)},
      {"ungroup", 14,
       [this](const Objs& objs) {
         Select(objs[2]);
         Select(objs[3]);
         bool handled = false;
         ASSERT_EQ(doc_->DoCommand(55, nullptr, &handled), 0u);
         Deselect(objs[2]);
         Deselect(objs[3]);
         ASSERT_EQ(Groups().size(), 1u);
         Select(Groups()[0]);
       },
       groups_are(0)},
      {"paste", 16,
       [this](const Objs& objs) {
         Select(objs[2]);
         ASSERT_EQ(doc_->CopySelection(), 0u);
       },
       count_is(6)},
  };
  // What a command adds is drawn on the canvas; the selection after it goes to the tool and the
  // bundle.
  BuildWithCanvas();
  ConnectBridge();
  PanToolCurrent();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Objs objs = FreshPageOfFive();
    c.set_up(objs);
    EXPECT_EQ(Post(c.event), 0u);
    c.check(objs);
  }
  // Nobody takes a command without a document.
  View().SetDocument(nullptr);
  EXPECT_EQ(Post(18), 1u);
}

// Copy and duplicate end the tool's text editing first, so that what was typed goes too.
TEST_F(DCViewControllerEventsTest, CopyAndDuplicateEndTheTextEditingFirst) {
  BuildWithCanvas();
  ConnectBridge();
  const auto objs = FreshPageOfFive();
  PanToolCurrent();
  Select(objs[2]);
  EXPECT_EQ(Post(15), 0u);
  EXPECT_EQ(journal_, std::vector<std::string>{"tool43.EndTextEditing"});
  EXPECT_NE(doc_->Clipboard(), nullptr);
  EXPECT_EQ(PageObjs().size(), 5u);

  journal_.clear();
  EXPECT_EQ(Post(17), 0u);
  ASSERT_FALSE(journal_.empty());
  EXPECT_EQ(journal_[0], "tool43.EndTextEditing");  // then the copy is selected
  EXPECT_EQ(PageObjs().size(), 6u);
}

// Undo, redo and the page commands end what the tool does first; the page commands change the
// viewport, which ends following.
TEST_F(DCViewControllerEventsTest, UndoRedoAndPageEventsEndTheToolFirst) {
  struct Case {
    const char* name;
    uint32_t event;
    bool viewport_changes;
    std::function<uint64_t()> set_up;  // word b
    std::function<void()> check;
  };
  Build();
  const uint32_t pages = PageCount();
  const auto second = AddPage();
  data_doc_->CommitOperations();
  uint64_t second_id = PageId(second);
  const auto undoable_object = [this] {
    AddObj(kShape, {0, 0, 10, 10}, first_page_);
    data_doc_->CommitOperations();
    return uint64_t{0};
  };
  uint32_t first_page_objects = 0;
  const Case cases[] = {
      {"undo", 5, false, undoable_object,
       [&] {
         first_page_->GetObjCount(first_page_objects);
         EXPECT_EQ(first_page_objects, 0u);
       }},
      {"redo", 6, false,
       [&] {
         undoable_object();
         bool handled = false;
         EXPECT_EQ(doc_->DoCommand(29, nullptr, &handled), 0u);
         return uint64_t{0};
       },
       [&] {
         first_page_->GetObjCount(first_page_objects);
         EXPECT_EQ(first_page_objects, 1u);
       }},
      {"add page", 7, true, [] { return uint64_t{0}; },
       [&] { EXPECT_EQ(PageCount(), pages + 2); }},
      {"switch page", 9, true, [&] { return Word(&second_id); },
       [&] { EXPECT_EQ(data_doc_->ActivePageId(), second_id); }},
      {"remove page", 8, true, [&] { return Word(&second_id); },
       [&] { EXPECT_EQ(PageCount(), pages + 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View().EnterFollowMode(nullptr);
    const uint64_t b = c.set_up();
    PanToolCurrent();
    Follow();
    EXPECT_EQ(Post(c.event, 0, b), 0u);
    c.check();
    ASSERT_GE(journal_.size(), 1u);
    EXPECT_EQ(journal_[0], "tool43.EndEditing none");
    EXPECT_EQ(observer_.Of(kLeaveFollowingEvent).size(), c.viewport_changes ? 1u : 0u);
  }
}

// ---- Scale --------------------------------------------------------------------------------------

TEST_F(DCViewControllerEventsTest, ScaleEventsStepAndResetTheViewport) {
  Build();
  EXPECT_EQ(Post(10), 0u);
  EXPECT_FLOAT_EQ(View().ViewState().scale, 1.5f);
  EXPECT_EQ(Post(11), 0u);
  EXPECT_EQ(Post(11), 0u);
  EXPECT_FLOAT_EQ(View().ViewState().scale, 0.666667f);

  SeeAt(2, -100, -50);
  Follow();
  EXPECT_EQ(Post(12), 0u);
  EXPECT_FLOAT_EQ(View().ViewState().scale, 1.0f);
  EXPECT_FLOAT_EQ(View().ViewState().offset.x, 0.0f);
  EXPECT_FLOAT_EQ(View().ViewState().offset.y, 0.0f);
  const DCPageViewState stored = doc_->GetPageViewState(first_page_->GetID());
  EXPECT_FLOAT_EQ(stored.scale, 1.0f);
  EXPECT_FLOAT_EQ(stored.offset_x, 0.0f);
  EXPECT_EQ(observer_.Of(kLeaveFollowingEvent).size(), 1u);
}

// ---- Events handed to the application -----------------------------------------------------------

TEST_F(DCViewControllerEventsTest, StepsForTheApplicationBecomeItsViewEvents) {
  struct Case {
    uint32_t event;
    ViewEventRecord sent;
  };
  constexpr uint64_t kA = 0x100000005ull;  // a u32 tool type reads 5
  constexpr uint64_t kB = 0x2000000007ull;
  const Case cases[] = {
      {3, {1, 5, 0}},     // select tool a
      {23, {30, kA, kB}},  // an asynchronous request
      {27, {33, kA, 0}},   // receiving paused or resumed
      {29, {38, 6, 0}},    // host event 786
      {30, {41, kA, kB}}, {31, {42, kA, kB}}, {32, {43, kA, kB}},
      {33, {44, kA, kB}}, {34, {45, kA, kB}},  // the follow-session steps
  };
  Build();
  observer_.on_event = nullptr;  // the tool choice is the application's
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    observer_.events.clear();
    observer_.result = 0;
    EXPECT_EQ(Post(c.event, kA, kB), 0u);
    ASSERT_EQ(observer_.events.size(), 1u);
    EXPECT_EQ(observer_.events[0], c.sent);
    observer_.result = 1;
    EXPECT_EQ(Post(c.event, kA, kB), 1u);  // the application's answer
  }
  View().SetAppObserver(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    // Pausing the receipt needs no one to tell; every other step fails.
    EXPECT_EQ(Post(c.event, kA, kB), c.event == 27 ? 0u : 1u);
  }
}

// The format goes to the application (which sets it on the tool), then the current tool's
// format to the bundle's toolbar.
TEST_F(DCViewControllerEventsTest, AToolFormatGoesToTheApplicationThenTheToolbar) {
  Build();
  PanToolCurrent();
  ConnectBridge();
  bridge_.on_call = [this](const BridgeCall& call) {
    if (call.part == static_cast<uint32_t>(AnnoWBBridgePart::kToolbar)) {
      journal_.push_back("toolbar " + std::to_string(call.op));
    }
  };
  AnnoToolFormatChange change;
  EXPECT_EQ(Post(4, 0x100000001ull, Word(&change)), 0u);
  ASSERT_EQ(observer_.Of(29).size(), 1u);
  EXPECT_EQ(observer_.Of(29)[0], (ViewEventRecord{29, 1, Word(&change)}));
  ASSERT_LT(JournalIndex("toolbar 0"), journal_.size());
  EXPECT_LT(JournalIndex("event 29"), JournalIndex("toolbar 0"));
  const auto toolbar = bridge_.CallsTo(AnnoWBBridgePart::kToolbar);
  ASSERT_FALSE(toolbar.empty());
  EXPECT_EQ(toolbar[0].op, kToolbarToolType);
  EXPECT_EQ(toolbar[0].args, std::vector<uint64_t>{kPanTool});
}

// ---- The document: commit, title, save ----------------------------------------------------------

// A format change of the selection closes the pending operations and the toolbar hears whether
// undo and redo are possible; nothing without a selected object.
TEST_F(DCViewControllerEventsTest, AFormatChangeOfTheSelectionIsCommitted) {
  Build();
  ConnectBridge();
  const auto obj = AddObj(kShape, {0, 0, 10, 10});
  const std::shared_ptr<CDCObj> selected = doc_->GetActivePage()->FindObj(IdOf(obj));
  ASSERT_NE(selected, nullptr);
  const std::shared_ptr<CDCObj> none;
  const auto undo_reports = [this] {
    size_t count = 0;
    for (const BridgeCall& call : bridge_.CallsTo(AnnoWBBridgePart::kToolbar)) {
      count += call.op == kToolbarUndoState;
    }
    return count;
  };
  EXPECT_EQ(Post(0, 0, 0), 0u);
  EXPECT_EQ(Post(0, 0, Word(&none)), 0u);
  EXPECT_EQ(undo_reports(), 0u);
  EXPECT_EQ(Post(0, 0, Word(&selected)), 0u);
  EXPECT_EQ(undo_reports(), 1u);
  // What was committed is one step: undo takes the object away.
  EXPECT_EQ(Post(5), 0u);
  uint32_t objects = 9;
  first_page_->GetObjCount(objects);
  EXPECT_EQ(objects, 0u);

  View().SetDocument(nullptr);
  EXPECT_EQ(Post(0, 0, Word(&selected)), 1u);
}

TEST_F(DCViewControllerEventsTest, TheTitleIsWrittenAsUtf8) {
  Build();
  const std::wstring title = L"Gr\u00F6\u00DFe";
  EXPECT_EQ(Post(2, 0, Word(&title)), 0u);
  std::string written;
  ASSERT_EQ(data_doc_->GetAttr10(written), 0u);
  EXPECT_EQ(written, "Gr\xC3\xB6\xC3\x9F" "e");
  EXPECT_EQ(Post(2, 0, 0), 1u);
  View().SetDocument(nullptr);
  EXPECT_EQ(Post(2, 0, Word(&title)), 1u);
}

class DCViewSaveEventsTest : public DCViewControllerEventsTest {
 protected:
  void SetUp() override {
    DCViewControllerEventsTest::SetUp();
    file_saver_factory_ = [this] {
      auto saver = std::make_unique<RecordingSaver>(&saved_);
      saver_ = saver.get();
      return saver;
    };
    Build();
    ASSERT_EQ(View().CreateFileSaver(), 0u);
    // The application names the path the user chose.
    auto switch_tools = observer_.on_event;
    observer_.on_event = [switch_tools](uint32_t id, const tagAnnoViewEvent& record) {
      if (id == kSavePathEvent) *reinterpret_cast<std::wstring*>(record.value) = L"/tmp/board.pdf";
      switch_tools(id, record);
    };
  }

  std::vector<RecordingSaver::Saved> saved_;
  RecordingSaver* saver_ = nullptr;  // owned by the view
};

TEST_F(DCViewSaveEventsTest, ASaveAsksThePathThenSavesTheDocument) {
  EXPECT_EQ(Post(24, 3), 0u);
  ASSERT_EQ(observer_.Of(kSavePathEvent).size(), 1u);
  EXPECT_EQ(observer_.Of(kSavePathEvent)[0].data, 3u);
  ASSERT_EQ(saved_.size(), 1u);
  EXPECT_EQ(saved_[0].kind, 3u);
  EXPECT_EQ(saved_[0].path, L"/tmp/board.pdf");
  EXPECT_EQ(saved_[0].document, doc_.get());
  saver_->answer = 1;
  EXPECT_EQ(Post(24, 7), 1u);  // the saver's failure
}

TEST_F(DCViewSaveEventsTest, ASaveOfNoKindOrWithoutSaverOrApplicationDoesNothing) {
  for (uint64_t kind : {uint64_t{0}, uint64_t{8}, uint64_t{0x100000003}}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(Post(24, kind), 1u);
  }
  View().SetAppObserver(nullptr);
  EXPECT_EQ(Post(24, 3), 1u);
  View().SetAppObserver(&observer_);
  View().DestroyFileSaver();
  EXPECT_EQ(Post(24, 3), 1u);
  EXPECT_TRUE(observer_.events.empty());
  EXPECT_TRUE(saved_.empty());
}

// Asking whether a save is possible: 0 with a saver, 1 without; nothing asked, nothing answered.
TEST_F(DCViewSaveEventsTest, ASaveQueryTellsWhetherThereIsASaver) {
  uint64_t value = 0;
  EXPECT_EQ(Post(25, 3, Word(&value)), 0u);
  View().DestroyFileSaver();
  EXPECT_EQ(Post(25, 3, Word(&value)), 1u);
  EXPECT_EQ(Post(25, 3, 0), 0u);
}

// ---- Events that do nothing ---------------------------------------------------------------------

// 28 hands back the recent tools (the controller keeps them); codes past 34 are no events.
TEST_F(DCViewControllerEventsTest, TheRecentToolsAndUnknownCodesDoNothing) {
  Build();
  ConnectBridge();
  PanToolCurrent();
  SeeAt(2, -100, -50);
  const uint32_t list[2] = {47, 48};
  for (uint32_t code : {28u, 35u, 100u}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(Post(code, sizeof(list), Word(list)), 0u);
  }
  EXPECT_TRUE(observer_.events.empty());
  EXPECT_TRUE(journal_.empty());
  EXPECT_TRUE(bridge_.calls.empty());
  EXPECT_FLOAT_EQ(View().ViewState().scale, 2.0f);
}

TEST_F(DCViewControllerEventsTest, ARefreshRedrawsTheContent) {
  BuildWithCanvas();
  const auto obj = AddObj(kShape, {0, 0, 10, 10});
  maker_.journal.clear();
  EXPECT_EQ(Post(1), 0u);
  const std::string drawn = "draw " + std::to_string(IdOf(obj));
  EXPECT_EQ(std::count_if(maker_.journal.begin(), maker_.journal.end(),
                          [&](const std::string& entry) { return entry.rfind(drawn, 0) == 0; }),
            1);
}

}  // namespace
}  // namespace dc_view_test
