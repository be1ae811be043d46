// The utility framework's logger: lines "[Class::Method] text" written to one process-wide sink
// (stderr by default, warnings and errors only; or a file, or memory for tests and hosts).
// Text between "{E}" and "{/E}" is a value that must not reach a log: it is replaced by "***".
#pragma once

#include <cstdarg>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tkb {

enum class log_level : int { debug = 0, info = 1, warning = 2, error = 3 };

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
