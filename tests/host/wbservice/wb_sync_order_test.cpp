// Ordered values that three clients change at once, one stand-in service ordering them: the
// points of one stroke (appends and new point lists) and the page's z-order (adds, deletes and
// the page's moves). Once the service's queue is handed out, the three clients and a client that
// joins afterwards (which hears every change in the service's order, none of them its own) hold
// the same points and the same children order.
#include <gtest/gtest.h>

#include <array>
#include <list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/wbservice/wb_standin_service.h"
#include "tests/host/wbservice/wb_service_participant.h"
#include "wbsdk/src/data/wb_obj_group.h"

namespace wbservice {
namespace {

using testing::Participant;
namespace data = wbsdk::data;

constexpr uint32_t kGroupKind = 5;
constexpr uint32_t kUpdateAttribute = 4;
constexpr uint32_t kAppendAttribute = 5;

using Points = std::vector<data::WBObjPoint>;

class WBSyncOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    page_ = a_.AddPage();
    service_.Pump();
    for (Participant* who : {&b_, &c_}) {
      who->Edit([&] { who->doc->SetActivePage(page_); });
    }
  }

  uint64_t Stroke(Participant& who, const Points& points) {
    return who.AddObj(page_, testing::kScribbleKind, points);
  }
  uint64_t Shape(Participant& who) { return who.AddObj(page_, testing::kShapeKind); }
  // Three shapes of the first client, back to front, known to everyone.
  std::array<uint64_t, 3> ThreeShapes() {
    std::array<uint64_t, 3> ids{Shape(a_), Shape(a_), Shape(a_)};
    service_.Pump();
    return ids;
  }
  void Append(Participant& who, uint64_t stroke, const Points& points) {
    auto obj = who.Obj(stroke);
    ASSERT_TRUE(obj && obj->QueryScribble());
    who.Edit([&] { obj->QueryScribble()->AppendPoints(points); });
  }
  void SetPoints(Participant& who, uint64_t stroke, const Points& points) {
    auto obj = who.Obj(stroke);
    ASSERT_TRUE(obj && obj->QueryScribble());
    who.Edit([&] { obj->QueryScribble()->SetPoints(points); });
  }
  template <typename Move>
  void Reorder(Participant& who, Move move, const data::WBIdSet& ids) {
    auto page = who.Page(page_);
    ASSERT_TRUE(page);
    who.Edit([&] { EXPECT_EQ(((*page).*move)(ids), 0u); });
  }
  // A group of the first client holding the objects, known to everyone; its id.
  uint64_t Group(const std::vector<uint64_t>& ids) {
    uint64_t id = 0;
    auto page = a_.Page(page_);
    a_.Edit([&] {
      auto group = std::dynamic_pointer_cast<data::CWBObjGroup>(
          data::WBDataFactory::CreateWBObj(kGroupKind));
      ASSERT_TRUE(group);
      ASSERT_EQ(page->AddObj(group), 0u);
      std::list<std::shared_ptr<data::IWBObj>> members;
      for (uint64_t member : ids) {
        members.push_back(a_.Obj(member));
        auto obj = std::dynamic_pointer_cast<data::CWBObj>(members.back());
        obj->UpdateFloatPairAttr(data::WBAttr::kSize, {10, 10}, true);
        obj->SetTransformEx({1, 0, 0, 1, 5, 5}, true);  // placed, so that it can join
      }
      ASSERT_EQ(group->Group(members), 0u);
      id = group->GetID();
    });
    service_.Pump();
    return id;
  }
  std::list<uint64_t> MembersOf(Participant& who, uint64_t group) {
    std::list<uint64_t> members;
    if (auto obj = who.Obj(group)) obj->GetChildren(members);
    return members;
  }
  void Delete(Participant& who, uint64_t id) {
    auto page = who.Page(page_);
    auto obj = who.Obj(id);
    ASSERT_TRUE(page && obj);
    who.Edit([&] { page->DeleteObj(obj); });
  }

  static Points PointsOf(Participant& who, uint64_t stroke) {
    Points points;
    auto obj = who.Obj(stroke);
    if (obj && obj->QueryScribble()) obj->QueryScribble()->GetPoints(points);
    return points;
  }
  std::list<uint64_t> ChildrenOf(Participant& who) {
    std::list<uint64_t> children;
    if (auto page = who.Page(page_)) page->GetChildren(children);
    return children;
  }

  // Hands out the queue; every client, and one joining afterwards, reads the expected value.
  template <typename Read, typename Value>
  void ExpectEveryoneHolds(Read read, const Value& expected) {
    service_.Pump();
    Participant late(service_, 14);
    service_.Pump();
    for (Participant* who : {&a_, &b_, &c_, &late}) {
      EXPECT_EQ(read(*who), expected) << "client " << who->connection;
      EXPECT_EQ(who->Pending(), 0u) << "client " << who->connection;
      // Nothing is kept for replay once every own change is answered.
      auto& sync = dynamic_cast<wbsdk::sync::CWBSyncClient&>(*who->client->GetSyncClient());
      EXPECT_EQ(sync.ReplayedValueCount("doc-1"), 0u) << "client " << who->connection;
    }
  }
  void ExpectPoints(uint64_t stroke, const Points& expected) {
    ExpectEveryoneHolds([&](Participant& who) { return PointsOf(who, stroke); }, expected);
  }
  void ExpectChildren(const std::list<uint64_t>& expected) {
    ExpectEveryoneHolds([&](Participant& who) { return ChildrenOf(who); }, expected);
  }

  WBStandInService service_;
  Participant a_{service_, 11};
  Participant b_{service_, 12};
  Participant c_{service_, 13};
  uint64_t page_ = 0;
};

// A stroke of {1, 1} drawn by the first client, then changes sent one after the other (the
// service orders them as sent) with nothing handed out between them.
struct StrokeStep {
  int who;  // 0, 1, 2
  bool append;  // else new points
  Points points;
};
struct StrokeCase {
  const char* name;
  std::vector<StrokeStep> steps;
  Points expected;
};

void PrintTo(const StrokeCase& c, std::ostream* os) { *os << c.name; }

class WBSyncStrokeOrderTest : public WBSyncOrderTest,
                              public ::testing::WithParamInterface<StrokeCase> {};

TEST_P(WBSyncStrokeOrderTest, EveryClientEndsWithThePointsInTheServicesOrder) {
  const uint64_t stroke = Stroke(a_, {{1, 1}});
  service_.Pump();
  Participant* const clients[] = {&a_, &b_, &c_};
  for (const StrokeStep& step : GetParam().steps) {
    Participant& who = *clients[step.who];
    if (step.append) {
      Append(who, stroke, step.points);
    } else {
      SetPoints(who, stroke, step.points);
    }
  }
  ExpectPoints(stroke, GetParam().expected);
}

const StrokeCase kStrokeCases[] = {
    {"TwoClientsGrowOneStroke",
     {{0, true, {{2, 2}}}, {1, true, {{3, 3}}}},
     {{1, 1}, {2, 2}, {3, 3}}},
    {"PeersPointsLandBetweenOwnAppends",
     {{0, true, {{2, 2}}},
      {1, true, {{3, 3}}},
      {0, true, {{4, 4}, {5, 5}}},
      {2, true, {{6, 6}}},
      {0, true, {{7, 7}}}},
     {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}},
    {"OwnAppendsAfterOwnNewPointsSurviveTheirEchoes",
     {{0, false, {{8, 8}, {9, 9}}}, {1, true, {{3, 3}}}, {0, true, {{4, 4}}}},
     {{8, 8}, {9, 9}, {3, 3}, {4, 4}}},
    {"PeersAppendBeforeOwnNewPointsIsOverwritten",
     {{1, true, {{3, 3}}}, {0, false, {{8, 8}, {9, 9}}}, {0, true, {{4, 4}}}},
     {{8, 8}, {9, 9}, {4, 4}}},
    {"PeersNewPointsBeforeOwnAppendsKeepThem",
     {{1, false, {{8, 8}}}, {0, true, {{4, 4}}}, {2, true, {{5, 5}}}},
     {{8, 8}, {4, 4}, {5, 5}}},
};

INSTANTIATE_TEST_SUITE_P(Strokes, WBSyncStrokeOrderTest, ::testing::ValuesIn(kStrokeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WBSyncOrderTest, ARefusedAppendLeavesTheDrawersStrokeAsTheOthersHoldIt) {
  const uint64_t stroke = Stroke(a_, {{1, 1}});
  service_.Pump();
  service_.RefuseNext(a_.connection, kAppendAttribute, 500, 0);
  Append(a_, stroke, {{2, 2}});
  Append(b_, stroke, {{3, 3}});
  ExpectPoints(stroke, {{1, 1}, {3, 3}});
}

TEST_F(WBSyncOrderTest, ObjectsAddedAtOnceStandInTheServicesOrder) {
  const uint64_t x = Shape(a_);
  const uint64_t y = Shape(b_);
  const uint64_t z = Stroke(c_, {{1, 1}, {2, 2}});
  const uint64_t w = Shape(b_);
  ExpectChildren({x, y, z, w});
}

TEST_F(WBSyncOrderTest, AnOwnOneStepMoveIsMadeOnceWhenItsEchoComes) {
  const auto [x, y, w] = ThreeShapes();
  Reorder(a_, &data::CWBPage::MoveForward, {x});
  ExpectChildren({y, x, w});
}

TEST_F(WBSyncOrderTest, APeersOneStepMoveCountsTheOwnObjectTheServicePlacedAbove) {
  const uint64_t x = Shape(a_);
  service_.Pump();
  const uint64_t y = Shape(b_);
  const uint64_t own = Shape(a_);
  Reorder(b_, &data::CWBPage::MoveBackward, {y});
  ExpectChildren({y, x, own});
}

TEST_F(WBSyncOrderTest, APeersOneStepMoveCountsTheObjectAnOwnDeleteRemovesAfterIt) {
  const auto [x, d, y] = ThreeShapes();
  Reorder(b_, &data::CWBPage::MoveBackward, {y});
  Delete(a_, d);
  ExpectChildren({x, y});
}

TEST_F(WBSyncOrderTest, OwnMovesReplayOnThePeersMovesOrderedBefore) {
  const auto [x, y, z] = ThreeShapes();
  Reorder(b_, &data::CWBPage::MoveFront, {x});
  Reorder(a_, &data::CWBPage::MoveForward, {y});
  Reorder(c_, &data::CWBPage::MoveBack, {z});
  Reorder(a_, &data::CWBPage::MoveBackward, {x, y});
  // x to the front: y z x; y one forward: z y x; z to the back: z y x; x and y one back each,
  // x stopping behind y: y x z.
  ExpectChildren({y, x, z});
}

TEST_F(WBSyncOrderTest, ARefusedMoveLeavesTheMoversOrderAsTheOthersHoldIt) {
  const auto [x, y, z] = ThreeShapes();
  service_.RefuseNext(a_.connection, kUpdateAttribute, 500, 0);
  Reorder(a_, &data::CWBPage::MoveFront, {x});
  Reorder(b_, &data::CWBPage::MoveBack, {z});
  ExpectChildren({z, x, y});
}

TEST_F(WBSyncOrderTest, MovesInsideAGroupStandInTheServicesOrder) {
  const auto [x, y, z] = ThreeShapes();
  const uint64_t group = Group({x, y, z});
  Reorder(a_, &data::CWBPage::MoveForward, {x});
  Reorder(b_, &data::CWBPage::MoveBackward, {z});
  // x one forward: y x z; z one back: y z x.
  ExpectEveryoneHolds([&](Participant& who) { return MembersOf(who, group); },
                      std::list<uint64_t>{y, z, x});
}

TEST_F(WBSyncOrderTest, ARedoneAddStandsWhereTheServiceOrderedIt) {
  const uint64_t x = Shape(a_);
  service_.Pump();
  a_.Undo();
  service_.Pump();
  const uint64_t y = Shape(b_);
  a_.Redo();
  ExpectChildren({y, x});
}

}  // namespace
}  // namespace wbservice
