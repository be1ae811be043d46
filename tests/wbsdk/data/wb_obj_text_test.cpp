// The text face (plain attributes, layout into runs, runs to and from attribute 64) and the
// comment, image, text and generic object kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/wbsdk/data/wb_obj_test_support.h"
#include "wbsdk/src/data/wb_obj_kinds.h"
#include "wbsdk/src/data/wb_obj_text.h"

namespace wbsdk::data::test {
namespace {

using WBObjTextTest = WBObjTest;

// Returns a copy of the laid-out runs, so later changes to the state can't reach it. The false
// argument has the runs read from the attributes again: the commit test clears the held runs and
// still gets both back through here. A null state gives an empty vector.
std::vector<WBTextRun> Runs(CWBObjText& obj, uint32_t expected = 0) {
  WBTextState* state = nullptr;
  EXPECT_EQ(obj.GetTextAttrs(&state, false), expected);
  return state ? state->runs : std::vector<WBTextRun>{};
}

// Each line of text gives a text run and a paragraph run, the last line too though no break
// follows it. "ab\ncd" is two lines and so four runs: "ab", "\n", "cd" and a closing paragraph.
TEST_F(WBObjTextTest, ThePlainTextIsLaidOutAsTextAndParagraphRuns) {
  auto obj = Make<CWBObjText>(1);
  obj->ResetTextAttrs();
  obj->SetText("ab\ncd");
  const auto runs = Runs(*obj);
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].text, "ab");
  EXPECT_EQ(runs[1].text, "\n");
  EXPECT_EQ(runs[2].text, "cd");
  for (size_t i : {0u, 2u}) {
    EXPECT_EQ(runs[i].font_name, "helvetica");
    EXPECT_EQ(runs[i].font_size, 16.0f);
    EXPECT_EQ(runs[i].color, 0x252A30FFu);
  }
  // The odd places hold the paragraph runs. Their value matches the state's own value, 1, checked
  // below.
  for (size_t i : {1u, 3u}) EXPECT_EQ(runs[i].paragraph_value, 1u);
  WBTextState* state = nullptr;
  obj->GetTextAttrs(&state, true);
  EXPECT_EQ(state->value, 1u);

  obj->SetText("a\n\nb");
  // Three lines at two runs each make six: the empty line between the two breaks keeps a text run
  // of its own, at index 2.
  const auto six = Runs(*obj);
  ASSERT_EQ(six.size(), 6u);
  EXPECT_EQ(six[2].text, "");
  obj->SetText("");
  EXPECT_EQ(Runs(*obj).size(), 6u);  // an empty text leaves the runs as they were
  // Without a place to put the state the call answers 2.
  EXPECT_EQ(obj->GetTextAttrs(nullptr, false), 2u);
}

TEST_F(WBObjTextTest, CommittingNothingWritesTheSevenDefaults) {
  auto obj = Make<CWBObjText>(1);
  doc_->events.clear();
  // No runs were ever laid out or set here, so the commit has only defaults to write. The event
  // log was emptied just before, so the count of seven belongs to this call alone.
  EXPECT_EQ(obj->CommitTextAttrs(), 0u);
  EXPECT_EQ(DocEvents().size(), 7u);
  std::string font;
  EXPECT_EQ(obj->GetAttr44(font), 0u);
  EXPECT_EQ(font, "helvetica");
  uint32_t color = 0;
  obj->GetAttr43(color);
  EXPECT_EQ(color, 0x252A30FFu);
}

TEST_F(WBObjTextTest, RunsAreCommittedWithTheirNonDefaultFieldsAndReadBack) {
  auto obj = Make<CWBObjText>(1);
  WBTextState* state = nullptr;
  obj->GetTextAttrs(&state, true);
  // One run with a single field worth writing and one with four, to show that a node is written
  // for a field only when it holds something.
  WBTextRun only_text;
  only_text.text = "x";
  only_text.font_size = -2;  // not above 0: not written
  WBTextRun full;
  full.font_name = "serif";
  full.color = 0x11223344;
  full.font_size = 12.5f;
  full.number_1313 = 7;
  state->runs = {only_text, full};
  state->flag = false;
  state->value = 4;
  EXPECT_EQ(obj->CommitTextAttrs(), 0u);

  AttrUnion tree;
  ASSERT_EQ(obj->GetAttrUnion(64, tree), 0u);
  EXPECT_EQ(tree.id, 64u);
  ASSERT_EQ(tree.children.size(), 2u);
  EXPECT_EQ(tree.children[0]->id, 1301u);
  // The size of -2 left no node behind, so the text, 1311, is the only child.
  ASSERT_EQ(tree.children[0]->children.size(), 1u);
  EXPECT_EQ(tree.children[0]->children[0]->id, 1311u);
  // Font name, colour, size and 1313 make the four; the empty text of this run is not written.
  EXPECT_EQ(tree.children[1]->children.size(), 4u);

  // Spoils the held state on purpose: the two runs, the flag and the value checked next can then
  // come only from the committed attributes.
  state->runs.clear();
  state->flag = true;
  const auto runs = Runs(*obj);
  ASSERT_EQ(runs.size(), 2u);
  // The -2 was never written, so the run reads back with a size of 0.
  only_text.font_size = 0;
  EXPECT_EQ(runs[0], only_text);
  EXPECT_EQ(runs[1], full);
  EXPECT_FALSE(state->flag);
  EXPECT_EQ(state->value, 4u);

  auto copy = Make<CWBObjText>(2);
  copy->StoreAttribute(64, obj->Attributes().at(64));
  EXPECT_EQ(Runs(*copy, 6).size(), 2u);  // 66 missing: 6, the runs decoded all the same
}

// Nodes come from peers: an empty node, a node without value or of another type than its
// field is skipped, not read as the field's type.
TEST_F(WBObjTextTest, DecodingSkipsEmptyAndMistypedNodes) {
  // Every node claims type 9, whatever its value holds. The decoder therefore has to judge by the
  // value itself: 1309 is taken and 1311 skipped, though both carry a uint32.
  auto node = [](uint32_t id, std::shared_ptr<IWBMutableAttrData> value) {
    auto n = std::make_shared<AttrUnion>();
    n->id = id;
    n->type = 9;
    n->value = std::move(value);
    return n;
  };
  AttrUnion run;
  run.id = 1301;
  run.type = 19;
  run.children = {nullptr,
                  node(1311, std::make_shared<WBUint32Attr>(5)),
                  node(1302, nullptr),
                  node(1305, std::make_shared<WBStringAttr>("big")),
                  node(1309, std::make_shared<WBUint32Attr>(9)),
                  node(1400, std::make_shared<WBStringAttr>("other"))};
  std::vector<WBTextRun> runs;
  DecodeTextFormatAttrs(run, runs);
  // The run is appended even though only one of its six nodes was usable; the skipped fields keep
  // their defaults.
  ASSERT_EQ(runs.size(), 1u);
  WBTextRun expected;
  expected.number_1309 = 9;
  EXPECT_EQ(runs[0], expected);

  // A tree whose runs are not all run nodes: the others are skipped.
  AttrUnion root;
  root.id = 64;
  root.type = 19;
  AttrUnion stray = run;
  stray.id = 1300;
  // Of the three children only the first has id 1301, so one run is decoded from this tree.
  root.children = {std::make_shared<AttrUnion>(run), nullptr, std::make_shared<AttrUnion>(stray)};
  auto obj = Make<CWBObjText>(1);
  obj->StoreAttribute(64, std::make_shared<WBAttrUnionAttr>(root));
  // Without 66 the read would answer 6, not the 0 that Runs expects by default.
  obj->StoreAttribute(66, std::make_shared<WBUint32Attr>(3));
  EXPECT_EQ(Runs(*obj).size(), 1u);
  // A 64 of another type lays out the plain text instead.
  obj->StoreAttribute(64, std::make_shared<WBStringAttr>("not a tree"));
  obj->SetText("q");
  // One line, "q", gives its text run and its closing paragraph.
  EXPECT_EQ(Runs(*obj).size(), 2u);
  bool present = false;
  // The flag tells whether the key is there, not whether it has a value.
  obj->StoreAttribute(64, nullptr);
  EXPECT_EQ(obj->GetAttr64Flag(present), 0u);
  EXPECT_TRUE(present);
}

// Three states of an attribute are told apart: a missing key answers 6, a key without value 0, a
// value of another type 2. What happens to the output on an empty value differs by getter: 43 and
// 41 leave it alone, 45 and 39 set it to zero.
TEST_F(WBObjTextTest, GettersOfThePlainAttributes) {
  auto obj = Make<CWBObjText>(1, kWBIdentity, std::nullopt);
  uint32_t value = 42;
  EXPECT_EQ(obj->GetAttr43(value), 6u);
  obj->StoreAttribute(43, nullptr);
  obj->StoreAttribute(41, nullptr);
  obj->StoreAttribute(45, nullptr);
  EXPECT_EQ(obj->GetAttr43(value), 0u);
  EXPECT_EQ(obj->GetAttr41(value), 0u);
  EXPECT_EQ(value, 42u);
  EXPECT_EQ(obj->GetAttr45(value), 0u);
  EXPECT_EQ(value, 0u);
  obj->StoreAttribute(39, nullptr);
  std::pair<uint32_t, uint32_t> pair{5, 5};
  EXPECT_EQ(obj->GetAttr39(pair), 0u);
  EXPECT_EQ(pair, (std::pair<uint32_t, uint32_t>{0, 0}));
  obj->StoreAttribute(38, std::make_shared<WBUint32Attr>(1));  // another type: kept
  std::string text = "kept";
  EXPECT_EQ(obj->GetText(text), 2u);
  EXPECT_EQ(text, "kept");
}

// Converting a float outside the range of int32 is undefined in C++, so the getter has to clamp
// before it converts. Fractions are cut toward zero, 2.9 to 2 and -2.9 to -2, and NaN becomes 0.
TEST_F(WBObjTextTest, SizesAreWholeNumbersWithinInt32) {
  auto obj = Make<CWBObjText>(1, kWBIdentity, std::nullopt);
  int32_t w = 7, h = 7;
  EXPECT_EQ(obj->GetSize(w, h), 6u);
  struct Case {
    std::pair<float, float> stored;
    int32_t w, h;
  };
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {{2.9f, -2.9f}, 2, -2},
      {{kNaN, 5}, 0, 5},
      {{1e30f, -1e30f}, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()},
      {{std::numeric_limits<float>::infinity(), 3}, std::numeric_limits<int32_t>::max(), 3},
  };
  for (const Case& c : cases) {
    obj->StoreAttribute(26, std::make_shared<WBFloatPairAttr>(c.stored));
    EXPECT_EQ(obj->GetSize(w, h), 0u);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
  obj->StoreAttribute(26, std::make_shared<WBUint32PairAttr>(std::pair{1u, 1u}));
  // A pair of another type fails with 2 and must leave the caller's numbers as they were.
  w = h = 9;
  EXPECT_EQ(obj->GetSize(w, h), 2u);
  EXPECT_EQ(w, 9);
  EXPECT_EQ(obj->SetSize(-3, 7), 0u);
  using FloatPair = std::pair<float, float>;
  // The whole numbers are stored as a float pair, the type GetSize reads.
  EXPECT_EQ(AttrDataAs<FloatPair>(obj->Attributes().at(26).get())->value, FloatPair(-3, 7));
}

TEST_F(WBObjTextTest, TheTextLocalStateFiresOnlyOnANotifiedChange) {
  auto obj = Make<CWBObjText>(1);
  doc_->events.clear();
  // Neither call may fire: the first asks for a notification but changes nothing, the second
  // changes the state without asking for one.
  obj->SetTextLocalState(0, true);
  obj->SetTextLocalState(2, false);
  EXPECT_TRUE(DocEvents().empty());
  obj->SetTextLocalState(3, true);
  ASSERT_EQ(DocEvents().size(), 1u);
  EXPECT_EQ(DocEvents()[0]->type_, WBDataEventType::kLocalUpdate);
  uint32_t state = 0;
  obj->GetTextLocalState(state);
  EXPECT_EQ(state, 3u);
}

TEST_F(WBObjTextTest, CommentsAndImages) {
  auto comment = Make<CWBObjComment>(1);
  std::string text = "before";
  EXPECT_EQ(comment->GetAttr51(text), 6u);
  // Unlike the getters of 43 and 41, this one clears the output when the key has no value.
  comment->StoreAttribute(51, nullptr);
  EXPECT_EQ(comment->GetAttr51(text), 0u);
  EXPECT_EQ(text, "");
  EXPECT_EQ(comment->QueryComment().get(), static_cast<IWBObjComment*>(comment.get()));
  EXPECT_EQ(comment->QueryImage(), nullptr);

  auto image = Make<CWBObjImage>(2);
  WBObjRect box;
  // Reading the bounds first settles them, so that the dirty mark found below comes from the new
  // size.
  image->GetTransformedBounds(box);
  EXPECT_EQ(image->SetImageSize(-3, 7), 0u);
  EXPECT_TRUE(image->IsTransformedBoundsDirty());
  image->StoreAttribute(26, std::make_shared<WBFloatPairAttr>(std::pair{2.9f, -2.9f}));
  int32_t w = 0, h = 0;
  EXPECT_EQ(image->GetImageSize(w, h), 0u);
  EXPECT_EQ(std::pair(w, h), std::pair(2, -2));
  doc_->events.clear();
  image->SetImageLocalState(5);
  image->SetImageLocalTag(6, "tag");
  // The raw log is checked here, not DocEvents, so not even an empty entry may have been added.
  EXPECT_TRUE(doc_->events.empty());

  auto copy = std::make_shared<CWBObjImage>();
  // Between two images the copy takes the local state and tag along with the attributes.
  EXPECT_EQ(copy->CopyAttributesFrom(image), 0u);
  uint32_t number = 0;
  copy->GetImageLocalTag(number, text);
  EXPECT_EQ(std::pair(number, text), std::pair(6u, std::string("tag")));
  copy->GetImageLocalState(number);
  EXPECT_EQ(number, 5u);
  comment->SetAttribute(51, nullptr, false);  // a key without value refuses updates
  EXPECT_EQ(comment->SetAttr51("said"), 0u);
  auto from_comment = std::make_shared<CWBObjImage>();
  // A source of another kind answers 4, but only after its attributes were copied: 51 is there all
  // the same.
  EXPECT_EQ(from_comment->CopyAttributesFrom(comment), 4u);
  EXPECT_EQ(from_comment->Attributes().count(51), 1u);

  auto generic = Make<CWBObjGeneric>(3);
  EXPECT_EQ(generic->QueryGroup(), nullptr);
  EXPECT_EQ(generic->QueryImage(), nullptr);
  EXPECT_EQ(generic->QueryText(), nullptr);
  EXPECT_EQ(generic->QueryComment(), nullptr);
  auto text_obj = Make<CWBObjText>(4);
  EXPECT_NE(text_obj->QueryText(), nullptr);
  EXPECT_EQ(text_obj->QueryShape(), nullptr);
}

}  // namespace
}  // namespace wbsdk::data::test
