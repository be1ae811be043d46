// Copying a participant's record into the front end's.
#include "whiteboard/controller/dc_user.h"

// Copies a participant's record field by field; the constructor sets the state word first, because
// CopyFrom only adds bit 0 to it and never clears a bit.
CDCUser::CDCUser(const wbsdk::user::UserInfo_s& info, uint32_t state) : state(state) {
  CopyFrom(info);
}

void CDCUser::CopyFrom(const wbsdk::user::UserInfo_s& info) {
  user_index = info.user_index;
  user_name = info.user_name;
  avatar = info.avatar;
  user_id = info.user_id;
  role = info.role;
  email = info.email;
  extra_1 = info.extra_1;
  extra_2 = info.extra_2;
  privilege_known = info.privilege_known;
  privileges = info.privileges;
  if ((info.extra_3 & 1u) != 0) state |= kDCUserStateFlag0;
}
