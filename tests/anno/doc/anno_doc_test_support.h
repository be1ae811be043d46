// Shared helpers of the document and command tests: a view that records what the document tells
// it, a remote-pointer arrow that can carry a name, and a fixture of one document with a local
// and a remote view attached.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_doc_event.h"
#include "anno/doc/anno_doc_observer.h"
#include "anno/doc/anno_obj.h"
#include "anno/doc/anno_obj_factory.h"
#include "engine/anno_ref_ptr.h"
#include "tests/anno/doc/anno_obj_test_support.h"

namespace anno_test {

// What a view kept of one event (the record's pointers are only valid during the report).
struct tagSeenEvent {
  AnnoDocEventKind kind;
  uint32_t received;
  uint32_t user_id;
  uint32_t page_id;
  CAnnoObj* object;
  std::vector<uint32_t> object_ids;
  CAnnoLineFormat* line_format;
  CAnnoFillFormat* fill_format;
  CAnnoTextFrame* text_frame;
  CAnnoPage* page;
  std::wstring user_name;
};

class CRecordingView : public CAnnoDocObserver {
 public:
  explicit CRecordingView(uint32_t type, CAnnoCanvasView* canvas = nullptr)
      : type_(type), canvas_(canvas) {}

  uint32_t GetViewType() const override { return type_; }
  CAnnoCanvasView* GetCanvasView() override { return canvas_; }
  uint32_t OnDocEvent(AnnoDocEventKind kind, const tagAnnoDocEvent& event) override {
    events.push_back({kind, event.received, event.user_id, event.page_id, event.object,
                      event.object_ids, event.line_format, event.fill_format, event.text_frame,
                      event.page, event.user_name});
    if (on_event) on_event(kind);
    return event_result;
  }
  uint32_t OnUndoStateChanged(bool can_undo, bool can_redo) override {
    undo_states.emplace_back(can_undo, can_redo);
    return 0;
  }
  uint32_t OnDocModified() override {
    ++modified_calls;
    return 0;
  }
  uint32_t OnPageNumberChanged(uint32_t page_number, uint32_t page_count) override {
    page_numbers.emplace_back(page_number, page_count);
    return 0;
  }
  uint32_t OnPageEmptyChanged(bool empty, uint32_t second) override {
    EXPECT_EQ(second, 0u);
    empty_states.push_back(empty);
    return 0;
  }
  uint32_t OnDrawRequested() override {
    ++draw_requests;
    return 0;
  }

  std::vector<AnnoDocEventKind> Kinds() const {
    std::vector<AnnoDocEventKind> kinds;
    for (const tagSeenEvent& event : events) kinds.push_back(event.kind);
    return kinds;
  }
  void Forget() {
    events.clear();
    undo_states.clear();
    page_numbers.clear();
    empty_states.clear();
    modified_calls = 0;
    draw_requests = 0;
  }

  std::vector<tagSeenEvent> events;
  std::vector<std::pair<bool, bool>> undo_states;
  std::vector<std::pair<uint32_t, uint32_t>> page_numbers;
  std::vector<bool> empty_states;
  int modified_calls = 0;
  int draw_requests = 0;
  uint32_t event_result = 0;
  std::function<void(AnnoDocEventKind)> on_event;

 private:
  uint32_t type_;
  CAnnoCanvasView* canvas_;
};

// An arrow object (kind 6 unless told otherwise) that shows a name.
class CTestArrow final : public CAnnoObj, public CAnnoArrowName {
 public:
  explicit CTestArrow(AnnoObjKind kind = AnnoObjKind::kArrow) : CAnnoObj(kind) {}
  void Destroy() override { delete this; }
  uint32_t Draw(CAnnoDeviceContext* /*dc*/) override {
    ++draw_calls;
    return 0;
  }
  uint32_t UpdateBounds() override { return 0; }
  uint32_t UpdateGeometry() override { return 0; }
  bool SetArrowName(const std::wstring& name) override {
    if (name == name_) return false;
    name_ = name;
    return true;
  }
  const std::wstring& ArrowName() const { return name_; }

  int draw_calls = 0;

 private:
  std::wstring name_;
};

inline CAnnoRefPtr<CTestArrow> MakeArrow(uint32_t owner, uint32_t id) {
  auto arrow = MakeAnnoRef<CTestArrow>();
  arrow->SetOwner(owner, 0, 0);
  arrow->SetObjId(id);
  return arrow;
}

inline constexpr uint32_t kLocalUser = 0x00012C00;  // bits above the low 10 reach the ids
inline constexpr uint32_t kOtherUser = 0x00034800;

// One initialised document (local user kLocalUser, mode 0) with a local and a remote view; the
// views' records start empty.
class DocFixture : public ::testing::Test {
 protected:
  explicit DocFixture(uint32_t undo_scope = 1) : doc(kLocalUser, 0, undo_scope, 0) {
    doc.AddObserver(&local);
    doc.AddObserver(&remote);
    EXPECT_EQ(doc.Init(), 0u);
    Forget();
  }

  void Forget() {
    local.Forget();
    remote.Forget();
  }

  // A record of a change made here on the current page, or received from kOtherUser.
  tagAnnoDocEvent Event(CAnnoObj* object = nullptr, bool received = false) const {
    tagAnnoDocEvent event = doc.MakeEvent(doc.CurrentPageId());
    event.object = object;
    if (received) {
      event.received = 1;
      event.user_id = kOtherUser;
    }
    return event;
  }

  // Adds a plain object owned by owner to the current page without going through a command.
  CAnnoRefPtr<CTestObj> AddPlain(uint32_t owner, uint32_t id) {
    CAnnoRefPtr<CTestObj> object = MakeObj(owner, id);
    tagAnnoDocEvent event = Event(object.Get());
    EXPECT_EQ(doc.AddObj(event), 0u);
    return object;
  }

  std::vector<uint32_t> PageIds() const {
    std::vector<uint32_t> ids;
    doc.Pages()->ForEachPage([&](const CAnnoPage& page) { ids.push_back(page.GetPageId()); });
    return ids;
  }

  CRecordingView local{CAnnoDocObserver::kViewTypeLocal};
  CRecordingView remote{CAnnoDocObserver::kViewTypeRemote};
  CAnnoDoc doc;
};

}  // namespace anno_test
