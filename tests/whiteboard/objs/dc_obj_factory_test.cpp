// The drawable factory: the kind made for each object type, the collection of a list, the
// forwarders of an object without data, an image's picture state, and the test maker that
// replaces the built-in kinds.
#include <gtest/gtest.h>

#include <thread>
#include <typeindex>
#include <typeinfo>

#include "tests/whiteboard/objs/dc_obj_fixture.h"
#include "tests/whiteboard/objs/dc_obj_test_support.h"
#include <algorithm>

#include "port/rt/main_queue.h"
#include "wbsdk/src/data/wb_obj_shape.h"

namespace dc_obj_test {
namespace {

using DCObjFactoryTest = DCObjTest;

// Types 10 and 12 both land on CDCObjUnknown, so an object this client cannot name still gets a
// drawable, unlike the types in the next test.
TEST_F(DCObjFactoryTest, EachObjectTypeGetsItsKind) {
  struct Case {
    uint32_t type;
    std::type_index kind;
  };
  const Case cases[] = {
      {1, typeid(CDCObjShape)}, {2, typeid(CDCObjLine)},     {3, typeid(CDCObjText)},
      {5, typeid(CDCObjGroup)}, {6, typeid(CDCObjScribble)}, {7, typeid(CDCObjNote)},
      {8, typeid(CDCObjImage)}, {10, typeid(CDCObjUnknown)}, {12, typeid(CDCObjUnknown)},
  };
  for (const Case& c : cases) {
    auto made = Wrap(MakeObj(c.type, kBox));
    ASSERT_NE(made, nullptr) << "type " << c.type;
    // typeid looks up the dynamic type through this reference. The match is exact: a class derived
    // from the expected kind would fail.
    const CDCObj& drawable = *made;
    EXPECT_EQ(std::type_index(typeid(drawable)), c.kind) << "type " << c.type;
    EXPECT_EQ(made->GetObjType(), c.type);
  }
}

TEST_F(DCObjFactoryTest, KindsWithoutDrawableAndEmptyObjectsGiveNothing) {
  for (uint32_t type : {4u, 9u}) {
    EXPECT_EQ(Wrap(MakeObj(type, kBox)), nullptr) << "type " << type;
  }
  // The data model makes no object of type 0; one that reads 0 stands for peer data.
  auto typeless = MakeObj(3, kBox);
  // The setter is reached through the concrete class. The reference form of dynamic_cast throws on
  // a mismatch, so a wrong object fails the test instead of being dereferenced as null.
  dynamic_cast<wbsdk::data::CWBObj&>(*typeless).SetObjType(0);
  EXPECT_EQ(Wrap(typeless), nullptr);
  EXPECT_EQ(Wrap(nullptr), nullptr);
}

TEST_F(DCObjFactoryTest, ShapesHoldTextByShapeType) {
  struct Case {
    uint32_t shape_type;
    bool editable;
  };
  const Case cases[] = {{1, true},     {5, false},    {1013, false}, {1014, false},
                        {1021, false}, {3000, false}, {3005, false}, {3006, true}};
  for (const Case& c : cases) {
    auto obj = MakeObj(1, kBox);
    obj->QueryShape()->SetShapeType(c.shape_type);
    EXPECT_EQ(Wrap(obj)->IsTextEditable(), c.editable) << "shape type " << c.shape_type;
  }
}

// The registry must not own what it hands out: a second request shares the living drawable, while
// dropping the caller's last reference has to destroy it.
TEST_F(DCObjFactoryTest, ALiveElementKeepsItsDrawableUntilReleased) {
  auto obj = MakeObj(1, kBox);
  auto first = Wrap(obj);
  EXPECT_EQ(Wrap(obj), first);
  EXPECT_EQ(GetDCObjRegistry().Size(), 1u);
  // A weak reference watches the first drawable without keeping it alive. Comparing addresses
  // later would prove nothing, since the new drawable may be allocated where the old one stood.
  std::weak_ptr<CDCObj> released = first;
  first.reset();
  EXPECT_TRUE(released.expired());
  auto again = Wrap(obj);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetWBObj(), obj);
  EXPECT_EQ(Wrap(obj), again);
  // The dead entry was overwritten, not added to.
  EXPECT_EQ(GetDCObjRegistry().Size(), 1u);
}

TEST_F(DCObjFactoryTest, KindsWithoutDrawableLeaveTheRegistryAlone) {
  // Holding one registered drawable gives a baseline of 1, so an entry added for a refused type
  // would show up as 2 or 3.
  auto kept = Wrap(MakeObj(1, kBox));
  for (uint32_t type : {4u, 9u}) EXPECT_EQ(Wrap(MakeObj(type, kBox)), nullptr) << "type " << type;
  EXPECT_EQ(GetDCObjRegistry().Size(), 1u);
}

// The data model gives every element an id; one made outside it stands for peer data without one.
TEST_F(DCObjFactoryTest, ObjectsWithoutIdEachGetTheirOwnUnregisteredDrawable) {
  auto make_idless = [] {
    auto obj = std::make_shared<wbsdk::data::CWBObjShape>();
    obj->SetObjType(1);
    return std::shared_ptr<wbsdk::data::IWBObj>(obj);
  };
  auto a = make_idless();
  auto b = make_idless();
  uint64_t id = 0;
  ASSERT_NE(a->QueryElement(), nullptr);
  // A nonzero answer means no id was delivered. This checks the precondition, without which the
  // rest would test ordinary registered objects.
  ASSERT_NE(a->QueryElement()->GetElementID(id), 0u);
  auto da = Wrap(a);
  auto db = Wrap(b);
  ASSERT_NE(da, nullptr);
  ASSERT_NE(db, nullptr);
  // Were both filed under one placeholder id, the second request would return the first object's
  // drawable. Hence the check that db is tied to b, and that the registry stays empty.
  EXPECT_NE(da, db);
  EXPECT_EQ(db->GetWBObj(), b);
  EXPECT_EQ(GetDCObjRegistry().Size(), 0u);
}

TEST_F(DCObjFactoryTest, TheMakersDrawablesAreRegisteredToo) {
  // The maker is declared before the scope that points to it, so the scope is destroyed first and
  // the maker outlives its installation.
  RecordingDCObjMaker maker;
  ScopedDCObjMaker scope(&maker);
  auto obj = MakeObj(1, kBox);
  auto first = Wrap(obj);
  EXPECT_EQ(Wrap(obj), first);
}

// Live ids 1 to 3 stay; each of 100 further ids (4 to 103) dies right after it is recorded.
// Pruning runs when the map reaches twice its size after the last pruning: at 2 (nothing dead),
// at 4 (id 4 is still held while it is recorded), then each time it reaches 8 again (ids 8, 12,
// ... 100), leaving the three live ids and the one being recorded. Ids 101 to 103 make it 7.
TEST_F(DCObjFactoryTest, DeadRegistryEntriesArePrunedAsTheMapDoubles) {
  // A local registry keeps the counts independent of the drawables that the fixture's own registry
  // may hold.
  DCObjRegistry registry;
  std::vector<std::shared_ptr<CDCObj>> live;
  for (uint64_t id = 1; id <= 3; ++id) {
    live.push_back(std::make_shared<PlainDCObj>(nullptr));
    registry.Insert(id, live.back());
  }
  size_t largest = 0;
  for (uint64_t id = 4; id < 104; ++id) {
    // The temporary pointer lives until the end of this statement: its entry is alive during
    // Insert and dead by the time Size is read on the next line.
    registry.Insert(id, std::make_shared<PlainDCObj>(nullptr));
    largest = std::max(largest, registry.Size());
  }
  EXPECT_EQ(registry.Size(), 7u);
  // The size is sampled after Insert returns, so the moment of 8 is not seen. Inserting id 8 makes
  // 8 entries, pruning drops ids 4 to 7 and leaves 4, and ids 9 to 11 bring it back to 7.
  EXPECT_EQ(largest, 7u);
  for (uint64_t id = 1; id <= 3; ++id) EXPECT_EQ(registry.Find(id), live[id - 1]);
  // Id 103 is still counted among the 7 entries, but its drawable is gone, so a lookup must answer
  // null and not a dangling object.
  EXPECT_EQ(registry.Find(103), nullptr);
}

TEST_F(DCObjFactoryTest, EachTestHasARegistryOfItsOwn) {
  EXPECT_EQ(GetDCObjRegistry().Size(), 0u);
  // Comparing addresses shows that the global accessor resolves to this fixture's context, which
  // is what isolates one test's entries from the next.
  EXPECT_EQ(&GetDCObjRegistry(), &app_context_.Context().ObjRegistry());
}

TEST_F(DCObjFactoryTest, ACollectionOfAListSkipsObjectsWithoutDrawable) {
  auto first = MakeObj(1, kBox);
  auto comment = MakeObj(9, kBox);
  auto second = MakeObj(1, kBox);
  auto objs = MakeDCObjs({first, comment, second});
  ASSERT_NE(objs, nullptr);
  // The comparison is ordered: dropping the object in the middle must leave the others in list
  // order.
  EXPECT_EQ(MemberIds(*objs), (std::vector<uint64_t>{ObjId(first), ObjId(second)}));

  // An empty list yields an empty collection, not null, so a caller can tell it from a failure.
  auto empty = MakeDCObjs({});
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Count(), 0u);
}

TEST_F(DCObjFactoryTest, AnObjectWithoutDataAnswersNeutrally) {
  CDCObjText obj(nullptr);
  EXPECT_FALSE(obj.HasData());
  EXPECT_EQ(obj.GetObjType(), 0u);
  EXPECT_EQ(obj.GetObjID(), kDCNoObjId);
  EXPECT_TRUE(obj.IsRenderable());
  EXPECT_EQ(obj.GetParentElement(), nullptr);
  EXPECT_EQ(obj.GetParent(), nullptr);
  EXPECT_TRUE(obj.GetConnectedLines().empty());
  // The matrix is deliberately not the identity: if a refused setter stored it anyway, the
  // identity checks below would notice.
  const tagAnnoTransform t{2, 0, 0, 2, 5, 5};
  EXPECT_EQ(obj.SetWorldTransform(t), 1u);
  EXPECT_EQ(obj.SetTransform(t), 1u);
  EXPECT_EQ(obj.SetTransformState(1), 1u);
  EXPECT_EQ(obj.SetLocalFlagB(), 1u);
  // The flag reads true without data although setting it has just failed, so this is the neutral
  // default and not a stored value. With data it starts false.
  EXPECT_TRUE(obj.GetLocalFlagB());
  EXPECT_EQ(obj.GetTransformState(), 0u);
  EXPECT_FALSE(obj.IsTransformCaptured());
  const tagAnnoTransform world = obj.GetWorldTransform();
  const tagAnnoTransform local = obj.GetTransform();
  for (const tagAnnoTransform& m : {world, local}) {
    EXPECT_EQ((std::vector<float>{m.a, m.b, m.c, m.d, m.tx, m.ty}),
              (std::vector<float>{1, 0, 0, 1, 0, 0}));
  }
  const CDCObjOutline outline = obj.GetTransformedOrientedBounds();
  // Even without data the outline keeps four corners, all at the origin, so code that indexes them
  // stays within range.
  ASSERT_EQ(outline.points.size(), 4u);
  for (const tagAnnoPointF& p : outline.points)
    EXPECT_EQ((std::pair{p.x, p.y}), (std::pair{0.f, 0.f}));
  for (uint32_t (CDCObj::*move)() :
       {&CDCObj::MoveForward, &CDCObj::MoveToFront, &CDCObj::MoveBackward, &CDCObj::MoveToBack}) {
    EXPECT_EQ((obj.*move)(), 1u);
  }
  EXPECT_FALSE(obj.OnTransformUpdated(nullptr, false));
  // An arbitrary marker value shows that a failing GetColor leaves the caller's variable as it
  // was.
  uint32_t colour = 0x5A5A5A5A;
  EXPECT_EQ(obj.GetColor(&colour), 1u);
  EXPECT_EQ(colour, 0x5A5A5A5Au);
  // SetColor answers 0 here, while the other setters whose results are checked in this test answer
  // 1. A zero from it therefore does not prove that a colour was stored.
  EXPECT_EQ(obj.SetColor(0x123456), 0u);
  EXPECT_EQ(obj.SetStrokeFormat({2, 0x112233FF, 0, 0, 0, 0}), 1u);
  EXPECT_EQ(obj.GetStrokeFormat(), (wbsdk::data::WBLineStyle{}));
  EXPECT_EQ(obj.SetFillColor(0x112233FF), 1u);
  EXPECT_EQ(obj.GetFillColor(), 0u);
  EXPECT_EQ(obj.GetStrokeColor(), 0u);
  // This setter returns nothing, so its being ignored shows only in the state still reading 0.
  obj.SetLocalState(2);
  EXPECT_EQ(obj.GetLocalState(), 0u);
  EXPECT_TRUE(obj.HasRotateHandle());
  EXPECT_TRUE(obj.GetAncestorGroups(true).empty());
  EXPECT_EQ(obj.GetPage(), nullptr);
  EXPECT_EQ(obj.GetOutermostGroup(), nullptr);
}

TEST_F(DCObjFactoryTest, ForwardersReachTheDataObject) {
  auto data = AddShape();
  auto obj = Wrap(data);
  EXPECT_TRUE(obj->HasData());
  EXPECT_EQ(obj->GetObjID(), ObjId(data));
  EXPECT_EQ(obj->GetWBObj(), data);

  EXPECT_EQ(obj->SetTransform({1, 0, 0, 1, 30, 40}), 0u);
  const tagAnnoTransform local = obj->GetTransform();
  EXPECT_EQ((std::pair{local.tx, local.ty}), (std::pair{30.f, 40.f}));
  EXPECT_EQ(obj->SetWorldTransform({2, 0, 0, 2, 10, 20}), 0u);
  const tagAnnoTransform world = obj->GetWorldTransform();
  EXPECT_EQ((std::vector<float>{world.a, world.d, world.tx, world.ty}),
            (std::vector<float>{2, 2, 10, 20}));

  EXPECT_EQ(obj->SetTransformState(2), 0u);
  EXPECT_EQ(obj->GetTransformState(), 2u);
  EXPECT_FALSE(obj->GetLocalFlagB());
  // The setter takes no value: it can only raise the flag, which is why the false reading has to
  // come first.
  EXPECT_EQ(obj->SetLocalFlagB(), 0u);
  EXPECT_TRUE(obj->GetLocalFlagB());
}

// A 100x50 box centred at (50, 25): corners top-left, top-right, bottom-right, bottom-left.
TEST_F(DCObjFactoryTest, OrientedBoundsAreTheWorldCorners) {
  auto obj = Wrap(AddShape());
  const CDCObjOutline outline = obj->GetTransformedOrientedBounds();
  EXPECT_TRUE(outline.closed);
  std::vector<std::pair<float, float>> corners;
  for (const tagAnnoPointF& p : outline.points) corners.emplace_back(p.x, p.y);
  EXPECT_EQ(corners, (std::vector<std::pair<float, float>>{{0, 0}, {100, 0}, {100, 50}, {0, 50}}));
}

TEST_F(DCObjFactoryTest, TheRecordingMakerKeepsKindsAndJournalsDrawing) {
  RecordingDCObjMaker maker;
  auto group_data = MakeObj(5, kBox);
  auto line_data = MakeObj(2, kBox);
  auto shape_data = MakeObj(1, kBox);
  {
    // The block bounds more than the maker. The collection made inside it dies at its end,
    // releasing the recording drawables. If one stayed alive, the registry would hand it out again
    // below instead of making a built-in kind.
    ScopedDCObjMaker scope(&maker);
    EXPECT_NE(std::dynamic_pointer_cast<CDCObjGroup>(Wrap(group_data)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<CDCObjLine>(Wrap(line_data)), nullptr);
    EXPECT_EQ(Wrap(MakeObj(9, kBox)), nullptr);

    auto objs = MakeDCObjs({shape_data, line_data});
    EXPECT_EQ(objs->DrawWithDecorations(UnusedDrawSession(), false, nullptr), 0u);
    // The journal holds ids in drawing order, which follows the list given and not the order in
    // which the objects were made.
    EXPECT_EQ(maker.journal, (std::vector<uint64_t>{ObjId(shape_data), ObjId(line_data)}));
  }
  // Without the maker the built-in kinds draw nothing yet.
  auto objs = MakeDCObjs({shape_data});
  EXPECT_EQ(objs->DrawWithDecorations(UnusedDrawSession(), false, nullptr), 1u);
  // The count is still the two entries from the block, so the last draw did not reach the
  // recording maker.
  EXPECT_EQ(maker.journal.size(), 2u);
}

TEST_F(DCObjFactoryTest, AnImagesPictureStateIsItsLocalState) {
  auto image = MakeObj(8, kBox);
  EXPECT_EQ(GetObjImageLocalState(image), 0u);
  EXPECT_EQ(SetObjImageLocalState(image, 3), 0u);
  EXPECT_EQ(GetObjImageLocalState(image), 3u);
  auto shape = MakeObj(1, kBox);
  // Only an image accepts a picture state: the shape refuses with 1, and reading it gives 0, the
  // same answer as for an untouched image or a null object.
  EXPECT_EQ(SetObjImageLocalState(shape, 3), 1u);
  EXPECT_EQ(GetObjImageLocalState(shape), 0u);
  EXPECT_EQ(GetObjImageLocalState(nullptr), 0u);
}

#ifndef NDEBUG
// The registry holds no lock: a drawable asked for off the main queue stops the program.
TEST_F(DCObjFactoryTest, ADrawableAskedForFromAnotherThreadIsRefused) {
  auto obj = MakeObj(1, kBox);
  // The death test runs its statement in a child process, so attaching the main queue and stopping
  // the program leave this process alone. The text is matched against the child's error output.
  // The check depends on debug assertions, hence the NDEBUG guard.
  EXPECT_DEATH(
      {
        port::rt::MainQueue::instance().attach_current_thread();
        std::thread other([&] { CreateDCObjFromElement(obj); });
        other.join();
      },
      "OnWhiteboardThread");
}
#endif

}  // namespace
}  // namespace dc_obj_test
