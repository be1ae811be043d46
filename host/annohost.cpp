// The reference host: loads the engine plug-in, starts an annotation application, asks a few
// capabilities, stops everything and prints what its sink received. It knows the engine only
// through the public headers, as any meeting client would.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "anno/anno_engine.h"
#include "anno/port_host.h"

namespace {

// Prints nothing while the engine runs; keeps a line per call to show at the end.
class PrintingSink final : public AnnoHostSink {
 public:
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

  uint32_t QuerySize(uint32_t, const uint8_t*, uint32_t, uint8_t*, uint32_t*) override {
    return Note("encrypt QuerySize");
  }
  uint32_t Encrypt(uint32_t, const uint8_t*, uint32_t, uint8_t*, uint8_t*, uint32_t*) override {
    return Note("encrypt Encrypt");
  }
  uint32_t OnAppEvent(uint32_t code, uint64_t data, uint64_t value, uint64_t) override {
    return Note("OnAppEvent code=" + std::to_string(code) + " data=" + std::to_string(data) +
                " value=" + std::to_string(value));
  }
  uint32_t OnAppCall4(uint32_t code, uint64_t, uint64_t) override {
    return Note("OnAppCall4 code=" + std::to_string(code));
  }
  uint32_t OnSendData(uint32_t dest, const uint8_t*, uint32_t length) override {
    return Note("OnSendData to=" + std::to_string(dest) + " bytes=" + std::to_string(length));
  }
  uint32_t OnAppRequest(void*, uint64_t, uint64_t) override { return Note("OnAppRequest"); }
  uint32_t OnAppCall3(void*, uint64_t, uint64_t) override { return Note("OnAppCall3"); }
  uint32_t OnAppCall5(uint64_t, uint64_t) override { return Note("OnAppCall5"); }
  uint32_t QuerySize(uint32_t, uint8_t, const uint8_t*, uint32_t, uint32_t*) override {
    return Note("decrypt QuerySize");
  }
  uint32_t Decrypt(uint32_t, uint8_t, const uint8_t*, uint32_t, uint8_t*, uint32_t*) override {
    return Note("decrypt Decrypt");
  }
  uint32_t SendPacket(uint32_t channel, const uint8_t*, uint32_t length) override {
    return Note("SendPacket channel=" + std::to_string(channel) + " bytes=" + std::to_string(length));
  }

 private:
  uint32_t Note(std::string line) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(std::move(line));
    return 0;
  }

  std::mutex mutex_;
  std::vector<std::string> lines_;
};

std::string DefaultPluginPath(const char* argv0) {
  std::string dir(argv0);
  const size_t slash = dir.rfind('/');
  dir = slash == std::string::npos ? "." : dir.substr(0, slash);
  return dir + "/../engine/libannoengine.so";
}

void Report(const char* what, uint32_t result) { std::printf("  %-34s -> %u\n", what, result); }

int Drive(AnnoEngineCreateFn create) {
  AnnoEngine* engine = nullptr;
  if (create(&engine) != 0 || engine == nullptr) {
    std::fprintf(stderr, "annohost: AnnoEngineCreate failed\n");
    return 1;
  }
  AnnoBase* base = nullptr;
  Report("AnnoEngine::GetAnnoBase", engine->GetAnnoBase(&base));

  PrintingSink sink;
  Report("AnnoBase::SetSink", base->SetSink(&sink));

  tagAnnoCreateRecord record{};
  record.mode = 0;
  record.sharer = 1;
  record.user_id = 1001;
  record.user_name = L"Presenter";
  Report("AnnoBase::StartAnnotation", base->StartAnnotation(&record, 0));
  Report("AnnoBase::SetUserName", base->SetUserName(L"Ada"));

  for (uint32_t feature : {0u, 5u, 7u, 16u, 17u}) {
    tagAnnoCapabilityQuery query{};
    query.feature = feature;
    uint8_t scratch = 0;
    const uint32_t result = base->QueryCapability(200, 0, 0, &query, &scratch);
    std::printf("  QueryCapability feature %-2u        -> %u (answer %u)\n", feature, result,
                query.answer);
  }

  // Hide and show travel over the engine's worker thread; the main queue finishes them.
  Report("AnnoBase::HideAnnotation", base->HideAnnotation());
  Report("AnnoBase::ShowAnnotation", base->ShowAnnotation());
  anno_port_run_for(50);
  Report("anno_port_run_until_idle", static_cast<uint32_t>(anno_port_run_until_idle(500)));

  Report("AnnoBase::StopAnnotation", base->StopAnnotation());
  Report("AnnoBase::Release", base->Release());
  Report("AnnoEngine::Release", engine->Release());

  std::printf("The sink received:\n");
  for (const std::string& line : sink.Lines()) std::printf("  %s\n", line.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : DefaultPluginPath(argv[0]);
  void* plugin = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (plugin == nullptr) {
    std::fprintf(stderr, "annohost: cannot load %s: %s\n", path.c_str(), dlerror());
    return 1;
  }
  auto create = reinterpret_cast<AnnoEngineCreateFn>(dlsym(plugin, "AnnoEngineCreate"));
  if (create == nullptr) {
    std::fprintf(stderr, "annohost: %s has no AnnoEngineCreate\n", path.c_str());
    return 1;
  }
  anno_port_attach_main_thread();
  std::printf("annohost: loaded %s\n", path.c_str());
  const int status = Drive(create);
  // The engine's worker thread lives until the process ends, so the plug-in stays loaded.
  return status;
}
