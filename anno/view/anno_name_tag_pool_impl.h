// The name-tag pool of one view: the users' display names and their tags by user id, the names
// asked of the view when missing, and the participant record's switch for the whole feature.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "anno/view/anno_name_tag.h"
#include "anno/view/anno_name_tag_pool.h"

struct CAnnoAppSettings;
class CAnnoCompositor;

// Name tags are switched on by bit 7 (0x80) of the second flags word in annotation modes 1 and 2,
// by bit 9 (0x200) of the first flags word in every other mode; off without a record.
bool AnnoNameTagsSwitchedOn(const CAnnoAppSettings* settings);

// Main thread only; nothing is locked.
class CAnnoNameTagPoolImpl final : public CAnnoNameTagPool {
 public:
  // None of the three is owned; each may be null (no names asked, no layers, tags off).
  CAnnoNameTagPoolImpl(CAnnoNameTagPoolObserver* observer, CAnnoCompositor* compositor,
                       const CAnnoAppSettings* settings);
  // Destroys every tag (and with it its layer).
  ~CAnnoNameTagPoolImpl() override;
  CAnnoNameTagPoolImpl(const CAnnoNameTagPoolImpl&) = delete;
  CAnnoNameTagPoolImpl& operator=(const CAnnoNameTagPoolImpl&) = delete;

  // Null while the switch is off. A user without a name is asked of the observer once per call;
  // still without one, null. Otherwise the tag, made hidden with its label on first request and
  // kept (also when no layer could be made for it).
  CAnnoNameTag* GetNameTag(uint32_t user_id) override;
  // Stores or replaces the name; a tag already drawn shows it from its next redraw. Always 0.
  uint32_t SetUserName(uint32_t user_id, const std::wstring& name) override;
  // Destroys every tag; the names stay.
  void Clear() override;

  CAnnoNameTagPoolObserver* Observer() const { return observer_; }
  bool IsSwitchedOn() const { return AnnoNameTagsSwitchedOn(settings_); }
  // The name a tag's label is redrawn with: the stored one, else the one the observer stores when
  // asked; empty while the switch is off or no name can be had.
  std::wstring NameForRedraw(uint32_t user_id);

 private:
  CAnnoNameTagImpl* FindTag(uint32_t user_id) const;
  const std::wstring* FindName(uint32_t user_id) const;
  // The stored name, asking the observer for it when there is none.
  const std::wstring* FindOrRequestName(uint32_t user_id);

  CAnnoNameTagPoolObserver* observer_;  // not owned; outlives the pool
  CAnnoCompositor* compositor_;         // not owned; outlives the pool
  const CAnnoAppSettings* settings_;    // not owned; read for the switch only
  std::map<uint32_t, std::wstring> user_names_;
  std::map<uint32_t, std::unique_ptr<CAnnoNameTagImpl>> tags_;
};
