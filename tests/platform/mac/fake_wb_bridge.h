// A recording whiteboard bundle bridge: a "WBBridge" class record with the proxy calls, a main
// proxy and its six objects, every call journalled and every answer settable per (part, op).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/mac/anno_wb_bridge.h"
#include "platform/mac/anno_wb_bridge_proxy.h"

namespace wb_bridge_test {

// The journal's name for the proxy itself (the six objects go by their AnnoWBBridgePart).
inline constexpr uint32_t kProxyPart = 0;

struct BridgeCall {
  uint32_t part;  // kProxyPart or an AnnoWBBridgePart
  uint32_t op;
  std::vector<uint64_t> args;
  // For each argument marked as a rectangle (see MarkRect): its index and its four floats.
  std::vector<std::pair<uint32_t, std::array<float, 4>>> rects;
};

class FakeWBBridge {
 public:
  static constexpr std::array<AnnoWBBridgePart, 6> kParts = {
      AnnoWBBridgePart::kUsers,   AnnoWBBridgePart::kMain,    AnnoWBBridgePart::kObjectPanel,
      AnnoWBBridgePart::kPageList, AnnoWBBridgePart::kToolbar, AnnoWBBridgePart::kOption};

  FakeWBBridge() {
    table_ = {kAnnoWBBridgeObjectSignature, sizeof(AnnoWBBridgeObjectTable), &FakeWBBridge::Call};
    class_ = {kAnnoWBBridgeSignature, sizeof(AnnoWBBridgeClass), &CreateContainer,
              &DestroyContainer, &LoadMainProxy, &ReleaseMainProxy};
    proxy_ = std::make_unique<FakeObject>(FakeObject{{&table_}, this, kProxyPart});
    for (AnnoWBBridgePart part : kParts) {
      uint32_t code = static_cast<uint32_t>(part);
      objects_[code] = std::make_unique<FakeObject>(FakeObject{{&table_}, this, code});
    }
    // The main object's set-up call takes the content rectangle first.
    MarkRect(static_cast<uint32_t>(AnnoWBBridgePart::kMain), 2, 0);
    current_ = this;
    SetWhiteboardBridgeForTesting(&class_);
  }
  ~FakeWBBridge() {
    SetWhiteboardBridgeForTesting(nullptr);
    current_ = nullptr;
  }
  FakeWBBridge(const FakeWBBridge&) = delete;
  FakeWBBridge& operator=(const FakeWBBridge&) = delete;

  AnnoWBBridgeObject* Proxy() { return proxy_.get(); }
  AnnoWBBridgeObject* Object(AnnoWBBridgePart part) {
    return objects_.at(static_cast<uint32_t>(part)).get();
  }

  // The proxy's getter of `part` answers 0 while switched off.
  void SetAvailable(AnnoWBBridgePart part, bool available) {
    if (available) {
      unavailable_.erase(static_cast<uint32_t>(part));
    } else {
      unavailable_.insert(static_cast<uint32_t>(part));
    }
  }
  // loadMainProxy answers null while off.
  void SetOffersProxy(bool offers) { offers_proxy_ = offers; }
  // The class record as an older bundle's: only the container calls.
  void UseContainerOnlyClass() { class_.size = kAnnoWBBridgeClassContainerSize; }

  void SetAnswer(uint32_t part, uint32_t op, uint64_t answer) { answers_[{part, op}] = answer; }
  void SetAnswer(AnnoWBBridgePart part, uint32_t op, uint64_t answer) {
    SetAnswer(static_cast<uint32_t>(part), op, answer);
  }
  void MarkRect(uint32_t part, uint32_t op, uint32_t index) { rect_args_.insert({part, op, index}); }

  // The calls made to one part (kProxyPart or an AnnoWBBridgePart), in order.
  std::vector<BridgeCall> CallsTo(uint32_t part) const {
    std::vector<BridgeCall> found;
    for (const BridgeCall& call : calls) {
      if (call.part == part) found.push_back(call);
    }
    return found;
  }
  std::vector<BridgeCall> CallsTo(AnnoWBBridgePart part) const {
    return CallsTo(static_cast<uint32_t>(part));
  }

  std::vector<BridgeCall> calls;
  // ---- Reading what the call's pointer arguments point to while they are valid ----
  // Called with each call as it is made, after it is journalled.
  std::function<void(const BridgeCall&)> on_call;
  // ---- end ----
  int loads = 0;
  std::vector<AnnoWBBridgeObject*> released;

 private:
  struct FakeObject : AnnoWBBridgeObject {
    FakeWBBridge* owner;
    uint32_t part;
  };

  static uint64_t Call(AnnoWBBridgeObject* self, uint32_t op, const uint64_t* args,
                       uint32_t count) {
    auto* object = static_cast<FakeObject*>(self);
    return object->owner->Record(*object, op, args, count);
  }

  uint64_t Record(const FakeObject& object, uint32_t op, const uint64_t* args, uint32_t count) {
    BridgeCall call{object.part, op, std::vector<uint64_t>(args, args + count), {}};
    for (uint32_t index = 0; index < count; ++index) {
      if (rect_args_.count({object.part, op, index}) == 0 || args[index] == 0) continue;
      std::array<float, 4> rect{};
      const auto* floats = reinterpret_cast<const float*>(static_cast<uintptr_t>(args[index]));
      std::copy(floats, floats + 4, rect.begin());
      call.rects.push_back({index, rect});
    }
    calls.push_back(std::move(call));
    if (on_call) on_call(calls.back());
    if (object.part == kProxyPart && objects_.count(op) != 0 && unavailable_.count(op) == 0) {
      return AnnoWBBridgeWord(objects_.at(op).get());
    }
    auto answer = answers_.find({object.part, op});
    return answer != answers_.end() ? answer->second : 0;
  }

  static std::shared_ptr<port::ui::View> CreateContainer() { return nullptr; }
  static void DestroyContainer(const std::shared_ptr<port::ui::View>&) {}
  static AnnoWBBridgeObject* LoadMainProxy() {
    if (current_ == nullptr) return nullptr;
    ++current_->loads;
    return current_->offers_proxy_ ? current_->proxy_.get() : nullptr;
  }
  static void ReleaseMainProxy(AnnoWBBridgeObject* proxy) {
    if (current_ != nullptr) current_->released.push_back(proxy);
  }

  static inline FakeWBBridge* current_ = nullptr;

  AnnoWBBridgeObjectTable table_{};
  AnnoWBBridgeClass class_{};
  std::unique_ptr<FakeObject> proxy_;
  std::map<uint32_t, std::unique_ptr<FakeObject>> objects_;
  std::set<uint32_t> unavailable_;
  bool offers_proxy_ = true;
  std::map<std::pair<uint32_t, uint32_t>, uint64_t> answers_;
  std::set<std::tuple<uint32_t, uint32_t, uint32_t>> rect_args_;
};

}  // namespace wb_bridge_test
