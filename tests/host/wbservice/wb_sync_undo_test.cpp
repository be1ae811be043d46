// Undo and redo among several clients of one stand-in service, where another client deletes or
// moves the same object meanwhile: the service's order decides, and every client ends with the
// same objects and attributes, also the one whose own change a peer's overtook on the way; and a
// delete the service refuses is taken back.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "tests/host/wbservice/wb_service_participant.h"

namespace wbservice {
namespace {

using testing::Participant;
namespace data = wbsdk::data;

class WBSyncUndoTest : public ::testing::Test {
 protected:
  WBSyncUndoTest() {
    page_ = a_.AddPage();
    service_.Pump();
    for (Participant* who : All()) who->Edit([&] { who->doc->SetActivePage(page_); });
    shape_ = a_.AddObj(page_, testing::kShapeKind);
    service_.Pump();
  }
  std::vector<Participant*> All() { return {&a_, &b_, &c_}; }
  void Delete(Participant& who, uint64_t id) {
    auto page = who.Page(page_);
    auto obj = who.Obj(id);
    ASSERT_TRUE(page && obj);
    who.Edit([&] { page->DeleteObj(obj); });
  }
  void Move(Participant& who, uint64_t id, float dx, float dy) {
    auto obj = who.Obj(id);
    ASSERT_TRUE(obj);
    who.Edit([&] { obj->SetTransformParams({0, 1, 1, dx, dy}); });
  }
  std::list<uint64_t> Children(Participant& who) {
    std::list<uint64_t> children;
    if (auto page = who.Page(page_)) page->GetChildren(children);
    return children;
  }
  // Every client holds the page's children in the order given, and lists every object its page
  // holds (no group here, so the page's list names them all).
  void ExpectChildren(const std::list<uint64_t>& expected) {
    service_.Pump();
    for (Participant* who : All()) {
      EXPECT_EQ(who->Pending(), 0u) << "client " << who->connection;
      EXPECT_EQ(Children(*who), expected) << "client " << who->connection;
      std::list<std::shared_ptr<data::IWBObj>> objs;
      who->Page(page_)->GetAllObjs(objs);
      std::set<uint64_t> held;
      for (const auto& obj : objs) held.insert(std::dynamic_pointer_cast<data::CWBObj>(obj)->GetID());
      EXPECT_EQ(held, std::set<uint64_t>(expected.begin(), expected.end()))
          << "client " << who->connection;
    }
    std::list<uint64_t> at_service;
    service_.PageChildren("doc-1", page_, at_service);
    EXPECT_EQ(at_service, expected) << "the service";
  }
  // a draws a second shape and moves the first one in front of it, known to everyone; then b
  // adds a shape, sent and not yet handed out. The ids of the second shape and b's.
  std::pair<uint64_t, uint64_t> MoveThenPeerAdds() {
    const uint64_t other = a_.AddObj(page_, testing::kShapeKind);
    service_.Pump();
    auto page = a_.Page(page_);
    a_.Edit([&] { EXPECT_EQ(page->MoveFront({shape_}), 0u); });
    service_.Pump();
    return {other, b_.AddObj(page_, testing::kShapeKind)};
  }
  // Every client holds the object or none does, and every client's document is the same.
  void ExpectConverged(bool held) {
    const testing::DocSnapshot reference = a_.Snapshot();
    for (Participant* who : All()) {
      EXPECT_EQ(who->Pending(), 0u) << "client " << who->connection;
      EXPECT_EQ(who->Holds(shape_), held) << "client " << who->connection;
      EXPECT_EQ(who->Snapshot(), reference) << "client " << who->connection;
    }
  }

  WBStandInService service_;
  Participant a_{service_, 11};
  Participant b_{service_, 12};
  Participant c_{service_, 13};
  uint64_t page_ = 0;
  uint64_t shape_ = 0;
};

// c deletes the shape and undoes that before a's delete of the same shape reaches the service:
// the service holds c's delete, c's restore, a's delete, so the shape is gone. a deleted it
// before it heard of c's restore, which put it back at a; a's own delete, echoed last, takes it
// away again.
TEST_F(WBSyncUndoTest, ADeleteOrderedAfterAPeersUndoRestoreTakesTheObjectAwayEverywhere) {
  Delete(c_, shape_);
  c_.Undo();
  Delete(a_, shape_);
  service_.Pump();
  ExpectConverged(false);
}

// b moves the shape while a undoes and redoes its add: the service holds b's move, a's removal
// and a's restore as it was drawn, so the move is lost with the removal. The move reached a
// after a had brought the shape back; a's echoes put the shape as the service has it.
TEST_F(WBSyncUndoTest, AMoveOrderedBeforeTheAuthorsUndoAndRedoIsLostEverywhere) {
  Move(b_, shape_, 40, 50);
  a_.Undo();
  a_.Redo();
  service_.Pump();
  ExpectConverged(true);
  data::WBTransformParams params{};
  const bool moved = a_.Obj(shape_)->GetTransformParams(params) == 0 && params[3] == 40.0f;
  EXPECT_FALSE(moved);
}

// a deletes the shape and undoes that; b deletes it before hearing of either: the service holds
// a's delete, b's delete (of nothing), a's restore, so the shape stands. b's delete reached a
// after a had restored it; a's restore, echoed last, brings it back.
TEST_F(WBSyncUndoTest, ARestoreOrderedAfterAPeersDeleteBringsTheObjectBackEverywhere) {
  Delete(a_, shape_);
  Delete(b_, shape_);
  a_.Undo();
  service_.Pump();
  ExpectConverged(true);
}

// b deletes the shape a drew and moved. a's later undo and redo steps on it find nothing and
// are skipped: none brings the shape back, here or elsewhere.
TEST_F(WBSyncUndoTest, StepsOnAnObjectAPeerDeletedAreSkipped) {
  struct Case {
    const char* what;
    int undos;
    int redos;
  };
  for (const Case& c : {Case{"undo of the move", 1, 0}, Case{"undo of the move and the add", 2, 0},
                        Case{"undo and redo of both", 2, 2}}) {
    SCOPED_TRACE(c.what);
    shape_ = a_.AddObj(page_, testing::kShapeKind);
    service_.Pump();
    Move(a_, shape_, 40, 50);
    service_.Pump();
    Delete(b_, shape_);
    service_.Pump();
    for (int i = 0; i < c.undos; ++i) a_.Undo();
    for (int i = 0; i < c.redos; ++i) a_.Redo();
    service_.Pump();
    ExpectConverged(false);
  }
}

// The service refuses a's delete: the shape comes back at a and stays everywhere else.
TEST_F(WBSyncUndoTest, ARefusedDeleteIsTakenBackAtTheDeleter) {
  constexpr uint32_t kDeleteElement = 3;
  service_.RefuseNext(a_.connection, kDeleteElement, 500, 0);
  Delete(a_, shape_);
  service_.Pump();
  ExpectConverged(true);
}

// a moves its shape to the front and undoes or redoes that after b added an object: the step
// writes back the order it recorded for the objects it moved and leaves b's object where it
// stands, so the page lists it everywhere and the service takes the step.
TEST_F(WBSyncUndoTest, AStepOfAMoveKeepsAnObjectAPeerAddedMeanwhile) {
  const auto [other, added] = MoveThenPeerAdds();
  service_.Pump();
  a_.Undo();
  ExpectChildren({shape_, other, added});
  a_.Redo();
  ExpectChildren({other, shape_, added});
}

// b's add reaches the service before a's undo of its move, which names a list without b's
// object and is refused: everyone keeps the service's order, and a lists b's object too.
TEST_F(WBSyncUndoTest, AnUndoneMoveThatMissedAPeersAddIsRefusedAndKeepsTheAdd) {
  const auto [other, added] = MoveThenPeerAdds();
  a_.Undo();
  ExpectChildren({other, shape_, added});
}

// a takes its stroke away and brings it back (undo, redo) and grows it, all before the service
// answers: the echo of the removal finds the stroke back through a's own later restore, not
// through a peer, and leaves it (with the points a added since) as it is.
TEST_F(WBSyncUndoTest, AnOwnRestoreInFlightKeepsTheEchoOfTheRemovalFromTakingTheObjectAgain) {
  const uint64_t stroke = a_.AddObj(page_, testing::kScribbleKind, {{1, 1}, {2, 2}});
  service_.Pump();
  a_.Undo();
  a_.Redo();
  auto obj = a_.Obj(stroke);
  ASSERT_TRUE(obj && obj->QueryScribble());
  a_.Edit([&] { obj->QueryScribble()->AppendPoints({{3, 3}}); });
  service_.Pump();
  ExpectConverged(true);
  std::vector<data::WBObjPoint> points;
  a_.Obj(stroke)->QueryScribble()->GetPoints(points);
  EXPECT_EQ(points.size(), 3u);
}

}  // namespace
}  // namespace wbservice

namespace wbservice {
namespace {

// The shape had no fill colour; b gives it one and undoes that. The undo takes the key away at
// b, and the others, which hold b's colour, drop it too (the service included).
TEST_F(WBSyncUndoTest, UndoingTheFirstColourTakesItAwayEverywhere) {
  auto obj = b_.Obj(shape_);
  ASSERT_TRUE(obj);
  uint32_t color = 0;
  ASSERT_NE(obj->GetFillColor(color), 0u);
  b_.Edit([&] { obj->SetFillColor(0xff336699u); });
  service_.Pump();
  ASSERT_EQ(a_.Obj(shape_)->GetFillColor(color), 0u);
  b_.Undo();
  service_.Pump();
  for (Participant* who : All()) {
    EXPECT_NE(who->Obj(shape_)->GetFillColor(color), 0u) << "client " << who->connection;
  }
  EXPECT_EQ(service_.Snapshot("doc-1"), a_.Snapshot());
  ExpectConverged(true);
  b_.Redo();
  service_.Pump();
  EXPECT_EQ(c_.Obj(shape_)->GetFillColor(color), 0u);
  EXPECT_EQ(color, 0xff336699u);
  ExpectConverged(true);
}

}  // namespace
}  // namespace wbservice
