// Calls into the whiteboard bundle's main proxy and the objects it hands out, each a table of
// numbered operations checked for its shape before the first call.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/mac/anno_wb_bridge.h"

// The proxy's getter operations: each answers the object of that part of the bundle.
enum class AnnoWBBridgePart : uint32_t {
  kUsers = 4,
  kMain = 5,
  kObjectPanel = 6,
  kPageList = 7,
  kToolbar = 8,
  kOption = 9,
};
// The proxy's operations that take and drop the face the bundle drives the whiteboard through.
inline constexpr uint32_t kBridgeProxyRegister = 2, kBridgeProxyUnregister = 3;

// Whether `object` is non-null and its table is one (signature, size, call).
bool IsBridgeObject(const AnnoWBBridgeObject* object);

// 0 (nothing called) for a null object or a table that is not one; else the answer.
uint64_t AnnoWBBridgeCall(AnnoWBBridgeObject* object, uint32_t op,
                          std::initializer_list<uint64_t> args = {});

// The proxy's object of that part (its getter called again for every use), null for none.
AnnoWBBridgeObject* AnnoWBBridgeGet(AnnoWBBridgeObject* proxy, AnnoWBBridgePart part);

// Through WhiteboardBridgeClass(): null (logged) without bundle, class or the calls.
AnnoWBBridgeObject* AnnoWBLoadMainProxy();
// Gives the proxy back to the bundle; nothing for null or without the calls.
void AnnoWBReleaseMainProxy(AnnoWBBridgeObject* proxy);

// The address of a 16-byte rectangle (left, top, width, height) as an argument word; the
// rectangle must outlive the call.
uint64_t AnnoWBBridgeRect(const float (&rect)[4]);

// A pointer as an argument word, and a float widened as the bundle reads it (its bits).
uint64_t AnnoWBBridgeWord(const void* pointer);
uint64_t AnnoWBBridgeFloat(float value);
