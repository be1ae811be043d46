// The remote-pointer arrow tool: each click hands the participant's one arrow the clicked point
// with the tool's size, colour, alpha and the participant's name, and sends it to the owner; the
// arrow kind follows the mode and flags; drags and releases leave the arrow where it was clicked.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "anno/doc/anno_obj_arrow.h"
#include "anno/doc/anno_obj_factory.h"
#include "anno/tools/anno_tool_arrow.h"
#include "anno/tools/anno_tool_factory.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_ref_ptr.h"
#include "port/test/port_test.h"
#include "tests/anno/tools/anno_tool_test_support.h"

namespace {

constexpr uint32_t kArrowToolCode = 4;

// An owner that keeps one arrow, as the local view keeps the local participant's, and records
// what the tool asks of it.
class ArrowOwner : public anno_test::FeedbackLayerOwner {
 public:
  uint32_t OnCmd(uint32_t command, void* parameter, bool&) override {
    commands.push_back({command, parameter});
    if (command == kAnnoToolCmdAddArrowObj) {
      tips.push_back(static_cast<CAnnoObjArrow*>(parameter)->Record().tip);
      return arrow_command_result;
    }
    return 0;
  }
  uint32_t OnNotify(uint32_t code, uint32_t parameter, uintptr_t value) override {
    notices.push_back({code, parameter, static_cast<uint32_t>(value)});
    return 0;
  }
  CAnnoRefPtr<CAnnoObj> CreateObj(uint32_t object_type) override {
    asked_kinds.push_back(object_type);
    if (!answer) return nullptr;
    return CAnnoRefPtr<CAnnoObj>::AddRef(answer.Get());
  }

  struct Command {
    uint32_t code;
    void* parameter;
  };
  struct Notice {
    uint32_t code, parameter, value;
    bool operator==(const Notice&) const = default;
  };
  CAnnoRefPtr<CAnnoObj> answer = CreateAnnoObjFromDesc(CAnnoArrowFactory(1, 1, 0), nullptr);
  uint32_t arrow_command_result = 0;
  std::vector<uint32_t> asked_kinds;
  std::vector<Command> commands;
  std::vector<tagAnnoPoint> tips;
  std::vector<Notice> notices;

  std::vector<Command> ArrowCommands() const {
    std::vector<Command> found;
    for (const Command& c : commands) {
      if (c.code == kAnnoToolCmdAddArrowObj) found.push_back(c);
    }
    return found;
  }
};

class ArrowToolTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    settings_.mode = 1;
    settings_.user_name = L"Ann";
    tool_ = CAnnoRefPtr<CAnnoTool>::AddRef(AnnoCreateTool(kArrowToolCode, &settings_));
    ASSERT_TRUE(tool_);
    ASSERT_EQ(tool_->InitFormat(), 0u);
    arrow_tool_ = dynamic_cast<CAnnoToolArrow*>(tool_.Get());
    ASSERT_NE(arrow_tool_, nullptr);
    tool_->SetOwner(&owner_);
  }

  uint32_t Send(uint32_t message, int32_t x, int32_t y, bool* handled_out = nullptr) {
    bool handled = false;
    const uint32_t result =
        tool_->HandleMouseEvent({message, 0, AnnoPackMessagePoint(x, y)}, handled);
    if (handled_out != nullptr) *handled_out = handled;
    return result;
  }
  void Click(int32_t x, int32_t y) {
    EXPECT_EQ(Send(kAnnoMsgLButtonDown, x, y), 0u);
    EXPECT_EQ(Send(kAnnoMsgLButtonUp, x, y), 0u);
  }
  const CAnnoObjArrow& Arrow() const {
    return *static_cast<const CAnnoObjArrow*>(owner_.answer.Get());
  }

  CAnnoAppSettings settings_;
  ArrowOwner owner_;
  CAnnoRefPtr<CAnnoTool> tool_;
  CAnnoToolArrow* arrow_tool_ = nullptr;
};

TEST_F(ArrowToolTest, TwoClicksMoveTheOneArrowToTheSecondPoint) {
  Click(10, 20);
  Click(300, -40);
  const std::vector<ArrowOwner::Command> sent = owner_.ArrowCommands();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].parameter, owner_.answer.Get());
  EXPECT_EQ(sent[1].parameter, owner_.answer.Get());
  ASSERT_EQ(owner_.tips.size(), 2u);
  EXPECT_EQ(owner_.tips[0], (tagAnnoPoint{10, 20}));  // each command carries the click's point
  EXPECT_EQ(Arrow().Record().tip, (tagAnnoPoint{300, -40}));
  EXPECT_EQ(tool_->LastPoint(), (tagAnnoPoint{300, -40}));
  // The tool holds no reference of its own once the click is over.
  EXPECT_EQ(owner_.answer->RefCount(), 1u);
  // The drawing state is entered once and kept after the clicks.
  std::vector<ArrowOwner::Notice> states;
  for (const auto& n : owner_.notices) {
    if (n.code == kAnnoNotifyDrawingState) states.push_back(n);
  }
  EXPECT_EQ(states, (std::vector<ArrowOwner::Notice>{{kAnnoNotifyDrawingState, 4, 1}}));
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolDrawing);
}

TEST_F(ArrowToolTest, TheDefaultFormatGivesTheRecordItsSizeColourAndAlpha) {
  Click(5, 6);
  const tagAnnoArrowRecord& record = Arrow().Record();
  EXPECT_EQ(record.header_length, 28u);
  EXPECT_EQ(record.section_length, 28u);
  EXPECT_EQ(record.width, 82);
  EXPECT_EQ(record.height, 16);
  EXPECT_EQ(record.color, 0x008000u);
  EXPECT_EQ(record.alpha, 127u);  // 0.5 × 255, truncated
  EXPECT_EQ(record.name, L"Ann");
  // The line part of the format is left as it was.
  EXPECT_EQ(tool_->Format().line.kind, 0);
}

TEST_F(ArrowToolTest, FillAlphasReachTheRecordTruncatedAndHeldWithinAByte) {
  struct Case {
    float alpha;
    uint16_t expected;
  };
  for (const Case c : {Case{1.0f, 255}, Case{0.0f, 0}, Case{0.999f, 254}, Case{1.5f, 255}}) {
    tagAnnoToolFormat format = tool_->Format();
    format.fill.color_fill.alpha = c.alpha;
    ASSERT_EQ(tool_->SetFormat({0, 0, 40, 10}, format), 0u);
    const tagAnnoArrowRecord record = arrow_tool_->ArrowRecordAt({0, 0});
    EXPECT_EQ(record.alpha, c.expected) << c.alpha;
    EXPECT_EQ(record.width, 40);
    EXPECT_EQ(record.height, 10);
  }
}

TEST_F(ArrowToolTest, AParticipantWithoutDisplayNameIsNamedByRole) {
  struct Case {
    uint8_t sharer;
    const wchar_t* name;
    const wchar_t* expected;
  };
  const Case cases[] = {{1, nullptr, L"Sharer"}, {0, nullptr, L"Attendee"}, {0, L"Bo", L"Bo"}};
  for (const Case& c : cases) {
    settings_.sharer = c.sharer;
    SetSessionUserName(settings_, c.name);
    Click(1, 1);
    EXPECT_EQ(Arrow().Record().name, c.expected) << "sharer " << int{c.sharer};
  }
}

TEST_F(ArrowToolTest, TheArrowKindFollowsTheModeAndThePlainArrowFlag) {
  struct Case {
    uint32_t mode;
    uint32_t flags;
    uint32_t expected_kind;
  };
  const Case cases[] = {{0, 0, 7}, {0, 8, 6}, {0, 0xF7, 7}, {1, 0, 6}, {3, 0, 6}};
  for (const Case& c : cases) {
    settings_.mode = c.mode;
    settings_.flags = c.flags;
    owner_.asked_kinds.clear();
    Click(2, 2);
    EXPECT_EQ(owner_.asked_kinds, (std::vector<uint32_t>{c.expected_kind}))
        << "mode " << c.mode << " flags " << c.flags;
  }
}

TEST_F(ArrowToolTest, DraggingWithTheButtonHeldLeavesTheArrowWhereItWasPressed) {
  bool handled = true;
  EXPECT_EQ(Send(kAnnoMsgLButtonDown, 10, 10, &handled), 0u);
  EXPECT_TRUE(handled);
  for (int32_t x = 20; x <= 60; x += 10) {
    EXPECT_EQ(Send(kAnnoMsgMouseMove, x, x, &handled), 0u);
    EXPECT_FALSE(handled);
  }
  EXPECT_EQ(Send(kAnnoMsgLButtonUp, 60, 60), 0u);
  EXPECT_EQ(owner_.ArrowCommands().size(), 1u);
  EXPECT_EQ(Arrow().Record().tip, (tagAnnoPoint{10, 10}));
  // A double click is taken and places nothing.
  EXPECT_EQ(Send(kAnnoMsgLButtonDoubleClick, 90, 90, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(owner_.ArrowCommands().size(), 1u);
}

TEST_F(ArrowToolTest, ClicksWithoutAnArrowFromTheOwnerEndSilently) {
  // An object of another class, none at all, and an owner that refuses the command.
  owner_.answer = CreateAnnoObjByKind(static_cast<int32_t>(AnnoObjKind::kPen));
  ASSERT_TRUE(owner_.answer);
  Click(3, 3);
  owner_.answer = nullptr;
  Click(4, 4);
  EXPECT_TRUE(owner_.ArrowCommands().empty());
  owner_.answer = CreateAnnoObjFromDesc(CAnnoArrowFactory(1, 1, 0), nullptr);
  owner_.arrow_command_result = 1;
  Click(5, 5);
  EXPECT_EQ(owner_.ArrowCommands().size(), 1u);
  // Without owner the click is taken and nothing else happens.
  tool_->SetOwner(nullptr);
  bool handled = false;
  EXPECT_EQ(tool_->HandleMessage({kAnnoMsgLButtonDown, 0, AnnoPackMessagePoint(7, 7)}, handled),
            0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(tool_->LastPoint(), (tagAnnoPoint{7, 7}));
}

}  // namespace
