// The whiteboard controller's records, its proxy and its simple reports to the bundle's objects.
#include "whiteboard/controller/anno_wb_controller.h"

#include "engine/anno_log.h"
#include "wbsdk/src/user/wb_user_client.h"

namespace {

// Keeps the whiteboard bundle's main proxy and passes the application's reports to the object
// behind it that each concerns. Each report asks BridgePart for its object anew, and most give up
// when there is none, so they can be called before a proxy exists. GetMainProxyObject loads and
// registers a proxy on demand, and releaseMainProxy undoes both. User records, follow state and
// bundle data are held here as plain state.
constexpr uint32_t kProxyUnregister = kBridgeProxyUnregister;
constexpr uint32_t kSessionFlagBridgeOff = 1u << 0;

// 14, 16, 18, 24, 41, then 47 to 69, then 71, 72, 70, then 73 to 92.
std::vector<uint32_t> MakeShapeToolTypes() {
  // The order is part of the result, with 70 placed after 72. The parts add up to 5 + 23 + 3 + 20
  // = 51 types.
  std::vector<uint32_t> types = {14, 16, 18, 24, 41};
  for (uint32_t type = 47; type <= 69; ++type) types.push_back(type);
  for (uint32_t type : {71u, 72u, 70u}) types.push_back(type);
  for (uint32_t type = 73; type <= 92; ++type) types.push_back(type);
  return types;
}

}  // namespace

CAnnoWBController::CAnnoWBController(CAnnoAppSettings* settings)
    : settings_(settings),
      writable_settings_(settings),
      pen_tool_types_({1, 2}),
      shape_tool_types_(MakeShapeToolTypes()),
      line_tool_types_({11, 12, 20, 42}) {}

CAnnoWBController::CAnnoWBController(const CAnnoAppSettings& settings)
    : settings_(&settings),
      writable_settings_(nullptr),
      pen_tool_types_({1, 2}),
      shape_tool_types_(MakeShapeToolTypes()),
      line_tool_types_({11, 12, 20, 42}) {}

CAnnoWBController::~CAnnoWBController() { releaseMainProxy(); }

void CAnnoWBController::releaseMainProxy() {
  if (proxy_ != nullptr) {
    // The proxy is told to unregister while it is still held, then given back with the class
    // record it came from. Clearing both pointers makes a second run, such as the destructor's,
    // skip this block.
    AnnoWBBridgeCall(proxy_, kProxyUnregister);
    AnnoWBReleaseMainProxy(proxy_, proxy_class_);
    proxy_ = nullptr;
    proxy_class_ = nullptr;
  }
  recent_tools_.clear();
  GetSyncMsgObservers().Remove(this);
}

uint32_t CAnnoWBController::NotifyDocLoading() {
  doc_loading_announced_ = true;
  AnnoWBBridgeObject* main = BridgePart(AnnoWBBridgePart::kMain);
  if (main == nullptr) return 1;
  AnnoWBBridgeCall(main, kBridgeMainDocLoading, {1, 0});
  return 0;
}

uint32_t CAnnoWBController::PostBridgeNotice(uint32_t code, uint64_t a, uint64_t b) {
  AnnoWBBridgeObject* main = BridgePart(AnnoWBBridgePart::kMain);
  if (main == nullptr) return 1;
  AnnoWBBridgeCall(main, kBridgeMainNotice, {code, a, b});
  return 0;
}

uint32_t CAnnoWBController::ReportScalePercent(int32_t percent) {
  AnnoWBBridgeObject* toolbar = BridgePart(AnnoWBBridgePart::kToolbar);
  if (toolbar == nullptr) return 1;
  // Widened through a signed 64-bit integer, so a negative value keeps its sign: -1 arrives as all
  // ones, not as 4294967295.
  return static_cast<uint32_t>(AnnoWBBridgeCall(
      toolbar, kBridgeToolbarScalePercent, {static_cast<uint64_t>(static_cast<int64_t>(percent))}));
}

uint32_t CAnnoWBController::ClearSelectionReport() {
  AnnoWBBridgeObject* panel = BridgePart(AnnoWBBridgePart::kObjectPanel);
  if (panel == nullptr) return 1;
  selected_object_.reset();
  AnnoWBBridgeCall(panel, kBridgePanelClose);
  return 0;
}

void CAnnoWBController::SetBridgeOptionA(bool flag) {
  AnnoWBBridgeCall(BridgePart(AnnoWBBridgePart::kOption), kBridgeOptionA, {flag ? 1u : 0u});
}

void CAnnoWBController::SetBridgeFlag(bool flag) {
  AnnoWBBridgeObject* option = BridgePart(AnnoWBBridgePart::kOption);
  if (option == nullptr) return;
  AnnoWBBridgeCall(option, kBridgeOptionFlag, {flag ? 1u : 0u});
  CAnnoAppSettings* settings = writable_settings_;
  // The bit means off, so it is the inverse of the flag: a word of 9 becomes 8 for true and stays
  // 9 for false. Without an option object the method has already returned and the settings are
  // unchanged.
  if (settings != nullptr && settings->mode == kAnnoModeWhiteboard) {
    settings->third_word = flag ? (settings->third_word & ~kSessionFlagBridgeOff)
                                : (settings->third_word | kSessionFlagBridgeOff);
  }
}

uint32_t CAnnoWBController::SetBridgeOption(uint32_t type, const AnnoWBBridgeOptionRecord* record) {
  AnnoWBBridgeObject* option = BridgePart(AnnoWBBridgePart::kOption);
  if (option == nullptr) return 1;
  if (record == nullptr) {
    ANNO_LOG_WARNING("[CAnnoWBController::SetBridgeOption] option type %u came without a record",
                     type);
    return 1;
  }
  // The bundle's record may go while the option object reads it: the call gets a copy.
  const AnnoWBBridgeOptionRecord copy = *record;
  const uint64_t flag = copy.flag;
  switch (type) {
    case kBridgeOptionTypeText:
      // The option object gets the address of the copy's text, which is valid only until this
      // method returns.
      AnnoWBBridgeCall(option, kWBOptionText, {flag, AnnoWBBridgeWord(&copy.first)});
      break;
    case kBridgeOptionTypeA:
      AnnoWBBridgeCall(option, kWBOptionA, {flag});
      break;
    case kBridgeOptionTypeFlag:
      AnnoWBBridgeCall(option, kWBOptionBridgeFlag, {flag});
      break;
    case kBridgeOptionTypeE:
      AnnoWBBridgeCall(option, kWBOptionE, {flag});
      break;
    default:
      break;
  }
  return 0;
}

uint32_t CAnnoWBController::ReportFrame(const tagAnnoRect& content_rect,
                                       CAnnoCanvasView* canvas_view) {
  AnnoWBBridgeObject* main = BridgePart(AnnoWBBridgePart::kMain);
  if (main == nullptr) return 1;
  const float rect[4] = {static_cast<float>(content_rect.left), static_cast<float>(content_rect.top),
                         static_cast<float>(content_rect.right),
                         static_cast<float>(content_rect.bottom)};
  AnnoWBBridgeCall(main, kBridgeMainSetUp, {AnnoWBBridgeRect(rect), AnnoWBBridgeWord(canvas_view)});
  return 0;
}

uint64_t CAnnoWBController::ForwardToProxy13(uint8_t flag, void* pointer) {
  AnnoWBBridgeObject* main = BridgePart(AnnoWBBridgePart::kMain);
  if (main == nullptr) return 0;
  return AnnoWBBridgeCall(main, kBridgeMainForward13, {flag, AnnoWBBridgeWord(pointer)});
}

uint64_t CAnnoWBController::ForwardToProxy14(uint64_t word) {
  AnnoWBBridgeObject* main = BridgePart(AnnoWBBridgePart::kMain);
  if (main == nullptr) return 0;
  return AnnoWBBridgeCall(main, kBridgeMainForward14, {word});
}

void* CAnnoWBController::GetMainProxyObject() {
  if (proxy_ == nullptr) {
    proxy_ = AnnoWBLoadMainProxy(&proxy_class_);  // logged when none; the next call tries again
    if (proxy_ == nullptr) return nullptr;
    // Only a proxy loaded here is registered here. One stored through SetBridgeProxy skips this
    // block, its registration being left to the caller.
    AnnoWBBridgeCall(proxy_, kBridgeProxyRegister, {AnnoWBBridgeWord(HandleApi())});
  }
  AnnoWBBridgeObject* main = BridgePart(AnnoWBBridgePart::kMain);
  if (main == nullptr) return nullptr;
  return reinterpret_cast<void*>(static_cast<uintptr_t>(AnnoWBBridgeCall(main, kBridgeMainProxyObject)));
}

void CAnnoWBController::ClearLeading() {
  // The list is emptied even when there is no users object to tell.
  users_.clear();
  AnnoWBBridgeObject* users = BridgePart(AnnoWBBridgePart::kUsers);
  if (users != nullptr) AnnoWBBridgeCall(users, kBridgeUsersRemoved);
}

uint32_t CAnnoWBController::ResetUserState() {
  local_user_.reset();
  followed_user_.reset();
  // Written directly and not through SetFollowState, which would tell the bundle's users object.
  follow_state_ = kDCFollowNone;
  users_.clear();
  pending_roster_indices_.clear();
  pending_roster_value_ = 0;
  return 0;
}

uint32_t CAnnoWBController::SetBridgeData(uint32_t type, const uint8_t* data, uint32_t size) {
  // Null data gives an empty range whatever the size says. The entry is still created, so
  // BridgeData then returns an empty vector, not null.
  bridge_data_[type].assign(data, data + (data != nullptr ? size : 0));
  return 0;
}

const std::vector<uint8_t>* CAnnoWBController::BridgeData(uint32_t type) const {
  // Looked up with find, since the index operator would add an entry for a type never set. The
  // pointer returned leads to the stored vector itself, so the next SetBridgeData of that type
  // changes what it shows.
  const auto found = bridge_data_.find(type);
  return found != bridge_data_.end() ? &found->second : nullptr;
}
