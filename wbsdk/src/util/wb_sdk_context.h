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

  // The local user index: the prefix of every element id this side creates, and the sender
  // stamped on outgoing messages. 0 until a document, a join or a privilege sets it.
  uint32_t MyUserIndex() const { return my_user_index_; }
  void SetMyUserIndex(uint32_t index) { my_user_index_ = index; }

  // The element-id counter: started from the wall clock at its first use, then one per id.
  bool ElementIdCounterStarted() const { return element_id_counter_started_; }
  uint64_t& ElementIdCounter() { return element_id_counter_; }
  void StartElementIdCounter(uint64_t start) {
    element_id_counter_ = start;
    element_id_counter_started_ = true;
  }

 private:
  bool client_mode_ = false;
  util::IWBSdkLogger* logger_ = nullptr;
  std::map<int32_t, uint32_t> registered_attr_types_;
  bool registration_refusal_logged_ = false;
  uint32_t my_user_index_ = 0;
  uint64_t element_id_counter_ = 0;
  bool element_id_counter_started_ = false;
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
