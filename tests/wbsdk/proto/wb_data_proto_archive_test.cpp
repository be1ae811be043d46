// Page and document archives into the data model: pages added through the document (recorded),
// a failed page that leaves the others loading, and the empty pages a document lists.
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <string>
#include <vector>

#include "tests/wbsdk/data/wb_doc_test_support.h"
#include "tests/wbsdk/proto/wb_proto_test_support.h"
#include "wbsdk/src/proto/wb_data_proto.h"

namespace wbsdk::data::test {
namespace {

using proto::Add;
using proto::ObjRecord;
using proto::WBDataDocArchive;
using proto::WBDataPageArchive;
using Proto = proto::WBDataProto;

// Builds page and document archives in memory, runs them through the two archive loaders and
// inspects the resulting pages. The helpers write the records attribute by attribute, and a page's
// child list is filled in the same loop as its object records, so the two agree unless a test
// breaks one on purpose. Results are read back through doc_, by page id or by the number of pages
// held, along with the loader's return code.
class WBArchiveLoadTest : public WBDocTest {
 protected:
  static void Page(WBDataPageArchive& archive, uint64_t id, std::vector<uint64_t> objs = {}) {
    WBDataElement* page = archive.mutable_page_element();
    page->set_id(id);
    Add(*page, WBAttr::kElementType)->set_val_fixed32(1);
    Add(*page, WBAttr::kElementID)->set_val_fixed64(id);
    auto* children = Add(*page, WBAttr::kElementChildren)->mutable_val_fixed64_list();
    for (uint64_t obj : objs) {
      children->add_val(obj);
      ObjRecord(*archive.add_obj_elements(), obj, 1, id);
    }
  }
  // A document record listing the pages, with their page states.
  static void DocElement(WBDataDocArchive& archive, const std::vector<uint64_t>& pages,
                         const std::map<uint64_t, std::string>& states) {
    WBDataElement* doc = archive.mutable_doc_element();
    auto* children = Add(*doc, WBAttr::kElementChildren)->mutable_val_fixed64_list();
    for (uint64_t id : pages) children->add_val(id);
    // Key 52 maps page id to state string. A page can stand in the child list without an entry
    // here.
    auto* map = Add(*doc, 52)->mutable_val_mapfixed64_string();
    for (const auto& [id, state] : states) (*map->mutable_val_kv())[id] = state;
  }
  bool HoldsPage(uint64_t id) const {
    // The pointer starts null, so a look-up that finds nothing reads as not held.
    std::shared_ptr<IWBPage> page;
    doc_->GetPageByID(id, page);
    return page != nullptr;
  }
  size_t PageCount() const { return doc_->Pages().size(); }  // held, listed or not
};

TEST_F(WBArchiveLoadTest, PageArchivesAreAddedAndRecordedAndAFailedOneLeavesTheRest) {
  WBDataDocArchive archive;
  DocElement(archive, {11}, {{11, "{empty}"}});  // ignored while page archives come along
  Page(*archive.add_page_archives(), 21, {0x2101, 0x2102});
  Page(*archive.add_page_archives(), 21);  // a second page of the same id is refused
  Page(*archive.add_page_archives(), 22);
  const size_t pages_before = PageCount();
  std::shared_ptr<CWBDoc> doc = doc_;
  // The duplicate 21 makes the call return 1, yet page 22 after it is still loaded: a non-zero
  // result does not mean that nothing was added.
  EXPECT_EQ(Proto::LoadWBDocFromArchive(doc, &archive, &data_), 1);
  EXPECT_EQ(doc, doc_);
  // Three archives, one refused, so the count grows by two.
  EXPECT_EQ(PageCount(), pages_before + 2);
  EXPECT_TRUE(HoldsPage(21));
  EXPECT_TRUE(HoldsPage(22));
  EXPECT_FALSE(HoldsPage(11));
  std::shared_ptr<IWBPage> face;
  doc_->GetPageByID(21, face);
  // The look-up hands out the interface; the child list and FindObj need the concrete page behind
  // it.
  auto page = std::dynamic_pointer_cast<CWBPage>(face->QueryElement());
  EXPECT_EQ(Children(*page), (std::list<uint64_t>{0x2101, 0x2102}));
  EXPECT_NE(page->FindObj(0x2102), nullptr);
  // The recorded operations are committed before undo is asked about.
  doc_->CommitOperations();
  bool can_undo = false;
  doc_->CanUndo(can_undo);
  EXPECT_TRUE(can_undo);  // the added pages were recorded
}

TEST_F(WBArchiveLoadTest, WithoutPageArchivesOnlyThePagesListedAsEmptyAreMade) {
  WBDataDocArchive archive;
  // Page 11 has the state that gets it made, 12 has another state and 13 has none, so one page out
  // of three appears.
  DocElement(archive, {11, 12, 13}, {{11, "{empty}"}, {12, "{pending}"}});
  const size_t pages_before = PageCount();
  std::shared_ptr<CWBDoc> doc = doc_;
  EXPECT_EQ(Proto::LoadWBDocFromArchive(doc, &archive, &data_), 0);
  EXPECT_EQ(PageCount(), pages_before + 1);
  EXPECT_TRUE(HoldsPage(11));
  EXPECT_FALSE(HoldsPage(12));
  EXPECT_FALSE(HoldsPage(13));
}

TEST_F(WBArchiveLoadTest, MissingArchivesAndEmptyOnes) {
  std::shared_ptr<CWBDoc> doc;
  EXPECT_EQ(Proto::LoadWBDocFromArchive(doc, nullptr, &data_), 2);
  // An empty archive is valid input: it returns 0 and fills the null pointer, unlike the missing
  // archive above, which returns 2.
  EXPECT_EQ(Proto::LoadWBDocFromArchive(doc, &WBDataDocArchive::default_instance(), &data_), 0);
  EXPECT_NE(doc, nullptr);  // a new document of the registry
  std::shared_ptr<CWBPage> page;
  EXPECT_EQ(Proto::LoadWBPageFromArchive(page, nullptr), 2);
  WBDataPageArchive archive;
  Page(archive, 31, {0x3101, 0x3102});
  // Attribute 2 of the object record is its kind. Setting it to 0 drops that one object, while the
  // page and its second object still load with result 0.
  archive.mutable_obj_elements(0)->mutable_attributes(2)->set_val_fixed32(0);  // no kind
  EXPECT_EQ(Proto::LoadWBPageFromArchive(page, &archive), 0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetID(), 31u);
  EXPECT_EQ(page->FindObj(0x3101), nullptr);
  EXPECT_NE(page->FindObj(0x3102), nullptr);
}

}  // namespace
}  // namespace wbsdk::data::test
