// Page packages as the loaders and the writer handle them now, against the paths they replace:
// written straight from the elements, the bytes ToProto and protobuf wrote; loaded with the
// values stored straight into new pages and objects, what the typed updates loaded, with the same
// events reaching the document's observers.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/wbsdk/data/wb_doc_test_support.h"
#include "tests/wbsdk/proto/wb_page_package_reference.h"
#include "tests/wbsdk/proto/wb_proto_test_support.h"
#include "wbsdk/src/data/wb_obj_scribble.h"
#include "wbsdk/src/proto/wb_data_proto.h"

namespace wbsdk::proto {
namespace {

using data::CWBElement;
using data::CWBObj;
using data::CWBPage;
using data::test::RecordingObserver;
using reference::PackageWorld;
using reference::ReferencePackage;
namespace WBAttr = data::WBAttr;
using T = WBAttrDataType;

// ---- What the packages hold ----

template <typename V>
std::shared_ptr<data::IWBMutableAttrData> Holder(V value) {
  return std::make_shared<data::WBMutableAttrData<V>>(std::move(value));
}

data::AttrUnion Nested() {
  data::AttrUnion entry;
  entry.id = 1301;
  entry.type = static_cast<uint32_t>(T::kAttrUnion_t);
  entry.children = {Scalar(1302, T::kString_t, Holder<std::string>("a")),
                    Scalar(1303, T::kUint64_t, Holder<uint64_t>(7)),
                    Scalar(9, T::kInt32_t, Holder<int32_t>(-3)),
                    Scalar(10, T::kInt64_t, Holder<int64_t>(-1)),
                    Scalar(11, T::kDouble_t, Holder<double>(0.25)),
                    Scalar(12, T::kBool_t, Holder<bool>(false))};
  auto inner = std::make_shared<data::AttrUnion>();
  inner->id = 1310;
  inner->type = static_cast<uint32_t>(T::kAttrUnion_t);
  inner->children = {Scalar(1311, T::kFloat_t, Holder<float>(-0.f))};
  entry.children.push_back(inner);
  return entry;
}

class WBPagePackageTest : public data::test::WBDataTest {
 protected:
  WBPagePackageTest() {
    context_.EnterClientMode();
    // Types no built-in key has, reachable through keys learned from received records.
    WBDataProto::RegisterAttrDataType(3000, T::kUint32Vector_t);
    WBDataProto::RegisterAttrDataType(3001, T::kFloatUint32Pair_t);
    WBDataProto::RegisterAttrDataType(3002, T::kString_t);
  }

  // Writes with both writers; the logs of each are compared too.
  void ExpectSameBytes(const WBMessageHeader* header, const std::string& doc_id,
                       const CWBElement* page, const std::vector<const CWBElement*>& objs) {
    logger_.lines.clear();
    const std::string reference = ReferencePackage(header, doc_id, page, objs);
    const auto reference_logs = logger_.lines;
    logger_.lines.clear();
    EXPECT_EQ(WBDataProto::WritePagePackage(header, doc_id, page, objs), reference);
    EXPECT_EQ(logger_.lines, reference_logs);
  }
};

// One element per shape of value the writers meet: every value type, zero values (which proto3
// leaves out outside a oneof, a float by its bits), lengths of one, two and three varint bytes,
// and the attributes the whole-element form logs or leaves out.
TEST_F(WBPagePackageTest, WritesTheBytesOfThePresentWriterForEveryShapeOfValue) {
  using Fill = std::function<void(CWBElement&)>;
  struct Case {
    const char* name;
    Fill fill;
  };
  const std::string long_text(200, 'x');
  std::vector<float> many_floats(5000);
  for (size_t i = 0; i < many_floats.size(); ++i) many_floats[i] = static_cast<float>(i) * 0.5f;
  const Case cases[] = {
      {"every type",
       [&](CWBElement& e) {
         e.StoreAttribute(WBAttr::kElementType, Holder<uint32_t>(2));
         e.StoreAttribute(2, Holder<std::string>("two"));
         e.StoreAttribute(WBAttr::kElementChildren, Holder<std::list<uint64_t>>({3, 1, 2}));
         e.StoreAttribute(13, Holder<bool>(true));
         e.StoreAttribute(WBAttr::kTransform, Holder<std::vector<float>>({1, 0, 0, 1, 5, 6}));
         e.StoreAttribute(WBAttr::kTransformParams, Holder<std::vector<float>>({0, 1, 1, 5, 6}));
         e.StoreAttribute(23, Holder<std::vector<uint64_t>>({3, 0xff0000ff, 0, 1, 1, 0}));
         e.StoreAttribute(WBAttr::kSize, Holder<std::pair<float, float>>({120.f, 80.f}));
         e.StoreAttribute(36, Holder<float>(3.5f));
         e.StoreAttribute(39, Holder<std::pair<uint32_t, uint32_t>>({1, 300}));
         e.StoreAttribute(52, Holder<std::map<uint64_t, std::string>>(
                                  {{9, "{empty}"}, {2, ""}, {0xffffffffffull, "p"}}));
         e.StoreAttribute(64, Holder<data::AttrUnion>(Nested()));
         e.StoreAttribute(3000, Holder<std::vector<uint32_t>>({1, 2, 0xffffffffu}));
         e.StoreAttribute(3001, Holder<std::pair<float, uint32_t>>({2.5f, 9}));
       }},
      {"zero values",
       [](CWBElement& e) {
         e.StoreAttribute(WBAttr::kElementType, Holder<uint32_t>(0));
         e.StoreAttribute(WBAttr::kElementID, Holder<uint64_t>(0));
         e.StoreAttribute(2, Holder<std::string>(""));
         e.StoreAttribute(WBAttr::kElementChildren, Holder<std::list<uint64_t>>({}));
         e.StoreAttribute(13, Holder<bool>(false));
         e.StoreAttribute(WBAttr::kTransform, Holder<std::vector<float>>({}));
         e.StoreAttribute(WBAttr::kTransformParams, Holder<std::vector<float>>({0, -0.f, 0, 1, 0}));
         e.StoreAttribute(23, Holder<std::vector<uint64_t>>({}));
         e.StoreAttribute(WBAttr::kSize, Holder<std::pair<float, float>>({-0.f, 0.f}));
         e.StoreAttribute(36, Holder<float>(0.f));
         e.StoreAttribute(39, Holder<std::pair<uint32_t, uint32_t>>({0, 0}));
         e.StoreAttribute(52, Holder<std::map<uint64_t, std::string>>({}));
         e.StoreAttribute(3001, Holder<std::pair<float, uint32_t>>({0.f, 0}));
       }},
      {"long values",
       [&](CWBElement& e) {
         e.StoreAttribute(38, Holder<std::string>(long_text));
         e.StoreAttribute(35, Holder<std::vector<float>>(many_floats));
         e.StoreAttribute(906, Holder<uint32_t>(0xffffffffu));
       }},
      {"attributes logged or left out",
       [](CWBElement& e) {
         e.StoreAttribute(25, Holder<uint32_t>(1));                            // undefined type
         e.StoreAttribute(47, Holder<std::vector<uint64_t>>({1}));             // local only
         e.StoreAttribute(2000, Holder<std::string>("unknown"));               // no known type
         e.StoreAttribute(3002, Holder<std::string>("learned"));               // warned, written
         e.StoreAttribute(WBAttr::kTransformParams, Holder<std::vector<float>>({1, 2, 3, 4}));
         e.StoreAttribute(36, Holder<std::string>("of another type"));
         e.StoreAttribute(42, nullptr);
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    auto element = MakeElement(0x5001);
    test.fill(*element);
    ExpectSameBytes(nullptr, "doc-1", element.get(), {element.get()});
  }
  // The envelope around them: a header, no document id, no page, an empty slot.
  WBMessageHeader header;
  header.set_version(20220918);
  header.set_msg_uid("A1b2C3d4E5f6");
  header.set_sender_index(3);
  auto element = MakeElement(0x5002);
  cases[0].fill(*element);
  ExpectSameBytes(&header, "", nullptr, {element.get(), nullptr, element.get()});
  ExpectSameBytes(nullptr, "doc-1", nullptr, {});
}

// A page as the sync fuzz's clients draw it: shapes, text boxes and scribbles added, moved,
// recoloured and grown, some of them grouped.
class WBPagePackageDocTest : public data::test::WBDocTest {
 protected:
  void Draw() {
    for (int i = 0; i < 12; ++i) {
      const uint32_t kind = i % 3 == 0 ? 6 : (i % 3 == 1 ? 1 : 3);
      auto obj = std::dynamic_pointer_cast<CWBObj>(data::WBDataFactory::CreateWBObj(kind));
      Shape(*obj, {10.f * i, 5.f * i, 10.f * i + 40, 5.f * i + 30});
      ASSERT_EQ(page_->AddObj(obj), 0u);
      obj->SetFillColor(0xff000000u | static_cast<uint32_t>(i));
      obj->SetTransformEx({1, 0, 0, 1, 3.f * i, -2.f * i}, true);
      if (auto* scribble = dynamic_cast<data::CWBObjScribble*>(obj.get())) {
        scribble->AppendPoints({{0, 0}, {1.5f, 2}, {3, -4}});
        scribble->AppendPoints({{5, 5}});
      }
      drawn_.push_back(obj);
    }
    auto group = std::dynamic_pointer_cast<CWBObj>(data::WBDataFactory::CreateWBObj(5));
    ASSERT_EQ(page_->AddObj(group), 0u);
    const std::list<uint64_t> members{drawn_[1]->GetID(), drawn_[2]->GetID()};
    group->SetChildren(members, true);
    for (size_t i : {1u, 2u}) drawn_[i]->SetParentIDEx(group->GetID(), true);
    page_->ReplaceChildren({drawn_[1]->GetID(), drawn_[2]->GetID()}, true);
    drawn_.push_back(group);
  }

  std::vector<const CWBElement*> Elements() const {
    std::vector<const CWBElement*> elements;
    for (const auto& obj : drawn_) elements.push_back(obj.get());
    return elements;
  }

  std::vector<std::shared_ptr<CWBObj>> drawn_;
};

TEST_F(WBPagePackageDocTest, WritesTheBytesOfThePresentWriterForADrawnPage) {
  Draw();
  const std::vector<const CWBElement*> elements = Elements();
  EXPECT_EQ(WBDataProto::WritePagePackage(nullptr, "doc-1", page_.get(), elements),
            ReferencePackage(nullptr, "doc-1", page_.get(), elements));
}

// The seed packages of the message fuzz target were written by the writer as it was: loaded and
// written again, every record comes out as it went in.
TEST_F(WBPagePackageTest, WritesTheSeedPackagesAsThePresentWriterWroteThem) {
  for (const char* name : {"client-page-archive", "server-page-archive"}) {
    SCOPED_TRACE(name);
    std::ifstream file(std::string(ANNO_SOURCE_DIR) + "/fuzz/corpus/wb_message_recv/" + name,
                       std::ios::binary);
    ASSERT_TRUE(file) << "the seed is missing";
    const std::string seed((std::istreambuf_iterator<char>(file)), {});
    ASSERT_FALSE(seed.empty());
    WBMessage message;  // after the byte that chooses the target's side
    ASSERT_TRUE(message.ParseFromString(seed.substr(1)));
    const WBDataPageArchive& archive = message.page_archive();
    ASSERT_GT(archive.obj_elements_size(), 0);
    for (const WBDataElement& record : archive.obj_elements()) {
      std::shared_ptr<CWBObj> obj;
      ASSERT_EQ(WBDataProto::LoadWBObjFromArchive(obj, &record, nullptr, WBLoadKind::kFresh), 0);
      WBMessage written;
      ASSERT_TRUE(written.ParseFromString(WBDataProto::WritePagePackage(nullptr, "", nullptr,
                                                                        {obj.get()})));
      EXPECT_EQ(Deterministic(written.page_archive().obj_elements(0)), Deterministic(record));
      ExpectSameBytes(&message.header(), archive.doc_id(), nullptr, {obj.get()});
    }
  }
}

// ---- Loading ----

// The records a page package may hold beyond what the writer writes (and the package checks
// let through): keys repeated, a value of another type for a key, appends in a whole record,
// members the loader refuses, keys no table knows, and a child before its parent.
WBDataPageArchive OddArchive(uint64_t page_id) {
  WBDataPageArchive archive;
  archive.set_doc_id("doc-1");
  WBDataElement* page = archive.mutable_page_element();
  page->set_id(page_id);
  Add(*page, WBAttr::kElementID)->set_val_fixed64(page_id);
  auto* children = Add(*page, WBAttr::kElementChildren)->mutable_val_fixed64_list();
  children->add_val(0x7001);
  Add(*page, 2)->set_val_string("page two");
  Add(*page, 2)->set_val_fixed32(5);  // of another type: refused

  WBDataElement& child = *archive.add_obj_elements();
  ObjRecord(child, 0x7002, 6, 0x7001);
  Add(child, 35)->mutable_val_float_array()->add_val(1.f);
  Add(child, 35, ::kAttrAppendToArray)->mutable_val_float_array()->add_val(2.f);
  Add(child, 35, ::kAttrAppendToArray)->set_val_string("no floats");
  Add(child, 36)->set_val_float(2.f);
  Add(child, 36)->set_val_float(4.f);  // the later one stays
  Add(child, 2000)->set_val_string("unknown key");
  Add(child, 3)->set_val_bytes("refused member");
  Add(child, 3100)->set_val_double(0.5);
  Add(child, 3101)->set_val_int64(-9);
  Add(child, 53)->mutable_val_mapfixed64_string();
  auto* map = Add(child, 52)->mutable_val_mapfixed64_string()->mutable_val_kv();
  (*map)[5] = "five";
  (*map)[1] = "one";
  Add(child, 64)->mutable_val_attribute_array()->add_attributes()->set_val_bool(true);
  Add(child, 22)->mutable_val_float5()->set_val3(1.f);
  Add(child, 26)->mutable_val_float_pair()->set_first(3.f);
  Add(child, 39)->mutable_val_uint32_pair()->set_second(4);
  Add(child, 23)->mutable_val_fixed64_array()->add_val(9);

  WBDataElement& parent = *archive.add_obj_elements();
  ObjRecord(parent, 0x7001, 5, page_id);
  Add(parent, WBAttr::kElementChildren)->mutable_val_fixed64_list()->add_val(0x7002);
  for (float value : {1.f, 0.f, 0.f, 1.f, 7.f, 8.f}) {
    Add(parent, WBAttr::kTransform)->mutable_val_float_array()->add_val(value);
  }
  return archive;
}

class WBPagePackageLoadTest : public WBPagePackageDocTest {
 protected:
  // Loads the package as a download into this fixture's registry and the reference way into a
  // second one; both end with the same page, objects and observer events.
  void ExpectSameLoad(const WBDataPageArchive& archive, bool clear) {
    WBMessage message;
    *message.mutable_page_archive() = archive;
    const std::string bytes = message.SerializeAsString();
    observer_.events.clear();
    reference_.observer.events.clear();
    ASSERT_EQ(data_.LoadPagePackage(bytes.data(), bytes.size(), clear), 0u)
        << (logger_.lines.empty() ? "" : logger_.lines.back().second);
    reference_.LoadAsBefore(archive, clear);
    std::shared_ptr<data::IWBPage> loaded;
    std::shared_ptr<data::IWBPage> expected;
    doc_->GetPageByID(archive.page_element().id(), loaded);
    reference_.doc->GetPageByID(archive.page_element().id(), expected);
    ASSERT_TRUE(loaded && expected);
    EXPECT_EQ(reference::DumpPage(*std::dynamic_pointer_cast<CWBPage>(loaded)),
              reference::DumpPage(*std::dynamic_pointer_cast<CWBPage>(expected)));
    EXPECT_EQ(reference::DescribeEvents(observer_), reference::DescribeEvents(reference_.observer));
    EXPECT_EQ(Children(*doc_).size(), Children(*reference_.doc).size());
  }

  PackageWorld reference_{doc_->GetID()};
};

TEST_F(WBPagePackageLoadTest, LoadsWhatTheTypedUpdatesLoadedWithTheSameEvents) {
  Draw();
  WBMessage drawn;
  ASSERT_TRUE(drawn.ParseFromString(
      WBDataProto::WritePagePackage(nullptr, "doc-1", page_.get(), Elements())));
  // Under another page id, the drawn page comes as a page the document lacks.
  WBDataPageArchive as_new_page = drawn.page_archive();
  as_new_page.mutable_page_element()->set_id(0x9100);
  as_new_page.mutable_page_element()->mutable_attributes(1)->set_val_fixed64(0x9100);
  for (WBDataElement& record : *as_new_page.mutable_obj_elements()) {
    for (WBAttribute& attribute : *record.mutable_attributes()) {
      if (attribute.attr_id() == static_cast<uint32_t>(WBAttr::kParentID) &&
          attribute.val_fixed64() == page_->GetID()) {
        attribute.set_val_fixed64(0x9100);
      }
    }
  }
  ASSERT_EQ(as_new_page.page_element().attributes(1).attr_id(),
            static_cast<uint32_t>(WBAttr::kElementID));
  ASSERT_EQ(page_->ClearObjs(), 0u);  // the ids come again, on the new page
  {
    SCOPED_TRACE("a drawn page the document lacks");
    ExpectSameLoad(as_new_page, false);
  }
  {
    SCOPED_TRACE("records of every odd shape, on a page the document lacks");
    ExpectSameLoad(OddArchive(0x9200), false);
  }
  {
    SCOPED_TRACE("the same records again into that page, cleared first");
    ExpectSameLoad(OddArchive(0x9200), true);
  }
}

}  // namespace
}  // namespace wbsdk::proto
