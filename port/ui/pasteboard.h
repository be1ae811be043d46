// The pasteboard of the headless window server: named types with string data, a change count
// that grows with each new set of contents, and the process-wide general pasteboard.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace port::ui {

// The type name of plain text, as the platform names it.
inline constexpr char kStringPboardType[] = "NSStringPboardType";

// Strings are kept as UTF-8 and may hold any code point, those outside the Basic Multilingual
// Plane too; text that is not valid UTF-8 is refused. Thread-safe.
//
// Writing follows the platform: declare_types names what the new contents will hold (set_string
// for any other type is refused), while after clear_contents any type may be written and is
// added to the types. A fresh pasteboard refuses writes until one of the two was called.
class Pasteboard {
 public:
  Pasteboard() = default;
  Pasteboard(const Pasteboard&) = delete;
  Pasteboard& operator=(const Pasteboard&) = delete;

  // The one general pasteboard (copy and paste).
  static Pasteboard& general();

  // Starts new contents holding `types` (duplicates kept once), owned by `owner` (not owned, may
  // be null; kept only to be read back). Returns the new change count.
  long declare_types(const std::vector<std::string>& types, const void* owner);
  // Starts new, empty contents to which any type may be written. Returns the new change count.
  long clear_contents();
  // Sets the string for a type of the current contents. False (logged) for an empty type name,
  // invalid UTF-8, or a type that was not declared.
  bool set_string(std::string_view utf8, std::string_view type);
  // The string for `type`; none when the contents hold no string of that type.
  std::optional<std::string> string_for_type(std::string_view type) const;

  // The types of the current contents, in declaration order.
  std::vector<std::string> types() const;
  long change_count() const;
  const void* owner() const;

  // Back to a fresh pasteboard with change count 0 (tests).
  void reset();

 private:
  mutable std::mutex mutex_;
  long change_count_ = 0;
  bool any_type_writable_ = false;
  const void* owner_ = nullptr;
  std::vector<std::string> types_;
  std::vector<std::pair<std::string, std::string>> strings_;  // type, UTF-8 text
};

}  // namespace port::ui
