// The application's face towards its view: each view event turned into the host event it stands
// for or acted on here (tool choice, host requests, the pages the user expects and the switch to
// one, follow-mode steps, cursor and viewport messages), and the view's questions about the
// roster, users, pages and cached answers.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/anno_log.h"
#include "whiteboard/app/dc_app.h"
#include "whiteboard/app/dc_app_host_call_scope.h"
#include "whiteboard/app/dc_app_sdk_scope.h"
#include "whiteboard/doc/dc_render_request.h"
#include "whiteboard/view/dc_view.h"

namespace {

// Turns an event id and a two-word record from the view into a call on the host, the SDK's user
// client or the application's own members. OnViewEvent first looks the id up in a table of events
// the host hears with their words unchanged, and only then goes through a switch whose cases read
// the words as numbers or as addresses, depending on the id. The numbered ViewObserverOp methods
// take two bare words as well and hand them to typed methods that answer the view. Document,
// observer and SDK client may each be null, so code here that uses one directly tests it first.
// CheckRosterComplete re-enters OnViewEvent with an event of its own.
constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;
constexpr uint32_t kLastViewEvent = 46;

// The view events this file acts on itself.
enum ViewEvent : uint32_t {
  kEventCanvasView = 0,
  kEventSelectTool = 1,
  kEventDisplayScale = 7,
  kEventSelectToolByPointer = 14,
  kEventToolSubType = 19,
  kEventRenderRequest = 25,
  kEventUnused26 = 26,
  kEventPackageTable = 27,
  kEventSwitchToPage = 28,
  kEventToolFormat = 29,
  kEventAsyncRequest = 30,
  kEventCheckLoading = 32,
  kEventPauseAnswers = 33,
  kEventExpectedPages = 34,
  kEventExpectedPage = 35,
  kEventCursor = 36,
  kEventRequestSession = 41,
  kEventStopFollowing = 42,
  kEventStopLeading = 43,
  kEventRespondToUser = 44,
  kEventRespondToNobody = 45,
  kEventViewport = 46,
};

constexpr uint32_t kHostEventCanvasView = 2;
constexpr uint32_t kHostEventToolSubType = 20;
constexpr uint32_t kHostEventRenderRequest = 776;
constexpr uint32_t kHostEventRosterReport = 781;
constexpr uint32_t kHostEventViewReport = 783;

// A view event the host hears as it is: its host event and the answer when no host observer can
// hear it.
struct HostEventRoute {
  uint32_t view_event;
  uint32_t host_event;
  uint32_t quiet_result;
};

// View event 17 reaches the host as 18 and answers kOk when nobody listens, while event 5 becomes
// 769 and answers kFailed. The 25 ids here and the 22 of ViewEvent do not overlap and together
// cover 0 to 46. An id put in both would never reach its switch case, because the table is asked
// first.
constexpr std::array<HostEventRoute, 25> kHostEventRoutes = {{
    {2, 3, kFailed},    {3, 4, kFailed},    {4, 5, kFailed},    {5, 769, kFailed},
    {6, 6, kFailed},    {8, 8, kFailed},    {9, 768, kFailed},  {10, 9, kFailed},
    {11, 12, kFailed},  {12, 13, kFailed},  {13, 770, kFailed}, {15, 15, kFailed},
    {16, 17, kFailed},  {17, 18, kOk},      {18, 19, kOk},      {20, 7, kFailed},
    {21, 11, kFailed},  {22, 771, kFailed}, {23, 773, kFailed}, {24, 774, kFailed},
    {31, 780, kOk},     {37, 785, kFailed}, {38, 786, kOk},     {39, 788, kOk},
    {40, 787, kOk},
}};

const HostEventRoute* FindRoute(uint32_t view_event) {
  for (const HostEventRoute& route : kHostEventRoutes) {
    if (route.view_event == view_event) return &route;
  }
  return nullptr;
}

// The view's render request begins with the text that receives the dcs token; event 25 hands
// its address.
static_assert(std::is_standard_layout_v<DCRenderRequest>);
static_assert(offsetof(DCRenderRequest, reserved) == 0);

// The word is taken as an address without any check of what lies there. A zero word gives a null
// pointer, which is what the handlers test for, and the type must be the one the sender used for
// that event.
template <typename T>
T* Pointed(uint64_t word) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(word));
}

}  // namespace

// ---- View events ---------------------------------------------------------------------------------

uint32_t CDCApp::OnViewEvent(uint32_t event_id, tagAnnoViewEvent* record) {
  // Id 46 still passes and 47 is refused here, before the record is looked at, so a new event
  // beyond 46 needs this bound raised too.
  if (event_id > kLastViewEvent) return kFailed;
  if (record == nullptr) {
    ANNO_LOG_WARNING("[CDCApp::OnViewEvent] event %u without a record", event_id);
    return kFailed;
  }
  const uint64_t data = record->data;
  const uint64_t value = record->value;
  if (const HostEventRoute* route = FindRoute(event_id); route != nullptr) {
    return ReportViewEvent(route->host_event, data, value, route->quiet_result);
  }
  switch (event_id) {
    case kEventCanvasView:
      // A non-zero first word announces something else than the canvas view.
      if (data != 0) return kOk;
      return Report(kHostEventCanvasView, value, 0);
    case kEventSelectTool:
    case kEventSelectToolByPointer:
      return OnSelectToolEvent(event_id, record);
    case kEventToolSubType:
      // Only the second word is translated, after being cut to its low 32 bits; the first goes to
      // the host as it came.
      return Report(kHostEventToolSubType, data, MapToolSubType(static_cast<uint32_t>(value)));
    case kEventRenderRequest:
      return OnRenderRequestEvent(data, value);
    case kEventPackageTable:
      return doc_ != nullptr ? OnDocAttributesKnown() : kFailed;
    case kEventSwitchToPage:
      return OnSwitchPageEvent(value);
    case kEventToolFormat:
      // Zero would become a null property pointer, so it is refused before SetToolProperty is
      // called.
      if (value == 0) return kFailed;
      return SetToolProperty(static_cast<uint32_t>(data), Pointed<const tagAnnoToolProperty>(value));
    case kEventAsyncRequest:
      // A first word beyond 32 bits names no kind; cut to 32 bits it could name one.
      return MakeAsyncRequest(data <= UINT32_MAX ? static_cast<uint32_t>(data) : 0,
                              Pointed<void>(value));
    case kEventCheckLoading:
      return OnCheckLoading();
    case kEventPauseAnswers:
      PausePackageAnswers(data != 0);
      return kOk;
    case kEventExpectedPages:
      return OnExpectedPagesEvent(value);
    case kEventExpectedPage:
      return OnExpectedPageEvent(value);
    case kEventCursor:
      return OnCursorEvent(data, value);
    case kEventRequestSession:
      return OnRequestSessionEvent(data);
    case kEventStopFollowing:
      return StopFollowingEvent();
    case kEventStopLeading:
      return StopLeadingEvent();
    case kEventRespondToUser:
      return RespondToUserEvent(data);
    case kEventRespondToNobody:
      return RespondWithFlagEvent();
    case kEventViewport:
      return OnViewportEvent(value);
    // These two ids are known but have no action, so they get the same answer as an id without a
    // case.
    case kEventDisplayScale:
    case kEventUnused26:
    default:
      return kFailed;
  }
}

uint32_t CDCApp::ReportViewEvent(uint32_t host_event, uint64_t data, uint64_t value,
                                 uint32_t quiet_result) {
  // With nobody to hear the event, the answer comes from the caller: the route's own value for
  // table events, kOk for a render request. Otherwise the result of Report is passed back
  // unchanged.
  if (observer_ == nullptr || sending_stopped_) return quiet_result;
  return Report(host_event, data, value);
}

// Event 1 names the tool type in its first word, event 14 points at it there.
uint32_t CDCApp::OnSelectToolEvent(uint32_t event_id, tagAnnoViewEvent* record) {
  auto* argument = reinterpret_cast<uint32_t*>(record);
  // Event 1 returns what SelectTool returns. Event 14 answers kOk whatever happens, even when its
  // pointer is null and no tool is chosen, so its sender cannot learn of a refusal.
  if (event_id == kEventSelectTool) return SelectTool(static_cast<uint32_t>(record->data), argument);
  if (const uint32_t* tool_type = Pointed<const uint32_t>(record->data); tool_type != nullptr) {
    SelectTool(*tool_type, argument);
  }
  return kOk;
}

uint32_t CDCApp::OnRenderRequestEvent(uint64_t data, uint64_t request) {
  // The request's address is used directly as the address of its first member, a string, which
  // holds only while the two assertions on DCRenderRequest do. The token is written before the
  // same address is reported, so the host already finds it in the request.
  auto* token = Pointed<std::string>(request);
  if (token == nullptr) return kFailed;
  *token = dcs_token_;
  return ReportViewEvent(kHostEventRenderRequest, data, request, kOk);
}

uint32_t CDCApp::OnSwitchPageEvent(uint64_t target) {
  const uint64_t* page_id = Pointed<const uint64_t>(target);
  // kNoPage is turned away here, so an event that names no page cannot start a switch.
  if (page_id == nullptr || *page_id == kNoPage) return kFailed;
  return OnPageArrived(*page_id);
}

uint32_t CDCApp::OnExpectedPagesEvent(uint64_t list) {
  const auto* page_ids = Pointed<const std::vector<uint64_t>>(list);
  if (page_ids == nullptr) return kFailed;
  return ExpectOneOfPages(*page_ids);
}

uint32_t CDCApp::OnExpectedPageEvent(uint64_t page) {
  const uint64_t* page_id = Pointed<const uint64_t>(page);
  if (page_id == nullptr) return kFailed;
  return ExpectPage(*page_id);
}

// The position is two 32-bit integers in page points.
uint32_t CDCApp::OnCursorEvent(uint64_t param, uint64_t position) {
  const int32_t* point = Pointed<const int32_t>(position);
  if (point == nullptr || doc_ == nullptr) return kFailed;
  wbsdk::user::IWBUserClient* users = UserClient();
  if (users == nullptr) return kFailed;
  // The cursor is sent for the page active at this moment, not for one named by the event. Without
  // an active page there is nothing to place it on and nothing is sent.
  const uint64_t page_id = doc_->GetActivePageID();
  if (page_id == kDCNoElementId) return kFailed;
  // The user client answers 0 for success, and any other value becomes kFailed. The integer
  // coordinates are converted to float, which is exact up to 16777216 in size.
  return users->SendCursor(page_id, static_cast<uint32_t>(param), static_cast<float>(point[0]),
                           static_cast<float>(point[1])) == 0
             ? kOk
             : kFailed;
}

uint32_t CDCApp::OnViewportEvent(uint64_t viewport) {
  const auto* record = Pointed<const CDCView::DCViewportRecord>(viewport);
  wbsdk::user::IWBUserClient* users = UserClient();
  if (record == nullptr || users == nullptr) return kFailed;
  // The result of the call is not looked at, so kOk means only that a record and a user client
  // were there.
  users->SendViewport(record->page_id, record->rect[0], record->rect[1], record->rect[2],
                      record->rect[3]);
  return kOk;
}

uint32_t CDCApp::OnRequestSessionEvent(uint64_t target) {
  wbsdk::user::IWBUserClient* users = UserClient();
  if (users == nullptr) return kFailed;
  users->RequestSession(static_cast<uint32_t>(target));
  return kOk;
}

wbsdk::user::IWBUserClient* CDCApp::UserClient() const {
  return sdk_client_ != nullptr ? sdk_client_->GetUserClient() : nullptr;
}

// ---- The view's questions ------------------------------------------------------------------------

uint32_t CDCApp::ViewObserverOp2(uint64_t a, uint64_t b) {
  if (a == 0 || observer_ == nullptr || sending_stopped_) return kFailed;
  // The scope object is destroyed only after the return expression has been evaluated, so it spans
  // the whole observer call. Written as an unnamed temporary it would end before the call began.
  const CHostCallScope scope(host_call_depth_);
  return observer_->OnAppRequest(Pointed<void>(a), b, 0);
}

uint32_t CDCApp::ViewObserverOp3(uint64_t a, uint64_t b) {
  return CheckRosterComplete(Pointed<std::shared_ptr<wbsdk::user::UserRoster>>(a),
                             Pointed<uint32_t>(b));
}

uint32_t CDCApp::ViewObserverOp4(uint64_t a, uint64_t b) {
  return GetUserInfo(static_cast<uint32_t>(a), Pointed<wbsdk::user::UserRecord>(b));
}

uint32_t CDCApp::ViewObserverOp5(uint64_t a, uint64_t /*b*/) {
  return Report(kHostEventRosterReport, a, 0);
}

uint32_t CDCApp::ViewObserverOp6(uint64_t /*a*/, uint64_t /*b*/) { return kFailed; }

uint32_t CDCApp::ViewObserverOp7(uint64_t a, uint64_t /*b*/) { return RequestPage(a); }

uint32_t CDCApp::ViewObserverOp8(uint64_t /*a*/, uint64_t /*b*/) {
  return Report(kHostEventViewReport, 0, 0);
}

uint32_t CDCApp::ViewObserverOp9(uint64_t a, uint64_t b) {
  const std::string* key = Pointed<const std::string>(a);
  if (key == nullptr) return kFailed;
  // The second word may be zero: GetCachedAnswer then only tells whether an answer for the key
  // exists.
  return GetCachedAnswer(*key, Pointed<std::wstring>(b));
}

uint32_t CDCApp::CheckRosterComplete(std::shared_ptr<wbsdk::user::UserRoster>* roster,
                                     uint32_t* count) {
  wbsdk::user::IWBUserClient* users = UserClient();
  if (users == nullptr) return kFailed;
  // Roster and count are fetched into locals, so on failure the caller's two outputs keep what
  // they held. Each output pointer may be null when the caller does not want that value.
  std::shared_ptr<wbsdk::user::UserRoster> known;
  uint32_t user_count = 0;
  if (users->GetAllUsers(known, user_count) != 0 || known == nullptr) return kFailed;
  if (roster != nullptr) *roster = known;
  if (count != nullptr) *count = user_count;
  // With 3 users known of 5, the caller gets the 3 and kOk, and the rest are asked for below. A
  // second call while roster_request_ is still set stops here, so the host is not asked twice.
  if (known->size() >= user_count || roster_request_) return kOk;
  // Set before the announcement, so that a call arriving from within it finds the flag and does
  // not announce again.
  roster_request_ = true;
  const uint32_t request_id = request_ids_.Take();
  if (doc_ == nullptr) return kOk;
  // The request is the host's to fill in; its record lives through the announcement.
  const std::string doc_id = GetWBDocId(doc_->SDKDocument());
  tagAnnoTextRequest request{request_id, 0, {doc_id.data(), doc_id.size(), 0}};
  tagAnnoViewEvent event{kDCAsyncAllRostersRequest, reinterpret_cast<uint64_t>(&request)};
  // Sent as if the view had raised event 30: the first word is the request kind and the second the
  // request's address, which the switch passes to MakeAsyncRequest. The result is dropped, since
  // the caller already has the users known so far.
  OnViewEvent(kEventAsyncRequest, &event);
  return kOk;
}

uint32_t CDCApp::GetUserInfo(uint32_t user_index, wbsdk::user::UserRecord* user) {
  wbsdk::user::IWBUserClient* users = UserClient();
  if (user == nullptr || users == nullptr) return kFailed;
  // Success needs both a zero result and a record that is not null, so a caller that gets kOk may
  // use the record without testing it.
  if (users->GetUserInfo(*user, user_index) != 0 || *user == nullptr) return kFailed;
  return kOk;
}

uint32_t CDCApp::RequestPage(uint64_t page_id) {
  if (doc_ == nullptr) return kFailed;
  {
    // The inner block ends the SDK scope before the package table is searched and the download
    // started. A page the document already has needs no download and answers kOk at once.
    const CDCAppSdkScope scope(doc_->SDKClient());
    if (doc_->GetPageByID(page_id) != nullptr) return kOk;
  }
  const std::map<uint64_t, std::string>& packages = doc_->PackageTable();
  const auto found = packages.find(page_id);
  // A page that is neither in the document nor in the package table has nothing to download from.
  if (found == packages.end()) return kFailed;
  // Copied: starting the download may change the document's table.
  return StartPackageDownload(page_id, std::string(found->second), false);
}

uint32_t CDCApp::GetCachedAnswer(const std::string& key, std::wstring* answer) const {
  // The cache is only read: a missing answer gives kFailed and leaves the output alone, and no
  // request is made for it.
  const std::wstring* cached = CachedAnswer(key);
  if (cached == nullptr) return kFailed;
  if (answer != nullptr) *answer = *cached;
  return kOk;
}
