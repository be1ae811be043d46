// CAnnoWBController: the whiteboard front end's face towards the host's whiteboard bundle. It
// keeps the bundle's proxy, the users the bundle shows, the follow state and the selected object,
// reports the view's state to the bundle's objects, and posts the bundle's wishes to its observer
// (the view) as controller events.
//
// This is the part the application and the view use: the proxy, the records and the reports.
// The faces the bundle calls (tools and pages, users and permissions, the handle face) come with
// the controller's own operations.
//
// Results: 0 success, 1 when the observer, the proxy or the bundle object needed is missing.
// Main thread only; no lock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/anno_app_settings.h"
#include "engine/anno_geometry_types.h"
#include "platform/mac/anno_wb_bridge_proxy.h"
#include "whiteboard/app/dc_app_async_request_transaction.h"
#include "whiteboard/app/dc_app_sync_msg_registry.h"
#include "whiteboard/controller/anno_wb_controller_observer.h"
#include "whiteboard/controller/dc_user.h"

class CAnnoCanvasView;
class CAnnoTool;
class CDCObj;
namespace wbsdk::user {
struct UserInfo_s;
}

// Follow states.
inline constexpr uint32_t kDCFollowNone = 0;
inline constexpr uint32_t kDCFollowing = 1;
inline constexpr uint32_t kDCLeading = 2;

// Operations of the bundle's objects the controller calls (their slots: anno_wb_bridge_proxy.h).
inline constexpr uint32_t kBridgeMainSetUp = kWBMainSetUp;
inline constexpr uint32_t kBridgeMainDocLoading = kWBMainDocLoading;
inline constexpr uint32_t kBridgeMainNotice = kWBMainNotice;
inline constexpr uint32_t kBridgeMainForward13 = kWBMainForward13;
inline constexpr uint32_t kBridgeMainForward14 = kWBMainForward14;
inline constexpr uint32_t kBridgeMainProxyObject = kWBMainProxyObject;
inline constexpr uint32_t kBridgeUsersRemoved = kWBUsersRemoved;
inline constexpr uint32_t kBridgeToolbarToolType = kWBToolbarToolType;
inline constexpr uint32_t kBridgeToolbarSizeLevel = kWBToolbarSizeLevel;
inline constexpr uint32_t kBridgeToolbarWidth = kWBToolbarWidth;
inline constexpr uint32_t kBridgeToolbarColour = kWBToolbarColour;
inline constexpr uint32_t kBridgeToolbarScalePercent = kWBToolbarScalePercent;
inline constexpr uint32_t kBridgePanelClose = kWBPanelClose;
inline constexpr uint32_t kBridgeOptionA = kWBOptionA;
inline constexpr uint32_t kBridgeOptionFlag = kWBOptionBridgeFlag;

// The host's option record the bundle hands on with an option type: a flag and two texts.
struct AnnoWBBridgeOptionRecord {
  uint8_t flag = 0;
  std::wstring first;
  std::wstring second;
};
// Option types of SetBridgeOption and the option object operation each reaches.
inline constexpr uint32_t kBridgeOptionTypeText = 3;    // operation 3 (flag, first text)
inline constexpr uint32_t kBridgeOptionTypeA = 4;       // operation 0 (flag)
inline constexpr uint32_t kBridgeOptionTypeFlag = 5;    // operation 1 (flag)
inline constexpr uint32_t kBridgeOptionTypeE = 6;       // operation 4 (flag)

class CAnnoWBController : public CDCSyncMsgSink {
 public:
  // settings: the owner's session record (read, and session flag bit 0 written), outlives it.
  explicit CAnnoWBController(CAnnoAppSettings* settings);
  // An owner whose settings are not the controller's to write (the classic view): read only;
  // SetBridgeFlag leaves the session flags as they are.
  explicit CAnnoWBController(const CAnnoAppSettings& settings);
  // The proxy goes back to the bundle and the sink leaves the sync-message registry.
  ~CAnnoWBController();
  CAnnoWBController(const CAnnoWBController&) = delete;
  CAnnoWBController& operator=(const CAnnoWBController&) = delete;

  // ---- Observer and proxy ----
  CAnnoWBControllerObserver* Observer() const { return observer_; }
  void SetObserver(CAnnoWBControllerObserver* observer) { observer_ = observer; }
  // The controller stops reporting to the view.
  void ClearObserver() { observer_ = nullptr; }
  // The bundle's main proxy (null for none), stored as it is (the caller registers it), with the
  // class record that gave it, to which it goes back (null: the bundle's record found then).
  AnnoWBBridgeObject* BridgeProxy() const { return proxy_; }
  void SetBridgeProxy(AnnoWBBridgeObject* proxy, const AnnoWBBridgeClass* from = nullptr) {
    proxy_ = proxy;
    proxy_class_ = proxy != nullptr ? from : nullptr;
  }
  // The proxy's object of that part, asked again for every use; null for none.
  AnnoWBBridgeObject* BridgePart(AnnoWBBridgePart part) const {
    return AnnoWBBridgeGet(proxy_, part);
  }
  // The face the proxy's register operation receives.
  void* HandleApi() { return &handle_api_; }
  // Unregisters from the proxy and gives it back to the bundle (nothing without one), empties the
  // recent tools and leaves the sync-message registry. Runs again from the destructor.
  void releaseMainProxy();

  // ---- Document ----
  // A document starts loading: marked and the main object told (1, 0); 1 without it (marked all
  // the same). The mark goes when the loading ends (ClearDocLoadingAnnounced), so that a bridge
  // opened later does not hear of a loading that is over.
  uint32_t NotifyDocLoading();
  bool IsDocLoadingAnnounced() const { return doc_loading_announced_; }
  void ClearDocLoadingAnnounced() { doc_loading_announced_ = false; }
  const std::string& DocId() const { return doc_id_; }
  void SetDocId(const std::string& doc_id) { doc_id_ = doc_id; }

  // ---- Reports to the bundle ----
  // The canvas's place (its content rectangle: left, top, right, bottom as four floats) and its
  // view to the main object; 1 without it.
  uint32_t ReportFrame(const tagAnnoRect& content_rect, CAnnoCanvasView* canvas_view);
  // The main object's operation 13 with (flag, pointer); its result, 0 without it.
  uint64_t ForwardToProxy13(uint8_t flag, void* pointer);
  // The main object's operation 14 with the word; its result, 0 without it.
  uint64_t ForwardToProxy14(uint64_t word);
  // The main object's operation 18 value (a pointer the bundle hands out). Without a proxy one is
  // loaded from the bundle and given the handle face first; null when none comes (tried again on
  // the next call) or there is no main object.
  void* GetMainProxyObject();
  // The main object's notice operation with the code and two values; 1 without it.
  uint32_t PostBridgeNotice(uint32_t code, uint64_t a, uint64_t b);
  // The tool's type and format to the toolbar (0 without tool, 1 without toolbar).
  uint32_t ReportToolFormat(CAnnoTool* tool);
  // The view's scale in percent to the toolbar; its result, 1 without toolbar.
  uint32_t ReportScalePercent(int32_t percent);
  // The selection to the object panel, at the view's offset and scale; it becomes the selected
  // object. ClearSelectionReport drops it and closes the panel (1 without panel: kept).
  uint32_t ReportSelection(const std::shared_ptr<CDCObj>& object, const float (&offset)[2],
                           float scale);
  uint32_t ClearSelectionReport();
  const std::shared_ptr<CDCObj>& SelectedObject() const { return selected_object_; }
  // Option object operation 0 and 1; the flag also sets session flag bit 0 to its inverse in
  // the whiteboard's mode. Nothing without option object.
  void SetBridgeOptionA(bool flag);
  void SetBridgeFlag(bool flag);
  // The bundle's option switch of that type (see kBridgeOptionType...) to the option object; 1
  // without option object or record, 0 otherwise (unknown types call nothing).
  uint32_t SetBridgeOption(uint32_t type, const AnnoWBBridgeOptionRecord* record);
  uint32_t CurrentToolType() const { return current_tool_type_; }

  // ==== Users, follow state and host requests (anno_wb_controller_users.cpp) ====
  // The bundle's user questions and requests: 0 success, 1 when the local user, the observer,
  // the record asked for or an argument pointer is missing (and then nothing is written or
  // posted unless the operation says so).
  const std::shared_ptr<CDCUser>& LocalUser() const { return local_user_; }
  void SetLocalUser(std::shared_ptr<CDCUser> user) { local_user_ = std::move(user); }
  std::vector<CDCUser>& Users() { return users_; }
  // Roster indices (with one value) collected while no local user is known.
  std::set<uint32_t>& PendingRosterIndices() { return pending_roster_indices_; }
  uint32_t PendingRosterValue() const { return pending_roster_value_; }
  void SetPendingRosterValue(uint32_t value) { pending_roster_value_ = value; }
  uint32_t FollowState() const { return follow_state_; }
  // Stores the state and tells the users object (operation 16) with the colour pair of the
  // user it is about: the local user while leading, the followed user while following.
  void SetFollowState(uint32_t state);
  const std::shared_ptr<const wbsdk::user::UserInfo_s>& FollowedUser() const {
    return followed_user_;
  }
  // The followed user becomes a copy of the record; null: nobody is followed.
  void SetFollowUser(const wbsdk::user::UserInfo_s* user);
  // The end of leading: the users who followed go, and the users object hears of it (operation
  // 18; nothing without it).
  void ClearLeading();
  // The document is left: local user, followed user, follow state, user list and pending
  // indices go; the bundle's users object hears nothing. 0.
  uint32_t ResetUserState();

  // The local user first, then every other roster user the observer knows, in index order;
  // the local user stays appended when the roster cannot be had. The observer's result.
  uint32_t GetUsers(std::vector<CDCUser>* list, uint32_t* value);
  // The local user into me, the other roster users into list (emptied first), value 1 before
  // the observer may change it. 0 when the roster came back.
  uint32_t GetMeAndOthers(CDCUser* me, std::vector<CDCUser>* list, uint32_t* value);
  // The local user when it has that index, else the observer's roster record.
  uint32_t GetUserInfo(uint32_t user_index, CDCUser* user);
  uint32_t GetMyUserInfo(CDCUser* user);
  uint32_t GetFollowState(uint32_t* state);
  uint32_t GetFollowedUser(CDCUser* user);
  // The caller's list becomes a copy of the user list. 0.
  uint32_t GetUserList(std::vector<CDCUser>* list);
  // In the whiteboard's mode, with session flag bit 3, every right but bit 2 (all with bit 4
  // too); otherwise the mask is untouched. 0; 1 without observer.
  uint32_t GetPermissionMask(uint32_t* mask);

  // Passed on to the observer (host events 781 and 783, the reserved operation, a cached
  // answer of a key request, document attribute 62): its result, 1 without it.
  uint32_t PostHostEvent781(uint32_t value);
  uint32_t ForwardReserved(uint64_t a, uint64_t b);
  uint32_t PostHostEvent783();
  uint32_t GetCachedAnswer(const std::string* key, std::wstring* answer);
  uint32_t GetDocFlag62(bool* value);
  // Follow-session steps, controller events 30 to 34: ask to follow a user, stop following,
  // stop leading, answer a user, answer with a flag. The observer's result, 1 without it.
  uint32_t RequestSession(uint32_t user_index);
  uint32_t StopFollowing();
  uint32_t StopLeading();
  uint32_t RespondToUser(uint32_t user_index);
  uint32_t RespondWithFlag(uint8_t flag);

  // Host requests: controller event 23 with the request kind and its record (first word 0, the
  // host's layout, valid for the call); the observer's result, 1 without it (nothing built).
  // Every kind but 1 and 9 carries the document id.
  uint32_t Request1(const std::string* key, const std::string* text);
  uint32_t Request2(const DCAsyncRequestItems* items);
  uint32_t Request3();
  uint32_t Request4(const DCAsyncRequestItems* items);
  uint32_t Request5(const DCAsyncRequestItems* items);
  uint32_t Request6(uint32_t value_a, uint32_t value_b);
  uint32_t Request9(const std::string* text);
  uint32_t Request10(const std::wstring* text);

  // ==== end of users, follow state and host requests ====

  // ---- Tool lists ----
  // The tool types of the shape list and of the line list, in list order.
  const std::vector<uint32_t>& ShapeToolTypes() const { return shape_tool_types_; }
  const std::vector<uint32_t>& LineToolTypes() const { return line_tool_types_; }
  const std::vector<uint32_t>& RecentTools() const { return recent_tools_; }

  // ---- The bundle's data and the sync messages ----
  // The controller's receiver of the document's sync messages.
  CDCSyncMsgSink* SyncMsgSink() { return this; }
  void OnSyncMsg(int32_t code, uint64_t a, uint64_t b) override;
  // The bundle's data of types 3 to 6, kept for the face the bundle drives the whiteboard
  // through; the last of each type.
  uint32_t SetBridgeData(uint32_t type, const uint8_t* data, uint32_t size);
  const std::vector<uint8_t>* BridgeData(uint32_t type) const;

 private:
  CAnnoWBControllerObserver* observer_ = nullptr;
  AnnoWBBridgeObject* proxy_ = nullptr;
  const AnnoWBBridgeClass* proxy_class_ = nullptr;
  const CAnnoAppSettings* settings_;
  CAnnoAppSettings* writable_settings_;  // null when the owner keeps its settings to itself
  uint32_t current_tool_type_ = 0;
  std::shared_ptr<CDCObj> selected_object_;
  std::shared_ptr<CDCUser> local_user_;
  std::string doc_id_;
  std::vector<uint32_t> recent_tools_;
  bool doc_loading_announced_ = false;
  uint32_t follow_state_ = kDCFollowNone;
  std::shared_ptr<const wbsdk::user::UserInfo_s> followed_user_;
  std::vector<CDCUser> users_;
  std::set<uint32_t> pending_roster_indices_;
  uint32_t pending_roster_value_ = 0;
  std::vector<uint32_t> shape_tool_types_;
  std::vector<uint32_t> line_tool_types_;
  std::map<uint32_t, std::vector<uint8_t>> bridge_data_;
  int handle_api_ = 0;  // stands for the handle face until the bundle's faces are here
};
