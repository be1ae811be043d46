// Page packages of documents as the sync builds them: clients draw, move, recolour, grow, group
// and restack objects through the stand-in service, and a late joiner loads the packages the
// service writes. Every page each client then holds is written by the direct writer as the
// writer before it wrote it, and its package loads into a fresh document as the loaders before
// loaded it, attribute by attribute, in children order, with the same observer events.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <vector>

#include "tests/host/wbservice/wb_service_participant.h"
#include "tests/wbsdk/proto/wb_page_package_reference.h"

namespace wbservice::testing {
namespace {

using wbsdk::proto::WBDataProto;
namespace reference = wbsdk::proto::reference;

class WBPagePackageSyncTest : public ::testing::Test {
 protected:
  void Quiesce() {
    while (service_.Pump() != 0) {
    }
  }

  std::vector<std::shared_ptr<data::CWBObj>> TopLevel(Participant& who) {
    std::vector<std::shared_ptr<data::CWBObj>> objs;
    std::list<uint64_t> children;
    who.Page(page_)->GetChildren(children);
    for (uint64_t id : children) {
      if (auto obj = who.Obj(id)) objs.push_back(obj);
    }
    return objs;
  }

  // One step of the sync fuzz's kinds, by the draw.
  void Step(Participant& who) {
    std::vector<std::shared_ptr<data::CWBObj>> top = TopLevel(who);
    const auto coord = [&] { return static_cast<float>(random_() % 1000) / 4.0f; };
    const std::shared_ptr<data::CWBObj> target =
        top.empty() ? nullptr : top[random_() % top.size()];
    switch (random_() % 7) {
      case 0: who.AddObj(page_, kScribbleKind, {{coord(), coord()}, {coord(), coord()}}); break;
      case 1: who.AddObj(page_, kShapeKind); break;
      case 2:
        if (target) who.Edit([&] { target->SetTransformParams({0, 1, 1, coord(), coord()}); });
        break;
      case 3:
        if (auto scribble = target ? target->QueryScribble() : nullptr) {
          who.Edit([&] { scribble->AppendPoints({{coord(), coord()}}); });
        }
        break;
      case 4:
        if (target) who.Edit([&] { target->SetFillColor(0xff000000u | (random_() & 0xffffffu)); });
        break;
      case 5:
        if (top.size() >= 3) {
          std::list<std::shared_ptr<data::IWBObj>> members{top[0], top[1]};
          who.Edit([&] {
            for (const auto& obj : {top[0], top[1]}) {
              obj->SetTransform({1, 0, 0, 1, coord(), coord()});
            }
            auto group = std::dynamic_pointer_cast<data::CWBObjGroup>(
                data::WBDataFactory::CreateWBObj(kGroupKind));
            who.Page(page_)->AddObj(group);
            group->Group(members, true);
          });
        }
        break;
      default:
        if (target) who.Edit([&] { who.Page(page_)->MoveFront({target->GetID()}); });
        break;
    }
    if (random_() % 4 == 0) service_.Pump();
  }

  // Each page the client holds: written as before, and loaded as before.
  void ExpectPagesAsBefore(Participant& who) {
    for (const auto& element : who.doc->Pages()) {
      SCOPED_TRACE("page " + std::to_string(element->GetID()));
      std::string bytes;
      uint64_t doc_id = 0;
      {
        wbsdk::ScopedWBSdkContext scope(who.client->Context());
        doc_id = who.doc->GetID();
        auto page = who.Page(element->GetID());
        ASSERT_TRUE(page);
        std::list<std::shared_ptr<data::IWBObj>> objs;
        page->GetAllObjs(objs);
        std::vector<const data::CWBElement*> records;
        for (const auto& obj : objs) records.push_back(&dynamic_cast<data::CWBElement&>(*obj));
        bytes = WBDataProto::WritePagePackage(nullptr, "doc-1", page.get(), records);
        EXPECT_EQ(bytes, reference::ReferencePackage(nullptr, "doc-1", page.get(), records));
      }
      wbsdk::WBSdkContext fresh;
      wbsdk::ScopedWBSdkContext scope(fresh);
      reference::PackageWorld now(doc_id);
      reference::PackageWorld before(doc_id);
      wbsdk::proto::WBMessage message;
      ASSERT_TRUE(message.ParseFromString(bytes));
      ASSERT_EQ(now.LoadDownloaded(bytes, false), 0u);
      before.LoadAsBefore(message.page_archive(), false);
      EXPECT_EQ(now.Dump(element->GetID()), before.Dump(element->GetID()));
      EXPECT_EQ(reference::DescribeEvents(now.observer),
                reference::DescribeEvents(before.observer));
    }
  }

  std::mt19937 random_{36};
  WBStandInService service_;
  uint64_t page_ = 0;
};

TEST_F(WBPagePackageSyncTest, PagesTheSyncBuiltAreWrittenAndLoadedAsBefore) {
  std::vector<std::unique_ptr<Participant>> clients;
  for (uint32_t index : {11u, 12u}) {
    clients.push_back(std::make_unique<Participant>(service_, index));
  }
  page_ = clients.front()->AddPage();
  Quiesce();
  for (auto& client : clients) client->Edit([&] { client->doc->SetActivePage(page_); });
  for (int i = 0; i < 80; ++i) Step(*clients[random_() % clients.size()]);
  Quiesce();
  // The late joiner's pages come as packages the service wrote.
  clients.push_back(std::make_unique<Participant>(service_, 13));
  Quiesce();
  // The page holds groups, scribbles and shapes.
  std::set<uint32_t> kinds;
  for (const auto& obj : TopLevel(*clients.back())) {
    uint32_t kind = 0;
    obj->GetObjType(kind);
    kinds.insert(kind);
  }
  ASSERT_EQ(kinds, (std::set<uint32_t>{kShapeKind, kGroupKind, kScribbleKind}));
  EXPECT_EQ(clients.back()->Snapshot(), clients.front()->Snapshot());
  for (auto& client : clients) {
    SCOPED_TRACE("client " + std::to_string(client->connection));
    ExpectPagesAsBefore(*client);
  }
}

}  // namespace
}  // namespace wbservice::testing
