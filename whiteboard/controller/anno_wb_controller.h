// CAnnoWBController: the whiteboard front end's face towards the host's whiteboard bundle. It
// keeps the bundle's proxy, the users the bundle shows, the follow state and the selected object,
// reports the view's state to the bundle's objects, and posts the bundle's wishes to its observer
// (the view) as controller events.
//
// The bundle calls it through its three faces (anno_wb_controller_faces.h); the application and
// the view call the rest: the proxy, the records, the reports and the tool lists.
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

#include "engine/anno_app_base.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_geometry_types.h"
#include "platform/mac/anno_wb_bridge_proxy.h"
#include "whiteboard/app/dc_app_async_request_transaction.h"
#include "whiteboard/app/dc_app_sync_msg_registry.h"
#include "whiteboard/controller/anno_wb_controller_faces.h"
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

// How many shape tools the recent-tools list keeps.
inline constexpr size_t kRecentToolsCapacity = 12;

class CAnnoWBController : public IAnnoToolPageAPI,
                          public IAnnoUserPermissionAPI,
                          public IAnnoWBHandleAPI,
                          public CDCSyncMsgSink {
 public:
  // settings: the owner's session record (read, and session flag bit 0 written), outlives it.
  explicit CAnnoWBController(CAnnoAppSettings* settings);
  // An owner whose settings are not the controller's to write (the classic view): read only;
  // SetBridgeFlag leaves the session flags as they are.
  explicit CAnnoWBController(const CAnnoAppSettings& settings);
  // The proxy goes back to the bundle and the sink leaves the sync-message registry.
  ~CAnnoWBController() override;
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
  void* HandleApi() { return static_cast<IAnnoWBHandleAPI*>(this); }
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
  uint32_t SetBridgeOption(uint32_t type, const AnnoWBBridgeOptionRecord* record) override;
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
  uint32_t GetUsers(std::vector<CDCUser>* list, uint32_t* value) override;
  // The local user into me, the other roster users into list (emptied first), value 1 before
  // the observer may change it. 0 when the roster came back.
  uint32_t GetMeAndOthers(CDCUser* me, std::vector<CDCUser>* list, uint32_t* value) override;
  // The local user when it has that index, else the observer's roster record.
  uint32_t GetUserInfo(uint32_t user_index, CDCUser* user) override;
  uint32_t GetMyUserInfo(CDCUser* user) override;
  uint32_t GetFollowState(uint32_t* state) override;
  uint32_t GetFollowedUser(CDCUser* user) override;
  // The caller's list becomes a copy of the user list. 0.
  uint32_t GetUserList(std::vector<CDCUser>* list) override;
  // In the whiteboard's mode, with session flag bit 3, every right but bit 2 (all with bit 4
  // too); otherwise the mask is untouched. 0; 1 without observer.
  uint32_t GetPermissionMask(uint32_t* mask) override;

  // Passed on to the observer (host events 781 and 783, the reserved operation, a cached
  // answer of a key request, document attribute 62): its result, 1 without it.
  uint32_t PostHostEvent781(uint32_t value) override;
  uint32_t ForwardReserved(uint64_t a, uint64_t b) override;
  uint32_t PostHostEvent783() override;
  uint32_t GetCachedAnswer(const std::string* key, std::wstring* answer) override;
  uint32_t GetDocFlag62(bool* value) override;
  // Follow-session steps, controller events 30 to 34: ask to follow a user, stop following,
  // stop leading, answer a user, answer with a flag. The observer's result, 1 without it.
  uint32_t RequestSession(uint32_t user_index) override;
  uint32_t StopFollowing() override;
  uint32_t StopLeading() override;
  uint32_t RespondToUser(uint32_t user_index) override;
  uint32_t RespondWithFlag(uint8_t flag) override;

  // Host requests: controller event 23 with the request kind and its record (first word 0, the
  // host's layout, valid for the call); the observer's result, 1 without it (nothing built).
  // Every kind but 1 and 9 carries the document id.
  uint32_t Request1(const std::string* key, const std::string* text) override;
  uint32_t Request2(const DCAsyncRequestItems* items) override;
  uint32_t Request3() override;
  uint32_t Request3Again() override { return Request3(); }
  uint32_t Request4(const DCAsyncRequestItems* items) override;
  uint32_t Request5(const DCAsyncRequestItems* items) override;
  uint32_t Request6(uint32_t value_a, uint32_t value_b) override;
  uint32_t Request9(const std::string* text) override;
  uint32_t Request10(const std::wstring* text) override;

  // ==== end of users, follow state and host requests ====

  // ==== IAnnoToolPageAPI: tools, pages and view commands (anno_wb_controller_tools.cpp) ====
  // Event 3; a shape tool also goes to the front of the recent tools (held to the capacity).
  uint32_t SetTool(uint32_t tool_type) override;
  // Event 4, group 5, for each pen: width half the pen's base, the base, twice it for levels 0
  // to 2 (bases 2 and 8), 0 for any other level. Results OR-ed.
  uint32_t SetPenSize(uint32_t size_level) override;
  // Event 4 for the family of the current tool type (the one last reported to the toolbar) with
  // the colour's red and blue exchanged; 0 and nothing for a type of no family.
  uint32_t SetToolColor(uint32_t colour) override;
  uint32_t Undo() override;
  uint32_t Redo() override;
  uint32_t AddPage() override;
  uint32_t RemovePage(uint64_t page) override;
  uint32_t GotoPage(uint64_t page) override;
  uint32_t GetPageIds(std::vector<uint64_t>* page_ids) override;
  uint32_t GetPageStates(std::vector<DCPageState>* states) override;
  // 0 (not 1) without observer.
  uint32_t GetPageState(uint64_t page_id) override;
  uint32_t RenderPageByIndex(uint32_t index, uint64_t* page_id, uint32_t* colour,
                             uint64_t value) override;
  uint32_t RenderPageById(uint64_t page_id, uint32_t* colour, uint64_t value) override;
  uint32_t RequestPage(uint64_t page_id) override;
  uint32_t ScaleUp() override;
  uint32_t ScaleDown() override;
  uint32_t ResetView() override;
  uint32_t CopySelection() override;
  uint32_t PasteSelection() override;
  uint32_t DuplicateSelection() override;
  uint32_t DeleteSelection() override;
  uint32_t BringForward() override;
  uint32_t BringToFront() override;
  uint32_t SendBackward() override;
  uint32_t SendToBack() override;
  uint32_t GroupSelection() override;
  uint32_t UngroupSelection() override;
  // ==== end of tools, pages and view commands ====

  // ==== IAnnoToolPageAPI: the selected object's format (anno_wb_controller_selection.cpp) ====
  // Each changes the selected object (1 and nothing when there is none or it is of another kind),
  // then posts event 0 and the tool formats that keep the tools of its family in step; the
  // results are OR-ed, a missing observer counting 1 (the change stays).
  uint32_t SetSelectionColor(uint32_t colour) override;
  uint32_t SetSelectionPenSize(uint32_t size_level) override;
  uint32_t SetSelectionPenColor(uint32_t colour) override;
  uint32_t SetSelectionFillLevel(uint32_t level) override;
  uint32_t SetSelectionShapeColor(uint32_t colour) override;
  uint32_t SetSelectionShapeLineColor(uint32_t colour) override;
  uint32_t SetSelectionShapeFill(uint32_t colour, uint32_t alpha) override;
  uint32_t SetSelectionLineWidth(uint32_t level) override;
  uint32_t SetSelectionLineColor(uint32_t colour) override;
  uint32_t SetSelectionLineDash(uint32_t value) override;
  uint32_t SetSelectionLineStart(uint32_t value) override;
  uint32_t SetSelectionLineEnd(uint32_t value) override;
  uint32_t SetSelectionLineType(uint32_t value) override;
  uint32_t SetSelectionNoteColor(uint32_t colour) override;
  // ==== end of the selected object's format ====

  // ==== IAnnoToolPageAPI: text styles, and the sync messages (anno_wb_controller_text_style.cpp)
  uint32_t SetTextBold(uint32_t value) override;
  uint32_t SetTextItalic(uint32_t value) override;
  uint32_t SetTextUnderline(uint32_t value) override;
  uint32_t SetTextAlignment(uint32_t value) override;
  uint32_t SetTextFontSize(int32_t value) override;
  uint32_t SetTextColor(uint32_t colour) override;
  uint32_t SetTextBoldAgain(uint32_t value) override { return SetTextBold(value); }
  uint32_t SetTextItalicAgain(uint32_t value) override { return SetTextItalic(value); }
  uint32_t SetTextUnderlineAgain(uint32_t value) override { return SetTextUnderline(value); }
  uint32_t SetTextAlignmentAgain(uint32_t value) override { return SetTextAlignment(value); }
  uint32_t SetTextFontSizeAgain(int32_t value) override { return SetTextFontSize(value); }
  uint32_t SetTextStyle(uint32_t style_kind, uint32_t value_type, uint64_t value) override;
  void GetTextStyle(uint32_t selector, AnnoWBTextStyleRecord** record) override;
  // One text style change of the selected text-bearing object: to the live editor while its text
  // is being edited, else to its stored text. Nothing without selection, observer or text.
  void ApplyTextStyle(uint32_t style_kind, uint64_t value);
  // The controller's receiver of the document's sync messages (codes 3 and 5).
  CDCSyncMsgSink* SyncMsgSink() { return this; }
  void OnSyncMsg(int32_t code, uint64_t a, uint64_t b) override;
  // ==== end of text styles ====

  // ==== IAnnoWBHandleAPI (anno_wb_controller_handle.cpp) ====
  uint32_t GetCanvasInfo(tagAnnoRect* frame, CAnnoCanvasView** canvas_view) override;
  uint32_t SetDocumentAttr10(const std::wstring* text) override;
  uint32_t GetSessionFlag2(bool* flag) override;
  uint32_t GetModeFlag(bool* flag) override;
  uint32_t SaveDocument(uint32_t save_type) override;
  uint32_t QuerySave(uint32_t save_type, uint64_t value) override;
  uint32_t GetBridgeFlag(bool* flag) override;
  uint32_t NotifyHostEvent786() override;
  uint32_t ForwardToHost(uint64_t value) override;
  uint32_t SetReceivePaused(uint32_t flag) override;
  IAnnoUserPermissionAPI* GetUserPermissionAPI() override { return this; }
  IAnnoToolPageAPI* GetToolPageAPI() override { return this; }
  void* GetReserved() override { return nullptr; }
  uint32_t GetSessionFlag5(bool* flag) override;
  uint32_t ShowIndicators(uint8_t flag) override;
  uint32_t GetShowIndicators(bool* flag) override;
  void GetRecentTools(std::vector<uint32_t>* tools) override;
  // ==== end of the handle face ====

  // ---- Tool lists ----
  // The tool types of the pens, of the shape list and of the line list, in list order.
  const std::vector<uint32_t>& PenToolTypes() const { return pen_tool_types_; }
  const std::vector<uint32_t>& ShapeToolTypes() const { return shape_tool_types_; }
  const std::vector<uint32_t>& LineToolTypes() const { return line_tool_types_; }
  // Most recent first. The application replaces the list as a whole (its order kept).
  const std::vector<uint32_t>& RecentTools() const { return recent_tools_; }
  void SetRecentTools(std::vector<uint32_t> tools) { recent_tools_ = std::move(tools); }

  // ---- The bundle's data ----
  // The bundle's data of types 3 to 6, kept for the face the bundle drives the whiteboard
  // through; the last of each type.
  uint32_t SetBridgeData(uint32_t type, const uint8_t* data, uint32_t size);
  const std::vector<uint8_t>* BridgeData(uint32_t type) const;

 private:
  // ---- Tool format posts (anno_wb_controller_tool_formats.cpp) ----
  // Event 4 for one tool type with a record holding only the group's fields (sizes as every
  // tool format has them, the rest zero). Colours are the tool formats' 0x00BBGGRR. 1 without
  // observer.
  uint32_t PostToolFormat(uint32_t tool_type, AnnoToolFormatGroup group,
                          const tagAnnoToolFormat& fields);
  // The colour posts: the font colour (group 2) for the text tool, else the line and fill
  // colour (group 1).
  uint32_t PostToolColour(uint32_t tool_type, uint32_t bgr);
  uint32_t PostToolWidth(uint32_t tool_type, uint32_t width);
  // Group 4: fill alpha alpha / 255, fill kind 1 unless the alpha is 0.
  uint32_t PostToolFillAlpha(uint32_t tool_type, uint32_t alpha);
  uint32_t PostToolLineColour(uint32_t tool_type, uint32_t bgr);
  // Group 7; the font colour (group 2) for the text tool.
  uint32_t PostToolFillColour(uint32_t tool_type, uint32_t bgr);
  // One post per type of the list, results OR-ed.
  template <typename Post>
  uint32_t PostForEach(const std::vector<uint32_t>& tool_types, Post post) {
    uint32_t result = 0;
    for (uint32_t type : tool_types) result |= post(type);
    return result;
  }
  // Event `code` with the record; 1 without observer.
  uint32_t PostEvent(uint32_t code, uint64_t a = 0, uint64_t b = 0);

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
  std::vector<uint32_t> pen_tool_types_;
  std::vector<uint32_t> shape_tool_types_;
  std::vector<uint32_t> line_tool_types_;
  std::map<uint32_t, std::vector<uint8_t>> bridge_data_;

  // ---- selection helper's own ----
  // The selected object when it is of that kind (WBObjType), else null.
  CDCObj* SelectedOfKind(uint32_t kind) const;
  // Event 0 with the selected-object field's address: the view closes the change's undo step.
  uint32_t PostSelectionChanged();
  // ---- end of the selection helper's own ----
};
