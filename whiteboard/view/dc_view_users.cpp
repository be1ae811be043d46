// The participants as the view hands them to the bundle: the local user, users joining, leaving
// and changing, the results of the host's asynchronous requests, and the end of a document's
// loading.
#include "whiteboard/view/dc_view.h"

#include <algorithm>

#include "engine/anno_log.h"
#include "wbsdk/src/util/wb_thread_check.h"

namespace {

// Session flag bit 3 lets privileged users of the whiteboard session manage it.
constexpr uint32_t kSessionFlagManage = 1u << 3;
// Roles below this one are privileged.
constexpr uint32_t kFirstUnprivilegedRole = 3;
// Bit 3 of the third privilege value.
constexpr size_t kFlag3Privilege = 2;
constexpr uint32_t kFlag3Bit = 1u << 3;

// A list of texts in the host's layout, as the text-list result hands it to the bundle.
struct DCBridgeTextList {
  // Borrowed, not owned: it points into a vector that the caller keeps alive during the bridge
  // call, and is null when count is 0.
  const tagAnnoText* texts;
  uint64_t count;
};

// Builds one host text per string, in the same order. Each entry points into its source string
// instead of owning a copy, so the strings must outlive the result; the loop variable is a
// reference for that reason, since a copy would leave the entries dangling.
std::vector<tagAnnoText> HostTexts(const std::vector<std::string>& texts) {
  std::vector<tagAnnoText> host;
  host.reserve(texts.size());
  for (const std::string& text : texts) host.push_back(DCHostText(text));
  return host;
}

// Maps a request kind to the operation that carries its list. 0 stands for a kind without a list,
// and the caller drops such a result, so a new list kind needs its case here.
uint32_t ListResultOp(DCAsyncRequestKind which) {
  switch (which) {
    case kDCAsyncListRequest:
      return kWBUsersListResult;
    case kDCAsyncSecondListRequest:
      return kWBUsersSecondListResult;
    case kDCAsyncThirdListRequest:
      return kWBUsersThirdListResult;
    default:
      return 0;
  }
}

}  // namespace

void CDCView::SetLocalUser(const wbsdk::user::UserInfo_s& user) {
  WB_ASSERT_WHITEBOARD_THREAD();
  controller_.SetLocalUser(std::make_shared<CDCUser>(user, kDCUserStateLocal));
  AnnoWBBridgeObject* users = controller_.BridgePart(AnnoWBBridgePart::kUsers);
  AnnoWBBridgeObject* option = controller_.BridgePart(AnnoWBBridgePart::kOption);
  if (users != nullptr && option != nullptr) {
    // All three conditions must hold. In whiteboard mode with a third_word of 10 (bits 1 and 3),
    // role 2 gives true and role 3 gives false.
    const bool manages = settings_.mode == kAnnoModeWhiteboard &&
                         (settings_.third_word & kSessionFlagManage) != 0 &&
                         user.role < kFirstUnprivilegedRole;
    // Sent for a false answer too, as {0, 0}, so a change of local user also withdraws what an
    // earlier one was granted.
    AnnoWBBridgeCall(option, kWBOptionA, {manages ? 1u : 0u, manages ? 1u : 0u});
    AnnoWBBridgeCall(users, kWBUsersLocalUserSet);
  }
  std::set<uint32_t>& pending = controller_.PendingRosterIndices();
  // Without the users object the indices stay: they are the bundle's, and nothing else reads them.
  if (pending.empty() || users == nullptr) return;
  // Replays the indices held back until the users object was there; they all go out with the one
  // pending value.
  for (uint32_t index : pending) {
    AnnoWBBridgeCall(users, kWBUsersRosterAdded, {index, controller_.PendingRosterValue()});
  }
  // A reference to the controller's own set, so this empties it there. Without the clearing, the
  // next SetLocalUser would announce the same indices again.
  pending.clear();
  controller_.SetPendingRosterValue(0);
}

// Appends without looking for an index already present. The list is extended before the bundle is
// told, as the notice itself carries no users.
void CDCView::OnUsersAdded(const std::vector<wbsdk::user::UserRecord>& users) {
  WB_ASSERT_WHITEBOARD_THREAD();
  for (const wbsdk::user::UserRecord& user : users) {
    if (user != nullptr) controller_.Users().emplace_back(*user);
  }
  AnnoWBBridgeCall(controller_.BridgePart(AnnoWBBridgePart::kUsers), kWBUsersAdded);
  // A leader's viewport reaches the newcomers; the step sends nothing unless leading.
  viewport_merge_->SetPending();
}

void CDCView::OnUsersRemoved(const std::vector<uint32_t>& user_indexes) {
  WB_ASSERT_WHITEBOARD_THREAD();
  std::vector<CDCUser>& list = controller_.Users();
  // Matches by user_index alone, so entries sharing an index go together, and an index not in the
  // list is ignored.
  std::erase_if(list, [&](const CDCUser& user) {
    return std::find(user_indexes.begin(), user_indexes.end(), user.user_index) !=
           user_indexes.end();
  });
  AnnoWBBridgeCall(controller_.BridgePart(AnnoWBBridgePart::kUsers), kWBUsersRemoved);
}

void CDCView::OnUsersChanged(const std::vector<wbsdk::user::UserRecord>& users) {
  WB_ASSERT_WHITEBOARD_THREAD();
  const std::shared_ptr<CDCUser>& local = controller_.LocalUser();
  std::vector<CDCUser> changed;
  for (const wbsdk::user::UserRecord& user : users) {
    if (user == nullptr) continue;
    // The local user is left out here. With local index 7, records for 4, null and 7 leave one
    // entry, 4; a record for 7 alone sends nothing. While no local user is set, nobody is
    // filtered.
    if (local != nullptr && user->user_index == local->user_index) continue;
    changed.emplace_back(*user);
  }
  if (changed.empty()) return;
  // Unlike joins and removals, the changed users travel in the call, as address and count. The
  // array is a local and is gone once this method returns.
  AnnoWBBridgeCall(controller_.BridgePart(AnnoWBBridgePart::kUsers), kWBUsersChanged,
                   {AnnoWBBridgeWord(changed.data()), changed.size()});
}

uint32_t CDCView::EndDocLoading(uint32_t value) {
  WB_ASSERT_WHITEBOARD_THREAD();
  // Cleared before the bundle is looked up, so the flag is down even when the method returns 1.
  controller_.ClearDocLoadingAnnounced();
  AnnoWBBridgeObject* main = controller_.BridgePart(AnnoWBBridgePart::kMain);
  if (main == nullptr) return 1;
  AnnoWBBridgeCall(main, kWBMainDocLoading, {0, value});
  return 0;
}

// The results' texts go to the bundle in the host's own layouts; they point into the view's
// arguments, which outlive the call.

void CDCView::ForwardAsyncResult(uint32_t code, const std::wstring& value,
                                 const std::string& key) {
  WB_ASSERT_WHITEBOARD_THREAD();
  // The bridge takes addresses, so both host texts are named locals that last until the call
  // returns.
  const tagAnnoWideText host_value{value.data(), value.size(), 0};
  const tagAnnoText host_key = DCHostText(key);
  AnnoWBBridgeCall(controller_.BridgePart(AnnoWBBridgePart::kUsers), kWBUsersKeyResult,
                   {code, AnnoWBBridgeWord(&host_value), AnnoWBBridgeWord(&host_key)});
}

void CDCView::ForwardAsyncResult(DCAsyncRequestKind which, uint32_t code,
                                 const DCAsyncRequestItems& list) {
  WB_ASSERT_WHITEBOARD_THREAD();
  // Settled before any conversion, so a kind without a list costs only the warning.
  const uint32_t op = ListResultOp(which);
  if (op == 0) {
    ANNO_LOG_WARNING("[CDCView::ForwardAsyncResult] request kind %u carries no list",
                     static_cast<unsigned>(which));
    return;
  }
  // host_list points into this vector, which must therefore stay in scope through the call. An
  // empty list still goes out, as null with count 0, so the bundle gets the code either way.
  const std::vector<tagAnnoRequestItem> items = DCHostRequestItems(list);
  const tagAnnoRequestItemList host_list{items.empty() ? nullptr : items.data(), items.size()};
  AnnoWBBridgeCall(controller_.BridgePart(AnnoWBBridgePart::kUsers), op,
                   {code, AnnoWBBridgeWord(&host_list)});
}

void CDCView::ForwardAsyncResult(uint32_t code, const std::string& text, uint32_t value_a,
                                 uint32_t value_b) {
  WB_ASSERT_WHITEBOARD_THREAD();
  const tagAnnoText host_text = DCHostText(text);
  AnnoWBBridgeCall(controller_.BridgePart(AnnoWBBridgePart::kUsers), kWBUsersPairResult,
                   {code, AnnoWBBridgeWord(&host_text), value_a, value_b});
}

void CDCView::ForwardAsyncResult(uint32_t code, const std::string& text,
                                 const std::vector<std::string>& texts) {
  WB_ASSERT_WHITEBOARD_THREAD();
  const tagAnnoText host_text = DCHostText(text);
  // Two levels of borrowing: list points at host_texts, whose entries point into texts. Both
  // locals have to outlive the call.
  const std::vector<tagAnnoText> host_texts = HostTexts(texts);
  const DCBridgeTextList list{host_texts.empty() ? nullptr : host_texts.data(), host_texts.size()};
  AnnoWBBridgeCall(controller_.BridgePart(AnnoWBBridgePart::kUsers), kWBUsersTextListResult,
                   {code, AnnoWBBridgeWord(&host_text), AnnoWBBridgeWord(&list)});
}

void CDCView::ForwardAsyncResult(uint32_t code) {
  WB_ASSERT_WHITEBOARD_THREAD();
  AnnoWBBridgeCall(controller_.BridgePart(AnnoWBBridgePart::kUsers), kWBUsersPlainResult, {code});
}

// False as long as no local user is set. A third privilege value of 12 (8 + 4) gives true, 7 gives
// false.
bool CDCView::IsLocalUserFlag3Set() {
  const std::shared_ptr<CDCUser>& local = controller_.LocalUser();
  return local != nullptr && (local->privileges[kFlag3Privilege] & kFlag3Bit) != 0;
}

// 0 also stands for no local user, so callers cannot tell that from a user whose index is 0.
uint32_t CDCView::GetLocalUserIndex() {
  const std::shared_ptr<CDCUser>& local = controller_.LocalUser();
  return local != nullptr ? local->user_index : 0;
}
