// CAnnoNameTagPool: the local view's name tags of remote pointers, one per user, with the display
// names they show.
#pragma once

#include <cstdint>
#include <string>

class CAnnoNameTagPool {
 public:
  virtual ~CAnnoNameTagPool() = default;

  // Keeps the user's display name for that user's tag.
  virtual uint32_t SetUserName(uint32_t user_id, const std::wstring& name) = 0;
  // Drops every tag.
  virtual void Clear() = 0;

 protected:
  CAnnoNameTagPool() = default;
  CAnnoNameTagPool(const CAnnoNameTagPool&) = default;
  CAnnoNameTagPool& operator=(const CAnnoNameTagPool&) = default;
};
