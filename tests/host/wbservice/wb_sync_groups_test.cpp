// Groups, ungroups and pages changed by two or three clients of one stand-in service at once:
// the service's order decides, a change that no longer applies is refused everywhere, and
// every client ends with the same pages and objects.
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "tests/host/wbservice/wb_service_participant.h"

namespace wbservice {
namespace {

namespace data = wbsdk::data;
using testing::DocSnapshot;
using testing::Participant;

class WBSyncGroupsTest : public testing::TwoParticipantsTest {
 public:
  // A shape with a place (grouping takes only objects that have one).
  uint64_t Shape(Participant& who, uint64_t page = 0) {
    const uint64_t id = who.AddObj(page != 0 ? page : page_, testing::kShapeKind);
    auto obj = who.Obj(id);
    who.Edit([&] { obj->SetTransform({1, 0, 0, 1, 10, 20}); });
    return id;
  }
  // A new group on the page holding the objects; its id.
  uint64_t Group(Participant& who, const std::list<uint64_t>& ids, uint64_t on = 0) {
    return who.Group(on != 0 ? on : page_, ids);
  }
  void Ungroup(Participant& who, uint64_t id) { who.Ungroup(page_, id); }
  void Delete(Participant& who, uint64_t id, uint64_t on = 0) {
    auto obj = who.Obj(id);
    auto page = who.Page(on != 0 ? on : page_);
    who.Edit([&] { page->DeleteObj(obj); });
  }
  std::list<uint64_t> Children(Participant& who, uint64_t id) {
    std::list<uint64_t> children;
    if (auto page = who.Page(id)) {
      page->GetChildren(children);
    } else if (auto obj = who.Obj(id)) {
      obj->GetChildren(children);
    }
    return children;
  }
  // Every object by its record, every page by its children in their order.
  void ExpectSame(Participant& left, Participant& right) {
    DocSnapshot a = left.Snapshot(), b = right.Snapshot();
    for (auto* who : {&left, &right}) {
      for (const auto& page : who->doc->Pages()) {
        a.erase(page->GetID());
        b.erase(page->GetID());
      }
    }
    EXPECT_EQ(left.PageChildren(), right.PageChildren());
    for (const auto& [id, record] : a) {
      auto it = b.find(id);
      if (it == b.end()) {
        ADD_FAILURE() << "element " << id << " only at " << left.connection;
      } else if (it->second != record) {
        ADD_FAILURE() << "element " << id << " differs, keys"
                      << testing::DifferingKeys(record, it->second);
      }
    }
    for (const auto& [id, record] : b) {
      if (a.count(id) == 0) ADD_FAILURE() << "element " << id << " only at " << right.connection;
    }
  }

};

TEST_F(WBSyncGroupsTest, AGroupReachesThePeer) {
  const uint64_t x = Shape(a_), y = Shape(a_);
  Quiesce();
  const uint64_t group = Group(a_, {x, y});
  Quiesce();
  EXPECT_EQ(Children(b_, group), (std::list<uint64_t>{x, y}));
  ExpectSame(a_, b_);
}

TEST_F(WBSyncGroupsTest, AnUngroupReachesThePeer) {
  const uint64_t w = Shape(a_), x = Shape(a_), y = Shape(a_), z = Shape(a_);
  const uint64_t group = Group(a_, {x, y});
  Quiesce();
  Ungroup(a_, group);
  Quiesce();
  EXPECT_EQ(Children(a_, page_), (std::list<uint64_t>{w, z, x, y}));
  ExpectSame(a_, b_);
  (void)w; (void)z;
}

TEST_F(WBSyncGroupsTest, AGroupUngroupedBeforeTheServiceAnswers) {
  const uint64_t x = Shape(a_), y = Shape(a_);
  const uint64_t group = Group(a_, {x, y});
  Ungroup(a_, group);
  Quiesce();
  EXPECT_FALSE(b_.Holds(group));
  ExpectSame(a_, b_);
}

// The peer's add reaches the service between two own adds, and the own grouping of those two
// follows: the grouping client placed the peer's object on top of its group, where the service
// has the group (made on top of the page) above it.
TEST_F(WBSyncGroupsTest, AGroupingThatCrossedAPeersAddStacksAsAtTheService) {
  const uint64_t x = Shape(b_);
  const uint64_t t = Shape(a_);
  const uint64_t y = Shape(b_);
  const uint64_t group = Group(b_, {x, y});
  Quiesce();
  std::list<uint64_t> at_service;
  ASSERT_TRUE(service_.PageChildren("doc-1", page_, at_service));
  EXPECT_EQ(at_service, (std::list<uint64_t>{t, group}));
  EXPECT_EQ(Children(a_, page_), at_service);
  EXPECT_EQ(Children(b_, page_), at_service);
  EXPECT_EQ(Children(b_, group), (std::list<uint64_t>{x, y}));
  ExpectSame(a_, b_);
}

// Deleting a group takes the group only: its members stay on every page that had them, out of
// sight, and come back with it. A client that joined meanwhile was handed the page without them.
TEST_F(WBSyncGroupsTest, AGroupBroughtBackReachesAClientThatJoinedSinceWithItsMembers) {
  const uint64_t x = Shape(a_), y = Shape(a_);
  const uint64_t group = Group(a_, {x, y});
  Quiesce();
  Delete(a_, group);
  Quiesce();
  Participant joiner(service_, 13);
  a_.Undo();
  Quiesce();
  EXPECT_TRUE(joiner.Holds(x));
  EXPECT_EQ(Children(joiner, group), (std::list<uint64_t>{x, y}));
  ExpectSame(a_, joiner);
  ExpectSame(a_, b_);
}

TEST_F(WBSyncGroupsTest, GroupingAnObjectThePeerDeletedFirst) {
  const uint64_t x = Shape(a_), y = Shape(a_);
  Quiesce();
  Delete(b_, x);
  Group(a_, {x, y});
  Quiesce();
  ExpectSame(a_, b_);
}

TEST_F(WBSyncGroupsTest, DeletingAnObjectThePeerGroupedFirst) {
  const uint64_t x = Shape(a_), y = Shape(a_);
  Quiesce();
  Group(a_, {x, y});
  Delete(b_, x);
  Quiesce();
  ExpectSame(a_, b_);
}

TEST_F(WBSyncGroupsTest, TwoGroupsOfOneObject) {
  const uint64_t x = Shape(a_), y = Shape(a_), z = Shape(a_);
  Quiesce();
  Group(a_, {x, y});
  Group(b_, {y, z});
  Quiesce();
  ExpectSame(a_, b_);
}

// A group of x and y, with z beside it, that both clients know; then the peer's change, then
// the own change before the service has answered the peer's (so the peer's comes first).
struct GroupRace {
  const char* name;
  void (*peer)(WBSyncGroupsTest&, uint64_t group, uint64_t x, uint64_t z);
  void (*own)(WBSyncGroupsTest&, uint64_t group, uint64_t x, uint64_t z);
};

TEST_F(WBSyncGroupsTest, ChangesToAGroupAtOnce) {
  const GroupRace races[] = {
      {"ungrouping a group the peer deleted",
       [](WBSyncGroupsTest& t, uint64_t g, uint64_t, uint64_t) { t.Delete(t.b_, g); },
       [](WBSyncGroupsTest& t, uint64_t g, uint64_t, uint64_t) { t.Ungroup(t.a_, g); }},
      {"ungrouping a group the peer grouped",
       [](WBSyncGroupsTest& t, uint64_t g, uint64_t, uint64_t z) { t.Group(t.b_, {g, z}); },
       [](WBSyncGroupsTest& t, uint64_t g, uint64_t, uint64_t) { t.Ungroup(t.a_, g); }},
      {"grouping a group the peer ungrouped",
       [](WBSyncGroupsTest& t, uint64_t g, uint64_t, uint64_t) { t.Ungroup(t.b_, g); },
       [](WBSyncGroupsTest& t, uint64_t g, uint64_t, uint64_t z) { t.Group(t.a_, {g, z}); }},
      {"grouping a group one of whose members the peer deleted",
       [](WBSyncGroupsTest& t, uint64_t, uint64_t x, uint64_t) { t.Delete(t.b_, x); },
       [](WBSyncGroupsTest& t, uint64_t g, uint64_t, uint64_t z) { t.Group(t.a_, {g, z}); }},
      {"two ungroups of one group",
       [](WBSyncGroupsTest& t, uint64_t g, uint64_t, uint64_t) { t.Ungroup(t.b_, g); },
       [](WBSyncGroupsTest& t, uint64_t g, uint64_t, uint64_t) { t.Ungroup(t.a_, g); }},
  };
  for (const GroupRace& race : races) {
    SCOPED_TRACE(race.name);
    const uint64_t x = Shape(a_), y = Shape(a_), z = Shape(a_);
    const uint64_t group = Group(a_, {x, y});
    Quiesce();
    race.peer(*this, group, x, z);
    race.own(*this, group, x, z);
    Quiesce();
    ExpectSame(a_, b_);
  }
}

TEST_F(WBSyncGroupsTest, AGroupGroupedAgainBeforeTheServiceAnswers) {
  const uint64_t x = Shape(a_), y = Shape(a_), z = Shape(a_);
  Quiesce();
  const uint64_t inner = Group(a_, {x, y});
  const uint64_t outer = Group(a_, {inner, z});
  Quiesce();
  EXPECT_EQ(Children(a_, outer), (std::list<uint64_t>{inner, z}));
  ExpectSame(a_, b_);
}

TEST_F(WBSyncGroupsTest, ARefusedGroupGivesItsMembersBackWhereItWasMade) {
  const uint64_t x = Shape(a_), y = Shape(a_), z = Shape(a_);
  Quiesce();
  Delete(a_, x);
  const uint64_t inner = Group(b_, {x, y});
  const uint64_t outer = Group(b_, {inner, z});
  Quiesce();
  EXPECT_TRUE(Children(b_, inner).empty());
  EXPECT_EQ(Children(b_, outer), (std::list<uint64_t>{inner, z}));
  ExpectSame(a_, b_);
}

TEST_F(WBSyncGroupsTest, ARefusedGroupDeletedSinceGivesItsMembersBack) {
  const uint64_t x = Shape(a_), y = Shape(a_), z = Shape(a_);
  Quiesce();
  Delete(a_, x);
  const uint64_t group = Group(b_, {x, y, z});
  Delete(b_, group);
  Quiesce();
  EXPECT_TRUE(b_.Holds(y));
  ExpectSame(a_, b_);
}

// Each client adds its own page at once: the page it made stood last at first, here and there;
// the service's order is everybody's.
TEST_F(WBSyncGroupsTest, PagesAddedAtOnceStandInTheServicesOrder) {
  const uint64_t first = a_.AddPage();
  const uint64_t second = b_.AddPage();
  Quiesce();
  auto pages = [](Participant& who) {
    std::list<uint64_t> ids;
    for (const auto& page : who.doc->Pages()) ids.push_back(page->GetID());
    return ids;
  };
  EXPECT_EQ(pages(a_), (std::list<uint64_t>{page_, first, second}));
  EXPECT_EQ(pages(b_), pages(a_));
  std::list<uint64_t> listed;
  b_.doc->GetChildren(listed);
  EXPECT_EQ(listed, pages(a_));
}

TEST_F(WBSyncGroupsTest, AnUndonePageDeletionBringsThePageBackWithItsObjects) {
  const uint64_t other = a_.AddPage();
  const uint64_t x = Shape(a_, other), y = Shape(a_, other);
  const uint64_t group = Group(a_, {x, y}, other);
  Quiesce();
  a_.Edit([&] { a_.doc->DeletePageByID(other, true); });
  Quiesce();
  EXPECT_FALSE(b_.Page(other));
  a_.Undo();
  Quiesce();
  ASSERT_TRUE(b_.Page(other));
  EXPECT_TRUE(b_.Holds(x));
  EXPECT_EQ(Children(b_, group), (std::list<uint64_t>{x, y}));
  ExpectSame(a_, b_);
  a_.Redo();
  Quiesce();
  EXPECT_FALSE(b_.Page(other));
  ExpectSame(a_, b_);
}

TEST_F(WBSyncGroupsTest, DrawingOnAPageThePeerDeleted) {
  const uint64_t other = a_.AddPage();
  Quiesce();
  b_.Edit([&] { b_.doc->DeletePageByID(other, true); });
  const uint64_t x = a_.AddObj(other, testing::kShapeKind);
  Quiesce();
  EXPECT_FALSE(a_.Page(other));
  EXPECT_FALSE(b_.Holds(x));
  ExpectSame(a_, b_);
  b_.Undo();
  Quiesce();
  ExpectSame(a_, b_);
}

TEST_F(WBSyncGroupsTest, DrawingOnAPageThePeerDeletesAndBringsBack) {
  const uint64_t other = a_.AddPage();
  Quiesce();
  const uint64_t x = Shape(b_, other);
  a_.Edit([&] { a_.doc->DeletePageByID(other, true); });
  a_.Undo();
  Quiesce();
  // b drew first: its stroke went with the page, which came back as a held it.
  ASSERT_TRUE(b_.Page(other));
  EXPECT_FALSE(a_.Holds(x));
  ExpectSame(a_, b_);
}

// With its own add on the page in flight, the deleting client kept the page's list as the
// service held it, and the peer's stroke it heard of while its deletion was pending went into
// that list: the page it brought back listed a stroke it does not hold.
TEST_F(WBSyncGroupsTest, DrawingOnAPageThePeerAddsToDeletesAndBringsBack) {
  const uint64_t other = a_.AddPage();
  Quiesce();
  const uint64_t mine = a_.AddObj(other, testing::kShapeKind);
  const uint64_t x = b_.AddObj(other, testing::kShapeKind);
  a_.Edit([&] { a_.doc->DeletePageByID(other, true); });
  a_.Undo();
  Quiesce();
  ASSERT_TRUE(b_.Page(other));
  EXPECT_TRUE(b_.Holds(mine));
  EXPECT_FALSE(b_.Holds(x));
  EXPECT_EQ(Children(a_, other), (std::list<uint64_t>{mine}));
  std::list<uint64_t> at_service;
  ASSERT_TRUE(service_.PageChildren("doc-1", other, at_service));
  EXPECT_EQ(at_service, (std::list<uint64_t>{mine}));
  ExpectSame(a_, b_);
}

// The peer deleted the page and brought it back before the own append to a stroke on it reached
// the service: the append lands on the stroke that came back, at the service and everywhere.
TEST_F(WBSyncGroupsTest, GrowingAStrokeOnAPageThePeerDeletedAndBroughtBackFirst) {
  const uint64_t other = a_.AddPage();
  const uint64_t stroke = a_.AddObj(other, testing::kScribbleKind, {{1, 1}, {2, 2}});
  Quiesce();
  b_.Edit([&] { b_.doc->DeletePageByID(other, true); });
  b_.Undo();
  auto scribble = a_.Obj(stroke)->QueryScribble();
  a_.Edit([&] { scribble->AppendPoints({{3, 3}}); });
  Quiesce();
  ASSERT_TRUE(b_.Obj(stroke));
  std::vector<data::WBObjPoint> points;
  b_.Obj(stroke)->QueryScribble()->GetPoints(points);
  EXPECT_EQ(points.size(), 3u);
  ExpectSame(a_, b_);
}

// The peer's stroke reached the service after the own deletion of its page, and found no page
// there; the page came back (own undo) and its second own deletion, of the document's last page
// by then, was refused. The page stays with what the others drew on it meanwhile, which is not
// the stroke: that one never stood anywhere.
TEST_F(WBSyncGroupsTest, ARefusedSecondDeletionKeepsNoStrokeThatFoundNoPage) {
  const uint64_t other = a_.AddPage();
  Quiesce();
  a_.Edit([&] { a_.doc->DeletePageByID(other, true); });
  const uint64_t x = b_.AddObj(other, testing::kShapeKind);
  a_.Undo();
  b_.Edit([&] { b_.doc->DeletePageByID(page_, true); });
  a_.Edit([&] { a_.doc->DeletePageByID(other, true); });
  Quiesce();
  ASSERT_TRUE(a_.Page(other));
  EXPECT_FALSE(a_.Holds(x));
  EXPECT_FALSE(b_.Holds(x));
  ExpectSame(a_, b_);
}

// The own deletion of what became the document's last page is refused, but the deleter had
// brought the page back by undo before it heard so: the page it holds is the one everybody kept,
// and takes what the peer drew on it meanwhile.
TEST_F(WBSyncGroupsTest, ARefusedDeletionOfAPageBroughtBackMeanwhileKeepsThePeersStroke) {
  const uint64_t other = a_.AddPage();
  Quiesce();
  b_.Edit([&] { b_.doc->DeletePageByID(page_, true); });
  const uint64_t x = b_.AddObj(other, testing::kShapeKind);
  a_.Edit([&] { a_.doc->DeletePageByID(other, true); });
  a_.Undo();
  Quiesce();
  ASSERT_TRUE(a_.Page(other));
  EXPECT_TRUE(a_.Holds(x));
  EXPECT_TRUE(b_.Holds(x));
  ExpectSame(a_, b_);
}

TEST_F(WBSyncGroupsTest, DrawingOnAPageThePeerDeletedAndBringsBack) {
  const uint64_t other = a_.AddPage();
  Quiesce();
  a_.Edit([&] { a_.doc->DeletePageByID(other, true); });
  const uint64_t x = Shape(b_, other);
  a_.Undo();
  Quiesce();
  // a's deletion came first: b's stroke found no page anywhere.
  ASSERT_TRUE(b_.Page(other));
  EXPECT_FALSE(a_.Holds(x));
  EXPECT_FALSE(b_.Holds(x));
  ExpectSame(a_, b_);
}

TEST_F(WBSyncGroupsTest, DrawingOnAPageThePeerDeletedAndBroughtBackFirst) {
  const uint64_t other = a_.AddPage();
  Quiesce();
  a_.Edit([&] { a_.doc->DeletePageByID(other, true); });
  a_.Undo();
  const uint64_t x = Shape(b_, other);
  Quiesce();
  // The page was back when b's stroke came: everybody has it on the page.
  EXPECT_TRUE(a_.Holds(x));
  EXPECT_TRUE(b_.Holds(x));
  ExpectSame(a_, b_);
}

TEST_F(WBSyncGroupsTest, DeletingFromAPageThePeerDeletedAndBroughtBackFirst) {
  const uint64_t other = a_.AddPage();
  Quiesce();
  const uint64_t x = Shape(b_, other);
  Quiesce();
  a_.Edit([&] { a_.doc->DeletePageByID(other, true); });
  a_.Undo();
  Delete(b_, x, other);
  Quiesce();
  // The page came back with x before b's deletion of x: x is gone everywhere.
  EXPECT_FALSE(a_.Holds(x));
  EXPECT_FALSE(b_.Holds(x));
  ExpectSame(a_, b_);
}

TEST_F(WBSyncGroupsTest, TwoClientsDeleteTheLastTwoPagesAtOnce) {
  const uint64_t other = a_.AddPage();
  Quiesce();
  a_.Edit([&] { a_.doc->DeletePageByID(page_, true); });
  b_.Edit([&] { b_.doc->DeletePageByID(other, true); });
  Quiesce();
  // The service took a's deletion first: b's would leave no page and is refused everywhere.
  EXPECT_TRUE(a_.Page(other));
  EXPECT_TRUE(b_.Page(other));
  EXPECT_FALSE(b_.Page(page_));
  ExpectSame(a_, b_);
}

TEST_F(WBSyncGroupsTest, ARefusedPageDeletionKeepsWhatThePeerDrewMeanwhile) {
  const uint64_t second = a_.AddPage(), third = a_.AddPage();
  Quiesce();
  b_.Edit([&] { b_.doc->DeletePageByID(third, true); });
  const uint64_t x = Shape(b_, second);
  a_.Edit([&] { a_.doc->DeletePageByID(page_, true); });
  a_.Edit([&] { a_.doc->DeletePageByID(second, true); });
  Quiesce();
  // b's deletion came first, so a's second one would have left no page: refused, the page stays
  // with b's shape on it.
  ASSERT_TRUE(a_.Page(second));
  EXPECT_TRUE(a_.Holds(x));
  ExpectSame(a_, b_);
}

// Two clients delete the page that a third client's deletion left the last one: both are
// refused, and each of them gets the page back, with what was drawn on it meanwhile.
TEST_F(WBSyncGroupsTest, TwoRefusedDeletionsOfTheLastPage) {
  Participant c{service_, 13};
  const uint64_t second = a_.AddPage();
  const uint64_t x = Shape(a_, second);
  Quiesce();
  c.Edit([&] { c.doc->DeletePageByID(page_, true); });
  b_.Edit([&] { b_.doc->DeletePageByID(second, true); });
  const uint64_t y = Shape(c, second);
  a_.Edit([&] { a_.doc->DeletePageByID(second, true); });
  Quiesce();
  for (Participant* who : {&a_, &b_, &c}) {
    ASSERT_TRUE(who->Page(second)) << who->connection;
    EXPECT_TRUE(who->Holds(x)) << who->connection;
    EXPECT_TRUE(who->Holds(y)) << who->connection;
  }
  ExpectSame(a_, b_);
  ExpectSame(a_, c);
}

}  // namespace
}  // namespace wbservice
