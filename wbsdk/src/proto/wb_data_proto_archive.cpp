// From archives to the data model: a page archive becomes a page with its objects, a document
// archive a document with its pages.
#include <map>
#include <string>

#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/proto/wb_data_proto.h"
#include "wbsdk/src/util/wb_sdk_context.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::proto {

using data::CWBDoc;
using data::CWBObj;
using data::CWBPage;
namespace WBAttr = data::WBAttr;

namespace {

constexpr int kLogError = 3;
constexpr int32_t kPageStates = 52;

}  // namespace

int WBDataProto::LoadWBPageFromArchive(std::shared_ptr<CWBPage>& page,
                                       const WBDataPageArchive* archive) {
  if (archive == nullptr) return 2;
  // A page made here is on no document yet: nothing hears of its values as they arrive.
  const WBLoadKind page_load = page ? WBLoadKind::kWhole : WBLoadKind::kFresh;
  if (!page) page = std::dynamic_pointer_cast<CWBPage>(CWBPage::CreatePage());
  if (!page) return 2;
  // The page record first: its children list is in place before any object arrives.
  LoadElementFromArchive(page, &archive->page_element(), page_load);
  const bool client = IsSDKClientMode();
  for (const WBDataElement& record : archive->obj_elements()) {
    std::shared_ptr<CWBObj> obj;
    LoadWBObjFromArchive(obj, &record, nullptr, WBLoadKind::kFresh);
    if (!obj) continue;
    InitLocalAttrFromArchive(obj, &record);
    // An id the page holds under another element stays out of the page (and its index).
    if (page->InsertObj(obj) != 0) continue;
    if (client) page->UpdateObjInIndex(*obj);
  }
  return 0;
}

int WBDataProto::LoadWBDocFromArchive(std::shared_ptr<CWBDoc>& doc,
                                      const WBDataDocArchive* archive, data::CWBData* registry) {
  if (archive == nullptr) return 2;
  if (!doc) doc = std::dynamic_pointer_cast<CWBDoc>(CWBDoc::CreateDoc(registry));
  if (!doc) return 2;
  if (archive == &WBDataDocArchive::default_instance()) return 0;
  if (archive->has_doc_element() &&
      LoadElementFromArchive(doc, &archive->doc_element(), WBLoadKind::kWhole) != 0) {
    util::SdkLog(kLogError,
                 "[WBDataProto::LoadWBDocFromArchive] failed to load doc, but continue loading pages");
  }
  if (archive->page_archives_size() > 0) {
    bool failed = false;
    for (const WBDataPageArchive& page_archive : archive->page_archives()) {
      std::shared_ptr<CWBPage> page;
      if (LoadWBPageFromArchive(page, &page_archive) != 0 || !page) failed = true;
      if (page && doc->AddPage(page, true) != 0) failed = true;
    }
    return failed ? 1 : 0;
  }
  if (!archive->has_doc_element()) return 0;
  std::map<uint64_t, std::string> states;
  auto it = doc->Attributes().find(kPageStates);
  if (it != doc->Attributes().end()) {
    if (const auto* held = data::AttrDataAs<std::map<uint64_t, std::string>>(it->second.get())) {
      states = held->value;
    }
  }
  for (const WBAttribute& attribute : archive->doc_element().attributes()) {
    if (attribute.attr_id() != static_cast<uint32_t>(WBAttr::kElementChildren)) continue;
    if (attribute.attr_data_case() != WBAttribute::kValFixed64List) continue;
    for (uint64_t id : attribute.val_fixed64_list().val()) {
      auto entry = states.find(id);
      if (entry == states.end() || entry->second != "{empty}") continue;
      // A page the document holds already keeps its content: a second page of the id would hide
      // one of the two from every lookup.
      std::shared_ptr<data::IWBPage> held;
      if (doc->GetPageByID(id, held) == 0 && held) continue;
      doc->CreateAndAddPageWithID(id);
    }
  }
  return 0;
}

}  // namespace wbsdk::proto
