// The two faces an application talks through: CAnnoAppObserver towards the engine (which relays
// every call to the host's sink) and CAnnoViewObserver, the application's face towards its views.
#pragma once

#include <cstdint>

// A view event: two 64-bit words whose meaning depends on the event id.
struct tagAnnoViewEvent {
  uint64_t data;
  uint64_t value;
};

class CAnnoAppObserver {
 public:
  virtual uint32_t OnAppEvent(uint32_t code, uint64_t data, uint64_t value, uint64_t extra) = 0;
  virtual uint32_t OnSendData(uint32_t dest_user_id, const uint8_t* bytes, uint32_t length) = 0;
  virtual uint32_t OnAppRequest(void* record, uint64_t a, uint64_t b) = 0;
  virtual uint32_t OnAppCall3(void* pointer, uint64_t a, uint64_t b) = 0;
  virtual uint32_t OnAppCall4(uint32_t code, uint64_t a, uint64_t b) = 0;
  virtual uint32_t OnAppCall5(uint64_t a, uint64_t b) = 0;
  virtual ~CAnnoAppObserver() = default;
};

// The first two operations are the application's OnViewEvent and SendData.
class CAnnoViewObserver {
 public:
  virtual uint32_t OnViewEvent(uint32_t event_id, tagAnnoViewEvent* record) = 0;
  virtual uint32_t SendData(uint32_t dest_user_id, const uint8_t* bytes, uint32_t length) = 0;
  virtual uint32_t ViewObserverOp2(uint64_t a, uint64_t b) = 0;
  virtual uint32_t ViewObserverOp3(uint64_t a, uint64_t b) = 0;
  virtual uint32_t ViewObserverOp4(uint64_t a, uint64_t b) = 0;
  virtual uint32_t ViewObserverOp5(uint64_t a, uint64_t b) = 0;
  virtual uint32_t ViewObserverOp6(uint64_t a, uint64_t b) = 0;
  virtual uint32_t ViewObserverOp7(uint64_t a, uint64_t b) = 0;
  virtual uint32_t ViewObserverOp8(uint64_t a, uint64_t b) = 0;
  virtual uint32_t ViewObserverOp9(uint64_t a, uint64_t b) = 0;
  virtual ~CAnnoViewObserver() = default;
};
