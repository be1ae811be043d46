// Every host operation reaches the right application operation with its arguments, called through
// the raw slots of the host's table as a host compiled elsewhere would call them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/engine/engine_fixture.h"

namespace anno_test {
namespace {

// Calls slot `slot` of the object's table with the given arguments.
template <typename... Args>
uint32_t CallSlot(AnnoBase* base, int slot, Args... args) {
  using Fn = uint32_t (*)(AnnoBase*, Args...);
  // The object's first word points to its table of functions, and the object itself is passed as
  // the first argument. The function type is built from the argument types exactly as the caller
  // writes them, which is why the cases use literals such as 5u, 5ull and uint64_t{0x11}: a plain
  // 5 would call the slot with a different signature. Adding or moving a virtual method in
  // AnnoBase shifts the slots and breaks these numbers.
  void** table = *reinterpret_cast<void***>(base);
  return reinterpret_cast<Fn>(table[slot])(base, args...);
}

// Makes a pointer that must not be dereferenced. It suits arguments that are passed on untouched,
// where the address itself is what the log is compared with.
void* Fake(uintptr_t address) { return reinterpret_cast<void*>(address); }

// Which application must be active for a case: the one from StartFirst, the one BeginAnnotate
// creates in mode 1, or the whiteboard one.
enum class Target { kFirst, kSecond, kWhiteboard };

// One row of the forwarding table. The slot in the host's table and the application's operation
// number are separate numberings: slot 6, for example, arrives as operation 37.
struct ForwardCase {
  int slot;
  const char* name;
  Target target;
  // Takes the engine as an argument instead of capturing it, because the engine is recreated
  // between cases and a captured pointer would go stale.
  std::function<uint32_t(AnnoBase*)> call;
  int expected_op;
  // The arguments in the order the application receives them, each widened to 64 bits; pointers
  // are compared by address, not by content.
  std::vector<uint64_t> expected_args;
  uint32_t expected_result;  // 100 + op when the host sees the application's result
};

// For operation 37 this gives 137, which cannot be mistaken for the 0 or 1 that the engine answers
// by itself.
uint32_t Passed(int op) { return 100 + static_cast<uint32_t>(op); }

// Placeholders the engine passes through without reading.
uint32_t g_u32_a = 0, g_u32_b = 0;
float g_float = 0;
tagAnnoWindow g_window{};
tagAnnoCanvasRect g_canvas_rect{};
tagAnnoRect g_rect{};
tagAnnoToolFormat g_format{};
tagAnnoBridgeWindow g_bridge_window{};
const uint8_t g_bytes[3] = {1, 2, 3};
// SetUserName is expected to hand on this very address, unlike SetAttendeeName, whose text is
// checked by content.
const wchar_t g_name[] = L"Ada";

// Covers all three targets, not just annotation. An operation whose argument is handed over as a
// copy does not fit here, since the rows compare addresses; such operations have tests of their
// own further down.
std::vector<ForwardCase> AnnotationCases() {
  const auto p = [](const void* pointer) { return Word(pointer); };
  // Slot 11 appears twice because OpenBridge goes to whichever application is active. Rows that
  // expect 0 in place of Passed are operations where the host gets a fixed 0 and not the
  // application's result. SendToServer gains a third argument of 0 on the way.
  return {
      {6, "SetUserName", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 6, g_name); }, 37, {p(g_name)}, Passed(37)},
      {7, "SetWindowFlag", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 7, true); }, 17, {1}, Passed(17)},
      {8, "SetPageBackground", Target::kFirst,
       [](AnnoBase* b) { return CallSlot(b, 8, 0x112233u, 2u, 3u, 0.5f); }, 18,
       {0x112233, 2, 3, Word(0.5f)}, Passed(18)},
      {9, "GetPageBackground", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 9, &g_u32_a, &g_float); }, 19,
       {p(&g_u32_a), p(&g_float)}, Passed(19)},
      {10, "SetCanvasFrame", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 10, &g_window); }, 20, {p(&g_window)}, Passed(20)},
      {11, "OpenBridge", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 11, &g_bridge_window); }, 63,
       {p(&g_bridge_window)}, Passed(63)},
      {12, "SetCanvasRect", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 12, &g_canvas_rect); }, 21,
       {p(&g_canvas_rect)}, Passed(21)},
      {14, "SetTool", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 14, 5u, &g_rect, &g_format); }, 23,
       {5, p(&g_rect), p(&g_format)}, Passed(23)},
      {15, "GetToolFormat", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 15, 5u, &g_rect, &g_format); }, 25,
       {5, p(&g_rect), p(&g_format)}, Passed(25)},
      {16, "Forward22", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 16); }, 22, {}, Passed(22)},
      {19, "SelectTool", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 19, 7u, &g_u32_a); }, 26, {7, p(&g_u32_a)}, Passed(26)},
      {20, "GetCurrentToolType", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 20, &g_u32_a); }, 27, {p(&g_u32_a)}, Passed(27)},
      {21, "GetToolSubType", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 21, 3u, &g_u32_a); }, 28, {3, p(&g_u32_a)}, Passed(28)},
      {23, "Undo", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 23); }, 29, {}, Passed(29)},
      {24, "Redo", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 24); }, 30, {}, Passed(30)},
      {25, "RemoveUserAnnoObj", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 25, 9u, 4u); }, 33, {9, 4}, Passed(33)},
      {26, "RemoveOthersAnnoObj", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 26, 9u, 4u); }, 34, {9, 4}, Passed(34)},
      {27, "RemoveAllAnnoObj", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 27); }, 35, {}, Passed(35)},
      {34, "ReceiveData", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 34, g_bytes, 3u); }, 36, {p(g_bytes), 3}, Passed(36)},
      {37, "Forward41", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 37); }, 41, {}, Passed(41)},
      {38, "RenderAnnotations", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 38, Fake(0x100), Fake(0x200)); }, 45,
       {0x100, 0x200}, Passed(45)},
      {41, "SetOptionBits", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 41, true); }, 43, {1}, Passed(43)},
      {43, "AddPage", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 43); }, 46, {}, Passed(46)},
      {44, "RemovePage", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 44, 2u); }, 47, {2}, Passed(47)},
      {45, "PrevPage", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 45); }, 48, {}, Passed(48)},
      {46, "NextPage", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 46); }, 49, {}, Passed(49)},
      {47, "GotoPage", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 47, 3u); }, 50, {3}, Passed(50)},
      // The host's second argument (the context) moves to the end.
      {48, "RenderPageImage", Target::kFirst,
       [](AnnoBase* b) { return CallSlot(b, 48, 4u, Fake(0x300), &g_u32_a, &g_u32_b); }, 51,
       {4, p(&g_u32_a), p(&g_u32_b), 0x300}, Passed(51)},
      {51, "RequestDraw", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 51); }, 52, {}, Passed(52)},
      {52, "SetUserId", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 52, 77u); }, 53, {77}, Passed(53)},
      {54, "SetWhiteboardFlag", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 54, true); }, 67, {1}, Passed(67)},
      {58, "WhiteboardOp64", Target::kFirst, [](AnnoBase* b) { return CallSlot(b, 58, Fake(0x400)); }, 64, {0x400}, Passed(64)},
      {36, "EndAnnotate", Target::kSecond, [](AnnoBase* b) { return CallSlot(b, 36); }, 40, {}, Passed(40)},
      {40, "MarkCanvasPlaced", Target::kSecond, [](AnnoBase* b) { return CallSlot(b, 40, 5ull, 6ull); }, 42, {5, 6}, 0},
      {11, "OpenBridge (whiteboard)", Target::kWhiteboard,
       [](AnnoBase* b) { return CallSlot(b, 11, &g_bridge_window); }, 63, {p(&g_bridge_window)}, Passed(63)},
      {57, "WhiteboardOp66", Target::kWhiteboard, [](AnnoBase* b) { return CallSlot(b, 57, Fake(0x500)); }, 66, {0x500}, Passed(66)},
      {62, "StartCapturer", Target::kWhiteboard, [](AnnoBase* b) { return CallSlot(b, 62); }, 68, {}, Passed(68)},
      {63, "WhiteboardOp69", Target::kWhiteboard, [](AnnoBase* b) { return CallSlot(b, 63); }, 69, {}, Passed(69)},
      {64, "OnAsyncResponse", Target::kWhiteboard, [](AnnoBase* b) { return CallSlot(b, 64, Fake(0x600)); }, 70, {0x600}, 0},
      {65, "SaveToFile", Target::kWhiteboard, [](AnnoBase* b) { return CallSlot(b, 65, Fake(0x700)); }, 71, {0x700}, Passed(71)},
      {66, "WhiteboardOp72", Target::kWhiteboard, [](AnnoBase* b) { return CallSlot(b, 66, true); }, 72, {1}, Passed(72)},
      {67, "WhiteboardOp73", Target::kWhiteboard, [](AnnoBase* b) { return CallSlot(b, 67, false); }, 73, {0}, Passed(73)},
      {68, "WhiteboardOp74", Target::kWhiteboard, [](AnnoBase* b) { return CallSlot(b, 68, 2u, g_bytes, 3u); }, 74,
       {2, p(g_bytes), 3}, Passed(74)},
      {69, "WhiteboardOp75", Target::kWhiteboard,
       [](AnnoBase* b) { return CallSlot(b, 69, uint64_t{0x11}, uint64_t{0x22}); }, 75, {0x11, 0x22}, Passed(75)},
      {70, "WhiteboardOp76", Target::kWhiteboard, [](AnnoBase* b) { return CallSlot(b, 70, Fake(0x800)); }, 76, {0x800}, Passed(76)},
      {71, "WhiteboardOp77", Target::kWhiteboard, [](AnnoBase* b) { return CallSlot(b, 71, Fake(0x900)); }, 77, {0x900}, Passed(77)},
      {72, "WhiteboardOp78", Target::kWhiteboard, [](AnnoBase* b) { return CallSlot(b, 72, 7u, g_bytes, 3u); }, 78,
       {7, p(g_bytes), 3}, Passed(78)},
      {73, "WhiteboardOp79", Target::kWhiteboard, [](AnnoBase* b) { return CallSlot(b, 73); }, 79, {}, 0},
      {74, "SendToServer", Target::kWhiteboard, [](AnnoBase* b) { return CallSlot(b, 74, g_bytes, 3u); }, kOpSendToServer,
       {p(g_bytes), 3, 0}, 0},
  };
}

class ForwardingTest : public EngineTest {
 protected:
  // Brings up the application a case needs and returns its call log, so the caller can check what
  // arrived there.
  std::shared_ptr<RecordingApp::Log> Activate(Target target) {
    switch (target) {
      case Target::kFirst:
        return StartFirst();
      case Target::kSecond: {
        tagAnnoCreateRecord record{};
        record.mode = 1;
        base_->BeginAnnotate(&record, nullptr);
        // The newest log belongs to the application that BeginAnnotate has just created.
        auto log = factory_.annotation_logs.back();
        // Starting the application already logs calls. They are dropped so that a test sees just
        // the forwarded one.
        ClearCalls(log);
        return log;
      }
      case Target::kWhiteboard:
        return StartWhiteboardApp();
    }
    // Each enumerator returns inside the switch; this covers the path past it.
    return nullptr;
  }
};

TEST_F(ForwardingTest, EveryOperationReachesItsApplicationOperation) {
  for (const ForwardCase& c : AnnotationCases()) {
    SCOPED_TRACE(std::string("slot ") + std::to_string(c.slot) + " " + c.name);
    auto log = Activate(c.target);
    EXPECT_EQ(c.call(base_), c.expected_result);
    const std::vector<AppCall> calls = Calls(log);
    // Exactly one call must arrive, and the test has to stop here otherwise, because the lines
    // below read calls[0].
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, c.expected_op);
    EXPECT_EQ(calls[0].args, c.expected_args);
    // Gives the next case an engine with no application left over, so that Activate starts from
    // the same state each time.
    RecreateEngine();
  }
}

// Rows for the first application run with no application at all. The other rows run while the
// first application is active, which must not take operations meant for the second or the
// whiteboard one.
TEST_F(ForwardingTest, ForwardsAnswerOneWithoutAnApplication) {
  for (const ForwardCase& c : AnnotationCases()) {
    SCOPED_TRACE(std::string("slot ") + std::to_string(c.slot) + " " + c.name);
    if (c.target != Target::kFirst) {
      // Whiteboard operations refuse while an annotation application is active.
      StartFirst();
      // Slot 11 is skipped because the active annotation application accepts OpenBridge, so the
      // answer would be 163 and not 1.
      if (c.slot != 11) {
        EXPECT_EQ(c.call(base_), 1u);
      }
      base_->StopAnnotation();
      continue;
    }
    EXPECT_EQ(c.call(base_), 1u);
  }
  // A refused whiteboard operation must not create a whiteboard application as a side effect.
  EXPECT_TRUE(factory_.whiteboard_logs.empty());
}

TEST_F(ForwardingTest, ReservedOperationsAnswerFixedValues) {
  // An application is active on purpose: a fixed 1 looks just like the refusal given without one,
  // so the empty log at the end is what shows that these slots forward nothing.
  StartFirst();
  auto log = factory_.annotation_logs.back();
  for (int slot : {5, 13, 17, 18, 22, 28, 39, 49, 50}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(CallSlot(base_, slot), 1u);
  }
  for (int slot : {31, 33}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(CallSlot(base_, slot), 0u);
  }
  EXPECT_TRUE(Calls(log).empty());
}

TEST_F(ForwardingTest, CopiedArgumentsReachTheApplication) {
  auto log = StartFirst();
  {
    std::wstring name = L"Grace";
    EXPECT_EQ(base_->SetAttendeeName(12, name.c_str()), Passed(44));
    // The host's buffer is overwritten and then destroyed before the log is read, so the text
    // found below cannot depend on it.
    name.assign(L"XXXXX");
  }
  uint8_t share[kShareRectRecordSize];
  // Each byte holds its own index, so a shifted or shortened copy would differ from the original.
  for (size_t i = 0; i < sizeof share; ++i) share[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(base_->SetShareRect(share), Passed(55));

  const std::vector<AppCall> calls = Calls(log);
  ASSERT_EQ(calls.size(), 2u);
  // The name is logged as text, which leaves the user number 12 as the one plain argument.
  EXPECT_EQ(calls[0].args, std::vector<uint64_t>{12});
  EXPECT_EQ(calls[0].text, L"Grace");
  EXPECT_EQ(calls[1].bytes, std::vector<uint8_t>(share, share + sizeof share));
}

TEST_F(ForwardingTest, WindowTitleGoesToTheSecondApplicationAsACopy) {
  tagAnnoCreateRecord record{};
  // Mode 1 is needed for BeginAnnotate to create the second application, the one that receives the
  // title.
  record.mode = 1;
  base_->BeginAnnotate(&record, nullptr);
  auto log = factory_.annotation_logs.back();
  ClearCalls(log);
  const tagAnnoTitle title{1, 0, L"Board"};
  EXPECT_EQ(base_->SetWindowTitle(&title), Passed(54));
  const std::vector<AppCall> calls = Calls(log);
  ASSERT_EQ(calls.size(), 1u);
  // Just the title's first field arrives as a plain argument; the string is compared by content in
  // the next check.
  EXPECT_EQ(calls[0].args, std::vector<uint64_t>{1});
  EXPECT_EQ(calls[0].text, L"Board");
}

TEST_F(ForwardingTest, JoinRunsLeaveLoadAndJoinByTheLoadFlag) {
  auto log = StartWhiteboardApp();
  // All zero, so the load flag is off for the first join.
  uint8_t join[256] = {};
  // One host call becomes several application calls: 61 first, then 62 if the load flag is set,
  // then 60. The host sees the result of the last one, 160.
  EXPECT_EQ(base_->JoinWhiteboardDoc(join), Passed(60));
  EXPECT_EQ(Ops(log), (std::vector<int>{61, 60}));
  ClearCalls(log);
  // The same record with just this byte changed adds operation 62, and it has to run between 61
  // and 60.
  join[kJoinRecordLoadFlagOffset] = 1;
  EXPECT_EQ(base_->JoinWhiteboardDoc(join), Passed(60));
  EXPECT_EQ(Ops(log), (std::vector<int>{61, 62, 60}));
}

TEST_F(ForwardingTest, NullHostPointersAreRefused) {
  // With an application active, each 1 below comes from the null check and not from a missing
  // application. SetUserName is not in the list, because the application gives a null name a
  // meaning: use the default.
  auto log = StartFirst();
  EXPECT_EQ(base_->StartAnnotation(nullptr, 0), 1u);
  EXPECT_EQ(base_->BeginAnnotate(nullptr, nullptr), 1u);
  EXPECT_EQ(base_->StartWhiteboard(nullptr, nullptr), 1u);
  EXPECT_EQ(base_->GetPageBackground(nullptr, nullptr), 1u);
  EXPECT_EQ(base_->SetCanvasFrame(nullptr), 1u);
  // The engine has to catch this one itself, since the application would answer 0 to a null
  // window.
  EXPECT_EQ(base_->OpenBridge(nullptr), 1u);
  EXPECT_EQ(base_->SetCanvasRect(nullptr), 1u);
  EXPECT_EQ(base_->SetTool(1, nullptr, nullptr), 1u);
  EXPECT_EQ(base_->GetToolFormat(1, nullptr, nullptr), 1u);
  EXPECT_EQ(base_->GetCurrentToolType(nullptr), 1u);
  EXPECT_EQ(base_->GetToolSubType(1, nullptr), 1u);
  // A length of 4 does not help: the null pointer alone is enough for a refusal.
  EXPECT_EQ(base_->ReceiveData(nullptr, 4), 1u);
  EXPECT_EQ(base_->RenderAnnotations(nullptr, nullptr), 1u);
  EXPECT_EQ(base_->SetAttendeeName(1, nullptr), 1u);
  EXPECT_EQ(base_->RenderPageImage(1, nullptr, nullptr, nullptr), 1u);
  EXPECT_EQ(base_->SetWindowTitle(nullptr), 1u);
  EXPECT_EQ(base_->SetShareRect(nullptr), 1u);
  EXPECT_EQ(base_->WhiteboardOp64(nullptr), 1u);
  EXPECT_EQ(base_->QueryCapability(200, 0, 0, nullptr, nullptr), 1u);
  EXPECT_TRUE(Calls(log).empty());
  // The one log is from StartFirst, so the refused StartAnnotation and BeginAnnotate calls created
  // no further application.
  EXPECT_EQ(factory_.annotation_logs.size(), 1u);
}

}  // namespace
}  // namespace anno_test
