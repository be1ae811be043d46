// The view's reactions to the document's events: objects drawn as they arrive, a page fitted into
// the frame when it is shown, page, undo and permission news passed to the whiteboard bundle,
// pictures of render requests preloaded, exported pictures written to files; and SetViewState.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <list>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/anno_dpi_scale.h"
#include "engine/anno_log.h"
#include "export/anno_file_stream.h"
#include "platform/mac/anno_text_conversion.h"
#include "render/anno_layer_draw_session.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/util/wb_thread_check.h"
#include "whiteboard/objs/dc_obj_accessors.h"
#include "whiteboard/objs/dc_obj_line.h"
#include "whiteboard/objs/dc_objs.h"
#include "whiteboard/view/dc_base64.h"
#include "whiteboard/view/dc_view.h"

namespace {

// Two more redraws the document may ask for: the first answers 0 whatever the redraw gave.
constexpr uint32_t kDocEventRedraw = 3;
constexpr uint32_t kDocEventRedrawChecked = 13;

// The bundle's operations these events call.
constexpr uint32_t kNoticeSizeLimit = 2;   // main object notice: (2, size, extra)

// The view events these events send.
constexpr uint32_t kEventRenderRequest = 25;  // {0, address of the request}
constexpr uint32_t kEventPackageTable = 27;
constexpr uint32_t kEventSwitchToPage = 28;  // {0, address of the page id}
constexpr uint32_t kEventAttribute59 = 32;
constexpr uint32_t kEventPageOrder = 34;     // {0, address of the page id list}
constexpr uint32_t kEventBridgeState = 38;   // {kEditingOffState, address of a byte}
constexpr uint32_t kEventImageFolder = 39;   // {0, address of a wide string to fill}
constexpr uint32_t kEventEditPermission = 40;  // {0, address of a byte the application may set}
constexpr uint64_t kEditingOffState = 7;

// Permission states of document attribute 74.
constexpr uint32_t kPermissionOpen = 0;
constexpr uint32_t kPermissionAsked = 2;

// A shown page is fitted, never enlarged.
constexpr float kMinFitScale = 0.25f;
constexpr float kMaxFitScale = 1.0f;

bool IsLine(const std::shared_ptr<CDCObj>& obj) {
  return obj != nullptr && obj->GetObjType() == wbsdk::data::kWBObjLine;
}

// A collection stands for the line it holds only while every member is a line.
bool IsCollectionOfLines(const CDCObjs& objs) {
  return std::all_of(objs.Members().begin(), objs.Members().end(), IsLine);
}

bool AllFinite(std::initializer_list<float> values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// The scale and offset that centre the outline's box (corner 0 to corner 2) in a frame of that
// size, the scale kept within 0.25..1. Scale 1 and no offset for an empty or missing box, and for
// one that is not finite (a peer's object far out): such a box would poison the viewport.
DCPageViewState FitIntoFrame(const CDCObjOutline& outline, float frame_width, float frame_height) {
  if (outline.points.size() != 4) return {};
  const float left = outline.points[0].x;
  const float top = outline.points[0].y;
  const float width = outline.points[2].x - left;
  const float height = outline.points[2].y - top;
  if (!AllFinite({left, top, width, height})) {
    ANNO_LOG_WARNING("[CDCView::OnDocEvent] page content outline is not finite; shown unfitted");
    return {};
  }
  if (width <= 0 || height <= 0) return {};
  const float scale =
      std::clamp(std::min(frame_width / width, frame_height / height), kMinFitScale, kMaxFitScale);
  const DCPageViewState fitted{scale, (frame_width - width * scale) * 0.5f - left * scale,
                               (frame_height - height * scale) * 0.5f - top * scale};
  if (!AllFinite({fitted.scale, fitted.offset_x, fitted.offset_y})) {
    ANNO_LOG_WARNING("[CDCView::OnDocEvent] page content too large to fit; shown unfitted");
    return {};
  }
  return fitted;
}

// A page id as the render requests carry it: decimal digits only, within 64 bits.
bool ParsePageId(const std::string& text, uint64_t& id) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, id);
  return !text.empty() && error == std::errc() && stop == end;
}

// A page or object went: the tool lets go of it, the page is drawn again and the pictures cached
// for it leave every layer. 1 without id or tool, or at the first layer without device context.
uint32_t ForgetDeletedElement(CDCView& view, const uint64_t* element_id) {
  CAnnoTool* tool = view.CurrentTool();
  if (element_id == nullptr || tool == nullptr) return 1;
  uint32_t result = tool->OnObjectRemoved(*element_id);
  result |= view.RequestRefresh();
  for (CAnnoLayer* layer : view.GetLayerObjects()) {
    CAnnoDeviceContext* context = layer->DeviceContext();
    if (context == nullptr) return result | 1;
    context->DropImageCacheOwner(*element_id);
  }
  return result;
}

}  // namespace

uint32_t CDCView::OnDocEvent(uint32_t code, const DCDocEventData& data) {
  WB_ASSERT_WHITEBOARD_THREAD();
  switch (code) {
    case kDCDocEventObjAdded:
      return OnObjAdded(data);
    case kDocEventRedraw:
      RedrawContent();
      return 0;
    case kDCDocEventSelect:
      return current_tool_ != nullptr ? current_tool_->SelectObjects(data.object) : 1;
    case kDCDocEventObjectChanged:
    case kDocEventRedrawChecked:
      return RedrawContent();
    case kDCDocEventPageOrder: {
      if (app_observer_ == nullptr) return 1;
      AnnoWBBridgeObject* page_list = controller_.BridgePart(AnnoWBBridgePart::kPageList);
      if (page_list == nullptr) return 1;
      AnnoWBBridgeCall(page_list, kWBPageListOrder, {AnnoWBBridgeWord(&data.ids)});
      return SendViewEvent(kEventPageOrder, 0, AnnoWBBridgeWord(&data.ids));
    }
    case kDCDocEventActivePage:
      return OnPageShown(data.id);
    case kDCDocEventUndoState: {
      AnnoWBBridgeObject* toolbar = controller_.BridgePart(AnnoWBBridgePart::kToolbar);
      if (toolbar == nullptr) return 1;
      AnnoWBBridgeCall(toolbar, kWBToolbarUndoState,
                       {data.value_a != 0 ? 1u : 0u, data.value_b != 0 ? 1u : 0u});
      return 0;
    }
    case kDCDocEventPageAdded: {
      if (data.id == kDCNoElementId || app_observer_ == nullptr) return 1;
      AnnoWBBridgeObject* page_list = controller_.BridgePart(AnnoWBBridgePart::kPageList);
      if (page_list == nullptr) return 1;
      AnnoWBBridgeCall(page_list, kWBPageListAdded, {data.id, 1});
      return SendViewEvent(kEventSwitchToPage, 0, AnnoWBBridgeWord(&data.id));
    }
    case kDCDocEventDocTitle: {
      if (data.value == nullptr) return 0;
      AnnoWBBridgeObject* users = controller_.BridgePart(AnnoWBBridgePart::kUsers);
      if (users == nullptr) return 1;
      AnnoWBBridgeCall(users, kWBUsersDocTitle, {AnnoWBBridgeWord(data.value)});
      return 0;
    }
    case kDCDocEventEndEditing:
      return current_tool_ != nullptr ? current_tool_->EndEditing() : 0;
    case kDCDocEventRedrawPage:
      return RedrawObjectArea(data.object);
    case kDCDocEventAttribute59:
      return SendViewEvent(kEventAttribute59, 0, 0);
    case kDCDocEventPackageTable:
      return SendViewEvent(kEventPackageTable, 0, 0);
    case kDCDocEventQueuedEntry:
      return OnRenderRequest(static_cast<const DCRenderRequest*>(data.entry));
    case kDCDocEventDeleted:
      return ForgetDeletedElement(*this, static_cast<const uint64_t*>(data.value));
    case kDCDocEventSizeLimit:
      return controller_.PostBridgeNotice(kNoticeSizeLimit, data.value_a, data.value_b);
    case kDCDocEventExportImage:
      // The record is the sender's; the view writes only its result path.
      return OnExportImage(static_cast<DCImageExportRecord*>(const_cast<void*>(data.value)));
    case kDCDocEventAttribute74:
      return OnPermissionQuery(static_cast<const uint32_t*>(data.value));
    default:  // 1, 2 and 4 ask nothing of the view, and codes past 21 are none of its
      return 0;
  }
}

uint32_t CDCView::SetViewState(const DCViewState& state) {
  WB_ASSERT_WHITEBOARD_THREAD();
  const tagAnnoRect previous_frame = view_state_.rect;
  view_state_ = state;
  GetDpiScale().SetScale(view_state_.scale);
  uint32_t result = 0;
  if (compositor_ != nullptr) {
    const tagAnnoTransform transform = GetDeviceTransform();
    SetLayerTransform(feedback_layer_id_, transform);
    SetLayerTransform(third_layer_id_, transform);
    SetLayerTransform(content_layer_id_, transform);
    result |= RequestRefresh();
  }
  const tagAnnoRect& frame = view_state_.rect;
  const bool valid = frame.left < frame.right && frame.top < frame.bottom;
  const bool moved = frame.left != previous_frame.left || frame.top != previous_frame.top ||
                     frame.right != previous_frame.right || frame.bottom != previous_frame.bottom;
  if (window_ != nullptr && valid && moved) {
    result |= window_->SetWindowFrame(frame, view_state_.native_window);
  }
  return result;
}

uint32_t CDCView::OnObjAdded(const DCDocEventData& data) {
  std::shared_ptr<CDCObj> candidate = data.object;
  if (candidate == nullptr) return 1;
  if (candidate->IsObjs()) {
    const auto& objs = static_cast<const CDCObjs&>(*candidate);
    if (IsCollectionOfLines(objs)) {
      // Only one line can be handed on as a connector.
      if (objs.Count() != 1) return 1;
      candidate = objs.Members().front();
    }
  }
  if (IsLine(candidate) && IsLineAttached(candidate->GetWBObj())) {
    const auto line = std::dynamic_pointer_cast<CDCObjLine>(candidate);
    if (line == nullptr) return 1;
    if (current_tool_ != nullptr) {
      bool handled = false;
      const uint32_t result = current_tool_->OnConnectorAdded(line, handled);
      if (handled) return result;
    }
  }
  CAnnoLayer* content = FindLayer(content_layer_id_);
  if (content == nullptr) return 1;
  CAnnoLayerDrawSession session(content);
  uint32_t result = data.object->DrawWithDecorations(session, false, nullptr);
  result |= session.End();
  return result;
}

uint32_t CDCView::OnPageShown(uint64_t page_id) {
  if (page_id == kDCNoElementId || document_ == nullptr) return 1;
  AnnoWBBridgeObject* page_list = controller_.BridgePart(AnnoWBBridgePart::kPageList);
  if (page_list == nullptr) return 1;
  AnnoWBBridgeCall(page_list, kWBPageListShown, {page_id});

  DCPageViewState page_state;
  if (document_->HasPageViewState(page_id)) {
    page_state = document_->GetPageViewState(page_id);
  } else {
    const std::shared_ptr<CDCPage> page = document_->GetPageByID(page_id);
    const std::shared_ptr<CDCObjs> objs =
        MakeDCObjs(page != nullptr ? page->GetAllObjs()
                                   : std::list<std::shared_ptr<wbsdk::data::IWBObj>>{});
    if (objs->Count() != 0) {
      page_state = FitIntoFrame(objs->GetPaddedOutline(), FrameWidth(), FrameHeight());
    }
    document_->SetPageViewState(page_id, page_state.scale, page_state.offset_x,
                                page_state.offset_y);
  }
  DCViewState state = view_state_;
  state.scale = page_state.scale;
  state.offset = {page_state.offset_x, page_state.offset_y};
  uint32_t result = SetViewState(state);
  result |= RedrawSelection();
  result |= ReportScalePercent();
  return result;
}

uint32_t CDCView::OnRenderRequest(const DCRenderRequest* request) {
  if (request == nullptr) return SendViewEvent(kEventRenderRequest, 0, 0);
  if (app_observer_ == nullptr || document_ == nullptr) return 1;
  if (request->doc_id != GetWBDocId(document_->SDKDocument())) return 1;
  uint64_t page_id = 0;
  if (!ParsePageId(request->page_id, page_id)) {
    ANNO_LOG_WARNING("[CDCView::OnDocEvent] render request with a page id that is no number");
    return 1;
  }
  wbsdk::data::CWBDoc* doc = document_->DataDoc();
  std::shared_ptr<wbsdk::data::IWBPage> page;
  if (doc == nullptr || doc->GetPageByID(page_id, page) != 0 || page == nullptr) return 1;
  std::shared_ptr<wbsdk::data::IWBObj> obj;
  if (page->GetObjByID(request->object_id, obj) != 0 || obj == nullptr) return 1;
  uint32_t result = 0;
  uint32_t tag_number = 0;
  std::string tag_text;
  // An object without a picture file yet has no key worth a place in the caches.
  if (obj->GetLocalTag(tag_number, tag_text) == 0 && !tag_text.empty()) {
    result |= CacheImage(Utf8ToUtf16Units(tag_text), request->object_id);
  }
  return result | SendViewEvent(kEventRenderRequest, 0, AnnoWBBridgeWord(request));
}

uint32_t CDCView::OnExportImage(DCImageExportRecord* record) {
  if (record == nullptr || app_observer_ == nullptr) return 1;
  std::wstring folder;
  const uint32_t result = SendViewEvent(kEventImageFolder, 0, AnnoWBBridgeWord(&folder));
  if (record->base64 == nullptr) return result;
  if (folder.empty()) {
    // Without a folder the path would name the file system's root.
    ANNO_LOG_WARNING("[CDCView::OnDocEvent] no folder for the exported picture; not written");
    return 1;
  }
  const std::wstring path = folder + L"/" + record->name + L".png";
  const std::vector<uint8_t> bytes = DecodeBase64(*record->base64);
  CAnnoFileStream stream;
  if ((!bytes.empty() && stream.Write(bytes.data(), bytes.size()) != 0) ||
      stream.WriteToFile(path) != 0) {
    ANNO_LOG_WARNING("[CDCView::OnDocEvent] exported picture of %zu bytes not written",
                     bytes.size());
    return result;
  }
  record->result_path = path;
  CacheImage(path, record->owner_id);
  return result;
}

uint32_t CDCView::OnPermissionQuery(const uint32_t* state) {
  if (state == nullptr || app_observer_ == nullptr) return 1;
  uint8_t refused = 0;  // the application sets it to keep an asked permission closed
  uint32_t result = SendViewEvent(kEventEditPermission, 0, AnnoWBBridgeWord(&refused));
  const bool editable = *state == kPermissionOpen || (*state == kPermissionAsked && refused == 0);
  controller_.SetBridgeFlag(editable);
  const uint8_t editing_off = editable ? 0 : 1;
  result |= SendViewEvent(kEventBridgeState, kEditingOffState, AnnoWBBridgeWord(&editing_off));
  return result;
}
