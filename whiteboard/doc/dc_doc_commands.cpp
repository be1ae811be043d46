// The numbered document commands the view, the tools and the application send, and the object
// operations they share: removing, selecting, grouping, stacking, hit tests and pages.
#include <list>
#include <memory>

#include "engine/anno_dpi_scale.h"
#include "wbsdk/src/data/wb_obj_group.h"
#include "wbsdk/src/util/wb_thread_check.h"
#include "whiteboard/doc/dc_doc.h"
#include "whiteboard/objs/dc_obj_group.h"

using wbsdk::data::CWBData;
using wbsdk::data::CWBDoc;
using wbsdk::data::CWBPage;
using wbsdk::data::IWBObj;
using wbsdk::data::IWBPage;
using wbsdk::data::WBObjPoint;
using wbsdk::data::WBObjRect;
using wbsdk::data::kWBObjGroup;

namespace {

// Maps command numbers to document operations. DoCommand sorts a code with DispositionOf, and only
// acting codes reach RunCommand, which reads the untyped parameter according to the code and calls
// the operation. The return value carries the result, while handled tells separately whether the
// command was taken; some failures leave handled unwritten. The operations read the active page
// and its selection afresh from the data and wrap data objects in drawables. Those that change
// both the document and the selection commit before they notify the view.
constexpr uint32_t kFailed = 1;
// The hit tolerance in display points, before the display and view scales.
constexpr int32_t kHitTolerancePoints = 5;
constexpr uint32_t kLastCode = 66;

using ObjList = std::list<std::shared_ptr<IWBObj>>;

// What DoCommand does with a code that acts on nothing (the acting codes are kAct).
enum class Disposition : uint8_t {
  kAct,        // the code's own step
  kNothing,    // handled, 0
  kNotTaken,   // not handled, 0
  kUntouched,  // handled left as the caller set it, 0
};

// Codes missing from the lists act, so a new command needs its number out of these lists, a case
// in RunCommand and, past 66, a higher kLastCode. An acting number without a case would report
// itself handled with 0.
constexpr Disposition DispositionOf(uint32_t code) {
  if (code > kLastCode) return Disposition::kNotTaken;
  switch (code) {
    case 2: case 4: case 5: case 9: case 10: case 11: case 17: case 18: case 19: case 20:
    case 23: case 24: case 41: case 43: case 44:
      return Disposition::kNothing;
    case 16: case 21: case 22: case 25: case 26: case 27: case 28: case 31: case 32: case 33:
    case 34: case 35: case 36: case 37: case 47: case 48: case 49: case 50: case 51: case 52:
    case 53: case 65:
      return Disposition::kNotTaken;
    case 45: case 46:
      return Disposition::kUntouched;
    default:
      return Disposition::kAct;
  }
}

// The object a shared-pointer parameter points at; null for a null parameter or an empty one.
std::shared_ptr<CDCObj> ObjParam(void* param) {
  auto* obj = static_cast<std::shared_ptr<CDCObj>*>(param);
  return obj != nullptr ? *obj : nullptr;
}

uint32_t Failed(uint32_t result) { return result != 0 ? kFailed : 0; }

CWBPage* DataPageOf(const std::shared_ptr<CDCPage>& page) {
  return page != nullptr ? page->DataPage() : nullptr;
}

// The coordinates and the result slot of a hit test's parameter; nulls when either is missing.
struct HitArgs {
  const int32_t* coords = nullptr;
  std::shared_ptr<CDCObj>* result = nullptr;
};

// The code alone decides the type the parameter is cast to, so callers must send the struct that
// belongs to it. Points give two coordinates, segments and rectangles four, which HitTestCommand
// reads by index.
HitArgs HitArgsOf(uint32_t code, void* param) {
  if (param == nullptr) return {};
  switch (code) {
    case 6:
    case 13: {
      auto* p = static_cast<DCHitTestPointParam*>(param);
      return {p->point, p->result};
    }
    case 7:
    case 8: {
      auto* p = static_cast<DCHitTestSegmentParam*>(param);
      return {p->segment, p->result};
    }
    case 12: {
      auto* p = static_cast<DCHitTestRectParam*>(param);
      return {p->rect, p->result};
    }
    default: {
      // 66 carries its point itself.
      auto* p = static_cast<DCHitTestPointExParam*>(param);
      // This address serves the null check; HitTestCommand reads the fields of 66 by name.
      return {&p->x, p->result};
    }
  }
}

}  // namespace

// Returns 0 with handled unwritten when the document, the client or the registry is absent, so a
// caller that reads handled has to set it beforehand. handled itself may be null.
uint32_t CDCDoc::DoCommand(uint32_t code, void* param, bool* handled) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (!document_ || client_ == nullptr || DataRegistry() == nullptr) return 0;
  bool taken = true;
  uint32_t result = 0;
  switch (DispositionOf(code)) {
    case Disposition::kNothing:
      break;
    case Disposition::kNotTaken:
      taken = false;
      break;
    case Disposition::kUntouched:
      return 0;
    case Disposition::kAct:
      if (!RunCommand(code, param, &taken, &result)) return result;
      break;
  }
  if (handled != nullptr) *handled = taken;
  return result;
}

// False when the command leaves handled as the caller set it.
bool CDCDoc::RunCommand(uint32_t code, void* param, bool* taken, uint32_t* result) {
  switch (code) {
    case 0:
    case 1:
      return AddObjCommand(ObjParam(param), result);
    case 3: {
      auto obj = ObjParam(param);
      // The comma stores the failure and then returns false, so a missing object leaves handled as
      // the caller set it.
      if (!obj) return *result = kFailed, false;
      *result = RemoveObj(obj);
      return true;
    }
    case 6: case 7: case 8: case 12: case 13: case 66: {
      const HitArgs args = HitArgsOf(code, param);
      if (args.coords == nullptr || args.result == nullptr) return *result = kFailed, false;
      // The filled-object test leaves handled alone without a page to test.
      if (code == 66 && !GetActivePage()) return *result = kFailed, false;
      *result = HitTestCommand(code, param);
      return true;
    }
    case 14:
    case 15: {
      auto obj = ObjParam(param);
      if (!obj) return *result = kFailed, false;
      DCDocEventData data;
      // 14 selects the object; 15 sends the same event with no object in it.
      if (code == 14) data.object = obj;
      *result = Notify(kDCDocEventSelect, data);
      return true;
    }
    case 29:
    case 30: {
      CWBDoc* doc = DataDoc();
      *result = doc == nullptr ? kFailed : Failed(code == 29 ? doc->Undo() : doc->Redo());
      // Runs after a failed undo or redo too.
      ReportUndoState();
      return true;
    }
    case 38:
      *result = AddPage();
      return true;
    case 39:
    case 40:
    case 42: {
      auto* page_id = static_cast<uint64_t*>(param);
      // Of these three, only 39 removes the page and may turn handled off, through taken; 40 and
      // 42 both switch to the page.
      if (page_id == nullptr) return *result = kFailed, false;
      *result = code == 39 ? RemovePage(*page_id, taken) : SwitchToPageID(*page_id);
      return true;
    }
    case 54:
      Commit();
      *result = 0;
      return false;
    case 55:
      *result = GroupSelection();
      return true;
    case 56:
      *result = UngroupSelection();
      return true;
    case 57:
      *result = CopySelection();
      return true;
    case 58:
      *result = Paste(true);
      return true;
    case 59:
      *result = DuplicateSelection();
      return true;
    case 60:
      *result = DeleteSelection();
      return true;
    case 61: case 62: case 63: case 64:
      *result = MoveSelectionInZOrder(code);
      return true;
    default:
      return true;
  }
}

// A missing object leaves handled unwritten, while a missing page is the failure of a handled
// command: hence false and true with the same kFailed.
bool CDCDoc::AddObjCommand(const std::shared_ptr<CDCObj>& obj, uint32_t* result) {
  if (!obj) return *result = kFailed, false;
  auto page = GetActivePage();
  if (!page) return *result = kFailed, true;
  *result = Failed(page->AddObj(obj));
  // A text-editable object is committed when its editing ends.
  if (!obj->IsTextEditable()) *result |= Commit();
  return true;
}

uint32_t CDCDoc::RemoveObj(const std::shared_ptr<CDCObj>& obj) {
  WB_ASSERT_WHITEBOARD_THREAD();
  auto page = GetActivePage();
  if (!page) return kFailed;
  return Failed(page->RemoveObj(obj)) | Commit();
}

// Builds a new set of drawables at each call. Null stands for an empty result as well as for no
// document or page, so callers need no count check. The count is taken last, because lifting and
// dropping containers can change the set.
std::shared_ptr<CDCObjs> CDCDoc::GetSelection(bool all, bool for_copy) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (!document_) return nullptr;
  auto page = GetActivePage();
  if (!page) return nullptr;
  const ObjList objs = all ? page->GetAllObjs() : page->GetSelectedObjs();
  auto selection = std::make_shared<CDCObjs>();
  for (const auto& obj : objs) selection->Add(CreateDCObjFromElement(obj));
  selection->LiftToTopLevel(0);
  if (for_copy) selection->RemoveFallbackContainers();
  if (selection->Count() == 0) return nullptr;
  return selection;
}

uint32_t CDCDoc::DeleteSelection() {
  WB_ASSERT_WHITEBOARD_THREAD();
  auto selection = GetSelection(false, false);
  if (!selection) return kFailed;
  const uint32_t removed = RemoveObj(selection);
  return removed | Notify(kDCDocEventSelect, DCDocEventData{});
}

// Removes a group from the inside out: its children first, nested groups by recursion, the group
// itself last. Unlike RemoveObj it does not commit, which is left to the caller. A group without
// children gives a failure and stays on the page.
uint32_t CDCDoc::RemoveObjTree(const std::shared_ptr<CDCObj>& obj) {
  WB_ASSERT_WHITEBOARD_THREAD();
  auto page = GetActivePage();
  if (!page || !obj) return kFailed;
  auto group = std::dynamic_pointer_cast<CDCObjGroup>(obj);
  if (!group) return Failed(page->RemoveObj(obj));
  auto children = group->GetChildren();
  if (!children || children->Count() == 0) return kFailed;
  uint32_t result = 0;
  for (const auto& child : children->Members()) {
    if (std::dynamic_pointer_cast<CDCObjGroup>(child)) {
      result |= RemoveObjTree(child);
    } else {
      result |= Failed(page->RemoveObj(child));
    }
  }
  // The group keeps the children it had, so that putting it back brings them with it.
  group->SetPendingMembers(children);
  return result | Failed(page->RemoveObj(obj));
}

uint32_t CDCDoc::GetSelectedCount() {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (!document_) return kFailed;
  auto page = GetActivePage();
  if (!page) return kFailed;
  return static_cast<uint32_t>(page->GetSelectedObjs().size());
}

// The new object is on no page and not committed. The registry comes from the client passed in, so
// this does not depend on client_.
std::shared_ptr<CDCObj> CDCDoc::CreateObj(wbsdk::CWBSDKClient* client, uint32_t type) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (client == nullptr) return nullptr;
  CWBData* registry = client->GetWBData();
  if (registry == nullptr) return nullptr;
  std::shared_ptr<IWBObj> obj;
  if (registry->CreateWBObj(type, obj) != 0 || !obj) return nullptr;
  return CreateDCObjFromElement(obj);
}

uint32_t CDCDoc::AddPage() {
  CWBData* registry = DataRegistry();
  CWBDoc* doc = DataDoc();
  if (registry == nullptr || doc == nullptr) return kFailed;
  std::shared_ptr<IWBPage> page;
  if (registry->CreateWBPage(page) != 0 || !page) return kFailed;
  // Checked before the page joins the document, so that a failure here leaves the document without
  // it.
  if (observer_ == nullptr) return kFailed;
  // Whether the user's new page is recorded for undo is the view's to say.
  const bool record_undo = observer_->IsLocalUserFlag3Set();
  if (doc->AddPage(page, record_undo) != 0) return kFailed;
  const uint32_t result = SwitchToPage(page);
  if (record_undo) Commit();
  return result;
}

// A page that is not active needs no switch and gives 0. has_neighbour separates the case where
// there is no page to go to, which RemovePage refuses, from a switch that failed, which it only
// reports.
uint32_t CDCDoc::SwitchAwayFrom(uint64_t page_id, bool* has_neighbour) {
  *has_neighbour = true;
  if (page_id != GetActivePageID()) return 0;
  CWBDoc* doc = DataDoc();
  std::shared_ptr<IWBPage> neighbour;
  // The next page is tried only if there is no previous one: of pages 1, 2 and 3, removing 2
  // switches to 1, and removing 1 switches to 2.
  if (doc->GetPrevPage(neighbour) != 0 && doc->GetNextPage(neighbour) != 0) {
    *has_neighbour = false;
    return kFailed;
  }
  return SwitchToPage(neighbour);
}

// Switches away, takes the page out, empties it and deletes it. The refusals all come before
// doc->RemovePage; from there on the steps run even if an earlier one failed, and a failed removal
// or deletion shows in the result.
uint32_t CDCDoc::RemovePage(uint64_t page_id, bool* handled) {
  CWBDoc* doc = DataDoc();
  auto refuse = [handled] {
    *handled = false;
    return kFailed;
  };
  if (doc == nullptr) return refuse();
  bool has_neighbour = true;
  const uint32_t switched = SwitchAwayFrom(page_id, &has_neighbour);
  if (!has_neighbour) return refuse();
  std::shared_ptr<IWBPage> data_page;
  doc->GetPageByID(page_id, data_page);
  // The wrapper is fetched while the page is still in the document, because its objects are walked
  // after doc->RemovePage.
  auto page = GetPageWrapper(data_page);
  if (!data_page || !page) return refuse();
  const uint32_t removed = doc->RemovePage(page_id, true);
  for (const auto& obj : page->GetAllObjs()) {
    // Rich text and comments have no drawable: they go by their data object, so that the page
    // is not left announced as deleted while still holding them.
    if (auto drawable = CreateDCObjFromElement(obj)) {
      page->RemoveObj(drawable);
    } else {
      page->RemoveDataObj(obj);
    }
  }
  const uint32_t deleted = doc->DeletePage(page_id);
  const uint32_t result = switched | ((removed != 0 || deleted != 0) ? kFailed : 0);
  Commit();
  *handled = true;
  return result;
}

uint32_t CDCDoc::GroupSelection() {
  auto page = GetActivePage();
  CWBPage* data_page = DataPageOf(page);
  if (data_page == nullptr) return kFailed;
  const ObjList selected = page->GetSelectedObjs();
  // Fewer than two objects are refused before a group is created on the page.
  if (selected.size() < 2) return kFailed;
  std::shared_ptr<IWBObj> group_obj;
  if (data_page->CreateAndAddObj(kWBObjGroup, group_obj) != 0 || !group_obj) return kFailed;
  auto group = CreateDCObjFromElement(group_obj);
  if (!group) return kFailed;
  auto group_face = group_obj->QueryGroup();
  if (!group_face) return kFailed;
  group_face->Group(selected);
  DCDocEventData data;
  data.object = group;
  // Commit stands in its own statement because C++ does not fix which operand of | runs first, and
  // the selection event has to come after the commit.
  const uint32_t committed = Commit();
  return committed | Notify(kDCDocEventSelect, data);
}

uint32_t CDCDoc::UngroupSelection() {
  auto page = GetActivePage();
  CWBPage* data_page = DataPageOf(page);
  if (data_page == nullptr) return kFailed;
  const ObjList selected = page->GetSelectedObjs();
  if (selected.size() != 1 || !selected.front()) return kFailed;
  const auto& group_obj = selected.front();
  auto group_face = group_obj->QueryGroup();
  auto group = std::dynamic_pointer_cast<CDCObjGroup>(CreateDCObjFromElement(group_obj));
  if (!group_face || !group) return kFailed;
  // Collected before Ungroup, while the group still holds its members; they become the selection
  // once the emptied group is deleted.
  const ObjList children = group->CollectChildObjs();
  if (children.empty()) return kFailed;
  group_face->Ungroup();
  data_page->DeleteObj(group_obj);
  DCDocEventData data;
  data.object = MakeDCObjs(children);
  const uint32_t committed = Commit();
  return committed | Notify(kDCDocEventSelect, data);
}

// A failed move is reported, but the commit and the selection event still follow.
uint32_t CDCDoc::MoveSelectionInZOrder(uint32_t code) {
  auto selection = GetSelection(false, false);
  if (!selection) return kFailed;
  uint32_t moved = 0;
  switch (code) {
    case 61: moved = selection->MoveForward(); break;
    case 62: moved = selection->MoveBackward(); break;
    case 63: moved = selection->MoveToFront(); break;
    default: moved = selection->MoveToBack(); break;
  }
  DCDocEventData data;
  data.object = selection;
  const uint32_t committed = Commit();
  return Failed(moved) | committed | Notify(kDCDocEventSelect, data);
}

// Divides by the view scale so that the tolerance covers the same distance on screen at any zoom.
// If display scaling leaves 5 at 5, a view scale of 2 gives 2.5 and one of 0.5 gives 10. Without
// an observer the scale counts as 1.
float CDCDoc::HitTolerance() {
  const float view_scale = observer_ != nullptr ? observer_->GetViewTransform().scale : 1.0f;
  const float tolerance = static_cast<float>(DpiScaleInt(kHitTolerancePoints));
  // A view scale of 0 (or one that is not a number) would make every point hit.
  if (!(view_scale > 0.0f)) return tolerance;
  return tolerance / view_scale;
}

// The hit goes out through the parameter's result slot. A miss stores null there and still returns
// 0; kFailed means that the test could not be made and the slot was not written.
uint32_t CDCDoc::HitTestCommand(uint32_t code, void* param) {
  const HitArgs args = HitArgsOf(code, param);
  if (args.coords == nullptr || args.result == nullptr) return kFailed;
  auto page = GetActivePage();
  CWBPage* data_page = DataPageOf(page);
  if (data_page == nullptr) return kFailed;
  const int32_t* v = args.coords;
  std::shared_ptr<CDCObj>& out = *args.result;
  ObjList hits;
  switch (code) {
    case 6:
      out = page->HitTestPoint(v[0], v[1], HitTolerance(), false, nullptr);
      break;
    case 66: {
      const auto& ex = *static_cast<const DCHitTestPointExParam*>(param);
      // 66 brings its own tolerance, which is passed on without the scaling HitTolerance does.
      out = page->HitTestPoint(ex.x, ex.y, ex.tolerance, true, ex.exclude);
      break;
    }
    case 7:
    case 8: {
      const WBObjPoint from{static_cast<float>(v[0]), static_cast<float>(v[1])};
      const WBObjPoint to{static_cast<float>(v[2]), static_cast<float>(v[3])};
      data_page->HitTestSegment(from, to, hits);
      // Both segment codes give a set: with hits A, B and C in that order, 8 gives all three and 7
      // a set of C alone.
      if (code == 7 && !hits.empty()) hits = ObjList{hits.back()};
      out = hits.empty() ? nullptr : std::shared_ptr<CDCObj>(MakeDCObjs(hits));
      break;
    }
    case 12: {
      const WBObjRect rect{static_cast<float>(v[0]), static_cast<float>(v[1]),
                           static_cast<float>(v[2]), static_cast<float>(v[3])};
      data_page->GetObjsInsideRect(rect, hits);
      auto inside = MakeDCObjs(hits);
      inside->LiftToTopLevel(0);
      // Judged after the lift, which can change the set; an empty set is given as null.
      out = inside->Count() != 0 ? std::shared_ptr<CDCObj>(inside) : nullptr;
      break;
    }
    default: {
      data_page->HitTestPointInArea({static_cast<float>(v[0]), static_cast<float>(v[1])}, hits);
      auto hit = hits.empty() ? nullptr : CreateDCObjFromElement(hits.back());
      // A last hit that is not top-level counts as a miss; no earlier hit is tried instead.
      out = hit && IsTopLevelObj(hit) ? hit : nullptr;
      break;
    }
  }
  return 0;
}
