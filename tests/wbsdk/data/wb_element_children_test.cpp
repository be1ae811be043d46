// The children list, its z-order moves and the list reorder, on a page that forwards to a
// recording document.
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <unordered_set>

#include "tests/wbsdk/data/wb_test_element.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/proto/wb_attribute.pb.h"

namespace wbsdk::data::test {
namespace {

// Drives a page's children list through adds, removals, inserts and z-order moves, and compares
// the list, the result codes and what reaches the document. The fixture stores the list directly,
// which fires nothing, so events counted later come from the call under test. The page forwards to
// a recording element that stands in for the document and keeps events and records. The later
// tests check the order keys kept beside the list, which must agree with it after typed updates,
// raw stores and changes made from inside an event.
constexpr uint64_t kPageId = 0x7000;
// The ids are small so that cases read as letters; x and y usually play the ids that a list does
// not hold.
constexpr uint64_t a = 1, b = 2, c = 3, d = 4, e = 5, x = 24, y = 25;

class WBChildrenTest : public WBDataTest {
 protected:
  // The type, the id and the document are set before any test runs, since forwarded events carry
  // the page id and need a document to go to.
  WBChildrenTest() {
    page_->StoreAttribute(WBAttr::kElementType, std::make_shared<WBUint32Attr>(1));
    page_->StoreAttribute(WBAttr::kElementID, std::make_shared<WBUint64Attr>(kPageId));
    page_->SetDocument(doc_);
  }

  // Goes around the typed update, so no event is fired and the list may hold duplicates or follow
  // a value of another type.
  void SetList(std::list<uint64_t> ids) {
    page_->StoreAttribute(WBAttr::kElementChildren, std::make_shared<WBListUint64Attr>(ids));
  }
  std::list<uint64_t> List() const {
    std::list<uint64_t> ids;
    page_->GetChildren(ids);
    return ids;
  }

  std::shared_ptr<RecordingElement> doc_ = MakeElement(0x100);
  std::shared_ptr<CWBPage> page_ = std::make_shared<CWBPage>();
};

TEST_F(WBChildrenTest, MovesReorderTheList) {
  enum Move { kFront, kBack, kForward, kBackward };
  struct Case {
    std::list<uint64_t> before;
    Move move;
    WBIdSet ids;
    std::list<uint64_t> after;
  };
  // The last entry of a list is the front. A one-step move takes each chosen id past its next
  // unchosen neighbour: b and d forward in a, b, c, d, e give a, c, b, e, d. Chosen neighbours
  // move as a block, so b and c both pass d. An id already at the end stays, as c does in the last
  // case while a passes b.
  const Case cases[] = {
      {{a, b, c, d, e}, kFront, {b, d}, {a, c, e, b, d}},
      {{a, b, c, d, e}, kBack, {b, d}, {b, d, a, c, e}},
      {{a, b, c, d, e}, kForward, {b}, {a, c, b, d, e}},
      {{a, b, c, d, e}, kForward, {b, c}, {a, d, b, c, e}},
      {{a, b, c, d, e}, kForward, {b, d}, {a, c, b, e, d}},
      {{a, b, c, d, e}, kForward, {e}, {a, b, c, d, e}},
      {{a, b, c, d, e}, kBackward, {d}, {a, b, d, c, e}},
      {{a, b, c, d, e}, kBackward, {a}, {a, b, c, d, e}},
      {{a, b, c, d, e}, kBackward, {b, d}, {b, a, d, c, e}},
      {{a, b, c}, kForward, {a, c}, {b, a, c}},
  };
  for (const Case& t : cases) {
    SetList(t.before);
    // No move answers 99, so a case that reached no branch of the switch would fail the check for
    // 0.
    uint32_t result = 99;
    switch (t.move) {
      case kFront: result = page_->MoveChildrenToFront(t.ids, true); break;
      case kBack: result = page_->MoveChildrenToBack(t.ids, true); break;
      case kForward: result = page_->MoveChildrenOneForward(t.ids, true); break;
      case kBackward: result = page_->MoveChildrenOneBackward(t.ids, true); break;
    }
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(List(), t.after) << "move " << t.move << " of " << t.ids.size() << " ids";
  }
}

TEST_F(WBChildrenTest, AReorderFiresOneEventAndItsPlainUpdateStopsAtThePage) {
  // The test expects a record for the list write, so client mode is entered before the move.
  context_.EnterClientMode();
  SetList({a, b, c, d, e});
  ASSERT_EQ(page_->MoveChildrenOneForward({b, d}, true), 0u);

  // The list write: its record reaches the document, its plain event does not.
  ASSERT_EQ(doc_->events.size(), 2u);
  // The page still passes the record on but with a null event in place of the plain update, so the
  // document hears of the change once, through the reorder event.
  EXPECT_EQ(doc_->events[0], nullptr);
  ASSERT_EQ(doc_->records.size(), 1u);
  EXPECT_EQ(doc_->records[0]->element_id, kPageId);
  // Then the one reorder event, without a record.
  const auto& reorder = doc_->events[1];
  // An ASSERT, because the lines below dereference the event.
  ASSERT_NE(reorder, nullptr);
  EXPECT_EQ(reorder->type_, WBDataEventType::kUpdateAttribute);
  EXPECT_EQ(reorder->attr_operation_, 4u);
  // One step forward is reported as case 5 with distance 1.
  EXPECT_EQ(reorder->reorder_case_, 5u);
  EXPECT_EQ(reorder->reorder_distance_, 1u);
  EXPECT_EQ(reorder->page_id_, kPageId);
  EXPECT_EQ(reorder->attr_keys_, std::set<uint32_t>{7});
  // The moved ids are filed under key 7, the children key, as a set; their order in the request is
  // not carried.
  EXPECT_EQ(reorder->reorder_entries_.at(7), (std::unordered_set<uint64_t>{b, d}));
  // With the list it moved, for a sync client that replays the move on the service's list.
  EXPECT_EQ(reorder->children_owner_, kPageId);
  ASSERT_NE(reorder->children_before_, nullptr);
  // This is the order before the move, although the page's own list already reads a, c, b, e, d.
  EXPECT_EQ(*reorder->children_before_, (std::list<uint64_t>{a, b, c, d, e}));

  // Forwarding is back on: a plain update reaches the document again.
  page_->SetAttr4(9);
  // The third event must not be null. If the reorder left forwarding off, the page would still
  // swallow plain updates.
  ASSERT_EQ(doc_->events.size(), 3u);
  EXPECT_NE(doc_->events[2], nullptr);
}

TEST_F(WBChildrenTest, ARefusedReorderAnswersThreeAndChangesNothing) {
  SetList({a, b, c});
  CompFixed64ArrayReorder none;  // no move set
  none.add_val(a);
  CompFixed64ArrayReorder stranger;
  stranger.add_val(x);
  stranger.set_move_to_right_most(true);
  CompFixed64ArrayReorder too_many;
  // Four ids for a list of three, the last of them unlisted.
  for (uint64_t id : {a, b, c, x}) too_many.add_val(id);
  too_many.set_move_to_left_most(true);
  for (const auto* request : {&none, &stranger, &too_many}) {
    EXPECT_EQ(page_->ReorderAttribute(WBAttr::kElementChildren, *request, true), 3u);
    EXPECT_EQ(List(), (std::list<uint64_t>{a, b, c}));
  }
  EXPECT_TRUE(doc_->events.empty());
  // Starts as false so that the true read back is the page's answer: a refused reorder must leave
  // forwarding switched on. The call hands back the earlier setting while writing the new one.
  bool forwards = false;
  EXPECT_EQ(page_->SetPageForwardsEvents(true, forwards), 0u);
  EXPECT_TRUE(forwards);
}

TEST_F(WBChildrenTest, AReorderNeedsAListAttribute) {
  CompFixed64ArrayReorder request;
  request.add_val(a);
  request.set_move_to_right_most(true);
  // A missing key and a vector under key 28 both answer 3, while the children key holding a vector
  // answers 2 below. The codes differ, so a caller cannot test for 3 alone.
  EXPECT_EQ(page_->ReorderAttribute(WBAttr::kElementChildren, request, true), 3u);  // missing
  page_->StoreAttribute(28, std::make_shared<WBUint64VectorAttr>(std::vector<uint64_t>{a}));
  EXPECT_EQ(page_->ReorderAttribute(28, request, true), 3u);
  EXPECT_NE(logger_.lines.back().second.find("Only 'list' data types are supported."),
            std::string::npos);
  // A children key holding another type (a received value) is no list either.
  page_->StoreAttribute(WBAttr::kElementChildren, std::make_shared<WBUint64VectorAttr>());
  EXPECT_EQ(page_->ReorderAttribute(WBAttr::kElementChildren, request, true), 2u);
  EXPECT_TRUE(doc_->events.empty());
}

TEST_F(WBChildrenTest, CanMoveTellsWhetherAMoveWouldChangeAnything) {
  struct Case {
    std::list<uint64_t> list;
    bool forward;
    WBIdSet ids;
    bool can;
    uint32_t result;
  };
  // Forward, d and e already fill the front and cannot move, but c and e can, because c has d to
  // pass. An unlisted id answers 3 and false. An empty set answers true, so true does not prove
  // that some id would move.
  const Case cases[] = {
      {{a, b, c, d, e}, true, {d, e}, false, 0},
      {{a, b, c, d, e}, true, {c, e}, true, 0},
      {{a, b, c, d, e}, true, {x}, false, 3},
      {{a, b, c, d, e}, true, {}, true, 0},
      {{a, b, c}, false, {a, b}, false, 0},
      {{a, b, c}, false, {a, c}, true, 0},
      {{a, b, c}, false, {a, x}, false, 3},
  };
  for (const Case& t : cases) {
    SetList(t.list);
    // Starts as the opposite of the expected answer, so a call that leaves it unwritten fails,
    // also when it answers 3.
    bool can = !t.can;
    const uint32_t result = t.forward ? page_->CanMoveChildrenForward(can, t.ids)
                                      : page_->CanMoveChildrenBackward(can, t.ids);
    EXPECT_EQ(result, t.result);
    EXPECT_EQ(can, t.can) << t.forward << " " << t.ids.size();
  }
}

TEST(WBIdListOrderTest, OnlyTheIdsBothListsHoldTakeTheOthersOrder) {
  struct Case {
    std::list<uint64_t> list, order, expected;
  };
  // In the third case the shared ids a, b and c sit at places 0, 2 and 3 of the list. They are
  // refilled in the order c, a, b, and x stays at place 1, which gives c, x, a, b.
  const Case cases[] = {
      {{a, b, c}, {c, b, a}, {c, b, a}},
      {{a, b, c}, {a, b, c}, {a, b, c}},
      // An id only the list holds keeps its place; one only the order holds is not added.
      {{a, x, b, c}, {c, y, a, b}, {c, x, a, b}},
      {{a, b}, {x, y}, {a, b}},
      {{}, {a, b}, {}},
      {{a, b, c}, {}, {a, b, c}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(CWBElement::OrderIdListLike(test.list, test.order), test.expected);
  }
}

TEST_F(WBChildrenTest, InsertAfterAnAnchorOrAtTheEnd) {
  SetList({a, b, c});
  page_->InsertChildrenAfter({x, y}, b, true);
  EXPECT_EQ(List(), (std::list<uint64_t>{a, b, x, y, c}));
  SetList({a, b, c});
  // No child has the id 99, so the new ids go to the end; a is listed already and keeps its place
  // instead of being added again.
  page_->InsertChildrenAfter({x, y, a}, 99, true);
  EXPECT_EQ(List(), (std::list<uint64_t>{a, b, c, x, y}));
  // Takes the given ids out of the list and puts nothing in their place: a, b, c, x, y becomes b,
  // c, y.
  page_->ReplaceChildren({a, x}, true);
  EXPECT_EQ(List(), (std::list<uint64_t>{b, c, y}));
}

TEST_F(WBChildrenTest, AddAndRemoveKeepTheListAndReportOnlyChanges) {
  EXPECT_EQ(page_->GetChildCount(), 0u);
  EXPECT_EQ(page_->AddChild(a), 0u);
  EXPECT_EQ(page_->AddChild(b), 0u);
  // Kept as a base, since the events below are counted relative to the two adds.
  const size_t fired = doc_->events.size();
  EXPECT_EQ(fired, 2u);
  EXPECT_EQ(page_->AddChild(a), 0u);  // already there: nothing stored or fired
  EXPECT_EQ(doc_->events.size(), fired);
  EXPECT_EQ(List(), (std::list<uint64_t>{a, b}));
  bool logged = false;
  for (const auto& [level, line] : logger_.lines) {
    if (level == 3 && line == "[CWBElement::AddChild] child already exists. child element id: 1") {
      logged = true;
    }
  }
  EXPECT_TRUE(logged);
  // The list text is logged after a refused add too, with a tab after each id, the last one
  // included.
  EXPECT_EQ(logger_.lines.back().second, "[CWBElement::AddChild] children list: 1\t2\t");

  // The id a stands in the list twice. One removal takes out both entries and fires a single
  // event.
  SetList({a, b, a, c});
  EXPECT_EQ(page_->RemoveChild(a), 0u);
  EXPECT_EQ(List(), (std::list<uint64_t>{b, c}));
  EXPECT_EQ(doc_->events.size(), fired + 1);
  EXPECT_EQ(page_->RemoveChild(x), 0u);  // not listed: nothing stored
  EXPECT_EQ(doc_->events.size(), fired + 1);
  EXPECT_EQ(page_->GetChildCount(), 2u);
}

TEST_F(WBChildrenTest, AChildrenKeyOfAnotherTypeReadsAsNoListAndIsReplaced) {
  page_->StoreAttribute(WBAttr::kElementChildren,
                        std::make_shared<WBUint64VectorAttr>(std::vector<uint64_t>{a, b}));
  std::list<uint64_t> kept = {x};
  // A value of another type answers 2 and leaves the caller's list as it was, so x survives.
  EXPECT_EQ(page_->GetListAttr(WBAttr::kElementChildren, kept), 2u);
  EXPECT_EQ(kept, std::list<uint64_t>{x});
  EXPECT_TRUE(List().empty());
  // The add starts a fresh list holding a alone; the ids a and b of the former vector are not
  // carried over.
  EXPECT_EQ(page_->AddChild(a), 0u);
  EXPECT_EQ(List(), std::list<uint64_t>{a});
}

// A logger that keeps only errors: the children text is not built for it.
class ErrorsOnlyLogger : public CapturingLogger {
 public:
  // Level 0 is the only one turned off. Adding a new child gives no warning, so the logger must
  // stay empty.
  bool IsLevelOn(int level) const override { return level != 0; }
};

TEST_F(WBChildrenTest, TheChildrenTextIsBuiltOnlyForAnInformationLogger) {
  ErrorsOnlyLogger errors;
  context_.SetLogger(&errors);
  page_->AddChild(a);
  EXPECT_TRUE(errors.lines.empty());
  // The local logger ends with this test while the context lives on in the fixture, so the pointer
  // must be set back first.
  context_.SetLogger(&logger_);
}

TEST_F(WBChildrenTest, PageForwardingNeedsAPage) {
  auto loose = MakeElement(5);
  bool previous = false;
  // An element without a page has no switch to set and answers 6.
  EXPECT_EQ(loose->SetPageForwardsEvents(false, previous), 6u);
  loose->SetPageElement(page_);
  EXPECT_EQ(loose->SetPageForwardsEvents(false, previous), 0u);
  EXPECT_TRUE(previous);
  // The false read back here was written through the loose element, which shows that both calls
  // reach the one switch of the page.
  EXPECT_EQ(page_->SetPageForwardsEvents(true, previous), 0u);
  EXPECT_FALSE(previous);
}

TEST_F(WBChildrenTest, PageRegistryAndForwarding) {
  auto obj = MakeElement(0x55);
  EXPECT_EQ(page_->FindObj(kPageId), page_);
  EXPECT_EQ(page_->FindObj(0x55), nullptr);
  EXPECT_EQ(page_->RegisterObj(nullptr), 2u);
  EXPECT_TRUE(page_->IsDirty());
  EXPECT_EQ(page_->RegisterObj(obj), 0u);
  // Registering the same element twice is accepted, but a different element with a taken id
  // answers 1 below and the first one stays registered.
  EXPECT_EQ(page_->RegisterObj(obj), 0u);  // the same element again
  EXPECT_EQ(obj->PageElement(), page_);
  EXPECT_EQ(page_->FindObj(0x55), obj);
  EXPECT_EQ(page_->RegisterObj(MakeElement(0x55)), 1u);
  EXPECT_EQ(page_->FindObj(0x55), obj);

  std::unique_ptr<UserOperation> none;
  EXPECT_EQ(page_->OnEvent(nullptr, none), 2u);
  // The page does not keep the document alive. With it gone, the event answers 1, yet the record
  // is still taken from the caller and the page id is still written into the event.
  doc_.reset();
  auto record = std::make_unique<UserOperation>(1, 2);
  auto event = std::make_shared<CWBData_Event>(WBDataEventType::kLocalUpdate, 1, nullptr, 8);
  EXPECT_EQ(page_->OnEvent(event, record), 1u);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(event->page_id_, kPageId);
}

// What the index beside the list must answer: every listed id has a key, growing with the place
// of its first entry, and no other id has one.
void ExpectIndexDescribes(const CWBElement& element, const std::list<uint64_t>& list) {
  std::unordered_set<uint64_t> seen;
  std::optional<int64_t> last;
  for (uint64_t id : list) {
    // Only the first entry of a duplicate counts: in x, x, a, x the key of x must be below the key
    // of a.
    if (!seen.insert(id).second) continue;
    const auto key = element.ChildOrderKey(id);
    ASSERT_TRUE(key.has_value()) << id;
    if (last) {
      // Keys need only grow, not follow each other without gaps, so a removal may leave the other
      // keys alone.
      EXPECT_LT(*last, *key) << id;
    }
    last = key;
  }
  // The other half of the rule: an id that left the list must lose its key, or a later add would
  // be refused by mistake.
  for (uint64_t id : {a, b, c, d, e, x, y}) {
    if (!seen.count(id)) {
      EXPECT_FALSE(element.ChildOrderKey(id).has_value()) << id;
    }
  }
}

// An element that rewrites its children list once while it hears of a change: an observer
// acting inside the event.
class RewritingElement : public RecordingElement {
 public:
  uint32_t OnEvent(const std::shared_ptr<CWBData_Event>& event,
                   std::unique_ptr<UserOperation>& operation) override {
    if (rewrite) {
      // Cleared before the store, so the rewrite happens once even if the store were to lead back
      // here.
      rewrite = false;
      StoreAttribute(WBAttr::kElementChildren, std::make_shared<WBListUint64Attr>(
                                                   std::list<uint64_t>{e, x}));
    }
    return RecordingElement::OnEvent(event, operation);
  }
  bool rewrite = false;
};

TEST_F(WBChildrenTest, TheIndexOfListedIdsFollowsEveryChangeOfTheList) {
  using Change = std::function<void(CWBPage&)>;
  auto list_of = [](std::list<uint64_t> ids) { return std::make_shared<WBListUint64Attr>(ids); };
  // The move numbers match the reorder cases in the events: 2 is right-most, 3 left-most, 4 left
  // and 5 right, the last two by two places.
  auto reorder = [](std::initializer_list<uint64_t> ids, uint32_t move) {
    CompFixed64ArrayReorder request;
    for (uint64_t id : ids) request.add_val(id);
    if (move == 2) request.set_move_to_right_most(true);
    if (move == 3) request.set_move_to_left_most(true);
    if (move == 4) request.set_move_to_left(2);
    if (move == 5) request.set_move_to_right(2);
    return request;
  };
  // Each entry starts from a, b, c, a. The entry of the same length writes a, b, y, which has as
  // many ids as the starting list has distinct ones, so an index compared by size alone would miss
  // the change.
  const std::pair<const char*, Change> changes[] = {
      {"add", [](CWBPage& p) { p.AddChild(d, false); }},
      {"add listed", [](CWBPage& p) { p.AddChild(b, true); }},
      {"remove", [](CWBPage& p) { p.RemoveChild(b, true); }},
      {"remove unlisted", [](CWBPage& p) { p.RemoveChild(y, true); }},
      {"set", [](CWBPage& p) { p.SetChildren({c, x}, true); }},
      {"insert after", [](CWBPage& p) { p.InsertChildrenAfter({x, y, a}, a, true); }},
      {"replace", [](CWBPage& p) { p.ReplaceChildren({a}, true); }},
      {"to front", [](CWBPage& p) { p.MoveChildrenToFront({a, b}, true); }},
      {"to back", [](CWBPage& p) { p.MoveChildrenToBack({b, c}, true); }},
      {"one forward", [](CWBPage& p) { p.MoveChildrenOneForward({a}, true); }},
      {"one backward", [](CWBPage& p) { p.MoveChildrenOneBackward({c}, true); }},
      {"two forward", [&](CWBPage& p) { p.ReorderAttribute(7, reorder({a}, 5), true); }},
      {"two backward", [&](CWBPage& p) { p.ReorderAttribute(7, reorder({c}, 4), true); }},
      {"refused reorder", [&](CWBPage& p) { p.ReorderAttribute(7, reorder({a, y}, 2), true); }},
      {"same length", [](CWBPage& p) { p.UpdateListUint64Attr(7, {a, b, y}, false); }},
      {"generic store", [&](CWBPage& p) { p.SetAttribute(7, list_of({e, a}), true); }},
      {"generic removal", [](CWBPage& p) { p.SetAttribute(7, nullptr, true); }},
      {"raw store", [&](CWBPage& p) { p.StoreAttribute(7, list_of({x, x, a, x})); }},
      {"raw store of another type", [](CWBPage& p) {
         // A value of another type reads as an empty list, so the index must then hold no key at
         // all.
         p.StoreAttribute(7, std::make_shared<WBUint64Attr>(a));
       }},
      {"raw store without value", [](CWBPage& p) { p.StoreAttribute(7, nullptr); }},
      {"copy of another store", [&](CWBPage& p) {
         auto other = MakeElement(0x900);
         other->StoreAttribute(7, list_of({y, c}));
         p.CopyAttributesFrom(other);
       }},
      {"ordered like another list", [](CWBPage& p) {
         std::list<uint64_t> held;
         p.GetChildren(held);
         p.SetChildren(CWBElement::OrderIdListLike(held, {c, a}), true);
       }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    SetList({a, b, c, a});
    // Copying another store drops the page's own id, so it is put back for the changes that
    // follow.
    page_->StoreAttribute(WBAttr::kElementID, std::make_shared<WBUint64Attr>(kPageId));
    ExpectIndexDescribes(*page_, List());
    change(*page_);
    ExpectIndexDescribes(*page_, List());
    // The add's answer follows the index: a listed id is refused, any other appended (unless
    // the key is held without a value, which no typed update writes).
    auto held = page_->Attributes().find(WBAttr::kElementChildren);
    const bool writable = held == page_->Attributes().end() || held->second;
    for (uint64_t id : {a, c, d, x, y}) {
      // Read again for each id, because the adds pile up in the same list within one round.
      std::list<uint64_t> expected = List();
      if (writable && std::find(expected.begin(), expected.end(), id) == expected.end()) {
        expected.push_back(id);
      }
      page_->AddChild(id, false);
      EXPECT_EQ(List(), expected) << id;
    }
    ExpectIndexDescribes(*page_, List());
  }
}

TEST_F(WBChildrenTest, TheIndexFollowsAListRewrittenWhileTheAddIsHeard) {
  auto element = std::make_shared<RewritingElement>();
  element->AddChild(a, false);
  element->rewrite = true;
  // The event of this add replaces the list with e, x before the call returns, so b is gone again.
  // An index that noted b after the event would describe a list that no longer exists.
  element->AddChild(b, false);
  std::list<uint64_t> list;
  element->GetChildren(list);
  EXPECT_EQ(list, (std::list<uint64_t>{e, x}));
  ExpectIndexDescribes(*element, list);
  // Must be refused, since e is listed; an index left from before the rewrite would append it a
  // second time.
  element->AddChild(e, false);
  element->GetChildren(list);
  EXPECT_EQ(list, (std::list<uint64_t>{e, x}));
}

}  // namespace
}  // namespace wbsdk::data::test
