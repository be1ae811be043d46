// Sticky notes (colour, upright world transform) and rich-text objects (content, layout
// rectangle, local state, bounds).
#include <gtest/gtest.h>

#include "tests/wbsdk/data/wb_obj_test_support.h"
#include "wbsdk/src/data/wb_obj_note.h"

namespace wbsdk::data::test {
namespace {

using WBObjNoteTest = WBObjTest;

// Reads the raw 64-bit fill. at() throws when the key is missing and the cast result is used
// unchecked, so call this only once a 64-bit fill has been stored.
uint64_t Fill(const CWBElement& element) {
  return AttrDataAs<uint64_t>(element.Attributes().at(WBAttr::kFillColor).get())->value;
}

// The fill attribute is 64 bits wide and the note colour takes its low 32. Writing 0x55667788 over
// 0xAABBCCDD00000001 must give 0xAABBCCDD55667788, so the upper half survives a colour change.
TEST_F(WBObjNoteTest, TheNoteColourIsTheLowHalfOfTheFill) {
  auto note = Make<CWBObjStickyNote>(21);
  EXPECT_EQ(note->SetNoteColor(0x11223344), 0u);
  EXPECT_EQ(Fill(*note), 0x11223344u);
  note->StoreAttribute(WBAttr::kFillColor, std::make_shared<WBUint64Attr>(0xAABBCCDD00000001ull));
  EXPECT_EQ(note->SetNoteColor(0x55667788), 0u);
  EXPECT_EQ(Fill(*note), 0xAABBCCDD55667788ull);
  uint32_t color = 0;
  EXPECT_EQ(note->GetNoteColor(color), 0u);
  EXPECT_EQ(color, 0x55667788u);
}

TEST_F(WBObjNoteTest, AColourThatCannotBeStoredIsReported) {
  auto note = Make<CWBObjStickyNote>(21);
  note->StoreAttribute(WBAttr::kFillColor, nullptr);  // a key without a value takes no update
  doc_->events.clear();
  // A failed store answers 2 and fires nothing, so listeners are not told of a colour that was
  // never written.
  EXPECT_EQ(note->SetNoteColor(0x12345678), 2u);
  EXPECT_TRUE(DocEvents().empty());
  auto bare = Make<CWBObjStickyNote>(22);
  uint32_t color = 9;
  // With no fill at all the read answers 6 and leaves the caller's 9 in place.
  EXPECT_EQ(bare->GetNoteColor(color), 6u);
  EXPECT_EQ(color, 9u);
}

// The group is a quarter turn, so the plain product would turn the note too. Only the position
// goes through the group: x = -1 * 20 = -20 and y = 1 * 10 = 10, while the first four entries stay
// those of the identity.
TEST_F(WBObjNoteTest, ANoteInATurnedGroupStaysUpright) {
  auto group = Make<CWBObjGroup>(20, WBMatrix{0, 1, -1, 0, 0, 0});
  auto note = Make<CWBObjStickyNote>(21, WBMatrix{1, 0, 0, 1, 10, 20}, std::pair{10.f, 10.f},
                                     group.get());
  EXPECT_MATRIX_NEAR(World(*note), {1, 0, 0, 1, -20, 10});

  // A half turn negates both axes. The note's origin (5, 5) lands at x = -5, yet its diagonal
  // stays at +1 instead of turning to -1.
  auto mirror = Make<CWBObjGroup>(30, WBMatrix{-1, 0, 0, -1, 0, 0});
  auto flipped = Make<CWBObjStickyNote>(31, WBMatrix{1, 0, 0, 1, 5, 5}, std::pair{10.f, 10.f},
                                        mirror.get());
  const WBMatrix m = World(*flipped);
  EXPECT_NEAR(m[0], 1, 1e-5);
  EXPECT_NEAR(m[3], 1, 1e-5);
  EXPECT_NEAR(m[4], -5, 1e-5);

  // On the page a note keeps its own rotation.
  auto own = Make<CWBObjStickyNote>(41, WBMatrix{0, 1, -1, 0, 3, 4});
  EXPECT_MATRIX_NEAR(World(*own), {0, 1, -1, 0, 3, 4});
  // Without a matrix of its own the note has no world transform to straighten, and the call
  // answers 3.
  auto none = Make<CWBObjStickyNote>(42, std::nullopt);
  WBMatrix out = kWBIdentity;
  EXPECT_EQ(none->GetWorldTransform(out), 3u);
}

TEST_F(WBObjNoteTest, TheNoteAnswersItsFaces) {
  auto note = Make<CWBObjStickyNote>(21);
  // The casts give the address of that particular base inside the note, so these checks fail if a
  // query hands out a pointer to the wrong face.
  EXPECT_EQ(note->QueryStickyNote().get(), static_cast<IWBObjStickyNote*>(note.get()));
  EXPECT_EQ(note->QueryText().get(), static_cast<IWBObjText*>(note.get()));
  EXPECT_FALSE(note->QueryShape());
  IWBObjStickyNote& face = *note;
  EXPECT_EQ(face.SetText("hello"), 0u);
  std::string text;
  // The text goes in through the note interface and is read by a call qualified with the base
  // class, which shows that both work on the same stored text.
  EXPECT_EQ(note->CWBObj::GetText(text), 0u);
  EXPECT_EQ(text, "hello");
}

TEST_F(WBObjNoteTest, RichTextBoundsAreTheMappedBoxOfTheLayoutSize) {
  auto moved = Make<CWBObjRichText>(21, Translation(50, 50));
  WBObjRect box;
  // Rich text takes its size from the layout rectangle, so until SetAttr48 has stored one there
  // are no bounds to compute and the answer is 6.
  EXPECT_EQ(moved->GetTransformedBounds(box), 6u);
  ASSERT_EQ(moved->SetAttr48({0, 0, 100, 40}), 0u);
  ASSERT_EQ(moved->GetTransformedBounds(box), 0u);
  // The 100 by 40 layout is centred on the translation: x is 50 ± 50 and y is 50 ± 20. The
  // rectangle's own origin (0, 0) is not the top left corner on the page.
  EXPECT_EQ(box, (WBObjRect{0, 30, 100, 70}));

  // Turned and stretched: the corners are mapped as every object point is.
  auto turned = Make<CWBObjRichText>(22, WBMatrix{0, 2, -1, 0, 0, 0});
  ASSERT_EQ(turned->SetAttr48({0, 0, 100, 40}), 0u);
  ASSERT_EQ(turned->GetTransformedBounds(box), 0u);
  // The half sizes are 50 and 20. With x' = -y and y' = 2x they become ±20 across and ±100 down.
  EXPECT_EQ(box, (WBObjRect{-20, -100, 20, 100}));

  // The rectangle is set before the state, because entering state 3 is what makes the bounds come
  // from it. The box computed just above must not be served again.
  turned->SetLocalRect({1, 2, 3, 4});
  turned->SetTransformState(3);
  ASSERT_EQ(turned->GetTransformedBounds(box), 0u);
  EXPECT_EQ(box, (WBObjRect{1, 2, 3, 4}));
}

TEST_F(WBObjNoteTest, RichTextKeepsItsContentRectangleAndLocalState) {
  auto rich = Make<CWBObjRichText>(21);
  EXPECT_EQ(rich->GetRichTextData(nullptr), 2u);
  WBRichTextContent* content = nullptr;
  ASSERT_EQ(rich->GetRichTextData(&content), 0u);
  content->push_back({"abc"});
  WBRichTextContent* again = nullptr;
  rich->GetRichTextData(&again);
  // Both calls hand out the same pointer into the object, so an edit made through the first is
  // seen through the second without a set call.
  EXPECT_EQ(again, content);
  EXPECT_EQ(again->front().text, "abc");

  std::array<float, 4> rect{9, 9, 9, 9};
  EXPECT_EQ(rich->GetAttr48(rect), 6u);
  rich->StoreAttribute(WBRichTextAttr::kLayoutRect,
                       std::make_shared<WBFloatVectorAttr>(std::vector<float>{1, 2, 3}));
  // Three floats cannot fill a rectangle of four. The call still answers 0 and leaves the 9s
  // alone, unlike the missing attribute, which answers 6.
  EXPECT_EQ(rich->GetAttr48(rect), 0u);
  EXPECT_EQ(rect, (std::array<float, 4>{9, 9, 9, 9}));

  doc_->events.clear();
  EXPECT_EQ(rich->SetLocalState(1, true), 0u);
  // Repeating a state that is already set fires no second event.
  EXPECT_EQ(rich->SetLocalState(1, true), 0u);
  ASSERT_EQ(DocEvents().size(), 1u);
  EXPECT_EQ(DocEvents()[0]->type_, WBDataEventType::kLocalUpdate);
  uint32_t state = 0;
  rich->GetLocalState(state);
  EXPECT_EQ(state, 1u);
  EXPECT_EQ(rich->QueryRichText().get(), static_cast<IWBObjRichText*>(rich.get()));
  EXPECT_FALSE(rich->QueryText());
}

}  // namespace
}  // namespace wbsdk::data::test
