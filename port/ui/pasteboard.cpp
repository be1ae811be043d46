// The pasteboard: declared types, strings per type, the change count, under one mutex.
#include "port/ui/pasteboard.h"

#include <algorithm>

#include "port/tkb/logger.h"
#include "port/ui/utf8.h"

namespace port::ui {
namespace {

// Holds one set of typed strings at a time. declare_types or clear_contents starts a new set, and
// any_type_writable_ records which of the two rules set_string must then follow. Starting a set
// raises the change count, while writing a string into it leaves the count alone. Readers take the
// same lock and get copies of the text and types.
void refuse(const char* reason) {
  tkb::logf("PORT", tkb::log_level::warning, "[Pasteboard::set_string] %s", reason);
}

}  // namespace

Pasteboard& Pasteboard::general() {
  static auto* pasteboard = new Pasteboard;  // leaked: may be used during exit handlers
  return *pasteboard;
}

long Pasteboard::declare_types(const std::vector<std::string>& types, const void* owner) {
  std::lock_guard<std::mutex> lock(mutex_);
  types_.clear();
  for (const std::string& type : types) {
    // Keeps the first occurrence and its place: {"a", "b", "a"} is stored as {"a", "b"}.
    if (std::find(types_.begin(), types_.end(), type) == types_.end()) types_.push_back(type);
  }
  // string_for_type looks only in strings_, so text left here would still be found under a type
  // the new contents never declared.
  strings_.clear();
  owner_ = owner;
  any_type_writable_ = false;
  return ++change_count_;
}

long Pasteboard::clear_contents() {
  std::lock_guard<std::mutex> lock(mutex_);
  types_.clear();
  strings_.clear();
  owner_ = nullptr;
  any_type_writable_ = true;
  return ++change_count_;
}

bool Pasteboard::set_string(std::string_view utf8, std::string_view type) {
  if (type.empty()) {
    refuse("no type");
    return false;
  }
  if (!is_valid_utf8(utf8)) {
    refuse("refused text that is not valid UTF-8");
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  const bool declared = std::find(types_.begin(), types_.end(), type) != types_.end();
  if (!declared && !any_type_writable_) {
    refuse("the type was not declared");
    return false;
  }
  // Reached only after clear_contents, so the types then stand in the order of their first write.
  if (!declared) types_.emplace_back(type);
  auto it = std::find_if(strings_.begin(), strings_.end(),
                         [type](const auto& entry) { return entry.first == type; });
  if (it != strings_.end()) {
    it->second.assign(utf8);
  } else {
    strings_.emplace_back(std::string(type), std::string(utf8));
  }
  return true;
}

std::optional<std::string> Pasteboard::string_for_type(std::string_view type) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // A type that was declared but never written has no entry here and gives none, not an empty
  // string.
  for (const auto& [held_type, text] : strings_) {
    if (held_type == type) return text;
  }
  return std::nullopt;
}

std::vector<std::string> Pasteboard::types() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return types_;
}

long Pasteboard::change_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return change_count_;
}

const void* Pasteboard::owner() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return owner_;
}

// Unlike clear_contents, this closes writing until new contents are started, and change counts
// handed out earlier can come up again.
void Pasteboard::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  change_count_ = 0;
  any_type_writable_ = false;
  owner_ = nullptr;
  types_.clear();
  strings_.clear();
}

}  // namespace port::ui
