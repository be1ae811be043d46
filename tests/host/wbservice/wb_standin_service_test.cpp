// Three SDK clients joined to one stand-in service: a stroke drawn by one reaches the other two
// in the service's order, its echo comes back to the one that drew it and is recognised, and a
// refusal rolls the drawer's stroke back.
#include "host/wbservice/wb_standin_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/host/wbservice/wb_service_participant.h"

namespace wbservice {
namespace {

using wbsdk::proto::WBMessage;
namespace data = wbsdk::data;

using testing::DocSnapshot;
using testing::Participant;
constexpr uint32_t kAddObj = 2;

bool CarriesObject(const WBMessage& message, uint64_t id) {
  if (message.data_event().data_event_type() != kAddObj) return false;
  for (const auto& element : message.data_event().elements()) {
    if (element.id() == id) return true;
  }
  return false;
}

class WBStandInServiceTest : public ::testing::Test {
 protected:
  WBStandInService service_;
  Participant a_{service_, 11};
  Participant b_{service_, 12};
  Participant c_{service_, 13};
};

TEST_F(WBStandInServiceTest, AStrokeOfOneReachesTheOtherTwoInOneOrder) {
  const uint64_t stroke = a_.DrawStroke();
  ASSERT_GT(a_.Pending(), 0u);
  service_.Pump();
  ASSERT_FALSE(b_.received.empty());
  ASSERT_EQ(b_.received.size(), c_.received.size());
  bool seen = false;
  for (size_t i = 0; i < b_.received.size(); ++i) {
    EXPECT_EQ(b_.received[i].SerializeAsString(), c_.received[i].SerializeAsString());
    EXPECT_EQ(b_.received[i].header().sender_index(), 11u);
    EXPECT_EQ(b_.received[i].header().status_code(), 200u);
    seen |= CarriesObject(b_.received[i], stroke);
  }
  EXPECT_TRUE(seen);
  // The drawer got the same messages back, as echoes, and recognised each.
  ASSERT_EQ(a_.received.size(), b_.received.size());
  for (size_t i = 0; i < a_.received.size(); ++i) {
    EXPECT_EQ(a_.received[i].header().msg_uid(), b_.received[i].header().msg_uid());
  }
  EXPECT_EQ(a_.Pending(), 0u);
  EXPECT_TRUE(a_.Holds(stroke));
  EXPECT_EQ(service_.AcceptedEvents("doc-1"), a_.received.size());
}

// The document as it stands, not the events that made it: nothing of the log is replayed.
TEST_F(WBStandInServiceTest, ALateJoinerIsHandedTheDocumentNotTheEventLog) {
  const uint64_t stroke = a_.DrawStroke();
  service_.Pump();
  ASSERT_GT(service_.AcceptedEvents("doc-1"), 0u);
  Participant late(service_, 14);
  service_.Pump();
  EXPECT_TRUE(late.received.empty());
  EXPECT_TRUE(late.Holds(stroke));
  EXPECT_EQ(late.Snapshot(), service_.Snapshot("doc-1"));
}

TEST_F(WBStandInServiceTest, ARefusedStrokeIsRolledBackAtTheDrawerOnly) {
  service_.RefuseNext(a_.connection, kAddObj, 413, 777);
  const uint64_t stroke = a_.DrawStroke();
  service_.Pump();
  EXPECT_EQ(a_.limits.limits, (std::vector<uint64_t>{777}));
  EXPECT_FALSE(a_.Holds(stroke));
  for (const auto& message : b_.received) EXPECT_FALSE(CarriesObject(message, stroke));
  EXPECT_EQ(a_.Pending(), 0u);
}

// The documents themselves: what one client draws stands in the others' documents, and in the
// service's own, with the same attributes, an undo by its author takes it away everywhere, and a
// late joiner is handed the document as it stands.
class WBStandInServiceDocTest : public WBStandInServiceTest {
 protected:
  void ExpectAllEqual(const std::vector<Participant*>& clients) {
    const DocSnapshot reference = clients.front()->Snapshot();
    for (size_t i = 1; i < clients.size(); ++i) {
      EXPECT_EQ(clients[i]->Snapshot(), reference) << "client " << i << " differs";
    }
    EXPECT_EQ(service_.Snapshot("doc-1"), reference) << "the service differs";
  }
  std::vector<data::WBObjPoint> Points(Participant& who, uint64_t id) {
    std::vector<data::WBObjPoint> points;
    auto obj = who.Obj(id);
    if (obj && obj->QueryScribble()) obj->QueryScribble()->GetPoints(points);
    return points;
  }
};

TEST_F(WBStandInServiceDocTest, AStrokeStandsInEveryDocumentWithEqualAttributes) {
  const uint64_t stroke = a_.DrawStroke();
  service_.Pump();
  ASSERT_TRUE(b_.Holds(stroke));
  ASSERT_TRUE(c_.Holds(stroke));
  EXPECT_EQ(a_.Snapshot().count(stroke), 1u);
  ExpectAllEqual({&a_, &b_, &c_});
  EXPECT_EQ(Points(b_, stroke), (std::vector<data::WBObjPoint>{{1, 2}, {3, 4}}));
}

TEST_F(WBStandInServiceDocTest, AStrokeGrownByAppendsArrivesWhole) {
  const uint64_t stroke = a_.DrawStroke();
  service_.Pump();
  auto obj = a_.Obj(stroke);
  a_.Edit([&] { obj->QueryScribble()->AppendPoint({5, 6}); });
  a_.Edit([&] { obj->QueryScribble()->AppendPoints({{7, 8}, {9, 10}}); });
  service_.Pump();
  const std::vector<data::WBObjPoint> whole{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}};
  EXPECT_EQ(Points(a_, stroke), whole);
  EXPECT_EQ(Points(b_, stroke), whole);
  EXPECT_EQ(Points(c_, stroke), whole);
  ExpectAllEqual({&a_, &b_, &c_});
}

TEST_F(WBStandInServiceDocTest, UndoByTheAuthorRemovesTheStrokeEverywhere) {
  const uint64_t stroke = a_.DrawStroke();
  service_.Pump();
  a_.Undo();
  service_.Pump();
  EXPECT_EQ(a_.Snapshot().count(stroke), 0u);
  EXPECT_EQ(b_.Snapshot().count(stroke), 0u);
  EXPECT_EQ(c_.Snapshot().count(stroke), 0u);
  ExpectAllEqual({&a_, &b_, &c_});
  a_.Redo();
  service_.Pump();
  EXPECT_EQ(b_.Snapshot().count(stroke), 1u);
  ExpectAllEqual({&a_, &b_, &c_});
}

TEST_F(WBStandInServiceDocTest, ALateJoinerReceivesTheDocumentAsItStands) {
  const uint64_t kept = a_.DrawStroke();
  const uint64_t undone = b_.DrawStroke();
  service_.Pump();
  b_.Undo();
  auto obj = a_.Obj(kept);
  a_.Edit([&] { obj->QueryScribble()->AppendPoint({5, 6}); });
  service_.Pump();
  Participant late(service_, 14);
  service_.Pump();
  EXPECT_TRUE(late.Holds(kept));
  EXPECT_EQ(late.Snapshot().count(undone), 0u);
  EXPECT_EQ(Points(late, kept), (std::vector<data::WBObjPoint>{{1, 2}, {3, 4}, {5, 6}}));
  ExpectAllEqual({&a_, &b_, &c_, &late});
}

// A setting of the document itself (not of a page) is a change of the document element: every
// client's document takes the service's element id from the archive it joins with, so that the
// change names the element everybody holds, and a late joiner is handed it with the document.
TEST_F(WBStandInServiceDocTest, ADocumentSettingReachesEveryoneAndALateJoiner) {
  EXPECT_EQ(a_.doc->GetID(), b_.doc->GetID());
  a_.Edit([&] { a_.doc->SetAttr12(7); });
  service_.Pump();
  Participant late(service_, 14);
  service_.Pump();
  for (Participant* who : {&a_, &b_, &c_, &late}) {
    auto it = who->doc->Attributes().find(12);
    const auto* held =
        it == who->doc->Attributes().end() ? nullptr : data::AttrDataAs<uint32_t>(it->second.get());
    ASSERT_NE(held, nullptr) << who->connection;
    EXPECT_EQ(held->value, 7u) << who->connection;
    EXPECT_EQ(who->doc->GetID(), a_.doc->GetID()) << who->connection;
  }
}

}  // namespace
}  // namespace wbservice

namespace wbservice {
namespace {

// Two clients move one object at once: each applies its own move first, and the service's
// order decides which move stands, at both.
TEST_F(WBStandInServiceDocTest, ConcurrentMovesEndAsTheServiceOrdersThem) {
  const uint64_t stroke = a_.DrawStroke();
  service_.Pump();
  auto at_a = a_.Obj(stroke);
  auto at_b = b_.Obj(stroke);
  b_.Edit([&] { at_b->SetTransformParams({0, 1, 1, 7, 7}); });  // the service takes b's first
  a_.Edit([&] { at_a->SetTransformParams({0, 1, 1, 5, 5}); });
  service_.Pump();
  for (Participant* who : {&a_, &b_, &c_}) {
    data::WBTransformParams params{};
    who->Obj(stroke)->GetTransformParams(params);
    EXPECT_EQ(params[3], 5.0f);
  }
  ExpectAllEqual({&a_, &b_, &c_});
}

}  // namespace
}  // namespace wbservice
