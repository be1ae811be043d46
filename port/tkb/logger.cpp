// The utility framework's logger: one process-wide sink behind a mutex, the stderr, file and
// memory sinks, the "{E}...{/E}" masking and printf-style formatting of any length.
#include "port/tkb/logger.h"

#include <cstdio>
#include <ctime>
#include <utility>

#include "port/rt/clock.h"

namespace tkb {
namespace {

constexpr std::string_view kMaskOpen = "{E}";
constexpr std::string_view kMaskClose = "{/E}";
constexpr std::string_view kMaskReplacement = "***";
constexpr log_level kDefaultMinLevel = log_level::warning;
constexpr int kMillisPerSecond = 1000;

struct sink_state {
  std::mutex mutex;
  std::shared_ptr<log_sink> sink;
  log_level min_level = kDefaultMinLevel;
};

// Leaked on purpose: workers may still log while the process runs its exit handlers.
sink_state& state() {
  static auto* sink = [] {
    auto* created = new sink_state;
    created->sink = make_stderr_log_sink();
    return created;
  }();
  return *sink;
}

char level_letter(log_level level) {
  constexpr char kLetters[] = {'D', 'I', 'W', 'E'};
  const auto index = static_cast<int>(level);
  if (index < 0 || index >= static_cast<int>(sizeof(kLetters))) return '?';
  return kLetters[index];
}

// "L logger text": the form memory keeps and stream lines end with.
std::string describe_line(const log_line& line) {
  std::string out;
  out.reserve(line.logger.size() + line.text.size() + 3);
  out += level_letter(line.level);
  out += ' ';
  out += line.logger;
  out += ' ';
  out += line.text;
  return out;
}

// The memory's text: lines joined with '\n'.
std::string join_lines(const std::vector<log_line>& lines) {
  std::string out;
  for (const auto& line : lines) {
    if (!out.empty()) out += '\n';
    out += describe_line(line);
  }
  return out;
}

// "2026-12-26 07:40:01.123" in local time, read from the port clock.
std::string format_timestamp(port::rt::WallTime wall) {
  const auto seconds = static_cast<std::time_t>(wall.seconds);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return "0000-00-00 00:00:00.000";
  char date[32];
  const size_t date_length = std::strftime(date, sizeof(date), "%Y-%m-%d %H:%M:%S", &local);
  char millis[8];
  const int ms = wall.milliseconds < 0 || wall.milliseconds >= kMillisPerSecond
                     ? 0
                     : wall.milliseconds;
  std::snprintf(millis, sizeof(millis), ".%03d", ms);
  return std::string(date, date_length) + millis;
}

struct file_closer {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Writes whole lines to a C stream, flushing each so that nothing is lost when the process dies.
class stream_log_sink final : public log_sink {
 public:
  explicit stream_log_sink(std::FILE* borrowed) : stream_(borrowed) {}
  explicit stream_log_sink(std::unique_ptr<std::FILE, file_closer> owned)
      : owned_(std::move(owned)), stream_(owned_.get()) {}
  stream_log_sink(const stream_log_sink&) = delete;
  stream_log_sink& operator=(const stream_log_sink&) = delete;

  void write(const log_line& line) override {
    const std::string text =
        format_timestamp(port::rt::clock().wall_now()) + ' ' + describe_line(line) + '\n';
    std::lock_guard lock(mutex_);
    std::fputs(text.c_str(), stream_);
    std::fflush(stream_);
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<std::FILE, file_closer> owned_;
  std::FILE* stream_;  // owned_ or a stream that outlives the sink (stderr)
};

// The sink a line of this level goes to, or null when it is dropped.
std::shared_ptr<log_sink> sink_for(log_level level) {
  auto& current = state();
  std::lock_guard lock(current.mutex);
  if (!current.sink || static_cast<int>(level) < static_cast<int>(current.min_level)) {
    return nullptr;
  }
  return current.sink;
}

std::string format_text(const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length < 0) return std::string("(unformattable log text) ") + format;
  std::string text(static_cast<size_t>(length), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

}  // namespace

void memory_log_sink::write(const log_line& line) {
  std::lock_guard lock(mutex_);
  lines_.push_back(line);
}

std::vector<log_line> memory_log_sink::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::string memory_log_sink::text() const {
  std::lock_guard lock(mutex_);
  return join_lines(lines_);
}

bool memory_log_sink::contains(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  for (const auto& line : lines_) {
    if (describe_line(line).find(fragment) != std::string::npos) return true;
  }
  return false;
}

void memory_log_sink::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

std::string memory_log_sink::take_text() {
  std::vector<log_line> taken;
  {
    std::lock_guard lock(mutex_);
    taken.swap(lines_);
  }
  return join_lines(taken);
}

std::shared_ptr<log_sink> make_stderr_log_sink() {
  return std::make_shared<stream_log_sink>(stderr);
}

std::shared_ptr<log_sink> make_file_log_sink(const std::string& path) {
  std::unique_ptr<std::FILE, file_closer> file(std::fopen(path.c_str(), "a"));
  if (!file) return nullptr;
  return std::make_shared<stream_log_sink>(std::move(file));
}

void set_log_sink(std::shared_ptr<log_sink> sink, log_level min_level) {
  auto& current = state();
  std::shared_ptr<log_sink> previous;
  {
    std::lock_guard lock(current.mutex);
    previous = std::exchange(current.sink, std::move(sink));
    current.min_level = min_level;
  }
  // previous goes out of scope here, outside the lock: closing a file sink may take a while.
}

void reset_log_sink() { set_log_sink(make_stderr_log_sink(), kDefaultMinLevel); }

std::shared_ptr<log_sink> current_log_sink() {
  auto& current = state();
  std::lock_guard lock(current.mutex);
  return current.sink;
}

std::string mask_log_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (;;) {
    const size_t open = text.find(kMaskOpen, pos);
    if (open == std::string_view::npos) {
      out.append(text.substr(pos));
      return out;
    }
    out.append(text.substr(pos, open - pos));
    out.append(kMaskReplacement);
    const size_t close = text.find(kMaskClose, open + kMaskOpen.size());
    if (close == std::string_view::npos) return out;  // unterminated: the rest is secret too
    pos = close + kMaskClose.size();
  }
}

void log(const char* logger, log_level level, std::string_view text) {
  auto sink = sink_for(level);
  if (!sink) return;
  sink->write(log_line{logger != nullptr ? logger : "", level, mask_log_text(text)});
}

void logf(const char* logger, log_level level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vlogf(logger, level, format, args);
  va_end(args);
}

void vlogf(const char* logger, log_level level, const char* format, va_list args) {
  if (format == nullptr) return;
  auto sink = sink_for(level);
  if (!sink) return;
  const std::string text = format_text(format, args);
  sink->write(log_line{logger != nullptr ? logger : "", level, mask_log_text(text)});
}

}  // namespace tkb
