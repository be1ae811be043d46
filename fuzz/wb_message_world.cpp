// The whiteboard message fuzz target's receiving side; see wb_message_world.h.
#include "fuzz/wb_message_world.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/proto/wb_data_proto.h"
#include "wbsdk/src/sync/wb_wire_scan.h"
#include "wbsdk/src/util/wb_sdk_context.h"

namespace anno_fuzz {
namespace {

using wbsdk::data::CWBElement;
using wbsdk::data::CWBObj;
using wbsdk::data::CWBPage;
using wbsdk::proto::WBDataProto;

// The document end of the page's events: takes them and their undo records and drops them.
class SinkElement : public CWBElement {
 public:
  uint32_t OnEvent(const std::shared_ptr<wbsdk::data::CWBData_Event>& /*event*/,
                   std::unique_ptr<wbsdk::data::UserOperation>& operation) override {
    // Dropping the record at once keeps undo history from piling up while records are applied.
    operation.reset();
    return 0;
  }
};

// Aborting makes libFuzzer report the input as a crash, and it stops the seed writer as well. An
// id of 0 is passed where no object is concerned.
[[noreturn]] void Fail(const char* what, unsigned long long id) {
  std::fprintf(stderr, "wb_message_recv: %s (object %llx)\n", what, id);
  std::abort();
}

// The lists point into the message, which must stay alive and unchanged while they are used. Page
// elements are kept apart because they are loaded into the page itself, not into new objects. Any
// other kind of message leaves both lists empty.
void Collect(const wbsdk::proto::WBMessage& message, std::vector<const WBDataElement*>& records,
             std::vector<const WBDataElement*>& pages) {
  switch (message.proto_msg_case()) {
    case wbsdk::proto::WBMessage::kDocArchive:
      // The pages of a document archive are flattened: the caller loads all their objects onto a
      // single page.
      for (const auto& page : message.doc_archive().page_archives()) {
        pages.push_back(&page.page_element());
        for (const auto& obj : page.obj_elements()) records.push_back(&obj);
      }
      break;
    case wbsdk::proto::WBMessage::kPageArchive:
      pages.push_back(&message.page_archive().page_element());
      for (const auto& obj : message.page_archive().obj_elements()) records.push_back(&obj);
      break;
    case wbsdk::proto::WBMessage::kDataElement: records.push_back(&message.data_element()); break;
    case wbsdk::proto::WBMessage::kDataEvent:
      for (const auto& element : message.data_event().elements()) records.push_back(&element);
      break;
    default: break;
  }
}

}  // namespace

void RunWBMessageInput(const uint8_t* data, size_t size) {
  // Without a side byte, size - 1 would wrap around. A size of 1 goes on as an envelope of zero
  // bytes.
  if (size == 0) return;
  wbsdk::WBSdkContext context;
  if ((data[0] & 1) != 0) context.EnterClientMode();
  wbsdk::ScopedWBSdkContext scope(context);

  // The pre-parse scan must take for a message whatever protobuf parses (the parse below runs
  // only where the scan lets it).
  const auto estimate =
      wbsdk::sync::EstimateParseMemory(wbsdk::sync::WireRoot::kMessage, data + 1, size - 1);
  if (!estimate.well_formed) {
    wbsdk::proto::WBMessage plain;
    if (plain.ParseFromArray(data + 1, static_cast<int>(size - 1))) {
      Fail("the scan refuses a message protobuf parses", 0);
    }
  }
  wbsdk::proto::WBMessage message;
  // Bytes refused here are an ordinary end of the run, not a failure.
  if (!wbsdk::proto::ParseWBMessage(data + 1, size - 1, message)) return;
  std::vector<const WBDataElement*> records;
  std::vector<const WBDataElement*> page_records;
  Collect(message, records, page_records);

  auto doc = std::make_shared<SinkElement>();
  auto page = std::make_shared<CWBPage>();
  page->StoreAttribute(wbsdk::data::WBAttr::kElementType,
                       std::make_shared<wbsdk::data::WBUint32Attr>(1));
  page->StoreAttribute(wbsdk::data::WBAttr::kElementID,
                       std::make_shared<wbsdk::data::WBUint64Attr>(0x9000));
  page->SetDocument(doc);
  for (const WBDataElement* record : page_records) {
    WBDataProto::LoadElementFromArchive(page, record);
  }

  // Fresh objects first, on the page under their ids; then the same records as updates.
  std::map<uint64_t, std::shared_ptr<CWBObj>> objs;
  for (const WBDataElement* record : records) {
    std::shared_ptr<CWBObj> obj;
    // The pointer goes in null and the loader fills it, so a record that gives an error or no
    // object is passed over.
    if (WBDataProto::LoadWBObjFromArchive(obj, record) != 0 || !obj) continue;
    WBDataProto::InitLocalAttrFromArchive(obj, record);
    // The map key records the id at registration, against which the last loop compares. Objects
    // the page refuses are not kept.
    if (page->RegisterObj(obj) == 0) objs.emplace(obj->GetID(), obj);
  }
  for (const WBDataElement* record : records) {
    // Lookup is by the record's id, so two records with id 0x10 are both applied to the one object
    // kept under 0x10.
    auto found = objs.find(record->id());
    if (found == objs.end()) continue;
    // The loader takes the pointer by reference, so it gets a copy and the map's entry cannot be
    // replaced through it.
    std::shared_ptr<CWBObj> obj = found->second;
    WBDataProto::LoadWBObjFromArchive(obj, record);
    WBDataProto::UpdateLocalAttrFromArchive(page, found->second, record);
  }

  for (const auto& [id, obj] : objs) {
    if (obj->GetID() != id) Fail("id changed after it was registered", id);
    wbsdk::data::WBObjRect bounds;
    // A nonzero result means there are no bounds to judge. isfinite turns down NaN as well as both
    // infinities.
    if (obj->GetTransformedBounds(bounds) == 0 &&
        !(std::isfinite(bounds.left) && std::isfinite(bounds.top) && std::isfinite(bounds.right) &&
          std::isfinite(bounds.bottom))) {
      Fail("bounds not finite", id);
    }
    // This round trip asks only that the bytes parse again; the contents are not compared.
    WBDataElement written;
    WBDataProto::ToProto(obj.get(), &written, nullptr);
    WBDataElement back;
    if (!back.ParseFromString(written.SerializeAsString())) Fail("written object does not parse", id);
  }
}

}  // namespace anno_fuzz
