// CDCApp's operations towards the whiteboard bundle's bridge and the host's answers: opening the
// bridge, the bundle's data and flags, page packages, image resources, capture, saving, viewports.
#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/anno_log.h"
#include "wbsdk/src/data/wb_obj_kinds.h"
#include "whiteboard/app/dc_app.h"
#include "whiteboard/app/dc_app_bridge_flag.h"
#include "whiteboard/app/dc_app_sdk_scope.h"
#include "whiteboard/app/dc_host_texts.h"
#include "whiteboard/app/dc_vector_image_text.h"
#include "whiteboard/objs/dc_obj.h"

namespace {

constexpr uint32_t kFailed = 1;
constexpr uint32_t kCanvasWindowCreated = 0;
constexpr uint32_t kCanvasWindowShown = 1;
// Session flag passed on to the bundle's option object when the bridge opens.
constexpr uint32_t kBridgeOptionSessionFlag = 0x08;
constexpr uint32_t kWhiteboardMode = 2;
// Operations of the proxy's main and option objects.
constexpr uint32_t kOptionA = 0, kOptionBridgeFlag = 1, kOptionInverseData = 2;
// Sync-message codes the controller follows.
constexpr int32_t kSyncMsgCodes[] = {3, 5};
// Capture buffers hold up to a 4096 × 2160 frame of 4-byte pixels.
constexpr uint64_t kCaptureBufferLimit = 0x21C0000;

// Image resources: the kind of resource and object, the image's local states, the SDK object's
// transform states, and how many resources a page takes (fewer than 101 before this one).
constexpr uint32_t kImageResourceType = 8;
constexpr uint32_t kImageWaiting = 2, kImageLoaded = 3, kImageFailed = 4;
constexpr uint32_t kTransformIdle = 0, kTransformAsked = 1, kTransformWaiting = 2;
constexpr uint32_t kTransformLoaded = 3, kTransformFailed = 4;
constexpr uint32_t kMaxImageResourcesTaken = 100;
constexpr uint32_t kVectorImageSource = 1;

// A format with both header lengths set as a tool format has them.
tagAnnoToolFormat BlankToolFormat() {
  tagAnnoToolFormat format{};
  format.line.header_length = sizeof(tagAnnoLineFormat);
  format.fill.header_length = sizeof(tagAnnoFillFormat);
  return format;
}

tagAnnoToolFormat LineFormat(uint32_t width, uint32_t color, float alpha) {
  tagAnnoToolFormat format = BlankToolFormat();
  format.line.kind = 1;
  format.line.color_line.width = width;
  format.line.color_line.color = color;
  format.line.color_line.alpha = alpha;
  return format;
}

void SetFaceName(tagAnnoFontDescriptor& font, std::u16string_view name) {
  const size_t count = std::min(name.size(), std::size(font.face_name) - 1);
  std::copy_n(name.data(), count, font.face_name);
  font.face_name[count] = 0;
}

uint64_t Word(const void* pointer) { return AnnoWBBridgeWord(pointer); }

// One tool's default format, as controller event 4 carries it.
struct DefaultToolFormat {
  uint32_t tool_type = 0;
  AnnoToolFormatChange change{};
};

DefaultToolFormat MakeDefaultFormat(uint32_t tool_type, const tagAnnoToolFormat& format) {
  return {tool_type, {format, 0}};
}

}  // namespace

bool CDCApp::BridgeFlag() { return DCAppBridgeFlag(); }

// ---- OpenBridge ----------------------------------------------------------------------------------

uint32_t CDCApp::OpenBridge(const tagAnnoBridgeWindow* window) {
  if (window == nullptr) return kFailed;
  if (view_ == nullptr) return 0;
  view_->SetHostWindow(window->window, window->frame);
  CAnnoWindow* canvas = view_->CanvasWindow();
  if (canvas != nullptr) {
    canvas->SetWindowFrame(window->frame,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(window->window)));
  }
  if (view_->CanvasSetUp()) return 0;
  if (observer_ == nullptr) return kFailed;
  uint32_t result = view_->CreateLayers();
  result |= Report(kHostEventCanvasWindow, kCanvasWindowCreated, WindowNumber());
  view_->LinkControllerObserver();
  // The view makes its canvas window with its layers: the first open finds it only now.
  canvas = view_->CanvasWindow();
  if (canvas == nullptr) {
    return result | Report(kHostEventCanvasWindow, kCanvasWindowShown, 0) | kFailed;
  }
  const uint32_t connected = ConnectBridge(canvas->GetContentRect(), canvas->GetCanvasView());
  result |= connected;
  if (connected == 0) {
    result |= SendDefaultToolFormats();
    if (view_->IsDocLoading()) result |= view_->Controller().NotifyDocLoading();
    for (int32_t code : kSyncMsgCodes) {
      AddEventObserver(GetSyncMsgObservers(), view_->Controller().SyncMsgSink(), code);
    }
  }
  const bool option = settings_.mode == kWhiteboardMode &&
                      (settings_.third_word & kBridgeOptionSessionFlag) != 0;
  AnnoWBBridgeCall(view_->Controller().BridgePart(AnnoWBBridgePart::kOption), kOptionA, {option});
  return result | ShowCanvasAfterBridge(canvas);
}

// The proxy (loaded once and kept by the controller) gets the controller's face, its main object
// the canvas's content rectangle and the canvas view. 1, logged,
// without proxy or main object.
uint32_t CDCApp::ConnectBridge(const tagAnnoRect& content_rect, CAnnoCanvasView* canvas_view) {
  CAnnoWBController& controller = view_->Controller();
  if (controller.BridgeProxy() == nullptr) {
    const AnnoWBBridgeClass* from = nullptr;
    AnnoWBBridgeObject* proxy = AnnoWBLoadMainProxy(&from);  // logged when missing
    if (proxy == nullptr) return kFailed;
    controller.SetBridgeProxy(proxy, from);
  }
  AnnoWBBridgeCall(controller.BridgeProxy(), kBridgeProxyRegister, {Word(controller.HandleApi())});
  if (controller.ReportFrame(content_rect, canvas_view) != 0) {
    ANNO_LOG_WARNING("[CDCApp::OpenBridge] the bridge proxy gave no main object");
    return kFailed;
  }
  return 0;
}

uint32_t CDCApp::SendDefaultToolFormats() {
  if (view_ == nullptr) return kFailed;
  constexpr uint32_t kInk = 0x302A25;
  std::vector<DefaultToolFormat> formats;
  formats.push_back(MakeDefaultFormat(1, LineFormat(2, kInk, 1.0f)));
  formats.push_back(MakeDefaultFormat(2, LineFormat(8, kInk, 0.38f)));
  CAnnoWBController& controller = view_->Controller();
  for (const std::vector<uint32_t>* list : {&controller.ShapeToolTypes(), &controller.LineToolTypes()}) {
    for (uint32_t type : *list) {
      tagAnnoToolFormat shape = LineFormat(2, kInk, 1.0f);
      shape.font.descriptor.size = 24;
      formats.push_back(MakeDefaultFormat(type, shape));
    }
  }
  tagAnnoToolFormat note = LineFormat(1, 0xFFFFFF, 1.0f);
  note.fill.kind = 1;
  note.fill.color_fill.color = 0x99EBFF;
  note.fill.color_fill.alpha = 0.4f;
  note.font.descriptor.size = 24;
  formats.push_back(MakeDefaultFormat(40, note));
  tagAnnoToolFormat text = BlankToolFormat();
  text.font.kind = 1;
  text.font.descriptor.size = 16;
  text.font.descriptor.field12 = kInk;
  text.font.descriptor.field16 = 1.0f;
  SetFaceName(text.font.descriptor, u"Verdana");
  formats.push_back(MakeDefaultFormat(5, text));

  CAnnoWBControllerObserver* observer = controller.Observer();
  if (observer == nullptr) return kFailed;
  uint32_t result = 0;
  for (const DefaultToolFormat& format : formats) {
    const AnnoWBControllerEvent event{format.tool_type, Word(&format.change)};
    result |= observer->OnWBControllerEvent(kAnnoWBControllerEventToolFormat, event);
  }
  return result;
}

uint32_t CDCApp::ShowCanvasAfterBridge(CAnnoWindow* window) {
  if (window == nullptr) return Report(kHostEventCanvasWindow, kCanvasWindowShown, 0) | kFailed;
  window->SetVisible(true);
  return Report(kHostEventCanvasWindow, kCanvasWindowShown, WindowNumber());
}

// ---- The bundle's flags and data -----------------------------------------------------------------

uint32_t CDCApp::WhiteboardOp72(bool flag) {
  if (view_ == nullptr) return kFailed;
  AnnoWBBridgeCall(view_->Controller().BridgePart(AnnoWBBridgePart::kOption), kOptionA, {flag});
  return 0;
}

uint32_t CDCApp::WhiteboardOp73(bool flag) {
  if (view_ == nullptr) return kFailed;
  AnnoWBBridgeObject* option = view_->Controller().BridgePart(AnnoWBBridgePart::kOption);
  if (option == nullptr) return 0;
  AnnoWBBridgeCall(option, kOptionBridgeFlag, {flag});
  // In whiteboard mode session flag bit 0 follows the inverse of the bridge flag.
  if (settings_.mode == kWhiteboardMode) {
    settings_.third_word = flag ? (settings_.third_word & ~1u) : (settings_.third_word | 1u);
  }
  return 0;
}

uint32_t CDCApp::SetBridgeData(uint32_t type, const uint8_t* data, uint32_t size) {
  switch (type) {
    case 1: {
      if (data == nullptr || size != 1) return kFailed;
      const bool inverse = data[0] == 0;
      SetDCAppBridgeFlag(inverse);
      if (view_ == nullptr) return kFailed;
      AnnoWBBridgeCall(view_->Controller().BridgePart(AnnoWBBridgePart::kOption),
                       kOptionInverseData, {inverse});
      return 0;
    }
    case 2: {
      if (data == nullptr || size < 1 || view_ == nullptr) return kFailed;
      std::vector<uint32_t> ids(size / sizeof(uint32_t));
      if (!ids.empty()) std::memcpy(ids.data(), data, ids.size() * sizeof(uint32_t));
      view_->Controller().SetRecentTools(std::move(ids));
      return 0;
    }
    case 3:
    case 4:
    case 5:
    case 6:
      if (view_ == nullptr) return kFailed;
      view_->Controller().SetBridgeData(type, data, size);
      return 0;
    default:
      return 0;
  }
}

// ---- Page packages -------------------------------------------------------------------------------

uint32_t CDCApp::WhiteboardOp66(void* answer) {
  return OnPagePackage(static_cast<const tagAnnoPagePackageAnswer*>(answer));
}

uint32_t CDCApp::OnPagePackage(const tagAnnoPagePackageAnswer* answer) {
  if (ReceivePaused()) return 0;
  if (answer == nullptr || clock_ == nullptr) return kFailed;
  if (FindDownloadRecord(answer->request_id) == nullptr) {
    ANNO_LOG_WARNING("[CDCApp::OnPagePackage] no package was requested as %u", answer->request_id);
    return kFailed;
  }
  RemovePendingRequest(clock_.get(), answer->request_id);
  if (answer->status == 0 && answer->data != nullptr && answer->size != 0 && sdk_client_ != nullptr) {
    sdk_client_->LoadPagePackage(answer->data, answer->size, false);
  }
  // Also after a failed or empty answer, so that the next attempt for the page starts.
  CheckPageLoading();
  return 0;
}

// ---- Capture and saving --------------------------------------------------------------------------

uint32_t CDCApp::StartCapturer() {
  if (view_ == nullptr) return kFailed;
  if (view_->Capturer() == nullptr) {
    if (RelayMode()) {
      view_->SetCapturer(std::make_unique<CAnnoCapturer>(true, kCaptureBufferLimit));
    } else {
      view_->SetCapturer(std::make_unique<CAnnoCapturerMac>());
    }
    view_->ResizeCapture();
  }
  CAnnoCapturer* capturer = view_->Capturer();
  if (capturer == nullptr) return kFailed;
  if (capturer->IsRunning()) return 0;
  // A thread that cannot start leaves nothing running: 1, logged by the capturer.
  return capturer->Start(view_->CapturerObserver()) == 0 ? 0 : kFailed;
}

uint32_t CDCApp::WhiteboardOp75(uint64_t first, uint64_t second) {
  if (RelayMode()) return 0;
  if (view_ == nullptr || view_->Capturer() == nullptr) return kFailed;
  view_->SetCaptureParameter(first, second);
  return 0;
}

uint32_t CDCApp::SaveToFile(void* request) {
  if (request == nullptr || view_ == nullptr || !view_->HasFileSaver()) return kFailed;
  return view_->SaveToFile(*static_cast<tagAnnoSaveRequest*>(request), doc_.get());
}

// ---- Viewports -----------------------------------------------------------------------------------

uint32_t CDCApp::WhiteboardOp76(void* viewport) {
  return SetViewport(static_cast<const tagAnnoViewport*>(viewport));
}

uint32_t CDCApp::WhiteboardOp77(void* viewport) {
  return GetViewport(static_cast<tagAnnoViewport*>(viewport));
}

uint32_t CDCApp::SetViewport(const tagAnnoViewport* viewport) {
  if (view_ == nullptr || viewport == nullptr || doc_ == nullptr) return kFailed;
  std::string doc_id, page_text;
  if (!ReadHostRecordText(viewport->doc_id, "document id", &doc_id) ||
      !ReadHostRecordText(viewport->page_id, "page id", &page_text) || doc_id.empty() ||
      page_text.empty()) {
    return kFailed;
  }
  const float rect[4] = {viewport->left, viewport->top, viewport->right, viewport->bottom};
  for (float value : rect) {
    if (!std::isfinite(value)) {
      ANNO_LOG_WARNING("[CDCApp::SetViewport] a rectangle value is not finite");
      return kFailed;
    }
  }
  if (!(rect[2] - rect[0] > 0) || !(rect[3] - rect[1] > 0)) return kFailed;
  if (doc_id != GetWBDocId(doc_->SDKDocument())) return kFailed;
  uint64_t page_id = 0;
  if (!ParseHostPageId(page_text, &page_id)) {
    ANNO_LOG_WARNING("[CDCApp::SetViewport] the page id is no page id");
    return kFailed;
  }
  return view_->ShowPageRect(page_id, rect);
}

uint32_t CDCApp::GetViewport(tagAnnoViewport* viewport) {
  if (view_ == nullptr || viewport == nullptr || doc_ == nullptr) return kFailed;
  const uint64_t page_id = doc_->GetActivePageID();
  if (page_id == kDCNoElementId) return kFailed;
  const DCCanvasGeometry geometry = view_->CanvasGeometry();
  if (!(geometry.scale > 0) || !std::isfinite(geometry.scale)) return kFailed;
  viewport_doc_id_ = GetWBDocId(doc_->SDKDocument());
  viewport_page_id_ = std::to_string(page_id);
  viewport->doc_id = {viewport_doc_id_.data(), viewport_doc_id_.size(), 0};
  viewport->page_id = {viewport_page_id_.data(), viewport_page_id_.size(), 0};
  viewport->left = -geometry.offset_x / geometry.scale;
  viewport->top = -geometry.offset_y / geometry.scale;
  viewport->right = viewport->left + geometry.width / geometry.scale;
  viewport->bottom = viewport->top + geometry.height / geometry.scale;
  return 0;
}

// ---- Image resources -----------------------------------------------------------------------------

uint32_t CDCApp::WhiteboardOp64(void* answer) {
  return OnImageResource(static_cast<const tagAnnoImageResourceAnswer*>(answer));
}

uint32_t CDCApp::OnImageResource(const tagAnnoImageResourceAnswer* answer) {
  if (ReceivePaused()) return 0;
  if (doc_ == nullptr || answer == nullptr || doc_->SDKDocument() == nullptr) return kFailed;
  const CDCAppSdkScope scope(doc_->SDKClient());
  std::string page_text, path;
  uint64_t page_id = 0;
  if (!ReadHostRecordText(answer->page_id, "page id", &page_text) ||
      !ReadHostRecordText(answer->path, "file path", &path) ||
      !ParseHostPageId(page_text, &page_id)) {
    ANNO_LOG_WARNING("[CDCApp::OnImageResource] refused an answer without a readable page id or path");
    return kFailed;
  }
  const std::shared_ptr<wbsdk::data::IWBObj> object = FindSdkObject(page_id, answer->object_id);
  const std::shared_ptr<CDCPage> active = doc_->GetActivePage();
  if (object == nullptr || active == nullptr) return kFailed;
  if (page_id != doc_->GetActivePageID()) return 0;
  const std::shared_ptr<CDCObj> drawable = CreateDCObjFromElement(object);
  if (drawable == nullptr) return 0;
  uint32_t object_type = 0;
  object->GetObjType(object_type);
  const std::shared_ptr<wbsdk::data::IWBObjImage> image = object->QueryImage();
  if (answer->resource_type == kImageResourceType && object_type == kImageResourceType &&
      image != nullptr) {
    TakeImageResource(*answer, path, *image, *active);
  } else {
    TakeObjectResource(*answer, path, object, *drawable, *active);
  }
  return 0;
}

std::shared_ptr<wbsdk::data::IWBObj> CDCApp::FindSdkObject(uint64_t page_id, uint64_t object_id) {
  wbsdk::data::CWBDoc* document = doc_->DataDoc();
  std::shared_ptr<wbsdk::data::IWBPage> page;
  if (document == nullptr || document->GetPageByID(page_id, page) != 0 || page == nullptr) {
    return nullptr;
  }
  std::shared_ptr<wbsdk::data::IWBObj> object;
  if (page->GetObjByID(object_id, object) != 0) return nullptr;
  return object;
}

namespace {

// The local tag's kind for the answer's origin: 1 for the whiteboard's own vector image, whose
// tag holds the file's text; 2 and 0 for the other sources, whose tag holds the path.
uint32_t SourceKind(uint32_t origin) {
  switch (origin) {
    case 0:
      return kVectorImageSource;
    case 1:
      return 2;
    default:
      return 0;
  }
}

// The tag's text: the path, or for a vector image the file's text (false when unreadable).
bool LocalTagText(uint32_t kind, const std::string& path, std::string* text) {
  if (kind != kVectorImageSource) {
    *text = path;
    return true;
  }
  return ReadVectorImageText(path, text);  // logged when it fails
}

}  // namespace

void CDCApp::TakeImageResource(const tagAnnoImageResourceAnswer& answer, const std::string& path,
                               wbsdk::data::IWBObjImage& image, CDCPage& page) {
  const uint32_t taken = page.ImageRequestCount();
  if (taken > kMaxImageResourcesTaken) return;
  uint32_t state = 0;
  image.GetImageLocalState(state);
  const uint32_t kind = SourceKind(answer.origin);
  std::string text;
  if (answer.status == 0 && !path.empty()) {
    if (state == kImageWaiting) {
      if (LocalTagText(kind, path, &text)) {
        image.SetImageLocalTag(kind, text);
        image.SetImageLocalState(kImageLoaded);
        NoteObjectChanged(answer.object_id);
      } else {
        image.SetImageLocalState(kImageFailed);
      }
    }
  } else {
    image.SetImageLocalState(kImageFailed);
  }
  page.SetImageRequestCount(taken + 1);
}

void CDCApp::TakeObjectResource(const tagAnnoImageResourceAnswer& answer, const std::string& path,
                                const std::shared_ptr<wbsdk::data::IWBObj>& object,
                                CDCObj& drawable, CDCPage& page) {
  const uint64_t id = answer.object_id;
  if (drawable.IsRenderable()) {
    // Dropping the state lets the captured transform go, so whether one was held is read first.
    const bool was_captured = drawable.IsTransformCaptured();
    drawable.SetTransformState(kTransformIdle);
    if (was_captured) NoteObjectChanged(id);
    return;
  }
  const uint32_t kind = SourceKind(answer.origin);
  std::string text;
  if (answer.status == 0 && !path.empty()) {
    uint32_t state = 0;
    object->GetTransformState(state);
    if (state != kTransformWaiting) return;
    // A vector image file that cannot be read whole is a failed answer.
    if (LocalTagText(kind, path, &text)) {
      TakeObjectFile(answer, kind, text, object, page);
      return;
    }
  }
  object->SetTransformState(kTransformFailed);
  ResetDrawableTransform(object);
}

void CDCApp::TakeObjectFile(const tagAnnoImageResourceAnswer& answer, uint32_t kind,
                            const std::string& text,
                            const std::shared_ptr<wbsdk::data::IWBObj>& object, CDCPage& page) {
  wbsdk::data::IWBObj& data = *object;
  data.SetLocalTag(kind, text);
  wbsdk::data::WBObjRect rect;
  static_assert(sizeof(rect.left) * 4 == sizeof(answer.size));
  std::memcpy(&rect.left, answer.size, sizeof(float));
  std::memcpy(&rect.top, reinterpret_cast<const uint8_t*>(answer.size) + 4, sizeof(float));
  std::memcpy(&rect.right, reinterpret_cast<const uint8_t*>(answer.size) + 8, sizeof(float));
  std::memcpy(&rect.bottom, reinterpret_cast<const uint8_t*>(answer.size) + 12, sizeof(float));
  data.SetLocalRect(rect);
  data.SetTransformState(kTransformLoaded);
  if (answer.origin == 0) {
    // The pictures the earlier text embedded no longer count for the page.
    uint32_t pictures = 0;
    data.GetLocalValue(pictures);
    const uint32_t taken = page.ImageRequestCount();
    page.SetImageRequestCount(taken > pictures ? taken - pictures : 0);
    data.ClearLocalStrings();
  }
  data.SetLocalOffset(0, 0);
  bool flag_b = false;
  data.GetLocalFlagB(flag_b);
  if (flag_b) ResetDrawableTransform(object);
  NoteObjectChanged(answer.object_id);
}

// The drawable made anew: its transform captured again unless it renders without.
void CDCApp::ResetDrawableTransform(const std::shared_ptr<wbsdk::data::IWBObj>& object) {
  const std::shared_ptr<CDCObj> drawable = CreateDCObjFromElement(object);
  if (drawable == nullptr) return;
  if (drawable->IsRenderable()) {
    drawable->SetTransformState(kTransformIdle);
    return;
  }
  drawable->SetTransformState(kTransformAsked);
  doc_->CaptureObjectTransform(drawable.get());
}

void CDCApp::NoteObjectChanged(uint64_t object_id) {
  if (doc_->Observer() == nullptr) return;
  DCDocEventData data;
  data.id = object_id;
  doc_->Observer()->OnDocEvent(kDCDocEventObjectChanged, data);
}
