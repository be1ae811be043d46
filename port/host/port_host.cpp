// The platform layer's C interface for hosts: attaching and running the main queue, choosing where
// log lines go, and PNG snapshots. Thin over port::rt::MainQueue, the tkb logger and port/ui.
#include "anno/port_host.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "port/gfx/png_codec.h"
#include "port/rt/main_queue.h"
#include "port/tkb/logger.h"
#include "port/ui/capture.h"

#define ANNO_PORT_EXPORT __attribute__((visibility("default")))

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr char kLoggerName[] = "PORT";

bool to_log_level(int value, tkb::log_level* level) {
  if (value < ANNO_PORT_LOG_DEBUG || value > ANNO_PORT_LOG_ERROR) {
    tkb::logf(kLoggerName, tkb::log_level::warning, "[anno_port_log] unknown log level %d", value);
    return false;
  }
  *level = static_cast<tkb::log_level>(value);
  return true;
}

port::rt::MainQueue& main_queue() { return port::rt::MainQueue::instance(); }

}  // namespace

extern "C" {

ANNO_PORT_EXPORT int anno_port_attach_main_thread(void) {
  return main_queue().attach_current_thread();
}

ANNO_PORT_EXPORT int anno_port_run_for(int ms) {
  if (!main_queue().is_main_thread()) return kFailed;
  main_queue().run_for(ms);
  return kOk;
}

ANNO_PORT_EXPORT int anno_port_run_until_idle(int max_ms) {
  if (!main_queue().is_main_thread()) return kFailed;
  return main_queue().run_until_idle(max_ms) ? kOk : kFailed;
}

ANNO_PORT_EXPORT int anno_port_log_to_stderr(int min_level) {
  tkb::log_level level{};
  if (!to_log_level(min_level, &level)) return kFailed;
  tkb::set_log_sink(tkb::make_stderr_log_sink(), level);
  return kOk;
}

ANNO_PORT_EXPORT int anno_port_log_to_file(const char* path, int min_level) {
  tkb::log_level level{};
  if (!to_log_level(min_level, &level)) return kFailed;
  if (path == nullptr || *path == '\0') {
    tkb::log(kLoggerName, tkb::log_level::warning, "[anno_port_log_to_file] no path");
    return kFailed;
  }
  auto sink = tkb::make_file_log_sink(path);
  if (!sink) {
    tkb::logf(kLoggerName, tkb::log_level::warning,
              "[anno_port_log_to_file] cannot open %s for appending", path);
    return kFailed;
  }
  tkb::set_log_sink(std::move(sink), level);
  return kOk;
}

ANNO_PORT_EXPORT int anno_port_log_to_memory(int min_level) {
  tkb::log_level level{};
  if (!to_log_level(min_level, &level)) return kFailed;
  tkb::set_log_sink(std::make_shared<tkb::memory_log_sink>(), level);
  return kOk;
}

// A call without room (null buffer or capacity 0) only asks for the size: the lines stay, since
// nothing of them could be handed over.
ANNO_PORT_EXPORT size_t anno_port_log_take(char* buffer, size_t capacity) {
  auto memory = std::dynamic_pointer_cast<tkb::memory_log_sink>(tkb::current_log_sink());
  if (!memory) return 0;
  if (buffer == nullptr || capacity == 0) return memory->text().size();
  const std::string text = memory->take_text();
  const size_t copied = text.size() < capacity - 1 ? text.size() : capacity - 1;
  std::memcpy(buffer, text.data(), copied);
  buffer[copied] = '\0';
  return text.size();
}

ANNO_PORT_EXPORT int anno_port_snapshot_png(long window_number, const char* path) {
  if (path == nullptr || *path == '\0') {
    tkb::log(kLoggerName, tkb::log_level::warning, "[anno_port_snapshot_png] no path");
    return kFailed;
  }
  const std::optional<port::gfx::Image> image = port::ui::snapshot_window(window_number);
  if (!image) return kFailed;  // the reason is logged
  return port::gfx::write_png_file(*image, path) ? kOk : kFailed;
}

}  // extern "C"
