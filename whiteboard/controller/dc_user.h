// CDCUser: the whiteboard front end's copy of a participant's record, as the bundle's user list
// shows it, with a state word of its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "wbsdk/src/user/wb_user_client.h"

// State word bits.
inline constexpr uint32_t kDCUserStateFlag0 = 1u << 0;  // bit 0 of the record's third extra value
inline constexpr uint32_t kDCUserStateLocal = 4;        // the view's mark on the local user

// The bundle reads and fills these records itself, so the fields keep the participant record's
// order, with the state word where that record has its third extra value.
struct CDCUser {
  CDCUser() = default;
  // Every field of the record; the state word starts as given and gains bit 0 when bit 0 of the
  // record's third extra value is set.
  CDCUser(const wbsdk::user::UserInfo_s& info, uint32_t state = 0);

  // Every field of the record in turn. The state word is the front end's own: it only gains
  // bit 0 when the record's third extra value has it, and keeps whatever else it held.
  void CopyFrom(const wbsdk::user::UserInfo_s& info);

  uint32_t user_index = 0;
  std::string user_name;
  std::string avatar;
  std::string user_id;
  uint32_t role = 0;
  std::string email;
  uint32_t extra_1 = 0;
  uint64_t extra_2 = 0;
  bool privilege_known = false;
  std::array<uint32_t, 7> privileges{};
  uint32_t state = 0;
};
