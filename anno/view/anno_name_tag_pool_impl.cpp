// The name-tag pool: the feature switch, the name lookup that asks the view for missing names,
// making tags on first request, and their teardown.
#include "anno/view/anno_name_tag_pool_impl.h"

#include <utility>

#include "engine/anno_app_settings.h"
#include "engine/anno_log.h"

namespace {

// The annotation modes whose switch lives in the second flags word.
constexpr uint32_t kAnnoModeOne = 1;
constexpr uint32_t kNameTagsInSecondFlags = 0x80;
constexpr uint32_t kNameTagsInFirstFlags = 0x200;

constexpr uint32_t kHandled = 0;

}  // namespace

bool AnnoNameTagsSwitchedOn(const CAnnoAppSettings* settings) {
  if (settings == nullptr) return false;
  if (settings->mode == kAnnoModeOne || settings->mode == kAnnoModeWhiteboard) {
    return (settings->second_flags & kNameTagsInSecondFlags) != 0;
  }
  return (settings->flags & kNameTagsInFirstFlags) != 0;
}

CAnnoNameTagPoolImpl::CAnnoNameTagPoolImpl(CAnnoNameTagPoolObserver* observer,
                                           CAnnoCompositor* compositor,
                                           const CAnnoAppSettings* settings)
    : observer_(observer), compositor_(compositor), settings_(settings) {}

CAnnoNameTagPoolImpl::~CAnnoNameTagPoolImpl() { Clear(); }

void CAnnoNameTagPoolImpl::Clear() {
  // Moved out first, so that a tag being destroyed never finds itself in the map.
  std::map<uint32_t, std::unique_ptr<CAnnoNameTagImpl>> tags = std::move(tags_);
  tags_.clear();
}

CAnnoNameTagImpl* CAnnoNameTagPoolImpl::FindTag(uint32_t user_id) const {
  const auto it = tags_.find(user_id);
  return it != tags_.end() ? it->second.get() : nullptr;
}

const std::wstring* CAnnoNameTagPoolImpl::FindName(uint32_t user_id) const {
  const auto it = user_names_.find(user_id);
  return it != user_names_.end() ? &it->second : nullptr;
}

const std::wstring* CAnnoNameTagPoolImpl::FindOrRequestName(uint32_t user_id) {
  if (const std::wstring* name = FindName(user_id)) return name;
  if (observer_ == nullptr || observer_->RequestUserName(user_id) != kHandled) return nullptr;
  // A handled request has stored the name by now, if it could be had at all.
  return FindName(user_id);
}

CAnnoNameTag* CAnnoNameTagPoolImpl::GetNameTag(uint32_t user_id) {
  if (!IsSwitchedOn()) return nullptr;
  if (CAnnoNameTagImpl* tag = FindTag(user_id)) return tag;
  const std::wstring* name = FindOrRequestName(user_id);
  if (name == nullptr) {
    ANNO_LOG_INFO("[CAnnoNameTagPool::GetNameTag] no name for user %u; no tag", user_id);
    return nullptr;
  }
  // The observer may have asked for the tag itself while it answered.
  if (CAnnoNameTagImpl* tag = FindTag(user_id)) return tag;
  const std::wstring label = *name;
  auto tag = std::make_unique<CAnnoNameTagImpl>(this, compositor_, user_id);
  tag->CreateLayer(label);  // a tag without layer is kept too: its operations answer 1
  return tags_.emplace(user_id, std::move(tag)).first->second.get();
}

uint32_t CAnnoNameTagPoolImpl::SetUserName(uint32_t user_id, const std::wstring& name) {
  user_names_[user_id] = name;
  return 0;
}

std::wstring CAnnoNameTagPoolImpl::NameForRedraw(uint32_t user_id) {
  if (!IsSwitchedOn()) return {};
  const std::wstring* name = FindOrRequestName(user_id);
  return name != nullptr ? *name : std::wstring();
}
