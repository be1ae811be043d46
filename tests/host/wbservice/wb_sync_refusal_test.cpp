// Changes the stand-in service refuses while peers build on the service's document: the client
// whose change was refused takes back what it can and then takes the service's values for what
// its change touched, so that it ends with the document everybody else has.
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "tests/host/wbservice/wb_service_participant.h"

namespace wbservice {
namespace {

namespace data = wbsdk::data;
using testing::DocSnapshot;
using testing::Participant;
using Type = data::WBDataEventType;

class WBSyncRefusalTest : public testing::TwoParticipantsTest {
 public:
  void Refuse(Participant& who, Type type, uint32_t status) {
    service_.RefuseNext(who.connection, static_cast<uint32_t>(type), status,
                        status == 413 ? 4096 : 0);
  }
  // A shape with a place (grouping takes only objects that have one).
  uint64_t Shape(Participant& who, float x = 10) {
    const uint64_t id = who.AddObj(page_, testing::kShapeKind);
    auto obj = who.Obj(id);
    who.Edit([&] { obj->SetTransform({1, 0, 0, 1, x, 20}); });
    return id;
  }
  uint64_t Group(Participant& who, const std::list<uint64_t>& ids) {
    return who.Group(page_, ids);
  }
  void Ungroup(Participant& who, uint64_t id) { who.Ungroup(page_, id); }
  void Delete(Participant& who, uint64_t id) {
    auto obj = who.Obj(id);
    auto page = who.Page(page_);
    who.Edit([&] { page->DeleteObj(obj); });
  }
  void Move(Participant& who, uint64_t id, float x) {
    auto obj = who.Obj(id);
    who.Edit([&] { obj->SetTransform({1, 0, 0, 1, x, 5}); });
  }
  std::list<uint64_t> Children(Participant& who, uint64_t id) {
    std::list<uint64_t> children;
    wbsdk::ScopedWBSdkContext scope(who.client->Context());
    if (auto page = who.Page(id)) {
      page->GetChildren(children);
    } else if (auto obj = who.Obj(id)) {
      obj->GetChildren(children);
    }
    return children;
  }
  // Both clients hold the service's document: pages in order with their children, objects by
  // every attribute, each list of every group.
  void ExpectEveryoneHoldsTheServicesDocument() {
    const DocSnapshot held = service_.Snapshot("doc-1");
    for (Participant* who : {&a_, &b_}) {
      SCOPED_TRACE("client " + std::to_string(who->connection));
      EXPECT_EQ(who->Pending(), 0u);
      const DocSnapshot mine = who->Snapshot();
      for (const auto& [id, record] : held) {
        auto it = mine.find(id);
        if (it == mine.end()) {
          ADD_FAILURE() << "lacks element " << id;
        } else if (it->second != record) {
          ADD_FAILURE() << "differs on element " << id << ", keys"
                        << testing::DifferingKeys(record, it->second);
        }
      }
      for (const auto& [id, record] : mine) {
        if (held.count(id) == 0) ADD_FAILURE() << "holds extra element " << id;
      }
    }
  }

};

// a's move is refused (413, the document is full): a shows the shape where everybody else has it,
// also after b moved it on.
TEST_F(WBSyncRefusalTest, ARefusedMoveTakesTheServicesPlace) {
  const uint64_t x = Shape(a_);
  Quiesce();
  Refuse(a_, Type::kUpdateAttribute, 413);
  Move(a_, x, 70);
  Quiesce();
  ExpectEveryoneHoldsTheServicesDocument();
}

// b groups an object, then a deletes it before hearing of that: the deletion is refused, and a
// ends with the object inside b's group, as the service has it (the rollback alone put it back
// on the page, where a had deleted it).
TEST_F(WBSyncRefusalTest, ARefusedDeletionOfAnObjectAPeerGroupedFirst) {
  const uint64_t x = Shape(a_), y = Shape(b_, 30);
  Quiesce();
  const uint64_t group = Group(b_, {x, y});
  Refuse(a_, Type::kDeleteElement, 500);
  Delete(a_, x);
  Quiesce();
  EXPECT_EQ(Children(a_, group), (std::list<uint64_t>{x, y}));
  ExpectEveryoneHoldsTheServicesDocument();
}

// b moves an object, then a deletes it before hearing of that: a gets it back where b put it.
TEST_F(WBSyncRefusalTest, ARefusedDeletionOfAnObjectAPeerMovedFirst) {
  const uint64_t x = Shape(a_);
  Quiesce();
  Move(b_, x, 80);
  Refuse(a_, Type::kDeleteElement, 413);
  Delete(a_, x);
  Quiesce();
  ExpectEveryoneHoldsTheServicesDocument();
}

// a's grouping is refused: its members go back onto the page at a, and the group stays empty,
// as the service made it.
TEST_F(WBSyncRefusalTest, ARefusedGroupingLeavesTheMembersOnThePage) {
  const uint64_t x = Shape(a_), y = Shape(b_, 30);
  Quiesce();
  Refuse(a_, Type::kGroupObjects, 413);
  const uint64_t group = Group(a_, {x, y});
  Quiesce();
  EXPECT_TRUE(Children(a_, group).empty());
  ExpectEveryoneHoldsTheServicesDocument();
}

// a's ungrouping is refused but the group's deletion that follows it is not: for everybody else
// the members went with the group, and so they do at a.
TEST_F(WBSyncRefusalTest, ARefusedUngroupingWhoseGroupWasDeleted) {
  const uint64_t x = Shape(a_), y = Shape(a_, 30);
  const uint64_t group = Group(a_, {x, y});
  Quiesce();
  Refuse(a_, Type::kUngroupObjects, 500);
  Ungroup(a_, group);
  Quiesce();
  EXPECT_FALSE(a_.Holds(group));
  ExpectEveryoneHoldsTheServicesDocument();
}

// b recolours a shape, then a deletes its page before hearing of that: a gets the page back
// with b's colour.
TEST_F(WBSyncRefusalTest, ARefusedPageDeletionAfterAPeerRecoloured) {
  const uint64_t x = Shape(a_);
  a_.AddPage();
  Quiesce();
  auto obj = b_.Obj(x);
  b_.Edit([&] { obj->SetFillColor(0xff336699u); });
  Refuse(a_, Type::kDeleteElement, 413);
  a_.Edit([&] { a_.doc->DeletePageByID(page_, true); });
  Quiesce();
  ExpectEveryoneHoldsTheServicesDocument();
}

// a brings a page back by undo (its deletion was accepted), and the service refuses the add of
// the page's shape that follows the page's: the page everybody holds lists no shape that nobody
// has, and a client that joins later loads the page.
TEST_F(WBSyncRefusalTest, APageBroughtBackWhoseShapeIsRefusedReachesAJoiner) {
  Shape(a_);
  a_.AddPage();
  Quiesce();
  a_.Edit([&] { a_.doc->DeletePageByID(page_, true); });
  Quiesce();
  Refuse(a_, Type::kAddObj, 500);
  a_.Undo();
  Quiesce();
  EXPECT_TRUE(Children(b_, page_).empty());
  Participant c(service_, 13);
  Quiesce();
  EXPECT_TRUE(c.Page(page_));
  ExpectEveryoneHoldsTheServicesDocument();
}

}  // namespace
}  // namespace wbservice
