// The process-wide state of the whiteboard SDK, held in a context object so that several SDK
// clients (and a service side) can live in one process: each makes its context current for the
// length of its entry points. Everything whiteboard runs on one thread, so the swap needs no lock.
#pragma once

#include <cstdint>
#include <map>

namespace wbsdk::util {
class IWBSdkLogger;
}

namespace wbsdk {

class WBSdkContext {
 public:
  // The first context made routes protobuf's log lines through the SDK logger.
  WBSdkContext();

  // Client mode is entered when a sync client is attached and is never left again.
  bool IsClientMode() const { return client_mode_; }
  void EnterClientMode() { client_mode_ = true; }

  // Not owned; the installer keeps it alive while installed.
  util::IWBSdkLogger* Logger() const { return logger_; }
  void SetLogger(util::IWBSdkLogger* logger) { logger_ = logger; }

  // The value types (WBAttrDataType numbers) of received keys the built-in table lacks, in the
  // order of their keys; the wire layer fills it and caps it.
  std::map<int32_t, uint32_t>& RegisteredAttrTypes() { return registered_attr_types_; }
  // Whether a registration beyond the cap was logged already (once is enough: peers may send
  // many unknown keys).
  bool& RegistrationRefusalLogged() { return registration_refusal_logged_; }

  // The local user index, the top 16 bits of every element id made from now on.
  uint32_t MyUserIndex() const { return my_user_index_; }
  void SetMyUserIndex(uint32_t index) { my_user_index_ = index; }
  // The element-id counter: started at the first id at the wall-clock time in milliseconds,
  // one more for every id after that.
  uint64_t NextIdCounter(uint64_t start);

 private:
  bool client_mode_ = false;
  util::IWBSdkLogger* logger_ = nullptr;
  std::map<int32_t, uint32_t> registered_attr_types_;
  bool registration_refusal_logged_ = false;
  uint32_t my_user_index_ = 0;
  bool id_counter_started_ = false;
  uint64_t id_counter_ = 0;
};

// The current context; a process-wide default one until a scope makes another current.
WBSdkContext& CurrentContext();

// Makes a context current until the end of the scope, then restores the previous one.
class ScopedWBSdkContext {
 public:
  explicit ScopedWBSdkContext(WBSdkContext& context);
  ~ScopedWBSdkContext();
  ScopedWBSdkContext(const ScopedWBSdkContext&) = delete;
  ScopedWBSdkContext& operator=(const ScopedWBSdkContext&) = delete;

 private:
  WBSdkContext* previous_;
};

// Whether undo records may be made at all: the current context is in client mode.
inline bool IsSDKClientMode() { return CurrentContext().IsClientMode(); }

}  // namespace wbsdk
