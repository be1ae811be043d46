// The inline editor's view: the initial frames, the height refit, the handle codes and the
// drags they start, Esc, and the conversion of its contents into a one-range text frame with
// the font's size and face name held to what the record carries.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "anno/text/anno_text_frame.h"
#include "engine/anno_ref_ptr.h"
#include "platform/mac/anno_text_input_view.h"
#include "port/text/font.h"
#include "port/ui/key_codes.h"
#include "tests/platform/mac/text_input_fixtures.h"

namespace {

using anno_text_input_test::CanvasTest;
using anno_text_input_test::ToolFormat;
using port::gfx::Point;
using port::gfx::Rect;
using port::ui::Event;
using port::ui::EventType;

TEST(TextInputViewFrame, FreeTextBoxFrameFollowsTheClickAndStaysOnTheCanvas) {
  struct Case {
    const char* name;
    double line_height, x, y, bounds_width, bounds_height;
    Rect expected;
  };
  // Origins are rounded by adding 0.5 and truncating, sizes by adding 1.5. For a line of 30.4 at
  // (10.4, 50) the top is 50 - 15.2 = 34.8, giving 35; the width is 8 * 30.4 + 1.5 = 244.7, giving
  // 244; the height is 31.9, giving 31.
  const std::vector<Case> cases = {
      // 8 lines wide, centred on the click vertically; sizes rounded up by 1.5.
      {"plain", 40, 100, 100, 1000, 800, {100, 80, 321, 41}},
      // Too wide for what is left: the rest of the canvas, but never narrower than high.
      {"right edge, narrow", 40, 970, 100, 1000, 800, {960, 80, 41, 41}},
      {"right edge, wide", 40, 900, 100, 1000, 800, {900, 80, 101, 41}},
      // Never above the top, never below the bottom.
      {"top", 40, 100, 10, 1000, 800, {100, 0, 321, 41}},
      {"bottom", 40, 100, 790, 1000, 800, {100, 760, 321, 41}},
      {"fractions", 30.4, 10.4, 50, 1000, 800, {10, 35, 244, 31}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CAnnoTextInputView::CalculateInitialFrame(c.line_height, c.x, c.y, c.bounds_width,
                                                        c.bounds_height),
              c.expected)
        << c.name;
  }
}

TEST(TextInputViewFrame, ShapeTextIsCentredOnTheShape) {
  // The shape is given as x, y, width and height. A line of 40 in a height of 100 leaves 30 above
  // it, so the top is 200 + 30 = 230; the width is the shape's 300 + 1.5, cut to 301.
  EXPECT_EQ(CAnnoTextInputView::CalculateInitialFrameForShape(40, {100, 200, 300, 100}),
            (Rect{100, 230, 301, 41}));
  // Truncation runs toward zero: a top of -5 + 0.5 becomes -4.
  EXPECT_EQ(CAnnoTextInputView::CalculateInitialFrameForShape(30, {10.2, 0, 50.2, 20}),
            (Rect{10, -4, 51, 31}));
}

class TextInputViewTest : public CanvasTest {
 protected:
  std::shared_ptr<CAnnoTextInputView> ToolView(double scale = 1, tagAnnoPointF offset = {0, 0},
                                               Point click = {100, 100}) {
    // The format lives only until this helper returns, so the view has to take what it needs from
    // the descriptor during the call.
    const tagAnnoToolFormat format = ToolFormat();
    // The click passes as the origin of a rectangle. Its size of 100 by 1 plays no part in the
    // result, which follows from the line height and the canvas bounds.
    auto view = CAnnoTextInputView::InitWithToolFrame({click.x, click.y, 100, 1},
                                                      canvas_->bounds(), &format.font.descriptor,
                                                      scale, offset);
    // A null view is handed back without being added, so each test asserts the result before using
    // it.
    if (view) canvas_->add_subview(view);
    return view;
  }
  std::shared_ptr<CAnnoTextInputView> ShapeView(const Rect& shape) {
    const tagAnnoToolFormat format = ToolFormat();
    auto view =
        CAnnoTextInputView::InitWithShapeFrame(shape, &format.font.descriptor, 1, {0, 0});
    if (view) canvas_->add_subview(view);
    return view;
  }

  // Each call fills a new frame, so converting twice gives two independent results. The check
  // inside is an EXPECT because ASSERT cannot be used in a function that returns a value.
  CAnnoRefPtr<CAnnoTextFrame> Converted(CAnnoTextInputView& view) {
    CAnnoRefPtr<CAnnoTextFrame> frame = MakeAnnoRef<CAnnoTextFrame>();
    EXPECT_EQ(view.GetAnnoTextFrame(frame.Get()), 0);
    return frame;
  }

  // A pointer event at a point of the canvas view.
  Event Pointer(EventType type, Point in_canvas) {
    Event event;
    event.type = type;
    // Events carry window coordinates, so the canvas point is converted here and the tests can
    // reckon in canvas points.
    event.location_in_window = InWindow(in_canvas);
    event.click_count = 1;
    return event;
  }
  // The events go straight to the view without the window's hit testing, and the whole distance
  // comes in one dragged event. The starting point decides which handle is taken, or whether the
  // box moves.
  void Drag(CAnnoTextInputView& view, Point from, Point to) {
    view.mouse_down(Pointer(EventType::kLeftMouseDown, from));
    view.mouse_dragged(Pointer(EventType::kLeftMouseDragged, to));
    view.mouse_up(Pointer(EventType::kLeftMouseUp, to));
  }
};

TEST_F(TextInputViewTest, ToolViewIsScaledFromThePageFrame) {
  const tagAnnoToolFormat format = ToolFormat();
  const double line = CAnnoTextInputView::LineHeightForFont(format.font.descriptor);
  // The line height includes the inset above and below the text, so it has to exceed twice the
  // inset.
  EXPECT_GT(line, 2 * CAnnoTextInputView::kTextInset);
  // Offset (10, 20) at scale 2 moves the click by (5, 10) page points; the canvas is 400 x 300
  // page points.
  auto view = ToolView(2, {10, 20}, {100, 50});
  ASSERT_NE(view, nullptr);
  // The click in page points is 100 + 10 / 2 = 105 and 50 + 20 / 2 = 60.
  const Rect page = CAnnoTextInputView::CalculateInitialFrame(line, 105, 60, 400, 300);
  // The frame is the page rectangle times the scale and nothing more: the offset already went into
  // the click and must not be added again.
  EXPECT_EQ(view->frame(), (Rect{page.x * 2, page.y * 2, page.width * 2, page.height * 2}));
  // The content keeps page points while the frame is scaled, so layout inside the view does not
  // depend on the zoom.
  EXPECT_EQ(view->content_bounds(), (Rect{0, 0, page.width, page.height}));
  EXPECT_EQ(view->minimal_text_frame_size_when_resizing().width, page.height * 2);
  EXPECT_FALSE(view->shape_editing_mode());
  EXPECT_EQ(view->alignment(), port::text::TextAlignment::kLeft);
  EXPECT_EQ(view->font().point_size(), 20);
  EXPECT_EQ(view->font_family_name(), u"DejaVu Sans");
}

TEST_F(TextInputViewTest, MissingFormatOrUnusableScaleMakesNoView) {
  EXPECT_EQ(CAnnoTextInputView::InitWithToolFrame({0, 0, 100, 1}, canvas_->bounds(), nullptr, 1,
                                                  {0, 0}),
            nullptr);
  const tagAnnoToolFormat format = ToolFormat();
  // 1e-7 is neither zero nor negative but still too small to divide by usefully, so testing
  // against zero alone would not be enough. NaN and infinity are refused as well.
  for (const double scale : {0.0, 1e-7, std::nan(""), HUGE_VAL}) {
    EXPECT_EQ(CAnnoTextInputView::InitWithToolFrame({0, 0, 100, 1}, canvas_->bounds(),
                                                    &format.font.descriptor, scale, {0, 0}),
              nullptr)
        << scale;
    EXPECT_EQ(CAnnoTextInputView::InitWithShapeFrame({0, 0, 100, 100}, &format.font.descriptor,
                                                     scale, {0, 0}),
              nullptr)
        << scale;
  }
  EXPECT_EQ(CAnnoTextInputView::InitWithShapeFrameFromTextbox({0, 0, 100, 100}, nullptr, 1,
                                                              {0, 0}),
            nullptr);
  // This frame has no range and therefore no font to open the editor with.
  const CAnnoRefPtr<CAnnoTextFrame> no_range = MakeAnnoRef<CAnnoTextFrame>();
  EXPECT_EQ(CAnnoTextInputView::InitWithShapeFrameFromAutoShape({0, 0, 100, 100}, no_range.Get(),
                                                                1, {0, 0}),
            nullptr);
}

TEST_F(TextInputViewTest, HandleCodesByPosition) {
  auto view = ToolView();
  ASSERT_NE(view, nullptr);
  // A fixed 200 by 60 box gives the points below a known place, whatever the font's line height.
  ASSERT_TRUE(view->set_frame({0, 0, 200, 60}));
  struct Case {
    Point point;
    int code;
  };
  // The handles count clockwise from the top left corner: 2, 3, 4 along the top, 5 on the right,
  // 6, 7, 8 back along the bottom, 9 on the left. The rest of the border band gives 10 and the
  // inside 0. The band is 10 points deep: (10, 10) is still the corner, while (11, 30) is already
  // inside.
  const std::vector<Case> cases = {
      {{0, 0}, 2},    {{10, 10}, 2},   {{5, 30}, 9},    {{5, 55}, 8},   {{5, 20}, 10},
      {{100, 5}, 3},  {{100, 55}, 7},  {{100, 30}, 0},  {{195, 5}, 4},  {{195, 30}, 5},
      {{195, 58}, 6}, {{195, 20}, 10}, {{50, 5}, 10},   {{50, 57}, 10}, {{50, 30}, 0},
      {{95, 11}, 0},  {{11, 30}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(view->GetMouseDownHitPos(c.point), c.code) << c.point.x << ", " << c.point.y;
  }
}

TEST_F(TextInputViewTest, ASecondLineGrowsTheFreeBoxDownwards) {
  auto view = ToolView();
  ASSERT_NE(view, nullptr);
  view->set_string(u"one");
  view->TextDidChange();
  // The baseline is taken after a refit, so two fitted heights are compared and not the initial
  // frame with a fitted one.
  const Rect one = view->frame();
  view->set_string(u"one\ntwo");
  view->TextDidChange();
  EXPECT_EQ(view->frame().y, one.y);
  EXPECT_GT(view->frame().height, one.height);
  // The lower limit for resizing grows with the text, so a later drag cannot make the box shorter
  // than its two lines.
  EXPECT_EQ(view->minimal_text_frame_size_when_resizing().height, view->frame().height);
}

TEST_F(TextInputViewTest, ASecondLineGrowsShapeTextByEqualHalves) {
  auto view = ShapeView({100, 100, 300, 200});
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->shape_editing_mode());
  EXPECT_EQ(view->alignment(), port::text::TextAlignment::kCenter);
  view->set_string(u"one");
  view->TextDidChange();
  const Rect one = view->frame();
  view->set_string(u"one\ntwo");
  view->TextDidChange();
  const Rect two = view->frame();
  EXPECT_GT(two.height, one.height);
  // The top moves up by half of the growth and the bottom down by the other half. Rounding to
  // whole points may shift the centre, hence the tolerance.
  EXPECT_NEAR(two.y + two.height / 2, one.y + one.height / 2, 1.0);
}

TEST_F(TextInputViewTest, DragsResizeDownToTheMinimalWidthAndMoveOnTheBorder) {
  auto view = ToolView(1, {0, 0}, {100, 100});
  ASSERT_NE(view, nullptr);
  const Rect start = view->frame();
  const double min_width = view->minimal_text_frame_size_when_resizing().width;
  // There must be room to shrink, or a drag that did nothing would satisfy the checks on the
  // minimal width.
  ASSERT_GT(start.width, min_width + 50);
  const double middle_y = start.y + start.height / 2;
  // The right-middle handle dragged far to the left stops at the minimal width.
  Drag(*view, {start.max_x() - 3, middle_y}, {start.x - 500, middle_y});
  EXPECT_EQ(view->frame().x, start.x);
  EXPECT_EQ(view->frame().width, min_width);
  // The left-middle handle likewise, keeping the right edge where it is.
  const Rect narrow = view->frame();
  // The first drag left the box at its minimum, so the starting frame is put back before the other
  // side is tried.
  ASSERT_TRUE(view->set_frame(start));
  Drag(*view, {start.x + 3, middle_y}, {start.max_x() + 500, middle_y});
  EXPECT_EQ(view->frame().width, min_width);
  // When the left handle stops at the limit, x has to be worked out from the fixed right edge;
  // moving x by the full drag would push the box along.
  EXPECT_EQ(view->frame().max_x(), start.max_x());
  EXPECT_NE(view->frame().x, narrow.x);
  // Anywhere else on the border band: a move, no resize.
  ASSERT_TRUE(view->set_frame(start));
  // 60 points along the top edge is past the corner handle and short of the middle one, so this is
  // the code 10 zone. The box moves by the pointer's way: 90 - 60 = 30 and 23 - 3 = 20.
  Drag(*view, {start.x + 60, start.y + 3}, {start.x + 90, start.y + 23});
  EXPECT_EQ(view->frame().x, start.x + 30);
  EXPECT_EQ(view->frame().y, start.y + 20);
  EXPECT_EQ(view->frame().width, start.width);
}

// Asks for Esc; counts.
class EscDelegate final : public CAnnoTextInputViewDelegate {
 public:
  // The count lets the test tell one call from none or from several.
  int32_t KeyEscDidClick() override {
    ++escapes;
    return 0;
  }
  int escapes = 0;
};

TEST_F(TextInputViewTest, EscGoesToTheDelegateAndTypesNothing) {
  auto view = ToolView();
  ASSERT_NE(view, nullptr);
  EscDelegate delegate;
  view->SetInputDelegate(&delegate);
  Event esc;
  esc.type = EventType::kKeyDown;
  esc.key_code = port::ui::kVirtualKeyEscape;
  // The event carries the escape character as well, so a view that passed the key on as text would
  // show it in the string below.
  esc.characters = "\x1b";
  view->key_down(esc);
  EXPECT_EQ(delegate.escapes, 1);
  EXPECT_TRUE(view->string().empty());
  // The delegate is declared after the view and so goes out of scope first; the view is taken down
  // while both still exist.
  view->Destroy();
  EXPECT_EQ(view->superview(), nullptr);
  EXPECT_EQ(view->delegate(), nullptr);
}

TEST_F(TextInputViewTest, ContentsBecomeOneRangeWithTheFrameFlags) {
  auto view = ToolView(2, {10, 20}, {100, 50});
  ASSERT_NE(view, nullptr);
  view->insert_text(u"Hi");
  view->TextDidChange();
  const CAnnoRefPtr<CAnnoTextFrame> frame = Converted(*view);
  const tagAnnoTextFrame& record = frame->Record();
  // The four flag bytes are copied into vectors because arrays decay to pointers, and comparing
  // those would compare addresses.
  EXPECT_EQ(std::vector<uint8_t>(record.text_flags, record.text_flags + 4),
            (std::vector<uint8_t>{1, 1, 1, 1}));
  EXPECT_EQ(record.frame_value, 0);
  EXPECT_EQ(record.shape_text, 0);
  // Inset 10 plus the line's padding 5 on the left and right; inset 10 on top.
  EXPECT_FLOAT_EQ(record.margin_left, 15);
  EXPECT_FLOAT_EQ(record.margin_top, 10);
  EXPECT_FLOAT_EQ(record.margin_right, 15);
  const Rect used = view->used_rect();
  const Rect bounds = view->content_bounds();
  // The bottom margin is whatever the used text leaves of the box after the top inset, so it
  // shrinks as lines are added.
  EXPECT_FLOAT_EQ(record.margin_bottom, static_cast<float>(bounds.height - 10 - used.height));
  // The frame in page points: its origin less the offset, over the scale.
  const Rect f = view->frame();
  // The click at 100 became page x 105 and frame x 210, and (210 - 10) / 2 leads back to 100.
  const double left = (f.x - 10) / 2;
  const double top = (f.y - 20) / 2;
  EXPECT_EQ(record.rect.left, std::lround(left));
  EXPECT_EQ(record.rect.top, std::lround(top));
  // The right edge is rounded as a sum. Rounding left and width separately could put it one unit
  // off.
  EXPECT_EQ(record.rect.right, std::lround(left + f.width / 2));
  EXPECT_EQ(record.rect.bottom, std::lround(top + f.height / 2));
  EXPECT_EQ(frame->Bounds().left, record.rect.left);
  EXPECT_EQ(frame->Bounds().bottom, record.rect.bottom);

  ASSERT_EQ(frame->Ranges().size(), 1u);
  const CAnnoTextRange& range = frame->Ranges()[0];
  EXPECT_EQ(range.Text(), u"Hi");
  EXPECT_EQ(range.TextLength(), 2u);
  EXPECT_EQ(range.Record().short_value, 1);
  EXPECT_EQ(range.Record().int_value, 0);
  // The range's rectangle is relative to the box, unlike the frame's: it starts at inset 10 plus
  // padding 5.
  EXPECT_EQ(range.Record().rect.left, 15);
  EXPECT_EQ(range.Record().rect.top, 10);
  // The width is the content width less the inset of 10 on both sides.
  EXPECT_EQ(range.Record().rect.right, std::lround(15 + bounds.width - 20));
  EXPECT_EQ(range.Record().rect.bottom, std::lround(10 + used.height));
  EXPECT_EQ(range.Paragraph().Record().alignment, kAnnoTextAlignLeft);
  EXPECT_FALSE(range.Paragraph().Record().has_bullet);
  const tagAnnoFontDescriptor& font = range.Font().Record();
  EXPECT_EQ(font.size, 20);
  EXPECT_EQ(font.field12, 0x00302010u);
  EXPECT_FLOAT_EQ(font.field16, 1.0f);
  EXPECT_EQ(font.field24, 0u);
  // The record stores the name as 16-bit units ended by a NUL, so it is read as a char16_t string
  // up to that NUL.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(font.face_name)), u"DejaVu Sans");
  EXPECT_EQ(font.extra_names[0][0], 0);
}

TEST_F(TextInputViewTest, AnEmptyEditorGivesAFrameWithoutText) {
  auto view = ToolView();
  ASSERT_NE(view, nullptr);
  const CAnnoRefPtr<CAnnoTextFrame> frame = Converted(*view);
  EXPECT_FALSE(frame->CarriesText());
  // The box on screen has a width, but without text its rectangle is not written to the record.
  EXPECT_EQ(frame->Record().rect.right, 0);
  // One range is present even without text, so readers may use the first range without a check of
  // their own.
  ASSERT_EQ(frame->Ranges().size(), 1u);
  EXPECT_EQ(frame->Ranges()[0].TextLength(), 0u);
  EXPECT_EQ(view->GetAnnoTextFrame(nullptr), 1);
}

TEST_F(TextInputViewTest, ShapeTextIsMarkedAsSuch) {
  auto view = ShapeView({100, 100, 300, 200});
  ASSERT_NE(view, nullptr);
  view->insert_text(u"x");
  // Both lines convert anew, and neither needs TextDidChange first: the mode and the alignment do
  // not depend on a refit.
  EXPECT_EQ(Converted(*view)->Record().shape_text, 1);
  EXPECT_EQ(Converted(*view)->Ranges()[0].Paragraph().Record().alignment, kAnnoTextAlignCenter);
}

TEST_F(TextInputViewTest, AlignmentCodes) {
  auto view = ToolView();
  ASSERT_NE(view, nullptr);
  // Some text has to be there, since an empty editor converts into a frame that carries none.
  view->insert_text(u"x");
  struct Case {
    port::text::TextAlignment alignment;
    int32_t code;
  };
  // The codes are not consecutive: justified is 3 and natural is 5, so the enum's position cannot
  // stand in for this table.
  const std::vector<Case> cases = {
      {port::text::TextAlignment::kLeft, 0},      {port::text::TextAlignment::kCenter, 1},
      {port::text::TextAlignment::kRight, 2},     {port::text::TextAlignment::kJustified, 3},
      {port::text::TextAlignment::kNatural, 5},
  };
  for (const Case& c : cases) {
    view->set_alignment(c.alignment);
    EXPECT_EQ(Converted(*view)->Ranges()[0].Paragraph().Record().alignment, c.code);
  }
}

// The record keeps the size in a byte: a larger font is written as 255, not modulo 256.
TEST_F(TextInputViewTest, FontSizesBeyondAByteAreWrittenAsTheLargest) {
  auto view = ToolView();
  ASSERT_NE(view, nullptr);
  view->insert_text(u"x");
  struct Case {
    double size;
    uint8_t written;
  };
  // Modulo 256 would turn 300 into 44 and 256 into 0, a size no text can have. Fractions are cut
  // and not rounded: 12.7 becomes 12.
  for (const Case& c : std::vector<Case>{{300, 255}, {256, 255}, {255, 255}, {12.7, 12}}) {
    view->set_font(*port::text::Font::create("DejaVu Sans", c.size));
    EXPECT_EQ(Converted(*view)->Ranges()[0].Font().Record().size, c.written) << c.size;
  }
}

// A face name fills at most 63 units and its NUL; a longer one keeps what fits rather than
// going out empty or without a terminator.
TEST_F(TextInputViewTest, LongFaceNamesAreCutToWhatTheRecordHolds) {
  // 64 units are one more than fits beside the terminator.
  const std::u16string name64(64, u'A');
  const tagAnnoToolFormat format = ToolFormat(20, 0, name64);
  auto view = CAnnoTextInputView::InitWithToolFrame({10, 10, 100, 1}, canvas_->bounds(),
                                                    &format.font.descriptor, 1, {0, 0});
  ASSERT_NE(view, nullptr);
  // The editor itself keeps the full name; it is shortened on the way into the record.
  EXPECT_EQ(view->font_family_name(), name64);
  view->insert_text(u"x");
  const CAnnoRefPtr<CAnnoTextFrame> frame = Converted(*view);
  const tagAnnoFontDescriptor& font = frame->Ranges()[0].Font().Record();
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(font.face_name)),
            std::u16string(63, u'A'));
  EXPECT_EQ(font.face_name[63], 0);
  // A pair cut in half is dropped whole.
  std::u16string paired(62, u'B');
  // 62 units and a pair make 64. A plain cut at 63 would leave the pair's first half at the end,
  // so the name goes back to 62.
  paired += u"\U0001F600";
  const tagAnnoToolFormat pair_format = ToolFormat(20, 0, paired);
  auto pair_view = CAnnoTextInputView::InitWithToolFrame({10, 10, 100, 1}, canvas_->bounds(),
                                                         &pair_format.font.descriptor, 1, {0, 0});
  ASSERT_NE(pair_view, nullptr);
  pair_view->insert_text(u"x");
  const CAnnoRefPtr<CAnnoTextFrame> pair_frame = Converted(*pair_view);
  const tagAnnoFontDescriptor& cut = pair_frame->Ranges()[0].Font().Record();
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(cut.face_name)),
            std::u16string(62, u'B'));
}

TEST_F(TextInputViewTest, ToolFormatChangesFontOnlyForSizeWeightOrItalic) {
  auto view = ToolView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->ApplyToolFormat(nullptr), 1);
  // Another family alone keeps the font.
  tagAnnoToolFormat format = ToolFormat(20, 0x00302010, u"DejaVu Serif");
  // The answer is 0 although the font stays as it was, so 0 means that the format was accepted and
  // not that something changed.
  EXPECT_EQ(view->ApplyToolFormat(&format), 0);
  EXPECT_EQ(view->font().family_name(), "DejaVu Sans");
  // Size and colour change together here. The red checked below shows that the lowest byte of the
  // packed colour is red.
  format = ToolFormat(30, 0x000000FF);
  const double height = view->frame().height;
  EXPECT_EQ(view->ApplyToolFormat(&format), 0);
  EXPECT_EQ(view->font().point_size(), 30);
  // The larger font refits the box at once, with no call to TextDidChange from the test.
  EXPECT_GT(view->frame().height, height);
  EXPECT_EQ(view->text_color(), (port::gfx::Color{1, 0, 0, 1}));
  // Size and colour stay as just applied, so the style bit alone has to bring about the new font.
  format.font.descriptor.field24 = kFontStyleItalic;
  view->ApplyToolFormat(&format);
  EXPECT_TRUE(view->font().is_italic());
}

// Pixels of the typed text are inside the editor's text area, and the dashed border around it.
TEST_F(TextInputViewTest, TypedTextIsDrawnInsideTheBorder) {
  auto view = ToolView();
  ASSERT_NE(view, nullptr);
  view->insert_text(u"HHHH");
  view->TextDidChange();
  // The backing image is read below, so the view has to have drawn first.
  ASSERT_TRUE(view->display());
  const std::optional<port::gfx::Image> image = view->backing_image();
  ASSERT_TRUE(image.has_value());
  const double scale = view->backing_store_scale();
  const Rect used = view->used_rect();
  // used_rect counts from the text area's origin, and the inset of 10 moves it into the view's
  // coordinates.
  const Rect text_area{10 + used.x, 10 + used.y, used.width, used.height};
  int text_pixels = 0;
  int stray = 0;
  for (int row = 0; row < view->backing_pixel_height(); ++row) {
    for (int column = 0; column < view->backing_pixel_width(); ++column) {
      const std::array<uint8_t, 4> bgra = image->pixel_bytes(column, row);
      // Pixels are compared by their centres in points: at a scale of 2, column 0 lies at 0.25.
      const Point p{(column + 0.5) / scale, (row + 0.5) / scale};
      // Dark pixels: the text's colour is near black, the border light blue and handles white.
      const bool dark = bgra[3] > 200 && bgra[0] < 90 && bgra[1] < 90 && bgra[2] < 90;
      if (!dark) continue;
      // One point of slack takes in the soft edges of glyphs that reach slightly past the measured
      // rectangle.
      if (p.x >= text_area.x - 1 && p.x <= text_area.max_x() + 1 && p.y >= text_area.y - 1 &&
          p.y <= text_area.max_y() + 1) {
        ++text_pixels;
      } else {
        ++stray;
      }
    }
  }
  // A loose lower bound, since the exact number of dark pixels depends on how the font is
  // rasterised.
  EXPECT_GT(text_pixels, 20);
  EXPECT_EQ(stray, 0);
  // The border on its top edge, 5 points in: bluish where a dash is on (the stroke straddles
  // two pixel rows, so each is partly covered).
  bool border_seen = false;
  for (const int row : {static_cast<int>(4 * scale), static_cast<int>(5 * scale)}) {
    // The scan runs from 10 to 40 points, past the corner handle, and covers many columns because
    // a single one may fall into a gap between dashes.
    for (int column = static_cast<int>(10 * scale); column < static_cast<int>(40 * scale);
         ++column) {
      const std::array<uint8_t, 4> bgra = image->pixel_bytes(column, row);
      // The alpha limit is low since each row is only partly covered; blue above red tells the
      // border from the white handles.
      if (bgra[3] > 50 && bgra[0] > bgra[2]) border_seen = true;
    }
  }
  EXPECT_TRUE(border_seen);
}

}  // namespace
