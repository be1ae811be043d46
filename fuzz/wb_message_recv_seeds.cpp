// Writes the seed corpus of the whiteboard message fuzz target: envelopes that the real writers
// fill from model objects (an added object, a page archive with a group, an update, an append, a
// reorder and a group event), each for the client and the service side. Map entries are written
// in key order, so that the output is the same on every run; each seed is first run through the
// target's receiving side.
//
// Usage: wb_message_recv_seeds <output folder>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/wb_message_world.h"
#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_obj_group.h"
#include "wbsdk/src/proto/wb_deterministic_bytes.h"
#include "wbsdk/src/proto/wb_data_proto.h"

namespace {

using namespace wbsdk::data;  // NOLINT: the model's holder names
using Proto = wbsdk::proto::WBDataProto;
using wbsdk::proto::WBMessage;

// Stands in for objects that have no page or document behind them, so OnEvent must take the event
// itself. MakeObj uses it unless told otherwise; the group is made as CWBObjGroup and so does not
// get this override.
class SeedObj : public CWBObj {
 public:
  // Objects off any page: their events go nowhere.
  uint32_t OnEvent(const std::shared_ptr<CWBData_Event>& /*event*/,
                   std::unique_ptr<UserOperation>& operation) override {
    // The undo record is freed here and 0 is returned, the value this code's callers test for as
    // success.
    operation.reset();
    return 0;
  }
};

// The template argument chooses the C++ class and the kind argument the stored kObjType. Nothing
// ties the two together, so a caller must pick a matching pair, as the group does with CWBObjGroup
// and 5.
template <typename Kind = SeedObj>
std::shared_ptr<Kind> MakeObj(uint64_t id, uint32_t kind, uint64_t parent) {
  auto obj = std::make_shared<Kind>();
  obj->StoreAttribute(WBAttr::kElementType, std::make_shared<WBUint32Attr>(2));
  obj->StoreAttribute(WBAttr::kElementID, std::make_shared<WBUint64Attr>(id));
  obj->StoreAttribute(WBAttr::kParentID, std::make_shared<WBUint64Attr>(parent));
  obj->StoreAttribute(WBAttr::kObjType, std::make_shared<WBUint32Attr>(kind));
  // The matrix and the parameters below describe one placement, and both end in 30 and 40. Change
  // them together, or the seed's object contradicts itself.
  obj->StoreAttribute(WBAttr::kTransform,
                      std::make_shared<WBFloatVectorAttr>(std::vector<float>{1, 0, 0, 1, 30, 40}));
  obj->StoreAttribute(WBAttr::kTransformParams,
                      std::make_shared<WBFloatVectorAttr>(std::vector<float>{0, 1, 1, 30, 40}));
  obj->StoreAttribute(WBAttr::kSize, std::make_shared<WBFloatPairAttr>(std::pair{20.f, 10.f}));
  obj->StoreAttribute(WBAttr::kFillColor, std::make_shared<WBUint64Attr>(0xff0000ffu));
  obj->StoreAttribute(23, std::make_shared<WBUint64VectorAttr>(std::vector<uint64_t>{2, 0xff, 0, 0, 0, 0}));
  std::vector<float> points;
  // The values run 0, 3, 6, 2, 5, 1, 4 and start again, so neighbours differ and the sixteen
  // floats are the same on every run. The append seed names this attribute, 35, again.
  for (int i = 0; i < 16; ++i) points.push_back(static_cast<float>(i * 3 % 7));
  obj->StoreAttribute(35, std::make_shared<WBFloatVectorAttr>(points));
  obj->StoreAttribute(38, std::make_shared<WBStringAttr>("note"));
  AttrUnion entry;
  // Type tags are set by hand and must agree with what is stored: the outer entry is tagged as a
  // union and has a child but no value, while the child is tagged as a string and holds a
  // WBStringAttr.
  entry.id = 1301;
  entry.type = static_cast<uint32_t>(WBAttrDataType::kAttrUnion_t);
  auto text = std::make_shared<AttrUnion>();
  text->id = 1302;
  text->type = static_cast<uint32_t>(WBAttrDataType::kString_t);
  text->value = std::make_shared<WBStringAttr>("a");
  entry.children.push_back(text);
  obj->StoreAttribute(64, std::make_shared<WBAttrUnionAttr>(entry));
  return obj;
}

using wbsdk::proto::Deterministic;

// Header and event carry constants only, which keeps the seed bytes reproducible. The page id
// 0x9000 is the one RunWBMessageInput gives its page and the parent that the scribble and the
// group name. Elements are left for the caller to add.
WBMessage DataEvent(WBDataEventType type) {
  WBMessage message;
  message.mutable_header()->set_version(20220918);
  message.mutable_header()->set_msg_uid("A1b2C3d4E5f6");
  auto* event = message.mutable_data_event();
  event->set_doc_id("doc-1");
  event->set_page_id(0x9000);
  event->set_data_event_type(static_cast<uint32_t>(type));
  return message;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  // The folder must exist already: the streams below create files, not folders.
  const std::string folder = argv[1];
  auto scribble = MakeObj(0x10, 6, 0x9000);
  // Parent and child links are written on both sides: the group lists 0x21 and 0x22, and those two
  // objects name 0x20 as their parent. An id changed here has to change in both places.
  auto group = MakeObj<CWBObjGroup>(0x20, 5, 0x9000);
  group->StoreAttribute(WBAttr::kElementChildren,
                        std::make_shared<WBListUint64Attr>(std::list<uint64_t>{0x21, 0x22}));
  auto member_a = MakeObj(0x21, 1, 0x20);
  auto member_b = MakeObj(0x22, 3, 0x20);

  std::vector<std::pair<std::string, WBMessage>> seeds;
  {
    WBMessage add = DataEvent(WBDataEventType::kAddObj);
    // add_elements returns a pointer into the message, so the writer fills the element in place.
    Proto::ToProto(scribble.get(), add.mutable_data_event()->add_elements(), nullptr);
    seeds.emplace_back("add-obj", add);
  }
  {
    WBMessage archive;
    auto* page = archive.mutable_page_archive();
    page->set_doc_id("doc-1");
    auto* page_element = page->mutable_page_element();
    page_element->set_id(0x9000);
    // The page lists just its direct children, 0x10 and 0x20. The group's members are reached
    // through the group's own list, yet all four objects are written as elements below.
    auto* children = page_element->add_attributes();
    children->set_attr_id(WBAttr::kElementChildren);
    children->mutable_val_fixed64_list()->add_val(0x10);
    children->mutable_val_fixed64_list()->add_val(0x20);
    // The casts bring the pointers to one type, which the braced list needs, as the group's class
    // differs from that of the others.
    for (const auto& obj : {std::static_pointer_cast<CWBObj>(scribble), std::static_pointer_cast<CWBObj>(group),
                            std::static_pointer_cast<CWBObj>(member_a), std::static_pointer_cast<CWBObj>(member_b)}) {
      Proto::ToProto(obj.get(), page->add_obj_elements(), nullptr);
    }
    seeds.emplace_back("page-archive", archive);
  }
  {
    WBMessage update = DataEvent(WBDataEventType::kUpdateAttribute);
    Proto::ToProtoUpdateAttr(scribble.get(), update.mutable_data_event()->add_elements(),
                                   {WBAttr::kTransform, WBAttr::kSize, 38});
    seeds.emplace_back("update", update);
  }
  {
    WBMessage append = DataEvent(WBDataEventType::kAppendAttribute);
    Proto::ToProtoUpdateAttr(scribble.get(), append.mutable_data_event()->add_elements(), 35, 4);
    seeds.emplace_back("append", append);
  }
  {
    WBMessage reorder = DataEvent(WBDataEventType::kUpdateAttribute);
    Proto::ToProtoReorderAttr(group.get(), {{7, {0x21}}}, 5, 1,
                                    reorder.mutable_data_event()->add_elements(), {7});
    seeds.emplace_back("reorder", reorder);
  }
  {
    WBMessage grouped = DataEvent(WBDataEventType::kGroupObjects);
    // The event and its members_ hold raw pointers, which stay valid because the shared pointers
    // above last until main returns.
    CWBData_Event event(WBDataEventType::kGroupObjects, 0x20, group.get(), 7);
    event.members_ = {member_a.get(), member_b.get()};
    Proto::EventGroupToProto(&event, grouped.mutable_data_event());
    seeds.emplace_back("group", grouped);
  }

  for (const auto& [name, message] : seeds) {
    for (const char* side : {"client", "server"}) {
      // The first byte becomes data[0] of the target, whose bit 0 selects the client. The string
      // is built from a count and a character so that the zero byte of the service side is kept.
      const std::string bytes =
          std::string(1, side[0] == 'c' ? '\x01' : '\x00') + Deterministic(message);
      // Run before the file is written: a seed that fails aborts the process here and leaves no
      // file of its own.
      anno_fuzz::RunWBMessageInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      std::ofstream(folder + "/" + side + "-" + name, std::ios::binary) << bytes;
    }
  }
  return 0;
}
