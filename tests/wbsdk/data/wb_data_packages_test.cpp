// Page and object loading into the open document, page packages into existing pages, and the
// meta records of documents and pages.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "tests/wbsdk/data/wb_doc_test_support.h"
#include "tests/wbsdk/proto/wb_proto_test_support.h"
#include "wbsdk/src/proto/wb_data_proto.h"

namespace wbsdk::data::test {
namespace {

class WBDataPackagesTest : public WBDocTest {
 protected:
  static std::string ObjBytes(uint64_t id, uint64_t parent) {
    WBDataElement record;
    proto::ObjRecord(record, id, 1, parent);
    return record.SerializeAsString();
  }
  // A package of the page holding the objects, listed by the page.
  std::string Package(const std::vector<uint64_t>& objs) {
    proto::WBMessage message;
    proto::WBDataPageArchive* archive = message.mutable_page_archive();
    archive->set_doc_id("doc-1");
    ::WBDataElement* page = archive->mutable_page_element();
    page->set_id(page_->GetID());
    ::WBAttribute* children = page->add_attributes();
    children->set_attr_id(WBAttr::kElementChildren);
    children->mutable_val_fixed64_list();
    for (uint64_t id : objs) {
      children->mutable_val_fixed64_list()->add_val(id);
      archive->add_obj_elements()->ParseFromString(ObjBytes(id, page_->GetID()));
    }
    return message.SerializeAsString();
  }
};

TEST_F(WBDataPackagesTest, LoadPageIntoAnExistingPageAddsObjectsButNotThePageAgain) {
  const std::string bytes = ObjBytes(0x6001, page_->GetID());
  PageLoadInfo_s info;
  info.doc_id = "doc-1";
  info.page_id = page_->GetID();
  info.attr2 = "two";
  info.objs.push_back({"doc-1", page_->GetID(), bytes.data(), bytes.size()});
  info.objs.push_back({"doc-1", page_->GetID(), "\xff", 1});  // no record: skipped
  const size_t pages = doc_->Pages().size();
  EXPECT_EQ(data_.LoadPage(info), 0u);
  EXPECT_EQ(doc_->Pages().size(), pages);
  EXPECT_NE(page_->FindObj(0x6001), nullptr);
  EXPECT_TRUE(client_.send_);  // put back after the load

  info.doc_id = "doc-2";
  EXPECT_EQ(data_.LoadPage(info), 6u);
  EXPECT_TRUE(client_.send_);

  const std::string second = ObjBytes(0x6002, page_->GetID());
  EXPECT_EQ(data_.LoadObject({"doc-1", page_->GetID(), second.data(), second.size()}), 0u);
  EXPECT_NE(page_->FindObj(0x6002), nullptr);
  EXPECT_EQ(data_.LoadObject({"doc-1", 0x5555, second.data(), second.size()}), 6u);
  EXPECT_EQ(page_->LoadWBObj(nullptr, 0), 2u);
}

TEST_F(WBDataPackagesTest, PackageWithClearEmptiesTheExistingPageFirst) {
  auto old = Box(1, {0, 0, 10, 10});
  const std::string bytes = Package({0x6101});
  observer_.events.clear();
  EXPECT_EQ(data_.LoadPagePackage(bytes.data(), bytes.size(), true), 0u);
  EXPECT_EQ(page_->FindObj(old->GetID()), nullptr);
  EXPECT_NE(page_->FindObj(0x6101), nullptr);
  EXPECT_EQ(observer_.Count(WBDataEventType::kDeleteElement), 0u);  // the clearing told no one
  EXPECT_TRUE(data_.DocSizeNotify());
}

// Downloaded bytes: a package that would leave the page not hanging together is refused whole.
TEST_F(WBDataPackagesTest, APackageThatWouldNotHangTogetherChangesNothing) {
  auto held = Box(1, {0, 0, 10, 10});
  struct Case {
    const char* name;
    std::string bytes;
    bool clear;
  };
  proto::WBMessage unlisted;
  unlisted.ParseFromString(Package({}));
  unlisted.mutable_page_archive()->add_obj_elements()->ParseFromString(
      ObjBytes(0x6201, page_->GetID()));
  const Case cases[] = {
      {"an object the page does not list", unlisted.SerializeAsString(), false},
      {"an object held already, not cleared", Package({held->GetID()}), false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(data_.LoadPagePackage(test.bytes.data(), test.bytes.size(), test.clear), 7u);
    EXPECT_EQ(page_->FindObj(0x6201), nullptr);
    EXPECT_EQ(page_->FindObj(held->GetID()), held);
  }
  // Cleared first, the page's own objects may come again.
  const std::string again = Package({held->GetID()});
  EXPECT_EQ(data_.LoadPagePackage(again.data(), again.size(), true), 0u);
  EXPECT_NE(page_->FindObj(held->GetID()), nullptr);
}

TEST_F(WBDataPackagesTest, MetaRecordsOfDocumentsAndPages) {
  DocMeta_s meta;
  EXPECT_EQ(data_.GetDocMeta("doc-2", meta), 3u);
  EXPECT_EQ(data_.GetDocMeta("doc-1", meta), 0u);
  EXPECT_EQ(meta.doc_id, "doc-1");
  EXPECT_EQ(meta.page_ids, std::list<uint64_t>{page_->GetID()});
  EXPECT_EQ(meta.active_page_id, page_->GetID());
  std::list<uint64_t> ids;
  EXPECT_EQ(data_.GetDocPageIDs(ids), 0u);
  EXPECT_EQ(ids, std::list<uint64_t>{page_->GetID()});

  page_->UpdateStringAttr(16, "title", false);
  PageMeta_s page_meta;
  EXPECT_EQ(data_.GetPageMeta(page_->GetID(), page_meta), 0u);
  EXPECT_EQ(page_meta.attr16, "title");
  EXPECT_EQ(page_meta.version, "0");
  auto obj = Box(1, {0, 0, 10, 10});
  EXPECT_EQ(data_.GetPageMeta(obj->GetID(), page_meta), 6u);
  EXPECT_TRUE(Logged("[CWBData::GetPageMeta] page type error"));
  EXPECT_EQ(data_.GetPageMeta(0x5555, page_meta), 6u);
  EXPECT_EQ(data_.OnDocMetaChange("doc-1"), 6u);
  EXPECT_EQ(data_.LoadUnsupported(), 7u);
}

}  // namespace
}  // namespace wbsdk::data::test
