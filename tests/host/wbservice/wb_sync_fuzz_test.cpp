// Two to four SDK clients on one stand-in service draw, move, recolor, grow, give new points, restack,
// delete, group, ungroup, add and delete pages, undo and redo at random, and leave and join again
// (loading the document from the service), while the service hands out its queue at random
// moments (its order is the only order) and, in some mixes, refuses changes on request (413 or
// 500); once nothing is in flight every client's document, and
// the service's own, holds the same pages and objects with the same attributes, stacked in the
// same order. WB_SYNC_FUZZ_SEEDS=n runs seeds 1..n (at most 100) instead of the first five; a seed
// that diverges is printed with the operations it ran (WB_SERVICE_LOG=1 adds the clients' error
// log), or with WB_SYNC_FUZZ_TALLY=1 every diverging seed is named and the run goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/host/wbservice/wb_service_participant.h"

namespace wbservice {
namespace {

using testing::DocSnapshot;
using testing::Participant;
namespace data = wbsdk::data;

constexpr int kOperations = 200;

enum class Op {
  kAddScribble, kAddShape, kMove, kAppend, kDelete, kUndo, kRedo, kPump, kRejoin,
  kToFront, kToBack, kForward, kBackward, kSetPoints, kGroup, kUngroup, kAddPage, kDeletePage,
  kRecolor, kRefuseAdd, kRefuseUpdate, kRefuseAppend, kRefuseDelete, kRefuseGroup,
  kRefuseUngroup, kRefusePage, kCount
};

const char* OpName(Op op) {
  static const char* const kNames[] = {"add scribble", "add shape",  "move",    "append",
                                       "delete",       "undo",       "redo",    "pump",
                                       "rejoin",       "to front",   "to back", "forward",
                                       "backward",     "set points", "group",   "ungroup",
                                       "add page",     "delete page", "recolor",
                                       "refuse add",   "refuse update", "refuse append",
                                       "refuse delete", "refuse group", "refuse ungroup",
                                       "refuse page change"};
  return kNames[static_cast<int>(op)];
}

class SyncFuzz {
 public:
  SyncFuzz(uint32_t seed, std::vector<Op> ops) : random_(seed), ops_(std::move(ops)) {
    const int count = 2 + static_cast<int>(random_() % 3);
    for (int i = 0; i < count; ++i) clients_.push_back(std::make_unique<Participant>(service_, 11 + i));
    page_ = clients_.front()->AddPage();
    Quiesce();
    for (auto& client : clients_) {
      client->Edit([&] { client->doc->SetActivePage(page_); });
    }
  }

  // Runs the operations; the log of what was done, for a failing seed.
  void Run(int operations) {
    for (int i = 0; i < operations; ++i) {
      Participant& who = *clients_[random_() % clients_.size()];
      const Op op = ops_[random_() % ops_.size()];
      log_ << i << ": client " << who.connection << " " << OpName(op) << "\n";
      Apply(who, op);
    }
    Quiesce();
  }

  // The objects by every attribute; the page by its children in their order (the z-order).
  void ExpectConverged() {
    const DocSnapshot reference = Objects(*clients_.front());
    using PageChildren = std::map<uint64_t, std::list<uint64_t>>;
    const PageChildren reference_children = Children(*clients_.front());
    auto compare = [&](const std::string& who, const DocSnapshot& other,
                       const PageChildren& children) {
      EXPECT_EQ(children, reference_children) << who;
      for (const auto& [id, record] : reference) {
        auto it = other.find(id);
        if (it == other.end()) {
          ADD_FAILURE() << who << " lacks element " << id;
        } else if (it->second != record) {
          ADD_FAILURE() << who << " differs on element " << id << ", keys"
                        << testing::DifferingKeys(record, it->second);
        }
      }
      for (const auto& [id, record] : other) {
        if (reference.count(id) == 0) ADD_FAILURE() << who << " holds extra element " << id;
      }
    };
    auto order = [](Participant& who) {
      std::vector<uint64_t> ids;
      for (const auto& page : who.doc->Pages()) ids.push_back(page->GetID());
      return ids;
    };
    for (size_t i = 0; i < clients_.size(); ++i) {
      if (i != 0) {
        EXPECT_EQ(order(*clients_[i]), order(*clients_.front())) << "page order, client " << i;
      }
      // The page list and the document's children name the pages in one order.
      std::list<uint64_t> listed;
      clients_[i]->doc->GetChildren(listed);
      EXPECT_EQ(std::vector<uint64_t>(listed.begin(), listed.end()), order(*clients_[i]))
          << "client " << i;
    }
    for (size_t i = 0; i < clients_.size(); ++i) {
      EXPECT_EQ(clients_[i]->Pending(), 0u) << "client " << i;
      if (i == 0) continue;
      compare("client " + std::to_string(i), Objects(*clients_[i]), Children(*clients_[i]));
    }
    DocSnapshot held = service_.Snapshot("doc-1");
    PageChildren service_children;
    for (const auto& [page_id, ids] : reference_children) {
      held.erase(page_id);
      std::list<uint64_t> children;
      if (service_.PageChildren("doc-1", page_id, children)) service_children[page_id] = children;
    }
    compare("the service", held, service_children);
  }
  std::string Log() const { return log_.str(); }

 private:
  DocSnapshot Objects(Participant& who) {
    DocSnapshot snapshot = who.Snapshot();
    for (const auto& page : who.doc->Pages()) snapshot.erase(page->GetID());
    return snapshot;
  }
  // Every page's children in their order (the z-order).
  std::map<uint64_t, std::list<uint64_t>> Children(Participant& who) {
    std::map<uint64_t, std::list<uint64_t>> children;
    for (const auto& page : who.doc->Pages()) {
      if (auto held = who.Page(page->GetID())) held->GetChildren(children[page->GetID()]);
    }
    return children;
  }
  // The page the client shows, on which it draws; one that went away makes it show another.
  // (For a moment a client may hold no page: of two last pages deleted at once, it applies the
  // other's deletion before its own is refused and its page comes back.)
  uint64_t Shown(Participant& who) {
    if (!who.Page(who.doc->ActivePageId()) && !who.doc->Pages().empty()) {
      const uint64_t first = who.doc->Pages().front()->GetID();
      who.Edit([&] { who.doc->SetActivePage(first); });
    }
    return who.doc->ActivePageId();
  }
  // Objects directly on the shown page, groups among them.
  std::vector<std::shared_ptr<data::CWBObj>> TopLevel(Participant& who, bool groups_only) {
    std::vector<std::shared_ptr<data::CWBObj>> objs;
    auto page = who.Page(Shown(who));
    if (!page) return objs;
    std::list<uint64_t> children;
    page->GetChildren(children);
    for (uint64_t id : children) {
      auto obj = who.Obj(id);
      if (obj && (!groups_only || obj->QueryGroup())) objs.push_back(obj);
    }
    return objs;
  }
  void Quiesce() {
    while (service_.Pump() != 0) {
    }
  }
  std::vector<std::shared_ptr<data::CWBObj>> Objs(Participant& who) {
    std::vector<std::shared_ptr<data::CWBObj>> objs;
    auto page = who.Page(Shown(who));
    if (!page) return objs;
    std::list<std::shared_ptr<data::IWBObj>> faces;
    page->GetAllObjs(faces);
    for (const auto& face : faces) objs.push_back(std::dynamic_pointer_cast<data::CWBObj>(face));
    return objs;
  }
  float Coord() { return static_cast<float>(random_() % 1000) / 4.0f; }
  std::vector<data::WBObjPoint> Points(size_t count) {
    std::vector<data::WBObjPoint> points;
    for (size_t i = 0; i < count; ++i) points.push_back({Coord(), Coord()});
    return points;
  }

  void Apply(Participant& who, Op op) {
    std::vector<std::shared_ptr<data::CWBObj>> objs = Objs(who);
    std::shared_ptr<data::CWBObj> target = objs.empty() ? nullptr : objs[random_() % objs.size()];
    switch (op) {
      case Op::kAddScribble: {
        const auto points = Points(2 + random_() % 4);
        if (who.Page(Shown(who))) who.AddObj(Shown(who), testing::kScribbleKind, points);
        break;
      }
      case Op::kAddShape:
        if (who.Page(Shown(who))) who.AddObj(Shown(who), testing::kShapeKind);
        break;
      case Op::kMove:
        if (target) {
          const float dx = Coord(), dy = Coord();
          who.Edit([&] { target->SetTransformParams({0, 1, 1, dx, dy}); });
        }
        break;
      case Op::kAppend:
      case Op::kSetPoints:
        if (auto scribble = target ? target->QueryScribble() : nullptr) {
          const bool append = op == Op::kAppend;
          const auto points = Points((append ? 1 : 2) + random_() % 3);
          who.Edit([&] { append ? scribble->AppendPoints(points) : scribble->SetPoints(points); });
        }
        break;
      case Op::kDelete:
        if (target) {
          auto page = who.Page(Shown(who));
          who.Edit([&] { page->DeleteObj(target); });
        }
        break;
      case Op::kUndo:
        who.Undo();
        break;
      case Op::kRedo:
        who.Redo();
        break;
      case Op::kPump:
        service_.Pump();
        break;
      case Op::kRejoin:
        Rejoin(who);
        break;
      case Op::kToFront:
      case Op::kToBack:
      case Op::kForward:
      case Op::kBackward:
        if (target) Reorder(who, op, target->GetID());
        break;
      case Op::kGroup: {
        // Two or more objects of the page's top level, picked at random, into a new group.
        std::vector<std::shared_ptr<data::CWBObj>> top = TopLevel(who, false);
        std::shuffle(top.begin(), top.end(), random_);
        if (top.size() < 2) break;
        top.resize(2 + random_() % (top.size() - 1));
        std::list<std::shared_ptr<data::IWBObj>> members(top.begin(), top.end());
        auto page = who.Page(Shown(who));
        who.Edit([&] {
          // Grouping takes only objects placed with a transform; the adds here give none.
          for (const auto& obj : top) {
            data::WBMatrix placed;
            if (obj->GetTransform(placed) != 0) obj->SetTransform({1, 0, 0, 1, Coord(), Coord()});
          }
          auto group = std::dynamic_pointer_cast<data::CWBObjGroup>(
              data::WBDataFactory::CreateWBObj(testing::kGroupKind));
          page->AddObj(group);
          group->Group(members, true);
        });
        break;
      }
      case Op::kUngroup: {
        const std::vector<std::shared_ptr<data::CWBObj>> groups = TopLevel(who, true);
        if (groups.empty()) break;
        auto group =
            std::dynamic_pointer_cast<data::CWBObjGroup>(groups[random_() % groups.size()]);
        auto page = who.Page(Shown(who));
        who.Edit([&] {
          group->Ungroup(true);
          page->DeleteObj(group);
        });
        break;
      }
      case Op::kAddPage:
        who.AddPage();
        break;
      case Op::kDeletePage: {
        const auto& pages = who.doc->Pages();
        if (pages.size() < 2) break;
        const uint64_t id = (*std::next(pages.begin(), random_() % pages.size()))->GetID();
        who.Edit([&] { who.doc->DeletePageByID(id, true); });
        break;
      }
      case Op::kRecolor:
        if (target) {
          const uint32_t color = 0xff000000u | static_cast<uint32_t>(random_() % 0x1000000);
          who.Edit([&] { target->SetFillColor(color); });
        }
        break;
      case Op::kRefuseAdd:
      case Op::kRefuseUpdate:
      case Op::kRefuseAppend:
      case Op::kRefuseDelete:
      case Op::kRefuseGroup:
      case Op::kRefuseUngroup:
      case Op::kRefusePage:
        Refuse(who, op);
        break;
      case Op::kCount:
        break;
    }
  }

  // The service refuses the client's next data event of a type the operation names, as too
  // large (with a size) or as failed; for a page change that is the next page add, deletion or
  // update (a new page's place in the page list travels as an update).
  void Refuse(Participant& who, Op op) {
    using Type = data::WBDataEventType;
    Type type = Type::kAddObj;
    switch (op) {
      case Op::kRefuseUpdate: type = Type::kUpdateAttribute; break;
      case Op::kRefuseAppend: type = Type::kAppendAttribute; break;
      case Op::kRefuseDelete: type = Type::kDeleteElement; break;
      case Op::kRefuseGroup: type = Type::kGroupObjects; break;
      case Op::kRefuseUngroup: type = Type::kUngroupObjects; break;
      case Op::kRefusePage: {
        const Type page_types[] = {Type::kAddPage, Type::kDeleteElement, Type::kUpdateAttribute};
        type = page_types[random_() % 3];
        break;
      }
      default: break;
    }
    const bool too_large = random_() % 2 == 0;
    service_.RefuseNext(who.connection, static_cast<uint32_t>(type), too_large ? 413 : 500,
                        too_large ? 1000 + random_() % 1000 : 0);
    log_ << "   refuses its next event of type " << static_cast<int>(type) << " with "
         << (too_large ? 413 : 500) << "\n";
  }

  // The client leaves and a new one joins in its place, asking for the same user index, and
  // loads the document as the service holds it.
  void Rejoin(Participant& who) {
    for (auto& client : clients_) {
      if (client.get() != &who) continue;
      const uint32_t index = service_.UserIndex(client->connection);
      client->Leave();
      client = nullptr;
      client = std::make_unique<Participant>(service_, index);
      client->Edit([&] { client->doc->SetActivePage(page_); });
      return;
    }
  }

  // The object and, half of the time, the one above it in the page's list, moved together.
  void Reorder(Participant& who, Op op, uint64_t id) {
    auto page = who.Page(Shown(who));
    if (!page) return;
    data::WBIdSet ids{id};
    std::list<uint64_t> children;
    page->GetChildren(children);
    auto it = std::find(children.begin(), children.end(), id);
    if (it != children.end() && std::next(it) != children.end() && random_() % 2 == 0) {
      ids.insert(*std::next(it));
    }
    who.Edit([&] {
      switch (op) {
        case Op::kToFront: page->MoveFront(ids); break;
        case Op::kToBack: page->MoveBack(ids); break;
        case Op::kForward: page->MoveForward(ids); break;
        default: page->MoveBackward(ids); break;
      }
    });
  }

  std::mt19937 random_;
  std::vector<Op> ops_;
  WBStandInService service_;
  std::vector<std::unique_ptr<Participant>> clients_;
  uint64_t page_ = 0;
  std::ostringstream log_;
};

uint32_t SeedCount() {
  const char* value = std::getenv("WB_SYNC_FUZZ_SEEDS");
  if (value == nullptr) return 5;
  const long count = std::strtol(value, nullptr, 10);
  return count < 1 ? 1 : count > 100 ? 100 : static_cast<uint32_t>(count);
}

// Mixes of operations, each run for every seed.
struct Mix {
  const char* name;
  std::vector<Op> ops;
};
const Mix kMixes[] = {
    {"add, undo, redo", {Op::kAddScribble, Op::kAddShape, Op::kUndo, Op::kRedo, Op::kPump}},
    {"add, delete", {Op::kAddScribble, Op::kAddShape, Op::kDelete, Op::kPump}},
    {"add, move, delete", {Op::kAddScribble, Op::kAddShape, Op::kMove, Op::kDelete, Op::kPump}},
    {"add, move, delete, rejoin",
     {Op::kAddScribble, Op::kAddShape, Op::kMove, Op::kDelete, Op::kPump, Op::kRejoin}},
    {"add, undo, redo, rejoin",
     {Op::kAddScribble, Op::kAddShape, Op::kUndo, Op::kRedo, Op::kPump, Op::kRejoin}},
    {"add, delete, undo, redo",
     {Op::kAddScribble, Op::kAddShape, Op::kDelete, Op::kUndo, Op::kRedo, Op::kPump}},
    {"add, move, undo, redo",
     {Op::kAddScribble, Op::kAddShape, Op::kMove, Op::kUndo, Op::kRedo, Op::kPump}},
    {"add, move, delete, undo, redo",
     {Op::kAddScribble, Op::kAddShape, Op::kMove, Op::kDelete, Op::kUndo, Op::kRedo, Op::kPump}},
    {"add, append, move",
     {Op::kAddScribble, Op::kAddShape, Op::kAppend, Op::kAppend, Op::kMove, Op::kPump}},
    {"add, append, set points, delete",
     {Op::kAddScribble, Op::kAppend, Op::kAppend, Op::kSetPoints, Op::kDelete, Op::kPump}},
    {"add, reorder",
     {Op::kAddScribble, Op::kAddShape, Op::kToFront, Op::kToBack, Op::kForward, Op::kBackward,
      Op::kPump}},
    {"add, reorder, undo, redo",
     {Op::kAddScribble, Op::kAddShape, Op::kToFront, Op::kForward, Op::kBackward, Op::kUndo,
      Op::kRedo, Op::kPump}},
    {"add, append, set points, reorder, undo, redo",
     {Op::kAddScribble, Op::kAppend, Op::kSetPoints, Op::kToFront, Op::kBackward, Op::kUndo,
      Op::kRedo, Op::kPump}},
    {"everything",
     {Op::kAddScribble, Op::kAddShape, Op::kMove, Op::kAppend, Op::kDelete, Op::kUndo, Op::kRedo,
      Op::kPump, Op::kRejoin, Op::kToFront, Op::kToBack, Op::kForward, Op::kBackward,
      Op::kSetPoints}},
    {"add, reorder, append, delete",
     {Op::kAddScribble, Op::kAddShape, Op::kToFront, Op::kForward, Op::kBackward, Op::kAppend,
      Op::kDelete, Op::kPump}},
    {"add, group, ungroup",
     {Op::kAddScribble, Op::kAddShape, Op::kGroup, Op::kUngroup, Op::kPump}},
    {"add, group, ungroup, delete, move",
     {Op::kAddShape, Op::kGroup, Op::kUngroup, Op::kDelete, Op::kMove, Op::kPump}},
    {"add, page add and delete",
     {Op::kAddScribble, Op::kAddShape, Op::kAddPage, Op::kDeletePage, Op::kPump}},
    {"add, group, page add and delete",
     {Op::kAddShape, Op::kGroup, Op::kUngroup, Op::kAddPage, Op::kDeletePage, Op::kPump}},
    {"add, group, ungroup, undo, redo",
     {Op::kAddScribble, Op::kAddShape, Op::kGroup, Op::kUngroup, Op::kUndo, Op::kRedo, Op::kPump}},
    {"add, page add and delete, undo, redo",
     {Op::kAddScribble, Op::kAddShape, Op::kAddPage, Op::kDeletePage, Op::kUndo, Op::kRedo,
      Op::kPump}},
    {"add, recolor, move, delete, undo, redo",
     {Op::kAddScribble, Op::kAddShape, Op::kRecolor, Op::kRecolor, Op::kMove, Op::kDelete,
      Op::kUndo, Op::kRedo, Op::kPump}},
    {"all of it",
     {Op::kAddScribble, Op::kAddShape, Op::kMove, Op::kAppend, Op::kDelete, Op::kUndo, Op::kRedo,
      Op::kPump, Op::kRejoin, Op::kToFront, Op::kToBack, Op::kForward, Op::kBackward,
      Op::kSetPoints, Op::kGroup, Op::kUngroup, Op::kAddPage, Op::kDeletePage}},
    {"all of it, recolor too",
     {Op::kAddScribble, Op::kAddShape, Op::kMove, Op::kAppend, Op::kDelete, Op::kUndo, Op::kRedo,
      Op::kPump, Op::kRejoin, Op::kToFront, Op::kToBack, Op::kForward, Op::kBackward,
      Op::kSetPoints, Op::kGroup, Op::kUngroup, Op::kAddPage, Op::kDeletePage, Op::kRecolor}},
    // The service refuses some of the clients' changes.
    {"refused adds", {Op::kAddScribble, Op::kAddShape, Op::kMove, Op::kRefuseAdd, Op::kPump}},
    {"refused adds, undo, redo",
     {Op::kAddScribble, Op::kAddShape, Op::kMove, Op::kUndo, Op::kRedo, Op::kRefuseAdd,
      Op::kPump}},
    {"refused updates",
     {Op::kAddScribble, Op::kAddShape, Op::kMove, Op::kRecolor, Op::kRefuseUpdate, Op::kPump}},
    {"refused appends",
     {Op::kAddScribble, Op::kAppend, Op::kSetPoints, Op::kRefuseAppend, Op::kPump}},
    {"refused deletes",
     {Op::kAddScribble, Op::kAddShape, Op::kMove, Op::kDelete, Op::kRefuseDelete, Op::kPump}},
    {"refused deletes, undo, redo",
     {Op::kAddScribble, Op::kAddShape, Op::kDelete, Op::kUndo, Op::kRedo, Op::kRefuseDelete,
      Op::kPump}},
    {"refused groups",
     {Op::kAddShape, Op::kGroup, Op::kUngroup, Op::kMove, Op::kRefuseGroup, Op::kPump}},
    {"refused ungroups",
     {Op::kAddShape, Op::kGroup, Op::kUngroup, Op::kDelete, Op::kRefuseUngroup, Op::kPump}},
    {"refused reorders",
     {Op::kAddScribble, Op::kAddShape, Op::kToFront, Op::kToBack, Op::kForward, Op::kBackward,
      Op::kRefuseUpdate, Op::kPump}},
    {"refused page changes",
     {Op::kAddScribble, Op::kAddShape, Op::kAddPage, Op::kDeletePage, Op::kRefusePage,
      Op::kPump}},
    {"refused page changes, undo, redo",
     {Op::kAddShape, Op::kAddPage, Op::kDeletePage, Op::kUndo, Op::kRedo, Op::kRefusePage,
      Op::kPump}},
    {"refused adds, moves, groups, ungroups, deletes, undo, redo",
     {Op::kAddScribble, Op::kAddShape, Op::kMove, Op::kGroup, Op::kUngroup, Op::kDelete,
      Op::kUndo, Op::kRedo, Op::kRefuseAdd, Op::kRefuseUpdate, Op::kRefuseDelete,
      Op::kRefuseGroup, Op::kRefuseUngroup, Op::kPump}},
    {"refusals of all of it",
     {Op::kAddScribble, Op::kAddShape, Op::kMove, Op::kAppend, Op::kDelete, Op::kUndo, Op::kRedo,
      Op::kPump, Op::kRejoin, Op::kToFront, Op::kToBack, Op::kForward, Op::kBackward,
      Op::kSetPoints, Op::kGroup, Op::kUngroup, Op::kAddPage, Op::kDeletePage, Op::kRecolor,
      Op::kRefuseAdd, Op::kRefuseUpdate, Op::kRefuseAppend, Op::kRefuseDelete, Op::kRefuseGroup,
      Op::kRefuseUngroup, Op::kRefusePage}},
};

TEST(WBSyncFuzzTest, EveryClientEndsWithTheSameDocument) {
  auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  for (const Mix& mix : kMixes) {
    for (uint32_t seed = 1; seed <= SeedCount(); ++seed) {
      SCOPED_TRACE(std::string(mix.name) + ", seed " + std::to_string(seed));
      SyncFuzz fuzz(seed, mix.ops);
      fuzz.Run(kOperations);
      const int parts = result->total_part_count();
      fuzz.ExpectConverged();
      if (result->total_part_count() != parts) {
        if (std::getenv("WB_SYNC_FUZZ_TALLY") != nullptr) {
          std::printf("diverged: %s, seed %u\n", mix.name, seed);
          continue;
        }
        ADD_FAILURE() << "seed " << seed << " (" << mix.name << ") diverged after:\n" << fuzz.Log();
        return;
      }
    }
  }
}

const Mix& MixNamed(const std::string& name) {
  for (const Mix& mix : kMixes) {
    if (name == mix.name) return mix;
  }
  ADD_FAILURE() << "no mix " << name;
  return kMixes[0];
}

// Seeds whose clients ended out of step after refusals: the service's values were not taken
// (refused updates, groupings, ungroupings), a refused deletion named a grouped object, a step
// taken back wrote a list a peer had changed, a page or group brought back left a list naming an
// object whose add failed, a peer's ungrouping was refused here because an own regrouping not yet
// answered had taken the group into a group the others still held (its members went with it
// when it was deleted).
TEST(WBSyncFuzzTest, RefusalSeedsThatDiverged) {
  const std::pair<const char*, uint32_t> kSeeds[] = {
      {"refused updates", 1},
      {"refused groups", 1},
      {"refused ungroups", 3},
      {"refused adds, moves, groups, ungroups, deletes, undo, redo", 2},
      {"refused adds, moves, groups, ungroups, deletes, undo, redo", 18},
      {"refused adds, moves, groups, ungroups, deletes, undo, redo", 69},
      {"refused adds, moves, groups, ungroups, deletes, undo, redo", 71},
      {"refused adds, moves, groups, ungroups, deletes, undo, redo", 88},
      {"refusals of all of it", 46},
      {"refusals of all of it", 86},
  };
  for (const auto& [name, seed] : kSeeds) {
    SCOPED_TRACE(std::string(name) + ", seed " + std::to_string(seed));
    SyncFuzz fuzz(seed, MixNamed(name).ops);
    fuzz.Run(kOperations);
    fuzz.ExpectConverged();
  }
}

// A client rejoined while another's add still waited for delivery to the rest: handing out the
// joiner's messages first lost the messages waiting for the others.
TEST(WBSyncFuzzTest, RejoinWhileAnAddWaitsForTheOthers) {
  SyncFuzz fuzz(4, {Op::kAddScribble, Op::kAddShape, Op::kMove, Op::kDelete, Op::kPump,
                    Op::kRejoin});
  fuzz.Run(5);
  fuzz.ExpectConverged();
}

// A client's own grouping in flight while it added more: the page's lists taken as the
// service's then held the grouping the service had not applied yet, and a later replay put
// the grouped objects back on the page (they ended both there and in the group elsewhere).
TEST(WBSyncFuzzTest, AddsWhileAnOwnGroupingIsUnanswered) {
  SyncFuzz fuzz(2, {Op::kAddScribble, Op::kAddShape, Op::kGroup, Op::kUngroup, Op::kPump});
  fuzz.Run(kOperations);
  fuzz.ExpectConverged();
}

}  // namespace
}  // namespace wbservice
