// Default display names of the session's local user.
#include "engine/anno_app_settings.h"

void SetSessionUserName(CAnnoAppSettings& settings, const wchar_t* name) {
  if (name != nullptr) {
    settings.user_name = name;
    return;
  }
  settings.user_name = settings.sharer ? L"Sharer" : L"Attendee";
}
