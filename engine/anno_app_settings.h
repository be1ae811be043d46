// The application settings record: embedded in both applications, filled from the host's creation
// record, and read by every tool (flags, mode, sharer flag, user id and name, pointer interval).
#pragma once

#include <cstdint>
#include <string>

inline constexpr uint32_t kAnnoModeWhiteboard = 2;
inline constexpr uint32_t kNoUserId = 0xFFFFFFFF;

struct CAnnoAppSettings {
  uint32_t flags = 0;
  uint32_t second_flags = 0;
  uint32_t third_word = 0;
  uint32_t mode = 4;         // 0, 1, 3 annotation modes; 2 whiteboard
  uint8_t sharer = 1;        // the local user shares the screen
  uint32_t user_id = kNoUserId;
  std::wstring user_name;
  uint32_t host_value = 0xFFFFFFFF;
  uint16_t host_short = 0;
  uint32_t pointer_interval_ms = 100;
  float scale = 1.0f;
};

// The user name becomes name; without one it is "Sharer" for a sharer and "Attendee" otherwise.
void SetSessionUserName(CAnnoAppSettings& settings, const wchar_t* name);
