// The utility framework's logger: lines "[Class::Method] text" written to one process-wide sink
// (stderr by default, warnings and errors only; or a file, or memory for tests and hosts).
// Text between "{E}" and "{/E}" is a value that must not reach a log: it is replaced by "***".
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tkb {

enum class log_level : int { debug = 0, info = 1, warning = 2, error = 3 };

// A warning or error repeated in a flood (hostile received bytes can cause one per PDU) is shown
// kLogRepeatBurst times; the rest of its kind are counted, and one line with the count follows
// every kLogRepeatIntervalMs while they go on. The count is written before the next line logged
// once it is due, or when the sink changes. A kind is the format of a logf call (its call site)
// or the text of a log call, with the logger's name and the level; a kind that stays quiet for
// an interval starts afresh. Time is the port clock's. Debug and info lines are never held back.
inline constexpr int kLogRepeatBurst = 5;
inline constexpr int64_t kLogRepeatIntervalMs = 5000;

struct log_line {
  std::string logger;  // the registered logger's name, "ANNO" for the engine
  log_level level;
  std::string text;    // already masked
};

class log_sink {
 public:
  virtual ~log_sink() = default;
  virtual void write(const log_line& line) = 0;
};

// Keeps every line in memory; thread-safe.
class memory_log_sink : public log_sink {
 public:
  void write(const log_line& line) override;
  std::vector<log_line> lines() const;
  // Lines joined with '\n', each as "LEVEL logger text".
  std::string text() const;
  bool contains(std::string_view fragment) const;
  void clear();
  // text() and clear() in one step, so that no line written in between is lost.
  std::string take_text();

 private:
  mutable std::mutex mutex_;
  std::vector<log_line> lines_;
};

std::shared_ptr<log_sink> make_stderr_log_sink();
// Appends to the file at path; nullptr when it cannot be opened.
std::shared_ptr<log_sink> make_file_log_sink(const std::string& path);

// Replaces the process-wide sink; lines below min_level are dropped. A null sink drops everything.
void set_log_sink(std::shared_ptr<log_sink> sink, log_level min_level);
// Whether repeated warnings and errors are held back (see kLogRepeatBurst); on by default.
// Switching it off writes the counts still held first. The test fixture switches it off so that
// a test sees every line; tests of the limit switch it back on.
void limit_log_repeats(bool on);
// Back to the default: stderr, warnings and errors.
void reset_log_sink();
// The sink lines go to now (null when everything is dropped).
std::shared_ptr<log_sink> current_log_sink();

// Replaces every "{E}...{/E}" with "***"; an unterminated "{E}" masks the rest of the text.
std::string mask_log_text(std::string_view text);

void log(const char* logger, log_level level, std::string_view text);
void logf(const char* logger, log_level level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void vlogf(const char* logger, log_level level, const char* format, va_list args);

}  // namespace tkb
