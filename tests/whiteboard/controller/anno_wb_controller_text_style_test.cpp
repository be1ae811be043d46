// The bundle's text panel: where a style change of the selected text goes (the live editor or
// the stored text) and with which value, the style record filled for the panel, and the text
// editor's sync messages back to the controller.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "engine/anno_bundle_loader.h"
#include "tests/platform/mac/fake_wb_bridge.h"
#include "tests/whiteboard/controller/anno_wb_controller_test_support.h"
#include "tests/whiteboard/view/dc_view_test_support.h"
#include "wbsdk/src/data/wb_attr_data.h"
#include "wbsdk/src/data/wb_obj_text.h"
#include "wbsdk/src/data/wb_text_state.h"
#include "whiteboard/app/dc_app_sync_msg_registry.h"
#include "whiteboard/objs/dc_obj_kinds.h"
#include "whiteboard/objs/dc_obj_line.h"

namespace wb_controller_test {
namespace {

using wb_bridge_test::BridgeCall;
using wb_bridge_test::FakeWBBridge;
using wbsdk::data::CWBObjText;
using wbsdk::data::WBTextRun;
using wbsdk::data::WBTextState;
using Bytes = std::array<uint8_t, 32>;

// Object type words handed to the fake drawables, which return them from GetObjType. A fake's type
// word and its C++ class are set separately, so a test can make the two disagree.
constexpr uint32_t kShape = 1, kText = 3, kScribble = 6;
constexpr uint32_t kMainPart = static_cast<uint32_t>(AnnoWBBridgePart::kMain);
// Bits of a run's number_1306. A run that is both bold and italic carries 0x101.
constexpr uint32_t kBold = 1u << 8, kItalic = 1u << 0;

using FakeText = FakeFormatDrawable<CDCObjText>;

// The text editor's side of the sync messages: what reached it, and (code 4) the record filled
// as the editor would.
class RecordingEditor final : public CDCSyncMsgSink {
 public:
  // The registry sends messages to an observer by code, so the editor is added once for each code
  // it is to see: 0 for a change to the edited text, 2 for the whole stored text, 4 for reading
  // the styles.
  RecordingEditor() {
    for (int32_t code : {0, 2, 4}) AddEventObserver(GetSyncMsgObservers(), this, code);
  }
  // The registry was given a raw pointer to this object, so it must be taken out before the object
  // dies. Copying is deleted for the same reason: a copy would not be registered, yet its
  // destructor would try to remove it.
  ~RecordingEditor() { RemoveEventObserver(GetSyncMsgObservers(), this); }
  RecordingEditor(const RecordingEditor&) = delete;
  RecordingEditor& operator=(const RecordingEditor&) = delete;

  // The words are kept as they came. Where a word is an address it serves for comparison after the
  // call, not for reading through; what it pointed to has to be copied out during the call.
  struct Message {
    int32_t code;
    uint64_t a;
    uint64_t b;
    std::array<uint32_t, 2> pair{};  // code 2: the {kind, value} b points to
  };
  // Copies the pair and lets fill write the record while the sender is still inside its call,
  // since both may be locals of that call. The message is journaled last, with its pair complete.
  void OnSyncMsg(int32_t code, uint64_t a, uint64_t b) override {
    Message message{code, a, b};
    if (code == kSyncMsgStyleWholeText && b != 0) {
      std::memcpy(message.pair.data(), Pointed<uint32_t>(b), sizeof message.pair);
    }
    // An empty std::function throws when called, so a test that sets no fill leaves the record as
    // the controller passed it.
    if (code == kSyncMsgReadEditorStyles && fill) fill(*Pointed<AnnoWBTextStyleRecord>(a));
    messages.push_back(message);
  }

  std::vector<Message> messages;
  // Stands in for the editor's answer to code 4. It gets the caller's record by reference, so what
  // it writes is what the controller goes on to convert.
  std::function<void(AnnoWBTextStyleRecord&)> fill;
};

// Comparing raw bytes covers the whole 32-byte record, including bytes that belong to no named
// field, so a stray write anywhere shows up.
Bytes BytesOf(const AnnoWBTextStyleRecord& record) {
  Bytes bytes{};
  std::memcpy(bytes.data(), &record, bytes.size());
  return bytes;
}
AnnoWBTextStyleRecord RecordOf(const Bytes& bytes) {
  AnnoWBTextStyleRecord record;
  std::memcpy(&record, bytes.data(), bytes.size());
  return record;
}
// Bytes 0x40, 0x41, ...: a record whose every byte shows whether it was written.
Bytes Pattern() {
  // The values run from 0x40 to 0x5F, so no byte is 0x00 or 0xFF, the values that the expected
  // records mostly write.
  Bytes bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0x40 + i);
  return bytes;
}

// Colours are given as a run stores them, with alpha in the low byte: 0x11223344 has red 0x11 and
// alpha 0x44. The record for the panel has alpha in the top byte instead, so the same colour is
// reported as 0x44112233.
WBTextRun TextRun(const char* text, uint32_t style_bits, float size, uint32_t colour,
              uint32_t background) {
  WBTextRun run;
  run.text = text;
  run.number_1306 = style_bits;
  run.font_size = size;
  run.color = colour;
  run.number_1304 = background;
  return run;
}
// A run whose text is a newline carries the paragraph's list type and alignment. Its character
// style is left at the defaults and does not count towards the bold, size or colour reported.
WBTextRun Paragraph(uint32_t list_type, uint32_t alignment) {
  WBTextRun run;
  run.text = "\n";
  run.number_1308 = list_type;
  run.paragraph_value = alignment;
  return run;
}

// Joins a controller on the fake bridge with an editor that listens for the whole test. A setter's
// effect is read from the editor's messages, and notices to the bundle from the bridge's calls.
class AnnoWBControllerTextStyleTest : public wb_controller_test::ControllerOnFakeBridgeTest {
 protected:

  // A text-bearing object of that kind over a stored text, selected; being edited when asked.
  std::shared_ptr<FakeText> SelectText(bool edited, uint32_t kind = kText) {
    // Each call makes a new data object, so runs stored earlier are gone from the selection and
    // StoreText has to come after it. The local state, 1 or 0, is what decides whether a style
    // change goes to the live editor or to the stored text.
    text_data_ = std::make_shared<CWBObjText>();
    text_data_->SetTextLocalState(edited ? 1 : 0, false);
    auto text = std::make_shared<FakeText>(kind, text_data_);
    Select(text);
    return text;
  }
  void Select(const std::shared_ptr<CDCObj>& obj) {
    const float offset[2] = {0, 0};
    controller_.ReportSelection(obj, offset, 1.0f);
    // ASSERT_EQ returns from this helper alone. If the selection is refused, the failure is
    // recorded but the calling test carries on.
    ASSERT_EQ(controller_.SelectedObject(), obj);
    // Drops whatever bridge calls the selection itself caused, so that tests can count calls from
    // here on.
    bridge_.calls.clear();
  }
  // The stored text's state as the object keeps it (written to its attributes).
  void StoreText(bool automatic_size, std::vector<WBTextRun> runs, uint32_t vertical = 1,
                 uint32_t extra = 7) {
    // GetTextAttrs hands out a pointer to the data object's own state. It is edited in place and
    // not freed here, and the commit then writes it to the attributes. SelectText must have run,
    // because text_data_ is null before it.
    WBTextState* state = nullptr;
    ASSERT_EQ(text_data_->GetTextAttrs(&state, true), 0u);
    state->flag = automatic_size;
    state->value = vertical;
    state->extra_style_value = extra;
    state->runs = std::move(runs);
    ASSERT_EQ(text_data_->CommitTextAttrs(), 0u);
  }
  // The record starts out as the given bytes, so a field that GetTextStyle leaves alone comes back
  // unchanged. The controller takes the address of a pointer to the record, hence the extra local.
  Bytes StyleOf(const Bytes& before, uint32_t selector = 0) {
    AnnoWBTextStyleRecord record = RecordOf(before);
    AnnoWBTextStyleRecord* pointer = &record;
    controller_.GetTextStyle(selector, &pointer);
    return BytesOf(record);
  }
  std::vector<BridgeCall> NoticeCalls() const { return bridge_.CallsTo(kMainPart); }

  RecordingEditor editor_;
  // Shared with the selected drawable, so changes made through it are seen by the controller's
  // next read.
  std::shared_ptr<CWBObjText> text_data_;
};

// ---- Routing -------------------------------------------------------------------------------------

TEST_F(AnnoWBControllerTextStyleTest, BoldGoesToTheEditorWhileEditedElseToTheStoredText) {
  // In the edited case the message carries the style kind and the value directly in its two words.
  // In the stored case they travel as a pair behind the second word, and the first word names the
  // object.
  SelectText(/*edited=*/true);
  EXPECT_EQ(controller_.SetTextBold(1), 0u);
  ASSERT_EQ(editor_.messages.size(), 1u);
  EXPECT_EQ(editor_.messages[0].code, kSyncMsgStyleEditedText);
  EXPECT_EQ(editor_.messages[0].a, 208u);
  EXPECT_EQ(editor_.messages[0].b, 1u);

  editor_.messages.clear();
  SelectText(/*edited=*/false);
  EXPECT_EQ(controller_.SetTextBold(1), 0u);
  ASSERT_EQ(editor_.messages.size(), 1u);
  EXPECT_EQ(editor_.messages[0].code, kSyncMsgStyleWholeText);
  // The word is the address of the shared_ptr the controller keeps, not of the drawable it points
  // to.
  EXPECT_EQ(editor_.messages[0].a, AnnoWBBridgeWord(&controller_.SelectedObject()));
  EXPECT_EQ(editor_.messages[0].pair, (std::array<uint32_t, 2>{208, 1}));
  EXPECT_TRUE(observer_.events.empty());
}

TEST_F(AnnoWBControllerTextStyleTest, EachPanelSetterNamesItsStyleKind) {
  struct Case {
    const char* name;
    std::function<uint32_t(CAnnoWBController&)> call;
    uint32_t kind;
    uint64_t value;
  };
  // -3 sign-extended to 64 bits, 0xFFFFFFFFFFFFFFFD. A setter that widened the size as unsigned
  // would send 0x00000000FFFFFFFD and fail.
  const uint64_t kMinusThree = ~uint64_t{0} - 2;
  // The colour row shows the conversion: 0x00112233 is shifted left by 8 and given alpha 0xFF,
  // which makes 0x112233FF.
  const Case cases[] = {
      {"Bold", [](auto& c) { return c.SetTextBold(1); }, 208, 1},
      {"Italic", [](auto& c) { return c.SetTextItalic(1); }, 200, 1},
      {"Underline", [](auto& c) { return c.SetTextUnderline(0); }, 203, 0},
      {"Alignment", [](auto& c) { return c.SetTextAlignment(2); }, 8, 2},
      {"FontSize", [](auto& c) { return c.SetTextFontSize(-3); }, 4, kMinusThree},
      {"Color", [](auto& c) { return c.SetTextColor(0x00112233); }, 2, 0x112233FF},
      {"BoldAgain", [](auto& c) { return c.SetTextBoldAgain(1); }, 208, 1},
      {"ItalicAgain", [](auto& c) { return c.SetTextItalicAgain(1); }, 200, 1},
      {"UnderlineAgain", [](auto& c) { return c.SetTextUnderlineAgain(0); }, 203, 0},
      {"AlignmentAgain", [](auto& c) { return c.SetTextAlignmentAgain(2); }, 8, 2},
      {"FontSizeAgain", [](auto& c) { return c.SetTextFontSizeAgain(-3); }, 4, kMinusThree},
  };
  // An edited text is used because its message carries the full 64-bit value; the stored path
  // would cut -3 down to 32 bits.
  SelectText(/*edited=*/true);
  for (const Case& c : cases) {
    editor_.messages.clear();
    EXPECT_EQ(c.call(controller_), 0u) << c.name;
    ASSERT_EQ(editor_.messages.size(), 1u) << c.name;
    EXPECT_EQ(editor_.messages[0].a, c.kind) << c.name;
    EXPECT_EQ(editor_.messages[0].b, c.value) << c.name;
  }
}

// The setters return 0 in these cases too, the same as on success, so the empty message list is
// what shows that nothing was sent.
TEST_F(AnnoWBControllerTextStyleTest, WithoutTextSelectionOrObserverNothingIsSent) {
  EXPECT_EQ(controller_.SetTextBold(1), 0u);  // nothing selected
  Select(std::make_shared<FakeFormatDrawable<CDCObjScribble>>(kScribble));
  EXPECT_EQ(controller_.SetTextBold(1), 0u);  // no text-bearing drawable
  SelectText(/*edited=*/true);
  controller_.ClearObserver();
  EXPECT_EQ(controller_.SetTextBold(1), 0u);
  EXPECT_TRUE(editor_.messages.empty());
}

TEST_F(AnnoWBControllerTextStyleTest, SetTextStyleTurnsTheTypedValueIntoTheKindsValue) {
  struct Case {
    uint32_t kind;
    uint32_t value_type;
    uint64_t value;
    uint64_t sent;
  };
  // The value type decides how the value is read, and a type that does not suit the kind gives 0;
  // the message is still sent. For kind 2 that 0 still gets its opaque alpha, giving 0xFF. For
  // kind 3 a nonzero colour gets alpha 0xC8, while 0 stays 0 and so means no background.
  const Case cases[] = {
      {3, 9, 0, 0},                          // no background
      {3, 9, 0x112233, 0x112233C8},          // a translucent background
      {3, 5, 0x112233, 0},
      {2, 5, 0x112233, 0xFF},                // opaque black
      {2, 9, 0x112233, 0x112233FF},
      {208, 2, 0x101, 1},                    // the low byte
      {200, 5, 1, 0},
      {4, 5, 0xFFFFFFFF, ~uint64_t{0}},      // sign-extended
      {9, 5, 7, 7},
      {4, 2, 12, 0},
      {5, 13, 0x123456789ABCDEF0, 0x123456789ABCDEF0},
      {5, 5, 3, 0},
      {1, 2, 5, 0},
      {209, 2, 1, 0},
  };
  SelectText(/*edited=*/true);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << ", " << c.value_type << ", " << c.value);
    editor_.messages.clear();
    EXPECT_EQ(controller_.SetTextStyle(c.kind, c.value_type, c.value), 0u);
    ASSERT_EQ(editor_.messages.size(), 1u);
    EXPECT_EQ(editor_.messages[0].a, c.kind);
    EXPECT_EQ(editor_.messages[0].b, c.sent);
  }
  // None of the kinds above is 0, the one that also notifies the bundle.
  EXPECT_TRUE(NoticeCalls().empty());
}

TEST_F(AnnoWBControllerTextStyleTest, TheStoredTextTakesTheLow32Bits) {
  SelectText(/*edited=*/false);
  // For an edited text this input is widened to 64 one bits. Here the value sits in a 32-bit half
  // of the pair, so 0xFFFFFFFF remains, which is still -1 when read as signed.
  EXPECT_EQ(controller_.SetTextStyle(4, 5, 0xFFFFFFFF), 0u);
  ASSERT_EQ(editor_.messages.size(), 1u);
  EXPECT_EQ(editor_.messages[0].code, kSyncMsgStyleWholeText);
  EXPECT_EQ(editor_.messages[0].pair, (std::array<uint32_t, 2>{4, 0xFFFFFFFF}));
}

TEST_F(AnnoWBControllerTextStyleTest, ClearingStylesAlsoTellsTheBundle) {
  SelectText(/*edited=*/true);
  // Kind 0 ignores the value given: 1 goes in and 0 reaches the editor. The notice to the main
  // part comes on top of the editor's message and does not replace it.
  EXPECT_EQ(controller_.SetTextStyle(0, 2, 1), 0u);
  ASSERT_EQ(editor_.messages.size(), 1u);
  EXPECT_EQ(editor_.messages[0].b, 0u);
  const auto calls = NoticeCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].op, kWBMainNotice);
  EXPECT_EQ(calls[0].args, (std::vector<uint64_t>{6, 0, 0}));
}

// ---- The style record of a stored text -----------------------------------------------------------

TEST_F(AnnoWBControllerTextStyleTest, RunsAgreeingAreReportedAndDifferingSizesAreMixed) {
  SelectText(/*edited=*/false);
  StoreText(/*automatic_size=*/false,
            {TextRun("Hello", kBold, 12, 0x11223344, 0x55667788),
             TextRun("World", kBold | kItalic, 14, 0x11223344, 0x55667788)},
            1, 7);
  // Bold is set in both runs and reported as 1; italic is set in one and reported as 0. Sizes 12
  // and 14 differ, giving -1. Text colour 0x11223344 becomes 0x44112233, whose little-endian bytes
  // are 33 22 11 44. Background 0x55667788 loses its own alpha and becomes 0xFF556677.
  const Bytes expected = {0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,   // styles, size -1
                          0x33, 0x22, 0x11, 0x44, 0x77, 0x66, 0x55, 0xFF,   // colours
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,   // list, alignment
                          0x01, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00};  // the state's values
  EXPECT_EQ(StyleOf(Bytes{}), expected);
}

TEST_F(AnnoWBControllerTextStyleTest, OneRunOnlyTouchesTheStateValuesAndBackgroundAlpha) {
  SelectText(/*edited=*/false);
  StoreText(/*automatic_size=*/false, {TextRun("Hello", kBold, 12, 0x11223344, 0x55667788)}, 1, 7);
  Bytes expected = Pattern();
  // Byte 15 is the top byte of the little-endian background colour, so 0x4F4E4D4C becomes
  // 0xFF4E4D4C. With a single run the run's own bold, size and colours are not written.
  expected[15] = 0xFF;
  const Bytes values = {0x01, 0, 0, 0, 0x07, 0, 0, 0};
  std::copy(values.begin(), values.begin() + 8, expected.begin() + 24);
  EXPECT_EQ(StyleOf(Pattern()), expected);
}

TEST_F(AnnoWBControllerTextStyleTest, ParagraphRunsGiveListAndAlignmentUnlessTheyDiffer) {
  SelectText(/*edited=*/false);
  StoreText(/*automatic_size=*/true,
            {TextRun("A", kBold, 12, 0x11223344, 0), Paragraph(1, 2), TextRun("", 0, 30, 0, 0),
             TextRun("B", kBold, 20, 0x55667788, 0), Paragraph(1, 3)},
            2, 0);
  const AnnoWBTextStyleRecord record = RecordOf(StyleOf(Pattern()));
  const AnnoWBTextStyleRecord before = RecordOf(Pattern());
  EXPECT_EQ(record.bold, 1);  // the empty run does not count
  EXPECT_EQ(record.italic, 0);
  // Automatic size wins over the mixed marker: sizes 12 and 20 differ and would otherwise give -1.
  EXPECT_EQ(record.font_size, 0);  // automatic size
  EXPECT_EQ(record.text_colour, before.text_colour);  // mixed: kept
  EXPECT_EQ(record.background_colour, 0xFF000000u);
  EXPECT_EQ(record.list_type, 1u);
  EXPECT_EQ(record.alignment, before.alignment);  // mixed: kept
  EXPECT_EQ(record.vertical_alignment, 2u);
  EXPECT_EQ(record.extra_value, 0u);
}

// A peer's font size is any float (this client never stores one that is not positive): it
// reaches the record clamped to the record's range, NaN as 0.
TEST_F(AnnoWBControllerTextStyleTest, APeersFontSizeIsClampedToTheRecordsRange) {
  struct Case {
    float size;
    int32_t reported;
  };
  // Fractions are cut towards zero, so -3.5 gives -3 and not -4. Converting a float outside the
  // int32_t range, or NaN, is undefined behaviour in C++, so the range has to be checked before
  // the cast.
  const Case cases[] = {{12.75f, 12},
                        {-3.5f, -3},
                        {1e20f, std::numeric_limits<int32_t>::max()},
                        {-1e20f, std::numeric_limits<int32_t>::min()},
                        {std::numeric_limits<float>::quiet_NaN(), 0},
                        {std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    SelectText(/*edited=*/false);
    // Commits a text with size 1 first. No case expects 1, so a stale read of this state instead
    // of the attributes stored below would fail.
    StoreText(/*automatic_size=*/false, {TextRun("a", 0, 1, 0, 0), TextRun("b", 0, 1, 0, 0)});
    // The runs as a peer's attribute tree carries them: one character run of that size, and a
    // paragraph run.
    wbsdk::data::AttrUnion root;
    root.id = wbsdk::data::WBTextNode::kRoot;
    root.type = static_cast<uint32_t>(wbsdk::data::WBAttrDataType::kAttrUnion_t);
    auto run = std::make_shared<wbsdk::data::AttrUnion>(
        wbsdk::data::EncodeTextRun(TextRun("a", 0, 0, 0, 0)));
    // The size goes in as a hand-built float node and not through EncodeTextRun, so that values
    // such as NaN reach the reader exactly as given.
    auto size = std::make_shared<wbsdk::data::AttrUnion>();
    size->id = wbsdk::data::WBTextNode::kFontSize;
    size->type = static_cast<uint32_t>(wbsdk::data::WBAttrDataType::kFloat_t);
    size->value = std::make_shared<wbsdk::data::WBFloatAttr>(c.size);
    run->children.push_back(size);
    // The paragraph run is needed: a text of one run leaves the record's font size untouched, so
    // the character run alone would report nothing.
    root.children = {run, std::make_shared<wbsdk::data::AttrUnion>(
                              wbsdk::data::EncodeTextRun(Paragraph(0, 0)))};
    // Replaces the whole tree under the root key directly, as an arriving attribute would, without
    // going through CommitTextAttrs.
    text_data_->StoreAttribute(wbsdk::data::WBTextNode::kRoot,
                               std::make_shared<wbsdk::data::WBAttrUnionAttr>(root));
    EXPECT_EQ(RecordOf(StyleOf(Bytes{})).font_size, c.reported);
  }
}

// ---- The style record while the text is edited ---------------------------------------------------

TEST_F(AnnoWBControllerTextStyleTest, TheEditorsColoursAreTurnedForTheBundle) {
  struct Case {
    uint32_t text;
    uint32_t background;
    uint32_t text_reported;
    uint32_t background_reported;
  };
  // The text colour is rotated right by 8 bits, 0x11223344 to 0x44112233, with two values passed
  // through: 0, and 0xFF252A30, which already has alpha on top and would otherwise turn into
  // 0x30FF252A. The background drops its low byte and gets 0xFF on top, so even 0 becomes
  // 0xFF000000.
  const Case cases[] = {{0x11223344, 0, 0x44112233, 0xFF000000},
                        {0xFF252A30, 0x55667788, 0xFF252A30, 0xFF556677},  // the default colour
                        {0, 0x55667700, 0, 0xFF556677}};
  SelectText(/*edited=*/true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    editor_.messages.clear();
    AnnoWBTextStyleRecord* filled = nullptr;
    // The lambda refers to locals of this loop pass, so it must not be called once the pass is
    // over; the next pass installs its own.
    editor_.fill = [&](AnnoWBTextStyleRecord& record) {
      filled = &record;
      record.text_colour = c.text;
      record.background_colour = c.background;
    };
    AnnoWBTextStyleRecord record;
    AnnoWBTextStyleRecord* pointer = &record;
    controller_.GetTextStyle(0, &pointer);
    ASSERT_EQ(editor_.messages.size(), 1u);
    EXPECT_EQ(editor_.messages[0].code, kSyncMsgReadEditorStyles);
    // The editor has to be given the caller's own record and not a temporary one.
    EXPECT_EQ(filled, &record);
    EXPECT_EQ(record.text_colour, c.text_reported);
    EXPECT_EQ(record.background_colour, c.background_reported);
  }
}

TEST_F(AnnoWBControllerTextStyleTest, OtherSelectorsAndKindsLeaveTheRecordAlone) {
  SelectText(/*edited=*/false);
  // Two agreeing runs would fill most of the record under selector 0, so an unchanged pattern
  // shows that the selector stopped it.
  StoreText(false, {TextRun("a", kBold, 12, 1, 2), TextRun("b", kBold, 12, 1, 2)});
  EXPECT_EQ(StyleOf(Pattern(), /*selector=*/1), Pattern());

  // Both conditions are tried apart, over the same stored text: first a line, whose kind bears no
  // text, then a drawable with a shape's kind but the wrong class. The record is filled only when
  // kind and class both fit.
  Select(std::make_shared<FakeFormatDrawable<CDCObjLine>>(2, text_data_));
  EXPECT_EQ(StyleOf(Pattern()), Pattern());
  Select(std::make_shared<FakeFormatDrawable<CDCObjScribble>>(kShape, text_data_));
  EXPECT_EQ(StyleOf(Pattern()), Pattern());  // of a shape's kind but no text-bearing drawable
  EXPECT_TRUE(editor_.messages.empty());
}

TEST_F(AnnoWBControllerTextStyleTest, ANullRecordOrAddressIsNotTouched) {
  // An edited text is selected because that path would pass the record on to the editor. Both
  // levels of pointer are checked before any message goes out.
  SelectText(/*edited=*/true);
  controller_.GetTextStyle(0, nullptr);
  AnnoWBTextStyleRecord* none = nullptr;
  controller_.GetTextStyle(0, &none);
  EXPECT_EQ(none, nullptr);
  EXPECT_TRUE(editor_.messages.empty());
}

// ---- The editor's messages -----------------------------------------------------------------------

TEST_F(AnnoWBControllerTextStyleTest, TheEditorsStyleChangeIsToldToTheBundle) {
  controller_.OnSyncMsg(kSyncMsgEditorSelectionChanged, 0, 0);
  const auto calls = NoticeCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].op, kWBMainNotice);
  // The same notice that clearing the styles sends.
  EXPECT_EQ(calls[0].args, (std::vector<uint64_t>{6, 0, 0}));
  bridge_.calls.clear();
  controller_.OnSyncMsg(1, 0, 0);
  controller_.OnSyncMsg(kSyncMsgEditingBegan, 0, 0);  // no object
  const std::shared_ptr<CDCObj> empty;
  // The message's word is the address of a shared_ptr, so there are two ways to have no object: a
  // zero word, as above, and the address of an empty pointer, as here.
  controller_.OnSyncMsg(kSyncMsgEditingBegan, AnnoWBBridgeWord(&empty), 0);
  EXPECT_TRUE(NoticeCalls().empty());
  EXPECT_TRUE(bridge_.CallsTo(AnnoWBBridgePart::kObjectPanel).empty());
}

}  // namespace
}  // namespace wb_controller_test

namespace dc_view_test {
namespace {

constexpr uint32_t kPanelPart = static_cast<uint32_t>(AnnoWBBridgePart::kObjectPanel);

// Uses a full view with its own controller, because placing the panel needs the view's scale and
// offset, which the plain controller fixture does not have.
class AnnoWBControllerEditingPanelTest : public DCViewTest {
 protected:
  void SetUp() override {
    DCViewTest::SetUp();
    Build();
    ConnectBridge();
    View().Controller().SetObserver(&View());  // as opening the bridge links them
    // Tells the fake bridge that argument 0 of this operation is a rectangle, so that its four
    // floats are kept with the call and can be compared.
    bridge_.MarkRect(kPanelPart, kWBPanelTextEditing, 0);
  }
};

// The text-editing panel goes where the view shows the object: scaled by the view's scale and
// moved by its offset.
TEST_F(AnnoWBControllerEditingPanelTest, EditingPanelGoesBesideTheObjectInTheView) {
  ASSERT_EQ(SeeAt(2.0f, 10, 20), 0u);
  ASSERT_EQ(View().ViewState().scale, 2.0f);
  auto text = std::make_shared<wb_controller_test::FakeFormatDrawable<CDCObjText>>(3);
  text->bounds = {0, 0, 50, 40};
  // The message carries the address of a shared_ptr to the base class, so a pointer of the derived
  // type cannot be passed in its place. This local has to outlive the call.
  const std::shared_ptr<CDCObj> edited = text;
  View().Controller().OnSyncMsg(kSyncMsgEditingBegan, AnnoWBBridgeWord(&edited), 0);
  const auto calls = bridge_.CallsTo(kPanelPart);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].op, static_cast<uint32_t>(kWBPanelTextEditing));
  ASSERT_EQ(calls[0].rects.size(), 1u);
  // Bounds {0, 0, 50, 40} at scale 2 with offset (10, 20): left 0*2+10 = 10, top 0*2+20 = 20,
  // right 50*2+10 = 110, bottom 40*2+20 = 100.
  EXPECT_EQ(calls[0].rects[0].second, (std::array<float, 4>{10, 20, 110, 100}));
}

TEST_F(AnnoWBControllerEditingPanelTest, WithoutPanelOrObserverNothingIsShown) {
  auto text = std::make_shared<wb_controller_test::FakeFormatDrawable<CDCObjText>>(3);
  const std::shared_ptr<CDCObj> edited = text;
  bridge_.SetAvailable(AnnoWBBridgePart::kObjectPanel, false);
  View().Controller().OnSyncMsg(kSyncMsgEditingBegan, AnnoWBBridgeWord(&edited), 0);
  // The panel is made available again before the observer is cleared, so each attempt lacks
  // exactly one of the two things it needs.
  bridge_.SetAvailable(AnnoWBBridgePart::kObjectPanel, true);
  View().Controller().ClearObserver();
  View().Controller().OnSyncMsg(kSyncMsgEditingBegan, AnnoWBBridgeWord(&edited), 0);
  EXPECT_TRUE(bridge_.CallsTo(kPanelPart).empty());
}

}  // namespace
}  // namespace dc_view_test
