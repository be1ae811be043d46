// Tests of the tool interface: the 620-byte tool format, integer scaling, formats under a display
// scale, the default bodies, the routing of mouse messages and touch pointer events, the throttled
// pointer-position report and the clearing of the feedback layer.
#include "anno/tools/anno_tool.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_cursor_post.h"
#include "anno/tools/anno_tool_format.h"
#include "anno/tools/anno_tool_message.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_dpi_scale.h"
#include "engine/anno_ms_clock.h"
#include "port/test/port_test.h"
#include "render/anno_layer.h"
#include "render/anno_layer_desc.h"
#include "render/anno_layer_draw_session.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr int32_t kI32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr uint32_t kToolType = 5;

// Copies the raw record, so comparisons cover each byte of it, including gaps between fields and
// fields a tool does not use.
Bytes FormatBytes(const tagAnnoToolFormat& format) {
  Bytes bytes(sizeof(format));
  std::memcpy(bytes.data(), &format, sizeof(format));
  return bytes;
}

void Put(Bytes& bytes, size_t offset, std::initializer_list<uint8_t> values) {
  // at() throws beyond the end, so a wrong offset fails the test instead of writing past the
  // buffer.
  for (uint8_t value : values) bytes.at(offset++) = value;
}

// A format with a value in every field a tool carries (and in a few it does not).
tagAnnoToolFormat SampleFormat() {
  // Starts from the empty format because that one carries the two header lengths, 44 and 28, which
  // are not set below.
  tagAnnoToolFormat format = AnnoEmptyToolFormat();
  format.line.kind = 1;
  format.line.color_line.header_length = 0x1234;
  // Four different bytes, so a swapped byte order or a shifted offset cannot go unnoticed.
  format.line.color_line.data_length = 0x01020304;
  format.line.color_line.dash_style = 3;
  format.line.color_line.join = 1;
  format.line.color_line.cap = 2;
  format.line.color_line.width = 3;
  format.line.color_line.color = 0x00332211;
  format.line.color_line.alpha = 1.0f;
  format.fill.kind = 1;
  format.fill.color_fill.color = 0x00CCBBAA;
  format.fill.color_fill.alpha = 0.5f;
  format.font.kind = 1;
  format.font.descriptor.length = 544;
  format.font.descriptor.size = 12;
  format.font.descriptor.field12 = 0x0A0B0C0D;
  format.font.descriptor.field16 = 1.0f;
  format.font.descriptor.field20 = 2.0f;
  format.font.descriptor.field24 = 7;
  format.font.descriptor.face_name[0] = 'A';
  format.font.descriptor.face_name[1] = 'r';
  format.font.descriptor.extra_names[0][0] = 'X';
  // The last unit of the record, which pins its end: the further names start at 236, three of 128
  // bytes end at 620, and this unit is at 618.
  format.font.descriptor.extra_names[2][63] = 0x7A7A;
  return format;
}

// ---- The tool format record ---------------------------------------------------------------------

TEST(AnnoToolFormatLayout, SampleFormatBytesAtTheirOffsets) {
  // Starts as zeros, so bytes not listed below must be zero in the record as well. This is what
  // catches a field that moves or grows.
  Bytes expected(620, 0);
  Put(expected, 0, {0x2C, 0x00});               // line header length 44
  Put(expected, 8, {0x01, 0x00, 0x00, 0x00});   // line kind 1
  Put(expected, 12, {0x34, 0x12});              // colour-line header length
  Put(expected, 16, {0x04, 0x03, 0x02, 0x01});  // colour-line data length
  Put(expected, 20, {0x03, 0x00, 0x00, 0x00});  // dash style
  Put(expected, 24, {0x01, 0x00, 0x00, 0x00});  // join
  Put(expected, 28, {0x02, 0x00, 0x00, 0x00});  // cap
  Put(expected, 32, {0x03, 0x00, 0x00, 0x00});  // width
  Put(expected, 36, {0x11, 0x22, 0x33, 0x00});  // colour, red in the low byte
  Put(expected, 40, {0x00, 0x00, 0x80, 0x3F});  // alpha 1.0
  Put(expected, 44, {0x1C, 0x00});              // fill header length 28
  Put(expected, 52, {0x01, 0x00, 0x00, 0x00});  // fill kind 1
  Put(expected, 64, {0xAA, 0xBB, 0xCC, 0x00});  // fill colour
  Put(expected, 68, {0x00, 0x00, 0x00, 0x3F});  // fill alpha 0.5
  Put(expected, 72, {0x01, 0x00, 0x00, 0x00});  // font kind 1
  Put(expected, 76, {0x20, 0x02});              // descriptor length 544
  // The font size takes a single byte, which is why larger sizes are held at 255 when a format is
  // scaled.
  Put(expected, 84, {0x0C});                    // font size 12
  Put(expected, 88, {0x0D, 0x0C, 0x0B, 0x0A});  // descriptor field
  Put(expected, 92, {0x00, 0x00, 0x80, 0x3F});  // 1.0
  Put(expected, 96, {0x00, 0x00, 0x00, 0x40});  // 2.0
  Put(expected, 100, {0x07, 0x00, 0x00, 0x00});
  Put(expected, 108, {0x41, 0x00, 0x72, 0x00});  // face name "Ar"
  // The face name at 108 has 64 units of two bytes, so the first further name begins at 108 + 128
  // = 236.
  Put(expected, 236, {0x58, 0x00});              // first further name "X"
  Put(expected, 618, {0x7A, 0x7A});              // last unit of the third further name
  EXPECT_EQ(FormatBytes(SampleFormat()), expected);
}

TEST(AnnoToolFormatLayout, EmptyFormatHasOnlyTheTwoHeaderLengths) {
  Bytes expected(620, 0);
  Put(expected, 0, {0x2C, 0x00});
  Put(expected, 44, {0x1C, 0x00});
  EXPECT_EQ(FormatBytes(AnnoEmptyToolFormat()), expected);
}

// ---- ScaleIntByFactor and colour packing --------------------------------------------------------

TEST(ScaleIntByFactor, RoundsHalfAwayFromZeroAndLeavesNearIdentityFactors) {
  struct Case {
    int32_t v;
    float f;
    int32_t expected;
  };
  // Three rules meet here: a factor within 1e-6 of 0 or of 1, or not finite, returns the value
  // unchanged; other products are rounded with halves going away from zero; results outside the
  // 32-bit range are held at its ends. So 7 x 0.0 stays 7 and does not become 0.
  const Case cases[] = {
      {2, 1.5f, 3},
      {-3, 1.5f, -5},  // -4.5 away from zero
      {3, -1.5f, -5},
      {10, 0.25f, 3},  // 2.5 up
      {-10, 0.25f, -3},
      {1, 0.4f, 0},  // 0.4 rounds to 0 from either side
      {-1, 0.4f, 0},
      {0, 2.0f, 0},
      {7, 0.0000005f, 7},
      {7, 1.0000005f, 7},  // within 1e-6 of 0 and of 1
      {7, 0.0f, 7},
      {7, 0.999f, 7},
      {1000, 0.999f, 999},
      {kI32Max, 2.0f, kI32Max},  // beyond the range: clamped
      {kI32Min, 2.0f, kI32Min},
      {7, kNaN, 7},
      {7, kInfinity, 7},
      {7, -kInfinity, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.v) + " x " + std::to_string(c.f));
    EXPECT_EQ(ScaleIntByFactor(c.v, c.f), c.expected);
  }
}

// The colour comes in with red in the low byte and goes out with red in the high byte, followed by
// green, blue and alpha. Thus 0x00332211 at alpha 1 becomes 11, 22, 33, FF. Alpha is multiplied by
// 255 and truncated, and a NaN alpha counts as 0.
TEST(AnnoPackColorForDrawing, PutsRedHighAndAlphaLow) {
  EXPECT_EQ(AnnoPackColorForDrawing(0x00332211, 1.0f), 0x112233FFu);
  EXPECT_EQ(AnnoPackColorForDrawing(0x00CCBBAA, 0.5f), 0xAABBCC7Fu);  // 127.5 truncated
  EXPECT_EQ(AnnoPackColorForDrawing(0xFF332211, 0.0f), 0x11223300u);  // the top byte is no colour
  EXPECT_EQ(AnnoPackColorForDrawing(0x00332211, 2.0f), 0x112233FFu);  // alpha taken within 0 to 1
  EXPECT_EQ(AnnoPackColorForDrawing(0x00332211, -1.0f), 0x11223300u);
  EXPECT_EQ(AnnoPackColorForDrawing(0x00332211, kNaN), 0x11223300u);
}

TEST(AnnoToolMessagePoint, PackedCoordinatesReadBackWithTheirSign) {
  const std::pair<int32_t, int32_t> points[] = {{0, 0}, {5, 7}, {-5, -7}, {32767, -32768}};
  for (const auto& [x, y] : points) {
    const uint64_t lparam = AnnoPackMessagePoint(x, y);
    EXPECT_EQ(AnnoMessagePointX(lparam), x);
    EXPECT_EQ(AnnoMessagePointY(lparam), y);
  }
  // x is in the low 16 bits and y in the next 16: -5 is FFFB and -7 is FFF9. The comparison also
  // shows that the sign of y does not spill into the upper half of the 64-bit value.
  EXPECT_EQ(AnnoPackMessagePoint(-5, -7), 0xFFF9FFFBu);
}

// Each coordinate has 16 signed bits in the message. Cutting off the higher bits would turn 65541
// into 5 and bring a far pointer back onto the canvas, so values are held at 32767 and -32768
// instead.
TEST(AnnoToolMessagePoint, CoordinatesBeyondSixteenBitsAreHeldAtTheEnds) {
  struct Case {
    int32_t x, y;
    int32_t packed_x, packed_y;
  };
  const Case cases[] = {
      {32768, -32769, 32767, -32768},  // one past each end
      {65536 + 5, -65536 - 7, 32767, -32768},  // would wrap onto (5, -7)
      {kI32Max, kI32Min, 32767, -32768},
      {kI32Min, kI32Max, -32768, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    const uint64_t lparam = AnnoPackMessagePoint(c.x, c.y);
    EXPECT_EQ(AnnoMessagePointX(lparam), c.packed_x);
    EXPECT_EQ(AnnoMessagePointY(lparam), c.packed_y);
  }
  // 70000 is held at 7FFF in the low half and -70000 at 8000 in the high half.
  EXPECT_EQ(AnnoPackMessagePoint(70000, -70000), 0x80007FFFu);
}

// ---- Test doubles -------------------------------------------------------------------------------

class RecordingOwner final : public CAnnoCmdObserver {
 public:
  struct Notify {
    uint32_t code;
    uint32_t parameter;
    uintptr_t value;
    tagAnnoPoint point;  // code 9: the position the value pointed to
  };

  uint32_t OnCmd(uint32_t command, void*, bool&) override {
    // Recorded before answering, so the command is seen even when cmd_result makes the call fail.
    commands.push_back(command);
    return cmd_result;
  }
  uint32_t OnNotify(uint32_t code, uint32_t parameter, uintptr_t value) override {
    Notify notify{code, parameter, value, {}};
    if (code == kAnnoNotifyPointerPosition) {
      // For this code the value is the address of two 32-bit integers, x then y. They are copied
      // out during the call, since the recorded value on its own would be no more than an address.
      const auto* xy = reinterpret_cast<const int32_t*>(value);
      notify.point = {xy[0], xy[1]};
    }
    notifies.push_back(notify);
    return notify_result;
  }
  CAnnoRefPtr<CAnnoObj> CreateObj(uint32_t) override { return nullptr; }
  CAnnoLayer* CreateLayer(const tagAnnoLayerDesc&) override { return nullptr; }
  void* GetWindowHandle() override { return nullptr; }
  tagAnnoWindow GetViewTransform() override { return {}; }
  CAnnoLayer* GetLayer(uint32_t layer_number, uint32_t layer_id) override {
    // Requests are kept even when no layer is given, so a test can prove that a tool did not ask
    // at all.
    layer_requests.push_back({layer_number, layer_id});
    return layer_number == kAnnoFeedbackLayer ? feedback_layer : nullptr;
  }
  CAnnoNameTag* GetNameTag(uint32_t) override { return nullptr; }
  void DocToView(tagAnnoPoint&) override {}
  void ViewToDoc(tagAnnoPoint&) override {}

  std::vector<uint32_t> commands;
  std::vector<Notify> notifies;
  std::vector<std::pair<uint32_t, uint32_t>> layer_requests;
  // Borrowed: the test that sets it keeps the layer alive.
  CAnnoLayer* feedback_layer = nullptr;
  uint32_t cmd_result = 0;
  uint32_t notify_result = 0;
};

// A tool that records what reaches its own handlers, with the pressed flag at the time.
class ProbeTool final : public CAnnoTool {
 public:
  struct Seen {
    uint32_t message;
    bool pressed;
    // Stays 0 in the expected lists unless a test fills it in; the routing test does so for its
    // own.
    uint64_t lparam = 0;

    friend bool operator==(const Seen&, const Seen&) = default;
  };

  ProbeTool(const CAnnoAppSettings* settings, bool* destroyed = nullptr)
      : CAnnoTool(kToolType, settings), destroyed_(destroyed) {}
  ~ProbeTool() override {
    // Writes into a variable of the test, which must therefore outlive the tool.
    if (destroyed_ != nullptr) *destroyed_ = true;
  }

  uint32_t HandleMessage(const AnnoToolMessage& message, bool&) override {
    // The pressed flag is read at the moment of the call, which shows whether the base class
    // changed it before or after passing the message on.
    seen.push_back({message.message, IsPressed(), message.lParam});
    return message_result;
  }
  uint32_t HandlePointerMessage(const AnnoPointerEvent& event, bool&) override {
    // Pointer events have no packed point, so the third value is a plain 0.
    pointer_seen.push_back({event.code, IsPressed(), 0});
    return 0;
  }
  uint32_t InitFlags() override {
    // Replaces the flags as a whole, and reads take_pointer_messages only now: a test must set
    // that field first and then call InitFlags.
    flags_ = take_pointer_messages ? kAnnoToolTakesPointerMessages : 0;
    return 0;
  }
  float GetWidthFactor() override { return width_factor; }
  uint32_t OnFormatChanged(const tagAnnoRect& size, const tagAnnoToolFormat& format) override {
    // Kept exactly as handed over, so a test can tell whether the tool hears the host's values or
    // the scaled ones.
    changed_size = size;
    changed_format = format;
    return 0;
  }

  void SetCursors(uint64_t default_id, uint64_t active_id) {
    default_cursor_id_ = default_id;
    active_cursor_id_ = active_id;
  }
  // Opens the protected state change to the tests; the answer is passed through unaltered.
  uint32_t Enter(uint32_t state) { return SetDrawingState(state); }

  std::vector<Seen> seen;
  std::vector<Seen> pointer_seen;
  uint32_t message_result = 0;
  bool take_pointer_messages = false;
  float width_factor = 1.0f;
  tagAnnoRect changed_size{};
  tagAnnoToolFormat changed_format = AnnoEmptyToolFormat();

 private:
  bool* destroyed_;
};

tagAnnoLayerDesc FeedbackDesc() {
  // Four by four pixels are enough, as the tests read only the pixel at (1, 1). A clear alpha of 0
  // makes a cleared layer fully transparent.
  return {{0, 0, 4, 4}, kAnnoPixelFormatBgra, 4, 0xFFFFFF, 0.0f, 0, 0};
}

class AnnoToolTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    ResetDpiScaleForTesting();
    // The last cursor posted is remembered outside the tool. Left over from another test, it could
    // suppress a post that this one expects.
    ResetShapeEditingCursorMemo();
    // The poster captures this fixture, so TearDown has to take it out again before the fixture is
    // destroyed.
    SetShapeEditingCursorPoster([this](uint64_t id) { posted_cursors_.push_back(id); });
    settings_.mode = 0;
    // An interval of 0 turns the throttling of position reports off; the tests of the throttle set
    // their own.
    settings_.pointer_interval_ms = 0;
    tool_.SetOwner(&owner_);
  }
  void TearDown() override {
    SetShapeEditingCursorPoster(nullptr);
    ResetShapeEditingCursorMemo();
    ResetDpiScaleForTesting();
    PortTest::TearDown();
  }

  // The handled flag is thrown away here; tests that care about it call the tool directly.
  uint32_t Send(uint32_t message, uint64_t lparam = 0) {
    bool handled = false;
    return tool_.HandleMouseEvent({message, 0, lparam}, handled);
  }
  uint32_t Touch(uint32_t code, uint32_t id, int32_t x = 0, int32_t y = 0) {
    bool handled = false;
    return tool_.HandlePointerEvent({code, id, x, y}, handled);
  }
  // Drops what the setup steps of a test caused. Pointer events, layer requests and posted cursors
  // are not emptied.
  void Forget() {
    tool_.seen.clear();
    owner_.commands.clear();
    owner_.notifies.clear();
  }
  // A feedback layer painted opaque and marked clean, for the clear to show.
  std::unique_ptr<CAnnoLayer> PaintedFeedbackLayer() {
    auto layer = CAnnoLayer::Create(nullptr, nullptr, FeedbackDesc());
    const uint32_t red = 0x0000FF;
    {
      CAnnoLayerDrawSession session(layer.get());
      // Opaque red, so that a pixel of four zero bytes afterwards can come only from a clear.
      session.DeviceContext()->ClearAndInvalidate(&red, 1.0f);
    }
    // Done after the inner block has closed the drawing session, so the layer is handed out clean
    // whatever the session marked.
    layer->DeviceContext()->ResetDirtyRect();
    layer->ClearDirty();
    return layer;
  }

  CAnnoAppSettings settings_;
  RecordingOwner owner_;
  // Declared after the settings and the owner, because it takes the address of the settings when
  // built and must be destroyed before both.
  ProbeTool tool_{&settings_};
  std::vector<uint64_t> posted_cursors_;
};

// ---- Construction and default bodies ------------------------------------------------------------

TEST_F(AnnoToolTest, ConstructionSetsTheBaseValues) {
  // Lives on the stack, so no reference may be taken and dropped: the last ReleaseRef deletes the
  // tool.
  CAnnoTool tool(kToolType, &settings_);
  EXPECT_EQ(tool.ToolType(), kToolType);
  EXPECT_EQ(tool.RefCount(), 0u);
  EXPECT_EQ(tool.Owner(), nullptr);
  EXPECT_EQ(tool.Flags(), 0u);
  EXPECT_FALSE(tool.IsPressed());
  EXPECT_EQ(tool.ActivePointerId(), 0xFFFFFFFFu);
  EXPECT_EQ(tool.DrawingState(), 0u);
  EXPECT_EQ(tool.DefaultCursorId(), 0u);
  EXPECT_EQ(tool.ActiveCursorId(), 0u);
  EXPECT_EQ(tool.SubMode(), 0u);
  EXPECT_EQ(tool.ToolScale(), 1.0f);
  EXPECT_EQ(tool.PackedFillColor(), 0u);
  EXPECT_EQ(tool.StrokeStyle(), (AnnoToolStrokeStyle{2, 0xFFFFFFFF, 0, 2, 2, 2}));
  EXPECT_EQ(FormatBytes(tool.Format()), FormatBytes(AnnoEmptyToolFormat()));
  const tagAnnoRect size = tool.SizeRect();
  // ORing the four edges gives 0 only when all of them are 0.
  EXPECT_EQ(size.left | size.top | size.right | size.bottom, 0);
}

TEST_F(AnnoToolTest, DefaultBodiesAnswerZeroAndTouchNothing) {
  CAnnoTool tool(kToolType, &settings_);
  tool.SetOwner(&owner_);
  CAnnoEditObserver& edit_face = tool;
  // The cast picks the constructor that takes a layer; a session over no layer is enough for
  // bodies that do not draw.
  CAnnoLayerDrawSession session(static_cast<CAnnoLayer*>(nullptr));
  EXPECT_EQ(edit_face.OnEditStateChanged(3), 0u);
  EXPECT_EQ(tool.DrawOverlay(session) | tool.Draw(session), 0u);
  EXPECT_EQ(tool.EndEditing() | tool.ClearEditFeedback() | tool.ClearSelection(), 0u);
  EXPECT_EQ(tool.UpdateCursor() | tool.InitFormat() | tool.InitFlags(), 0u);
  EXPECT_EQ(tool.Activate() | tool.Deactivate() | tool.Reset(), 0u);
  tool.OnBeforeCommit();
  tool.ClearEditingFields();
  // Run with both starting values, so that a body writing either true or false to the flag is
  // caught.
  for (bool handled : {false, true}) {
    bool flag = handled;
    EXPECT_EQ(tool.HandleMessage({kAnnoMsgMouseMove, 0, 0}, flag), 0u);
    EXPECT_EQ(flag, handled);  // left as it was
    EXPECT_EQ(tool.HandlePointerMessage({kAnnoPointerDown, 1, 0, 0}, flag), 0u);
  }
  CAnnoToolWithFormat& format_face = tool;
  EXPECT_EQ(format_face.SetScale(2.0f), 0u);
  EXPECT_EQ(format_face.GetWidthFactor(), 1.0f);
  EXPECT_EQ(tool.ToolScale(), 1.0f);  // SetScale alone keeps the scale
  EXPECT_EQ(tool.Flags(), 0u);
  EXPECT_TRUE(owner_.commands.empty());
  EXPECT_TRUE(owner_.notifies.empty());
}

TEST_F(AnnoToolTest, SlotsOnlyWhiteboardToolsFillAnswerZeroAndTouchNothing) {
  CAnnoTool tool(kToolType, &settings_);
  tool.SetOwner(&owner_);
  // A filled format is stored first, since a slot that reset the format to empty would go
  // unnoticed on a new tool.
  ASSERT_EQ(tool.SetFormat({1, 2, 3, 4}, SampleFormat()), 0u);
  const Bytes format_before = FormatBytes(tool.Format());
  bool handled = false;
  EXPECT_EQ(tool.ReservedFirst(), 0u);
  EXPECT_EQ(tool.ReservedSecond(), 0u);
  EXPECT_EQ(tool.EndEditing(&tool), 0u);
  EXPECT_EQ(tool.EndTextEditing(), 0u);
  EXPECT_EQ(tool.SelectAll(), 0u);
  EXPECT_EQ(tool.SelectObjects(nullptr), 0u);
  EXPECT_EQ(tool.OnObjectRemoved(7), 0u);
  EXPECT_EQ(tool.BeginTextEditing(nullptr), 0u);
  EXPECT_EQ(tool.PickerExtraB(), 0u);
  EXPECT_EQ(tool.OnConnectorAdded(nullptr, handled), 0u);
  EXPECT_FALSE(handled);
  EXPECT_EQ(tool.HandlePointerMessageEx({kAnnoPointerDown, 1, 0, 0}, handled), 0u);
  EXPECT_FALSE(handled);
  EXPECT_EQ(FormatBytes(tool.Format()), format_before);
  EXPECT_EQ(tool.DrawingState(), kAnnoToolIdle);
  EXPECT_FALSE(tool.IsPressed());
  EXPECT_EQ(tool.ActivePointerId(), kAnnoNoPointer);
  EXPECT_TRUE(owner_.commands.empty());
  EXPECT_TRUE(owner_.notifies.empty());
  EXPECT_TRUE(owner_.layer_requests.empty());

  // The owner's hook does nothing in a classic owner either.
  CAnnoCmdObserver& owner = owner_;
  owner.ReservedHook();
  EXPECT_TRUE(owner_.commands.empty());
  EXPECT_TRUE(owner_.notifies.empty());
}

TEST_F(AnnoToolTest, DroppingTheLastReferenceDestroysTheTool) {
  bool destroyed = false;
  // On the heap, because the tool deletes itself when its count reaches 0. Two references are
  // taken, so the first release leaves 1 and the second destroys it.
  auto* tool = new ProbeTool(&settings_, &destroyed);
  tool->AddRef();
  tool->AddRef();
  EXPECT_EQ(tool->ReleaseRef(), 1u);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(tool->ReleaseRef(), 0u);
  EXPECT_TRUE(destroyed);
}

TEST_F(AnnoToolTest, SetCursorPostsTheActiveCursorElseTheDefault) {
  // Starts true so that the false below proves the tool wrote it.
  bool handled = true;
  EXPECT_EQ(tool_.OnSetCursor(handled, 0), 0u);
  EXPECT_FALSE(handled);  // no cursor: not handled, nothing posted
  EXPECT_TRUE(posted_cursors_.empty());

  tool_.SetCursors(101, 0);
  // Takes the way through HandleMouseEvent, which answers the message by setting the cursor; with
  // no active cursor the default, 101, is posted.
  EXPECT_EQ(Send(kAnnoMsgSetCursor), 0u);
  tool_.SetCursors(101, 108);
  handled = false;
  EXPECT_EQ(tool_.OnSetCursor(handled, 0), 0u);
  EXPECT_TRUE(handled);
  // The same cursor again is not posted twice.
  EXPECT_EQ(tool_.OnSetCursor(handled, 0), 0u);
  // Three calls with a cursor set, two posts: 101, then 108, and the repeated 108 is held back.
  EXPECT_EQ(posted_cursors_, (std::vector<uint64_t>{101, 108}));
  EXPECT_TRUE(tool_.seen.empty());  // 0x20 does not reach the tool's handler
}

TEST_F(AnnoToolTest, DrawingStateChangesAreReportedOnlyWhenTheyChange) {
  EXPECT_EQ(tool_.Enter(kAnnoToolDrawing), 0u);
  // The second call asks for the state the tool is already in, so it answers 0 and sends no
  // report.
  EXPECT_EQ(tool_.Enter(kAnnoToolDrawing), 0u);
  ASSERT_EQ(owner_.notifies.size(), 1u);
  EXPECT_EQ(owner_.notifies[0].code, kAnnoNotifyDrawingState);
  EXPECT_EQ(owner_.notifies[0].parameter, kToolType);
  EXPECT_EQ(owner_.notifies[0].value, uintptr_t{kAnnoToolDrawing});

  tool_.SetOwner(nullptr);
  // Without an owner the report cannot be delivered and the answer is 1, but the state has already
  // changed by then.
  EXPECT_EQ(tool_.Enter(kAnnoToolObjectSelected), 1u);  // the state still moves
  EXPECT_EQ(tool_.DrawingState(), uint32_t{kAnnoToolObjectSelected});
}

// ---- Cancel, right click and the feedback layer -------------------------------------------------

TEST_F(AnnoToolTest, CancelDrawingReturnsToIdleAndClearsTheFeedbackLayer) {
  auto layer = PaintedFeedbackLayer();
  owner_.feedback_layer = layer.get();
  tool_.Enter(kAnnoToolDrawing);
  // Removes the report of entering the drawing state, so that what follows was caused by the
  // cancel alone.
  Forget();

  bool handled = false;
  EXPECT_EQ(tool_.CancelDrawing(handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(tool_.DrawingState(), 0u);
  ASSERT_EQ(owner_.notifies.size(), 1u);
  EXPECT_EQ(owner_.notifies[0].code, kAnnoNotifyDrawingState);
  EXPECT_EQ(owner_.notifies[0].value, 0u);
  // The feedback layer is requested by its number, 4, with the value 0xFFFFFFFF in place of an id.
  EXPECT_EQ(owner_.layer_requests.back(), (std::pair<uint32_t, uint32_t>{4, 0xFFFFFFFF}));
  EXPECT_TRUE(layer->IsDirty());
  const auto pixel = layer->Target()->RetainBitmapContext()->pixel_bytes(1, 1);
  EXPECT_EQ(pixel, (std::array<uint8_t, 4>{0, 0, 0, 0}));

  // Idle already: no report, the layer is still cleared.
  Forget();
  // The clear does not depend on the state: the layer is marked clean here, and the second cancel
  // makes it dirty again though the tool was idle.
  layer->ClearDirty();
  EXPECT_EQ(tool_.CancelDrawing(handled), 0u);
  EXPECT_TRUE(owner_.notifies.empty());
  EXPECT_TRUE(layer->IsDirty());
}

TEST_F(AnnoToolTest, ClearFeedbackLayerFailsWithoutOwnerLayerOrContext) {
  EXPECT_EQ(CAnnoTool::ClearFeedbackLayer(nullptr), 1u);
  EXPECT_EQ(CAnnoTool::ClearFeedbackLayer(&owner_), 1u);  // the owner has no layer 4
  bool handled = false;
  EXPECT_EQ(tool_.CancelDrawing(handled), 1u);
  // The event counts as handled even when the layer could not be cleared; only the answer tells of
  // the failure.
  EXPECT_TRUE(handled);

  tool_.SetOwner(nullptr);
  // Answers 1 without an owner but still moves the state, so the cancel below has a drawing to
  // end.
  tool_.Enter(kAnnoToolDrawing);
  EXPECT_EQ(tool_.CancelDrawing(handled), 1u);
  EXPECT_EQ(tool_.DrawingState(), 0u);
}

TEST_F(AnnoToolTest, RightClickCancelsAndTellsTheViewUnlessPressed) {
  auto layer = PaintedFeedbackLayer();
  owner_.feedback_layer = layer.get();
  EXPECT_EQ(Send(kAnnoMsgRButtonDoubleClick), 0u);
  EXPECT_EQ(owner_.commands, (std::vector<uint32_t>{kAnnoToolCmdRightClick}));
  EXPECT_TRUE(layer->IsDirty());

  // The cancel itself answers 0 here, so the 2 below comes from the owner's command alone.
  owner_.cmd_result = 2;
  Forget();
  EXPECT_EQ(Send(kAnnoMsgRButtonDoubleClick), 2u);  // the view's answer is ORed in

  // From here on the tool is pressed, and a right click must not throw away the drawing in
  // progress: no command is sent and handled is set to false.
  Send(kAnnoMsgLButtonDown);
  Forget();
  bool handled = true;
  EXPECT_EQ(tool_.OnRightClick(handled), 0u);  // during a drag: nothing
  EXPECT_FALSE(handled);
  EXPECT_TRUE(owner_.commands.empty());

  ProbeTool orphan(&settings_);
  // With no owner there is neither a layer to clear nor a view to tell, so the answer is 1.
  EXPECT_EQ(orphan.OnRightClick(handled), 1u);
}

// ---- HandleMouseEvent routing -------------------------------------------------------------------

using Seen = ProbeTool::Seen;

struct RoutingCase {
  // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
  // or underscores.
  const char* name;
  bool whiteboard;
  bool pressed_before;  // a left button down went in first
  uint32_t message;
  // At most one entry in each row, so a message passed on twice fails the comparison. The packed
  // point is left out here and filled in by the test.
  std::vector<Seen> seen;  // what reached HandleMessage, with the pressed flag then
  std::vector<uint32_t> commands;
  bool pressed_after;
};

class AnnoToolRoutingTest : public AnnoToolTest,
                            public ::testing::WithParamInterface<RoutingCase> {};

TEST_P(AnnoToolRoutingTest, MessageReachesTheToolAndTheOwnerAsSpecified) {
  const RoutingCase& c = GetParam();
  // Set after the tool was built: the tool holds a pointer to the settings and reads the mode
  // while it handles a message.
  settings_.mode = c.whiteboard ? kAnnoModeWhiteboard : 0;
  if (c.pressed_before) Send(kAnnoMsgLButtonDown);
  // The press that prepares the case has been recorded too; without this it would show up in both
  // lists.
  Forget();
  // The point (5, 7) in packed form, to show that the message's point reaches the handler
  // unaltered.
  EXPECT_EQ(Send(c.message, 0x00070005), 0u);
  std::vector<Seen> expected_seen;
  for (Seen seen : c.seen) {
    seen.lparam = 0x00070005;
    expected_seen.push_back(seen);
  }
  EXPECT_EQ(tool_.seen, expected_seen);
  EXPECT_EQ(owner_.commands, c.commands);
  EXPECT_EQ(tool_.IsPressed(), c.pressed_after);
}

// Command 31 goes out for a left down outside whiteboard mode, and 32 for a left up that ends a
// press, in either mode; right and global buttons send none. The mark is set before a down is
// passed on and cleared before an up is. A left up without a press is dropped, while a right up
// without one is dropped only in whiteboard mode.
INSTANTIATE_TEST_SUITE_P(
    Messages, AnnoToolRoutingTest,
    ::testing::Values(
        RoutingCase{"LeftDownCaptures", false, false, 0x201, {{0x201, true}}, {31}, true},
        RoutingCase{"LeftDownWhiteboard", true, false, 0x201, {{0x201, true}}, {}, true},
        RoutingCase{"SecondLeftDownIgnored", false, true, 0x201, {}, {}, true},
        RoutingCase{"RightDown", false, false, 0x204, {{0x204, true}}, {}, true},
        RoutingCase{"GlobalLeftDown", false, false, 0x5F6, {{0x5F6, true}}, {}, true},
        RoutingCase{"GlobalRightDown", false, false, 0x5F9, {{0x5F9, true}}, {}, true},
        RoutingCase{"LeftUpReleases", false, true, 0x202, {{0x202, false}}, {32}, false},
        RoutingCase{"LeftUpWhiteboard", true, true, 0x202, {{0x202, false}}, {32}, false},
        RoutingCase{"LeftUpWithoutPress", false, false, 0x202, {}, {}, false},
        RoutingCase{"RightUpWithoutPress", false, false, 0x205, {{0x205, false}}, {}, false},
        RoutingCase{"RightUpWithoutPressWhiteboard", true, false, 0x205, {}, {}, false},
        // Once, after the mark is cleared, as every other release.
        RoutingCase{"RightUpWhilePressedOnce", false, true, 0x205, {{0x205, false}}, {}, false},
        RoutingCase{
            "RightUpWhilePressedWhiteboard", true, true, 0x205, {{0x205, false}}, {}, false},
        RoutingCase{"GlobalLeftUp", false, true, 0x5F7, {{0x5F7, false}}, {}, false},
        RoutingCase{"GlobalRightUp", false, true, 0x5FA, {{0x5FA, false}}, {}, false},
        RoutingCase{"DoubleClickPresses", false, false, 0x203, {{0x203, true}}, {}, true},
        RoutingCase{"DoubleClickWhilePressed", false, true, 0x203, {}, {}, true},
        RoutingCase{"Move", false, true, 0x200, {{0x200, true}}, {}, true},
        RoutingCase{"GlobalMove", false, false, 0x5F8, {{0x5F8, false}}, {}, false},
        RoutingCase{"KeyDown", false, false, 0x100, {{0x100, false}}, {}, false},
        RoutingCase{"Cancel", false, false, 0x500, {{0x500, false}}, {}, false}),
    [](const ::testing::TestParamInfo<RoutingCase>& info) { return info.param.name; });

TEST_F(AnnoToolTest, ResultsOfTheToolAndTheOwnerAreOred) {
  tool_.message_result = 4;
  owner_.cmd_result = 2;
  // 4 from the tool and 2 from the owner's capture command give 6. The move sends no command, so
  // it answers 4 alone.
  EXPECT_EQ(Send(kAnnoMsgLButtonDown), 6u);
  EXPECT_EQ(Send(kAnnoMsgLButtonUp), 6u);
  EXPECT_EQ(Send(kAnnoMsgMouseMove), 4u);
}

TEST_F(AnnoToolTest, ButtonsWithoutOwnerAnswerOne) {
  tool_.SetOwner(nullptr);
  EXPECT_EQ(Send(kAnnoMsgLButtonDown), 1u);
  // The press is recorded although the down was refused, so the release that follows finds
  // something to end and clears it.
  EXPECT_TRUE(tool_.IsPressed());
  EXPECT_TRUE(tool_.seen.empty());  // the down does not reach the tool
  EXPECT_EQ(Send(kAnnoMsgLButtonUp), 1u);
  EXPECT_FALSE(tool_.IsPressed());
  EXPECT_EQ(tool_.seen, (std::vector<Seen>{{0x202, false, 0}}));  // the up does
  EXPECT_EQ(Send(kAnnoMsgLButtonUp), 0u);  // nothing pressed: nothing to refuse
}

// ---- HandlePointerEvent -------------------------------------------------------------------------

TEST_F(AnnoToolTest, TouchFollowsOnePointerUntilItIsLifted) {
  // One touch event with what it should lead to; the steps run in order on one tool, so each
  // depends on the pointer followed so far.
  struct Step {
    uint32_t code;
    uint32_t id;
    uint32_t message;  // what reached HandleMessage (0: not followed)
    uint32_t active_after;
  };
  // A pointer is followed from its down, or its repeated down, until its own up. Others are not
  // followed meanwhile, and the up of pointer 2 does not release pointer 1. After pointer 1 is
  // lifted, pointer 2 can start with a repeated down, which arrives as the double click 0x203.
  const Step steps[] = {
      {kAnnoPointerUpdate, 1, 0, kAnnoNoPointer},  // a move before any down
      {kAnnoPointerDown, 1, 0x201, 1},
      {kAnnoPointerUpdate, 1, 0x200, 1},
      {kAnnoPointerDown, 2, 0, 1},  // a second finger is ignored
      {kAnnoPointerUpdate, 2, 0, 1},
      {kAnnoPointerUp, 2, 0, 1},
      {kAnnoPointerDownAgain, 2, 0, 1},
      {kAnnoPointerUp, 1, 0x202, kAnnoNoPointer},
      {kAnnoPointerDownAgain, 2, 0x203, 2},
      {kAnnoPointerUp, 2, 0x202, kAnnoNoPointer},
      {1234, 2, 0, kAnnoNoPointer},
  };
  int index = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(index++);
    Forget();
    Touch(step.code, step.id, -5, 40);
    // The handler is called for events that are not followed as well, then with message 0 but
    // still with the point.
    ASSERT_EQ(tool_.seen.size(), 1u);
    EXPECT_EQ(tool_.seen[0].message, step.message);
    EXPECT_EQ(tool_.seen[0].lparam, AnnoPackMessagePoint(-5, 40));
    EXPECT_EQ(tool_.ActivePointerId(), step.active_after);
  }
}

TEST_F(AnnoToolTest, FollowedPointerBeyondSixteenBitsReachesTheToolClampedNotWrapped) {
  // A far pointer must not come out on the opposite side of the canvas, as a mouse does not.
  Touch(kAnnoPointerDown, 1, 65536 + 10, -65536 - 20);
  // Cut to 16 bits, -40000 would come out as 25536, a point on the right instead of the far left.
  Touch(kAnnoPointerUpdate, 1, -40000, 40000);
  ASSERT_EQ(tool_.seen.size(), 2u);
  EXPECT_EQ(AnnoMessagePointX(tool_.seen[0].lparam), 32767);
  EXPECT_EQ(AnnoMessagePointY(tool_.seen[0].lparam), -32768);
  EXPECT_EQ(AnnoMessagePointX(tool_.seen[1].lparam), -32768);
  EXPECT_EQ(AnnoMessagePointY(tool_.seen[1].lparam), 32767);
}

TEST_F(AnnoToolTest, ToolsTakingPointerMessagesSeeEveryEventWithThePressedFlagKept) {
  tool_.take_pointer_messages = true;
  // Needed after changing the field above, since the flag is taken over only in InitFlags.
  tool_.InitFlags();
  Touch(kAnnoPointerUpdate, 1);
  Touch(kAnnoPointerDown, 1);
  Touch(kAnnoPointerUpdate, 2);
  Touch(kAnnoPointerDownAgain, 2);
  Touch(kAnnoPointerUp, 1);
  // With the flag set, no event is filtered by pointer: those of pointer 2 arrive too and carry
  // the pressed mark that pointer 1 set. The mark is already on when the down arrives and already
  // off when the up does.
  EXPECT_EQ(tool_.pointer_seen,
            (std::vector<Seen>{
                {581, false, 0}, {582, true, 0}, {581, true, 0}, {589, true, 0}, {583, false, 0}}));
  // The events are not turned into mouse messages as well, so the tool does not see an input
  // twice.
  EXPECT_TRUE(tool_.seen.empty());
  EXPECT_EQ(tool_.ActivePointerId(), kAnnoNoPointer);
  EXPECT_TRUE(owner_.commands.empty());
}

// ---- Pointer-position report --------------------------------------------------------------------

TEST_F(AnnoToolTest, PointerPositionWithoutIntervalGoesOutEveryTime) {
  tool_.SendPointerPosition(3, -4);
  tool_.SendPointerPosition(5, 6);
  ASSERT_EQ(owner_.notifies.size(), 2u);
  EXPECT_EQ(owner_.notifies[0].code, kAnnoNotifyPointerPosition);
  EXPECT_EQ(owner_.notifies[0].parameter, 0u);
  EXPECT_EQ(owner_.notifies[0].point, (tagAnnoPoint{3, -4}));
  EXPECT_EQ(owner_.notifies[1].point, (tagAnnoPoint{5, 6}));
}

// A report goes out when at least the interval has passed since the last one sent. The sends fall
// at 100, 150, 199 and 200 ms: the second and third are 50 and 99 ms after the first and are
// dropped, the fourth is exactly 100 ms after it and goes out. A dropped report must not move the
// stamp, or the fourth would be dropped too.
TEST_F(AnnoToolTest, PointerPositionIsThrottledByTheInterval) {
  settings_.pointer_interval_ms = 100;
  advance(100);
  tool_.SendPointerPosition(1, 1);  // 100 ms since the stamp of 0
  advance(50);
  tool_.SendPointerPosition(2, 2);  // 50 ms after the last send: dropped
  advance(49);
  tool_.SendPointerPosition(3, 3);
  advance(1);
  tool_.SendPointerPosition(4, 4);
  ASSERT_EQ(owner_.notifies.size(), 2u);
  EXPECT_EQ(owner_.notifies[0].point, (tagAnnoPoint{1, 1}));
  EXPECT_EQ(owner_.notifies[1].point, (tagAnnoPoint{4, 4}));
}

TEST_F(AnnoToolTest, PointerPositionWithoutOwnerKeepsTheStamp) {
  settings_.pointer_interval_ms = 100;
  tool_.SetOwner(nullptr);
  advance(150);
  // Nobody receives this one. Had it moved the stamp to 150, the next call would be 0 ms later and
  // be dropped.
  tool_.SendPointerPosition(1, 1);
  tool_.SetOwner(&owner_);
  tool_.SendPointerPosition(2, 2);  // the stamp is still 0: 150 ms have passed
  ASSERT_EQ(owner_.notifies.size(), 1u);
  EXPECT_EQ(owner_.notifies[0].point, (tagAnnoPoint{2, 2}));
}

TEST_F(AnnoToolTest, PointerPositionCountsAcrossTheClockWrap) {
  settings_.pointer_interval_ms = 15;
  // Ten milliseconds before the clock starts again at 0. The first report goes out because far
  // more than 15 ms have passed since the stamp of 0.
  clock().step(kAnnoMsClockWrapMs - 10);
  ASSERT_EQ(AnnoMsClockNow(), kAnnoMsClockWrapMs - 10);
  tool_.SendPointerPosition(1, 1);
  clock().step(14);  // now 4 on the wrapped clock, 14 ms later
  tool_.SendPointerPosition(2, 2);
  // The clock now reads 5. The time passed is counted across the wrap as 10 + 5 = 15 ms, which
  // meets the interval; a plain difference of the two readings would be negative.
  clock().step(1);
  tool_.SendPointerPosition(3, 3);
  ASSERT_EQ(owner_.notifies.size(), 2u);
  EXPECT_EQ(owner_.notifies[1].point, (tagAnnoPoint{3, 3}));
}

// ---- Formats under a scale ----------------------------------------------------------------------

TEST_F(AnnoToolTest, FormatAtDisplayScaleTwoIsStoredScaledAndReadBackUnscaled) {
  // The display scale and the tool's scale are set separately, and both are 2 here: the tool's
  // scale multiplies what is stored, while the display scale divides the stroke width again.
  ASSERT_EQ(GetDpiScale().SetScale(2.0f), 0u);
  ASSERT_EQ(tool_.SetToolScale(2.0f), 0u);
  const tagAnnoRect host_size{1, 2, 3, -4};
  const tagAnnoToolFormat host = SampleFormat();
  ASSERT_EQ(tool_.SetFormat(host_size, host), 0u);

  const tagAnnoToolFormat& stored = tool_.Format();
  // 3 x 2 for the width and 12 x 2 for the font size; the rectangle is scaled the same way,
  // keeping its sign, so -4 becomes -8.
  EXPECT_EQ(stored.line.color_line.width, 6u);
  EXPECT_EQ(stored.font.descriptor.size, 24u);
  EXPECT_EQ(tool_.SizeRect().left, 2);
  EXPECT_EQ(tool_.SizeRect().bottom, -8);
  // Drawn at the display scale: 6 device units stroke 3 points.
  EXPECT_EQ(tool_.StrokeStyle(), (AnnoToolStrokeStyle{3, 0x112233FF, 3, 2, 3, 3}));
  EXPECT_EQ(tool_.PackedFillColor(), 0xAABBCC7Fu);
  // The tool hears the format as the host gave it.
  EXPECT_EQ(FormatBytes(tool_.changed_format), FormatBytes(host));
  EXPECT_EQ(tool_.changed_size.bottom, -4);

  tagAnnoRect size{};
  tagAnnoToolFormat back = AnnoEmptyToolFormat();
  // Marks placed in fields that UnscaleRect does not fill, so that overwriting them would show in
  // the byte comparison.
  back.font.descriptor.extra_names[1][0] = 'k';  // not carried: stays
  back.font.descriptor.field28 = 9.0f;
  tool_.UnscaleRect(size, back);
  EXPECT_EQ(back.line.color_line.width, 3u);
  EXPECT_EQ(back.font.descriptor.size, 12u);
  EXPECT_EQ(size.left, 1);
  EXPECT_EQ(size.top, 2);
  EXPECT_EQ(size.right, 3);
  EXPECT_EQ(size.bottom, -4);
  // The host's format less what a tool does not carry: the descriptor length is 0, and the further
  // names hold only the mark set above.
  tagAnnoToolFormat expected = host;
  expected.font.descriptor.length = 0;  // the descriptor length and further names are not carried
  std::memset(expected.font.descriptor.extra_names, 0,
              sizeof(expected.font.descriptor.extra_names));
  expected.font.descriptor.extra_names[1][0] = 'k';
  expected.font.descriptor.field28 = 9.0f;
  EXPECT_EQ(FormatBytes(back), FormatBytes(expected));

  tool_.CopyFormat(size, back);  // as stored
  // CopyFormat gives the stored values without dividing by the scale, so 6, 24 and a right edge of
  // 3 x 2 = 6 come back.
  EXPECT_EQ(back.line.color_line.width, 6u);
  EXPECT_EQ(back.font.descriptor.size, 24u);
  EXPECT_EQ(size.right, 6);
}

TEST_F(AnnoToolTest, FormatAtScaleOneIsTakenAsGivenAndStrokeStyleMapsOutOfRangeValues) {
  tagAnnoToolFormat host = SampleFormat();
  host.line.color_line.width = 6;
  host.line.color_line.dash_style = 7;
  host.line.color_line.join = 4;
  host.line.color_line.cap = -1;
  host.font.kind = 0;
  host.font.descriptor.size = 40;
  // The stroke width is the stored width divided by this factor, 6 / 2 = 3, while the stored width
  // stays 6.
  tool_.width_factor = 2.0f;
  ASSERT_EQ(tool_.SetFormat({0, 0, 10, 10}, host), 0u);
  EXPECT_EQ(tool_.Format().line.color_line.width, 6u);
  EXPECT_EQ(tool_.Format().font.descriptor.size, 0u);  // font kind 0: the descriptor stays
  // A dash style of 7, a join of 4 and a cap of -1 lie outside the known values and come out as
  // the 0, 2, 2, 2 that a new tool has.
  EXPECT_EQ(tool_.StrokeStyle(), (AnnoToolStrokeStyle{3, 0x112233FF, 0, 2, 2, 2}));
}

TEST_F(AnnoToolTest, OverflowingScaledValuesAreClampedAndLogged) {
  ASSERT_EQ(tool_.SetToolScale(2.0f), 0u);
  tagAnnoToolFormat host = SampleFormat();
  // The width is unsigned, so it is held at 0xFFFFFFFF and not at the signed maximum. The font
  // size, 200 x 2 = 400, is held at 255.
  host.line.color_line.width = 0xFFFFFFFF;
  host.font.descriptor.size = 200;
  ASSERT_EQ(tool_.SetFormat({kI32Min, 0, kI32Max, 1}, host), 0u);
  EXPECT_EQ(tool_.Format().line.color_line.width, 0xFFFFFFFFu);
  EXPECT_EQ(tool_.Format().font.descriptor.size, 255u);
  EXPECT_EQ(tool_.SizeRect().left, kI32Min);
  EXPECT_EQ(tool_.SizeRect().right, kI32Max);
  // Clamping works edge by edge: 1 x 2 is stored as 2 although left and right had to be held at
  // the ends.
  EXPECT_EQ(tool_.SizeRect().bottom, 2);
  EXPECT_TRUE(logs().contains("[CAnnoToolWithFormat::SetFormat]")) << logs().text();

  // A tiny scale makes the unscaled width overflow on the way back.
  ASSERT_EQ(tool_.SetToolScale(0.00001f), 0u);
  tagAnnoRect size{};
  tagAnnoToolFormat back = AnnoEmptyToolFormat();
  tool_.UnscaleRect(size, back);
  EXPECT_EQ(back.line.color_line.width, 0xFFFFFFFFu);
  EXPECT_EQ(back.font.descriptor.size, 255u);
  EXPECT_EQ(size.right, kI32Max);
  EXPECT_TRUE(logs().contains("[CAnnoToolWithFormat::UnscaleRect]")) << logs().text();
}

TEST_F(AnnoToolTest, FormatsWithNonFiniteAlphaAreRefused) {
  // A valid format goes in first, so there is something that a refused one could damage.
  ASSERT_EQ(tool_.SetFormat({}, SampleFormat()), 0u);
  const Bytes before = FormatBytes(tool_.Format());
  for (float bad : {kNaN, kInfinity}) {
    tagAnnoToolFormat line_bad = SampleFormat();
    // Differs from the stored width of 3, so a refusal that came after part of the format was
    // written would show in the comparison.
    line_bad.line.color_line.width = 9;
    line_bad.line.color_line.alpha = bad;
    EXPECT_EQ(tool_.SetFormat({}, line_bad), 1u);
    tagAnnoToolFormat fill_bad = SampleFormat();
    // The minus sign adds negative infinity to the cases; a negated NaN is still a NaN.
    fill_bad.fill.color_fill.alpha = -bad;
    EXPECT_EQ(tool_.SetFormat({}, fill_bad), 1u);
  }
  EXPECT_EQ(FormatBytes(tool_.Format()), before);
  EXPECT_TRUE(logs().contains("not finite")) << logs().text();
}

TEST_F(AnnoToolTest, FaceNameWithoutTerminatorIsCut) {
  tagAnnoToolFormat host = SampleFormat();
  // Fills all 64 units and leaves no room for the closing zero. The last unit has to give way, so
  // 63 characters remain.
  for (uint16_t& unit : host.font.descriptor.face_name) unit = 'W';
  ASSERT_EQ(tool_.SetFormat({}, host), 0u);
  EXPECT_EQ(tool_.Format().font.descriptor.face_name[62], 'W');
  EXPECT_EQ(tool_.Format().font.descriptor.face_name[63], 0);
  EXPECT_TRUE(logs().contains("face name")) << logs().text();
}

TEST_F(AnnoToolTest, UnusableScalesAndWidthFactorsAreRefused) {
  // The refused values leave the scale at 1, which matters because later formats are multiplied
  // and divided by it.
  for (float bad : {kNaN, kInfinity, -kInfinity, -2.0f}) {
    EXPECT_EQ(tool_.SetToolScale(bad), 1u);
  }
  EXPECT_EQ(tool_.ToolScale(), 1.0f);
  EXPECT_TRUE(logs().contains("[CAnnoToolWithFormat::SetToolScale]")) << logs().text();

  // A width factor of zero or not finite divides by one instead.
  tagAnnoToolFormat host = SampleFormat();
  host.line.color_line.width = 8;
  for (float factor : {0.0f, kNaN, kInfinity}) {
    tool_.width_factor = factor;
    ASSERT_EQ(tool_.SetFormat({}, host), 0u);
    EXPECT_EQ(tool_.StrokeStyle().width, 8u);
  }
  // 8 / -2 would be -4, which an unsigned width cannot hold, so 0 is the answer.
  tool_.width_factor = -2.0f;  // a negative width comes out as 0
  ASSERT_EQ(tool_.SetFormat({}, host), 0u);
  EXPECT_EQ(tool_.StrokeStyle().width, 0u);
}

}  // namespace
