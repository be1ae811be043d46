// The utility framework's logger: one process-wide sink behind a mutex, the stderr, file and
// memory sinks, the "{E}...{/E}" masking, printf-style formatting of any length, and the limit on
// warnings and errors repeated in a flood.
#include "port/tkb/logger.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <unordered_map>
#include <utility>

#include "port/rt/clock.h"

namespace tkb {
namespace {

constexpr std::string_view kMaskOpen = "{E}";
constexpr std::string_view kMaskClose = "{/E}";
constexpr std::string_view kMaskReplacement = "***";
constexpr log_level kDefaultMinLevel = log_level::warning;
constexpr int kMillisPerSecond = 1000;
// Bounds on what the repeat limit keeps: kinds tracked at once, and bytes of a kind's key and of
// the sample line its count quotes.
constexpr size_t kMaxRepeatKinds = 1024;
constexpr size_t kMaxKindBytes = 256;
constexpr size_t kMaxSampleBytes = 512;

// The first bytes of text, cut before a UTF-8 character that would not fit.
std::string_view utf8_prefix(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  size_t end = max_bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// Counts warnings and errors of one kind beyond the first few and hands out the line that
// reports each count once it is due (see kLogRepeatBurst). Guarded by the sink state's mutex.
class repeat_limiter {
 public:
  // Appends the counts due at now to out and forgets kinds that stayed quiet for an interval.
  // When time went backwards (the clock was replaced) every count is due and all kinds start
  // afresh.
  void take_due(int64_t now, std::vector<log_line>& out) {
    const bool went_back = now < last_now_;
    last_now_ = now;
    if (went_back) {
      take_all(now, out);
    } else if (now >= next_due_) {
      sweep(now, &out);
    }
  }

  // Whether a line of this kind is shown at now; when it is and the kind is tracked, *sample is
  // where its text is to be kept for the count that may follow.
  bool admit(const char* logger, log_level level, std::string_view kind_text, int64_t now,
             std::string** sample) {
    *sample = nullptr;
    std::string key = std::string(logger) + '\x1f' + level_digit(level) + '\x1f';
    key.append(utf8_prefix(kind_text, kMaxKindBytes));
    auto it = kinds_.find(key);
    if (it == kinds_.end()) {
      if (kinds_.size() >= kMaxRepeatKinds) sweep(now, nullptr);
      if (kinds_.size() >= kMaxRepeatKinds) return true;  // too many kinds to tell apart
      it = kinds_.emplace(std::move(key), kind_state{logger, level, 0, 0, 0, 0, {}}).first;
    } else if (it->second.held == 0 && now - it->second.last_seen >= kLogRepeatIntervalMs) {
      it->second.shown = 0;  // quiet for an interval: a new flood shows its first lines again
    }
    kind_state& kind = it->second;
    kind.last_seen = now;
    if (kind.shown < kLogRepeatBurst) {
      ++kind.shown;
      *sample = &kind.sample;
      return true;
    }
    if (kind.held++ == 0) {
      kind.held_since = now;
      next_due_ = std::min(next_due_, now + kLogRepeatIntervalMs);
    }
    return false;
  }

  // Every count still held, due or not, and nothing tracked afterwards. The clock is read only
  // when a count is held, so replacing a sink depends on no clock.
  void take_all(std::vector<log_line>& out) {
    const bool holds_any = std::any_of(kinds_.begin(), kinds_.end(),
                                       [](const auto& entry) { return entry.second.held > 0; });
    if (holds_any) {
      take_all(port::rt::clock().now_ms(), out);
    } else {
      kinds_.clear();
      next_due_ = kNever;
    }
  }

  void take_all(int64_t now, std::vector<log_line>& out) {
    for (auto& entry : kinds_) {
      if (entry.second.held > 0) out.push_back(summary(entry.second, now));
    }
    kinds_.clear();
    next_due_ = kNever;
  }

  static void keep_sample(std::string& sample, std::string_view text) {
    sample.assign(utf8_prefix(text, kMaxSampleBytes));
  }

 private:
  static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

  struct kind_state {
    std::string logger;
    log_level level;
    int shown = 0;           // lines shown since the kind started afresh
    uint64_t held = 0;       // lines counted since the last count was written
    int64_t held_since = 0;  // when the first of them came
    int64_t last_seen = 0;   // when the last line of the kind came, shown or not
    std::string sample;      // the last line shown, masked
  };

  // Appends to out (when given) the counts due at now, forgets the quiet kinds and finds the
  // next time a count falls due.
  void sweep(int64_t now, std::vector<log_line>* out) {
    next_due_ = kNever;
    for (auto it = kinds_.begin(); it != kinds_.end();) {
      kind_state& kind = it->second;
      if (kind.held > 0 && out != nullptr && now - kind.held_since >= kLogRepeatIntervalMs) {
        out->push_back(summary(kind, now));
      } else if (kind.held == 0 && now - kind.last_seen >= kLogRepeatIntervalMs) {
        it = kinds_.erase(it);
        continue;
      }
      if (kind.held > 0) next_due_ = std::min(next_due_, kind.held_since + kLogRepeatIntervalMs);
      ++it;
    }
  }

  static char level_digit(log_level level) {
    return static_cast<char>('0' + static_cast<int>(level));
  }

  // "[Class::Method] repeated 995 times in 5.0 s (not shown): rest of the last line shown".
  static log_line summary(kind_state& kind, int64_t now) {
    std::string_view sample = kind.sample;
    std::string_view tag;
    if (!sample.empty() && sample.front() == '[') {
      const size_t close = sample.find(']');
      if (close != std::string_view::npos) {
        tag = sample.substr(0, close + 1);
        sample.remove_prefix(close + 1);
        if (!sample.empty() && sample.front() == ' ') sample.remove_prefix(1);
      }
    }
    const double seconds = static_cast<double>(std::max<int64_t>(now - kind.held_since, 0)) /
                           kMillisPerSecond;
    char count[96];
    std::snprintf(count, sizeof(count), "repeated %llu times in %.1f s (not shown): ",
                  static_cast<unsigned long long>(kind.held), seconds);
    std::string text(tag);
    if (!text.empty()) text += ' ';
    text += count;
    text += sample;
    kind.held = 0;
    return log_line{kind.logger, kind.level, std::move(text)};
  }

  std::unordered_map<std::string, kind_state> kinds_;
  int64_t next_due_ = kNever;  // the earliest held_since + interval of a kind holding lines
  int64_t last_now_ = std::numeric_limits<int64_t>::min();
};

struct sink_state {
  std::mutex mutex;
  std::shared_ptr<log_sink> sink;
  log_level min_level = kDefaultMinLevel;
  repeat_limiter repeats;
  bool limit_repeats = true;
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

bool is_limited(const sink_state& current, log_level level) {
  return current.limit_repeats &&
         static_cast<int>(level) >= static_cast<int>(log_level::warning);
}

// Writes a line of the given kind unless its level is dropped or its kind is held back, after
// any counts of held lines that have fallen due. make_text is called only for a line written.
template <typename MakeText>
void write_line(const char* logger, log_level level, std::string_view kind, MakeText make_text) {
  const char* name = logger != nullptr ? logger : "";
  std::vector<log_line> lines;
  std::shared_ptr<log_sink> sink;
  {
    auto& current = state();
    std::lock_guard lock(current.mutex);
    if (!current.sink || static_cast<int>(level) < static_cast<int>(current.min_level)) return;
    sink = current.sink;
    const int64_t now = port::rt::clock().now_ms();
    current.repeats.take_due(now, lines);
    std::string* sample = nullptr;
    if (!is_limited(current, level) || current.repeats.admit(name, level, kind, now, &sample)) {
      lines.push_back(log_line{name, level, mask_log_text(make_text())});
      if (sample != nullptr) repeat_limiter::keep_sample(*sample, lines.back().text);
    }
  }
  for (const auto& line : lines) sink->write(line);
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
  std::vector<log_line> held_counts;
  {
    std::lock_guard lock(current.mutex);
    // The counts still held belong to the lines the previous sink showed; the new sink starts
    // with nothing held back.
    current.repeats.take_all(held_counts);
    previous = std::exchange(current.sink, std::move(sink));
    current.min_level = min_level;
  }
  if (previous) {
    for (const auto& line : held_counts) previous->write(line);
  }
  // previous goes out of scope here, outside the lock: closing a file sink may take a while.
}

void limit_log_repeats(bool on) {
  auto& current = state();
  std::shared_ptr<log_sink> sink;
  std::vector<log_line> held_counts;
  {
    std::lock_guard lock(current.mutex);
    current.limit_repeats = on;
    if (on) return;
    current.repeats.take_all(held_counts);
    sink = current.sink;
  }
  if (!sink) return;
  for (const auto& line : held_counts) sink->write(line);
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
  write_line(logger, level, text, [&] { return std::string(text); });
}

void logf(const char* logger, log_level level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vlogf(logger, level, format, args);
  va_end(args);
}

void vlogf(const char* logger, log_level level, const char* format, va_list args) {
  if (format == nullptr) return;
  write_line(logger, level, format, [&] { return format_text(format, args); });
}

}  // namespace tkb
