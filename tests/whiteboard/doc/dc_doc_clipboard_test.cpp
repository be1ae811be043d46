// The object clipboard: copies offset from what they copy, the copy limit, repeated pastes,
// duplicates that keep the clipboard, connectors kept on their objects, groups, and the adds of
// a paste kept from the view.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <vector>

#include "tests/whiteboard/doc/dc_doc_test_support.h"
#include "wbsdk/src/data/wb_obj_group.h"
#include "wbsdk/src/data/wb_obj_line.h"
#include "whiteboard/objs/dc_obj_group.h"
#include "whiteboard/objs/dc_obj_line.h"

namespace dc_doc_test {
namespace {

using wbsdk::data::CWBData_Event;
using wbsdk::data::CWBObj;
using wbsdk::data::CWBPage;
using wbsdk::data::IWBObj;
using wbsdk::data::WBDataEventType;
using wbsdk::data::WBObjPoint;

constexpr uint32_t kSelected = 3;
constexpr uint32_t kShape = 1;
constexpr uint32_t kLine = 2;
constexpr uint32_t kGroup = 5;
constexpr uint32_t kCopy = 57;
constexpr uint32_t kPaste = 58;
constexpr uint32_t kDuplicate = 59;

// Whether the document suppressed its local adds when each object-added event came.
class AddProbe final : public wbsdk::data::IWBDocObserver {
 public:
  explicit AddProbe(const CDCDoc& doc) : doc_(doc) {}
  // Events arrive while the add is still running, so the flag is read at that moment. Read after
  // the paste it would be false again and prove nothing.
  void OnDocumentEvent(const std::shared_ptr<CWBData_Event>& event) override {
    if (event->type_ == WBDataEventType::kAddObj) suppressed.push_back(doc_.SuppressingLocalAdds());
  }
  void OnDocSizeLimit(uint64_t) override {}
  std::vector<bool> suppressed;

 private:
  // Held by reference so that each event sees the document's current flag; the document must
  // outlive the probe.
  const CDCDoc& doc_;
};

class DCDocClipboardTest : public DCDocTest {
 protected:
  // The clipboard commands take no parameter, since they work on the page's selection and on the
  // clipboard. Each one must also report itself handled, whether it succeeds or fails.
  uint32_t Run(uint32_t code) {
    bool handled = false;
    const uint32_t result = doc_.DoCommand(code, nullptr, &handled);
    EXPECT_TRUE(handled);
    return result;
  }
  static void Select(const std::shared_ptr<IWBObj>& obj) { obj->SetSelectState(kSelected, false); }
  // Clears the whole page first, so that a copy sees exactly the listed objects and no leftovers
  // from an earlier selection.
  void SelectOnly(const std::vector<std::shared_ptr<IWBObj>>& objs) {
    std::list<std::shared_ptr<IWBObj>> all;
    first_page_->GetAllObjs(all);
    for (const auto& obj : all) obj->SetSelectState(0, false);
    for (const auto& obj : objs) Select(obj);
  }
  // For the shapes used here tx and ty are the centre of the object, not its corner: a box from 0
  // to 100 gives 50.
  static tagAnnoTransform World(const std::shared_ptr<IWBObj>& obj) {
    return CreateDCObjFromElement(obj)->GetWorldTransform();
  }
  // Gives an empty list when the clipboard is empty or holds a single object instead of a
  // collection. The static vector lets the method return a reference in that case too. The
  // reference belongs to the current clipboard, so read it again after a copy or paste.
  const std::vector<std::shared_ptr<CDCObj>>& ClipboardMembers() const {
    static const std::vector<std::shared_ptr<CDCObj>> none;
    const auto& clipboard = doc_.Clipboard();
    if (!clipboard || !clipboard->IsObjs()) return none;
    return static_cast<const CDCObjs&>(*clipboard).Members();
  }
  // The objects of the active page, back-most first.
  std::vector<std::shared_ptr<IWBObj>> PageObjs() {
    std::list<std::shared_ptr<IWBObj>> objs;
    first_page_->GetAllObjs(objs);
    return {objs.begin(), objs.end()};
  }
  // A straight connector from a's right side to b's left side (connection points 3 and 2).
  std::shared_ptr<IWBObj> AddConnector(const std::shared_ptr<IWBObj>& a,
                                       const std::shared_ptr<IWBObj>& b, WBObjPoint from,
                                       WBObjPoint to) {
    std::shared_ptr<IWBObj> obj;
    EXPECT_EQ(Data().CreateWBObj(kLine, obj), 0u);
    // With the identity transform the two points passed in are page coordinates as they stand.
    dynamic_cast<CWBObj&>(*obj).SetTransformEx({1, 0, 0, 1, 0, 0}, false);
    auto line = obj->QueryLine();
    line->SetLineType(1);
    line->SetPoints({from, to});
    line->SetStartObjID(ObjId(a));
    line->SetEndObjID(ObjId(b));
    line->SetAttr54(3);
    line->SetAttr55(2);
    EXPECT_EQ(first_page_->AddObj(obj), 0u);
    return obj;
  }
  static uint64_t StartId(const std::shared_ptr<CDCObj>& line) {
    uint64_t id = 0;
    line->GetWBObj()->QueryLine()->GetStartObjID(id);
    return id;
  }
  static uint64_t EndId(const std::shared_ptr<CDCObj>& line) {
    uint64_t id = 0;
    line->GetWBObj()->QueryLine()->GetEndObjID(id);
    return id;
  }
};

TEST_F(DCDocClipboardTest, ACopyOfFortyObjectsHoldsThirtyOneClones) {
  for (int i = 0; i < 40; ++i) {
    const float left = 20.0f * static_cast<float>(i);
    Select(AddObj(kShape, {left, 0, left + 10, 10}));
  }
  EXPECT_EQ(Run(kCopy), 0u);
  ASSERT_EQ(ClipboardMembers().size(), 31u);
  // The clones wait off the page.
  EXPECT_EQ(PageObjs().size(), 40u);
  // The limit keeps objects 0 to 30. The last one starts at 600, has its centre at 605 and moves
  // by 50, which makes 655.
  EXPECT_EQ(ClipboardMembers()[30]->GetWorldTransform().tx, 20.0f * 30 + 5 + 50);
}

TEST_F(DCDocClipboardTest, EachPastePlacesItsSetFiftyFurtherAndReportsItOnce) {
  auto source = AddObj(kShape, {0, 0, 100, 100});  // centred on (50, 50)
  Select(source);
  ASSERT_EQ(Run(kCopy), 0u);
  // The source has its centre at 50. The copy waits at 100 and the first paste puts it there; the
  // set prepared after that waits at 150 and is placed by the second paste.
  for (float expected : {100.0f, 150.0f}) {
    SCOPED_TRACE(expected);
    view_.events.clear();
    // Kept before the paste, because the paste replaces the clipboard with the next set. The
    // events must name the set that was placed, not the one now waiting.
    const auto waiting = doc_.Clipboard();
    EXPECT_EQ(Run(kPaste), 0u);
    const auto objs = PageObjs();
    const tagAnnoTransform placed = World(objs.back());
    EXPECT_EQ(placed.tx, expected);
    EXPECT_EQ(placed.ty, expected);
    EXPECT_EQ(view_.Count(kDCDocEventObjAdded), 1u);
    EXPECT_EQ(view_.Count(kDCDocEventSelect), 1u);
    ASSERT_GE(view_.events.size(), 2u);
    // The add is reported just before the selection, so a view knows the objects by the time it is
    // told to select them.
    const auto& added = view_.events[view_.events.size() - 2];
    const auto& selected = view_.events.back();
    EXPECT_EQ(added.code, kDCDocEventObjAdded);
    EXPECT_EQ(added.data.flag, 0u);
    EXPECT_EQ(added.data.object, waiting);
    EXPECT_EQ(selected.code, kDCDocEventSelect);
    EXPECT_EQ(selected.data.object, waiting);
    // The next set waits already, 50 further again.
    ASSERT_EQ(ClipboardMembers().size(), 1u);
    EXPECT_EQ(ClipboardMembers()[0]->GetWorldTransform().tx, expected + 50);
  }
  // The source and one object from each of the two pastes.
  EXPECT_EQ(PageObjs().size(), 3u);
}

TEST_F(DCDocClipboardTest, PastingAnEmptyClipboardSendsNothing) {
  EXPECT_EQ(Run(kPaste), 1u);
  EXPECT_TRUE(view_.events.empty());
  // A copy that finds nothing answers 1 and leaves the clipboard as it was, here still null.
  EXPECT_EQ(Run(kCopy), 1u);  // nothing selected
  EXPECT_EQ(doc_.Clipboard(), nullptr);
}

TEST_F(DCDocClipboardTest, ADuplicateKeepsTheClipboard) {
  auto a = AddObj(kShape, {0, 0, 100, 100});
  auto b = AddObj(kShape, {200, 0, 300, 100});
  SelectOnly({a});
  ASSERT_EQ(Run(kCopy), 0u);
  const auto kept = doc_.Clipboard();
  SelectOnly({b});
  // B has its centre at (250, 50), so its duplicate lands at (300, 100). The clipboard must still
  // be the very same object that was made from A.
  EXPECT_EQ(Run(kDuplicate), 0u);
  EXPECT_EQ(doc_.Clipboard(), kept);
  const auto objs = PageObjs();
  ASSERT_EQ(objs.size(), 3u);
  EXPECT_EQ(World(objs.back()).tx, 300.0f);
  EXPECT_EQ(World(objs.back()).ty, 100.0f);
}

class DCDocConnectorCopyTest : public DCDocClipboardTest {
 protected:
  DCDocConnectorCopyTest()
      : a_(AddObj(kShape, {0, 0, 100, 100})),
        b_(AddObj(kShape, {200, 0, 300, 100})),
        line_(AddConnector(a_, b_, {100, 50}, {200, 50})) {}

  // The order of these members matters: they are initialised as declared, and the connector's
  // initialiser reads both shapes, so line_ has to come last.
  std::shared_ptr<IWBObj> a_;
  std::shared_ptr<IWBObj> b_;
  std::shared_ptr<IWBObj> line_;
};

TEST_F(DCDocConnectorCopyTest, AConnectorCopiedWithBothEndsJoinsTheirClones) {
  SelectOnly({a_, b_, line_});
  ASSERT_EQ(Run(kCopy), 0u);
  const auto& clones = ClipboardMembers();
  ASSERT_EQ(clones.size(), 3u);
  EXPECT_NE(clones[0]->GetObjID(), ObjId(a_));
  // The clones have ids of their own, so the copied connector must be pointed at them. With the
  // old ids it would stay tied to the source shapes after a paste.
  EXPECT_EQ(StartId(clones[2]), clones[0]->GetObjID());
  EXPECT_EQ(EndId(clones[2]), clones[1]->GetObjID());
}

TEST_F(DCDocConnectorCopyTest, AConnectorCopiedWithOneEndKeepsTheOtherOnItsObject) {
  SelectOnly({a_, line_});
  ASSERT_EQ(Run(kCopy), 0u);
  const auto& clones = ClipboardMembers();
  ASSERT_EQ(clones.size(), 2u);
  auto line = std::dynamic_pointer_cast<CDCObjLine>(clones[1]);
  ASSERT_TRUE(line);
  EXPECT_EQ(StartId(line), clones[0]->GetObjID());
  // B was not copied and has no clone to join, so this end keeps B's id while the other end
  // follows A's clone.
  EXPECT_EQ(EndId(line), ObjId(b_));
  std::vector<tagAnnoPointF> points;
  line->GetPoints(points);
  ASSERT_GE(points.size(), 2u);
  // The end stays on B's left side, (200, 50) on the page, though the clone moved by 50.
  const tagAnnoTransform world = line->GetWorldTransform();
  const tagAnnoPointF end = points.back();
  EXPECT_FLOAT_EQ(world.a * end.x + world.c * end.y + world.tx, 200.0f);
  EXPECT_FLOAT_EQ(world.b * end.x + world.d * end.y + world.ty, 50.0f);
}

TEST_F(DCDocConnectorCopyTest, AConnectorAloneBetweenUncopiedObjectsIsNotCopied) {
  SelectOnly({a_});
  ASSERT_EQ(Run(kCopy), 0u);
  const auto kept = doc_.Clipboard();
  SelectOnly({line_});
  // A connector with neither end in the selection leaves nothing to copy. The command answers 1
  // and the earlier clipboard survives.
  EXPECT_EQ(Run(kCopy), 1u);
  EXPECT_EQ(doc_.Clipboard(), kept);
}

TEST_F(DCDocClipboardTest, ACopiedGroupHasFreshIdsAndMovesByFifty) {
  auto a = AddObj(kShape, {0, 0, 100, 100});
  auto b = AddObj(kShape, {200, 0, 300, 100});
  std::shared_ptr<IWBObj> group;
  ASSERT_EQ(first_page_->CreateAndAddObj(kGroup, group), 0u);
  ASSERT_EQ(group->QueryGroup()->Group({a, b}), 0u);
  const tagAnnoTransform source = World(group);
  SelectOnly({group});
  ASSERT_EQ(Run(kCopy), 0u);
  ASSERT_EQ(ClipboardMembers().size(), 1u);
  auto clone = std::dynamic_pointer_cast<CDCObjGroup>(ClipboardMembers()[0]);
  ASSERT_TRUE(clone);
  EXPECT_NE(clone->GetObjID(), ObjId(group));
  EXPECT_EQ(clone->GetWorldTransform().tx, source.tx + 50);
  EXPECT_EQ(clone->GetWorldTransform().ty, source.ty + 50);
  // Until the paste the cloned group is on no page, so its member clones wait with it as pending
  // members. They too need new ids, or they would clash with the sources on the same page.
  ASSERT_TRUE(clone->PendingMembers());
  const auto& members = clone->PendingMembers()->Members();
  ASSERT_EQ(members.size(), 2u);
  EXPECT_NE(members[0]->GetObjID(), ObjId(a));
  EXPECT_NE(members[1]->GetObjID(), ObjId(b));

  ASSERT_EQ(Run(kPaste), 0u);
  // The pasted group holds its two clones on the page; A stays at (50, 50), its clone at 100.
  const auto pasted = clone->CollectChildObjs();
  ASSERT_EQ(pasted.size(), 2u);
  EXPECT_EQ(World(pasted.front()).tx, 100.0f);
  EXPECT_EQ(World(a).tx, 50.0f);
  // Three sources (A, B and their group) and a clone of each.
  EXPECT_EQ(PageObjs().size(), 6u);
}

TEST_F(DCDocClipboardTest, APastesAddsReachNoViewAndTheFlagDropsOnEveryPath) {
  AddProbe probe(doc_);
  Data().AddDocObserver(&probe);
  auto a = AddObj(kShape, {0, 0, 100, 100});
  auto b = AddObj(kShape, {200, 0, 300, 100});
  // Drops the entries for the two adds above, which no paste made.
  probe.suppressed.clear();

  // A collection.
  SelectOnly({a, b});
  ASSERT_EQ(Run(kCopy), 0u);
  EXPECT_EQ(Run(kPaste), 0u);
  EXPECT_EQ(probe.suppressed, (std::vector<bool>{true, true}));
  EXPECT_FALSE(doc_.SuppressingLocalAdds());

  // One object.
  probe.suppressed.clear();
  // Copying one drawable directly puts a single object on the clipboard instead of a collection,
  // which is a separate path through the paste.
  ASSERT_EQ(doc_.CopyToClipboard(CreateDCObjFromElement(a)), 0u);
  EXPECT_EQ(doc_.Paste(false), 0u);
  EXPECT_EQ(probe.suppressed, std::vector<bool>{true});
  EXPECT_FALSE(doc_.SuppressingLocalAdds());

  // An add that fails: the clone names a parent the page does not hold.
  ASSERT_EQ(doc_.CopyToClipboard(CreateDCObjFromElement(a)), 0u);
  doc_.Clipboard()->GetWBObj()->QueryElement()->SetParentIDEx(0x4242, false);
  EXPECT_EQ(doc_.Paste(false), 1u);
  // The flag has to drop after a failed add as well. If it stayed up, later ordinary adds would be
  // kept from the view too.
  EXPECT_FALSE(doc_.SuppressingLocalAdds());
  // The probe is a local variable, so it must be taken off the observer list before it goes out of
  // scope.
  Data().RemoveDocObserver(&probe);
}

}  // namespace
}  // namespace dc_doc_test
