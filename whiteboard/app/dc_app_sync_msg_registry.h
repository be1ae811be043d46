// The sync-message registry: how the whiteboard controller and the rich-text edit controller talk
// without holding pointers to each other. Sinks register for message codes; a sender names a code
// and two argument words, and every sink of that code receives them in registration order.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// The codes in use. Each names what its two argument words carry; code 1 is never sent.
enum DCSyncMsgCode : int32_t {
  // Controller to text editor: a tool-format field changed while the selected text-bearing
  // object's text is being edited. a: field id (u32); b: the new value.
  kSyncMsgStyleEditedText = 0,
  // Controller to text editor: the same change while the object's text is not being edited.
  // a: address of the controller's selected-object shared pointer; b: address of the pair
  // {u32 field id, u32 value}.
  kSyncMsgStyleWholeText = 2,
  // Text editor to controller: the editor's selection changed. a and b: 0.
  kSyncMsgEditorSelectionChanged = 3,
  // Controller to text editor: read the styles at the editor's selection into a record the
  // editor fills before the notification returns. a: the first word of the controller's argument
  // record; b: 0.
  kSyncMsgReadEditorStyles = 4,
  // Text editor to controller: editing of an object began. a: address of the edited object's
  // shared pointer; b: 0.
  kSyncMsgEditingBegan = 5,
};

// A receiver of sync messages. Never deleted through this face (the registry does not own its
// sinks), so it has no virtual destructor; a sink removes itself before it dies.
class CDCSyncMsgSink {
 public:
  virtual void OnSyncMsg(int32_t code, uint64_t a, uint64_t b) = 0;

 protected:
  ~CDCSyncMsgSink() = default;
};

// Lists of sinks by code, each in registration order. A code's list stays once made, also when it
// becomes empty. Used on the main thread only; no lock.
class CDCSyncMsgObservers {
 public:
  CDCSyncMsgObservers() = default;
  CDCSyncMsgObservers(const CDCSyncMsgObservers&) = delete;
  CDCSyncMsgObservers& operator=(const CDCSyncMsgObservers&) = delete;

  // Null is ignored; a sink already in the code's list stays where it is.
  void Add(CDCSyncMsgSink* sink, int32_t code);
  // Every occurrence of sink, from the list of every code. Null is ignored.
  void Remove(CDCSyncMsgSink* sink);
  // Delivers (code, a, b) to the sinks the code's list holds when the call starts, in order. A
  // sink may add or remove sinks from inside its OnSyncMsg (the bundle may release the bridge,
  // and with it the controller's registration, inside a call): one removed meanwhile is skipped,
  // and one added meanwhile first hears the next message.
  void Notify(int32_t code, uint64_t a, uint64_t b);

  // The sinks of code in order; nullopt when the code has no list.
  std::optional<std::vector<CDCSyncMsgSink*>> ListOf(int32_t code) const;

 private:
  // Each registration has its own serial, so that a sink removed and added again (or another
  // sink at a freed one's address) is not taken for the registration a walk started with.
  struct Registration {
    CDCSyncMsgSink* sink;
    uint64_t serial;
  };
  using List = std::vector<Registration>;

  bool StillRegistered(int32_t code, const Registration& registration) const;

  std::map<int32_t, List> lists_;
  uint64_t next_serial_ = 0;
};

// The registry of the current application context (see dc_app_request_ids.h).
CDCSyncMsgObservers& GetSyncMsgObservers();

void AddEventObserver(CDCSyncMsgObservers& registry, CDCSyncMsgSink* sink, int32_t code);
void RemoveEventObserver(CDCSyncMsgObservers& registry, CDCSyncMsgSink* sink);
void NotifyEventObservers(CDCSyncMsgObservers& registry, int32_t code, uint64_t a, uint64_t b);
