// PENDING: users, asynchronous results, loading end (owner: tools and users).
#include "whiteboard/view/dc_view.h"

void CDCView::SetLocalUser(const wbsdk::user::UserInfo_s& user) {
  controller_.SetLocalUser(std::make_shared<CDCUser>(user, kDCUserStateLocal));
}
void CDCView::OnUsersAdded(const std::vector<wbsdk::user::UserRecord>&) {}
void CDCView::OnUsersRemoved(const std::vector<uint32_t>&) {}
void CDCView::OnUsersChanged(const std::vector<wbsdk::user::UserRecord>&) {}
uint32_t CDCView::EndDocLoading(uint32_t) { return 0; }
void CDCView::ForwardAsyncResult(uint32_t, const std::wstring&, const std::string&) {}
void CDCView::ForwardAsyncResult(DCAsyncRequestKind, uint32_t, const DCAsyncRequestItems&) {}
void CDCView::ForwardAsyncResult(uint32_t, const std::string&, uint32_t, uint32_t) {}
void CDCView::ForwardAsyncResult(uint32_t, const std::string&, const std::vector<std::string>&) {}
void CDCView::ForwardAsyncResult(uint32_t) {}
bool CDCView::IsLocalUserFlag3Set() { return false; }
uint32_t CDCView::GetLocalUserIndex() { return 0; }
