// The receiving participant that the remote-view fuzz target feeds and its seeds are written for:
// a presenter's or an attendee's documents with fixed page ids and a few strokes and arrows, the
// remote view over them, a host that checks and drops what the view sends, and the process set-up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_obj.h"
#include "anno/doc/anno_obj_arrow.h"
#include "anno/doc/anno_obj_scribble.h"
#include "anno/doc/anno_viewer_doc.h"
#include "anno/view/anno_remote_view_impl.h"
#include "engine/anno_app_observer.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_ref_ptr.h"
#include "port/rt/clock.h"
#include "render/anno_device_context_quartz.h"

namespace anno_fuzz {

// The three participants: the presenter, the attendee who receives (or sends, when the presenter
// receives) and a second attendee whose strokes lie on the pages.
inline constexpr uint32_t kPresenterUser = 0x00056400;
inline constexpr uint32_t kAttendeeUser = 0x00012C00;
inline constexpr uint32_t kOtherAttendeeUser = 0x00034800;
inline constexpr uint32_t kPresenterDocId = 0x00056405;

// The main document's pages, in list order; the third is marked removed. The first is current.
inline constexpr uint32_t kPageIds[] = {0x00056401, 0x00056402, 0x00056403};
inline constexpr uint32_t kRemovedPageId = kPageIds[2];
// A page id no document holds, for an AddPage.
inline constexpr uint32_t kNewPageId = 0x00056404;

// The serial numbers (the low bits of the ids) of the strokes on the first page: two of the
// other attendee's and one of the receiving side's own, and the attendee's strokes that the
// viewer document keeps until the presenter acknowledges them.
inline constexpr uint32_t kOtherAttendeeSerials[] = {0x101, 0x102};
inline constexpr uint32_t kOwnSerial = 0x201;
inline constexpr uint32_t kPendingSerials[] = {0x301, 0x302};
inline constexpr uint32_t kArrowSerial = 0x401;
inline constexpr uint32_t kStrokePoints = 12;

// The first input byte: bit 0 chooses the presenter (else the attendee), bit 1 annoMode 1 (else
// 0). Every other bit is ignored.
inline constexpr uint8_t kFlagPresenter = 1;
inline constexpr uint8_t kFlagMode1 = 2;

struct tagRole {
  bool presenter = false;
  uint32_t mode = 0;
};

tagRole RoleOfFlags(uint8_t flags);
uint8_t FlagsOfRole(const tagRole& role);

// The id an object of serial serial made by user carries.
uint32_t ObjIdOf(uint32_t serial, uint32_t user);

// A pen stroke of point_count points in a zig-zag from (x, y), with a line format of width.
CAnnoRefPtr<CAnnoObjScribble> MakePenStroke(AnnoObjKind kind, uint32_t point_count, int32_t x,
                                            int32_t y, uint32_t width);

// A participant's arrow with its tip at (x, y), named.
CAnnoRefPtr<CAnnoObjArrow> MakeArrow(uint32_t serial, int32_t x, int32_t y,
                                     const std::wstring& name);

// Once per process: a manual clock as the process clock, the main queue bound to the calling
// thread, every log line formatted and dropped (debug and up), the engine's own makers for
// received objects and arrows, and a small canvas the documents draw on. Lives until the process ends.
class CReceiverProcess {
 public:
  static CReceiverProcess& Instance();

  port::rt::ManualClock& Clock() { return clock_; }
  // A 128 x 128 bitmap context; null when it could not be made.
  CAnnoDeviceContext* Canvas() { return canvas_.get(); }
  // Moves the clock by ms and runs the timers that fall due, then the main queue's tasks. Aborts
  // when the clock refuses the step (the harness is broken then, not the code under test).
  void Advance(int64_t ms);
  // Between inputs: aborts when a timer of a world that is gone is still registered or live.
  void CheckNothingLeft() const;

 private:
  CReceiverProcess();
  port::rt::ManualClock clock_;
  std::unique_ptr<CAnnoDeviceContextQuartz> canvas_;
};

// What the view hands to the host: every PDU must read back as its receiver would read it;
// anything else aborts with the reason. The bytes are then dropped.
class CCheckingHost final : public CAnnoViewObserver {
 public:
  uint32_t OnViewEvent(uint32_t /*event_id*/, tagAnnoViewEvent* /*record*/) override { return 0; }
  uint32_t SendData(uint32_t dest_user_id, const uint8_t* bytes, uint32_t length) override;
  uint32_t ViewObserverOp2(uint64_t, uint64_t) override { return 0; }
  uint32_t ViewObserverOp3(uint64_t, uint64_t) override { return 0; }
  uint32_t ViewObserverOp4(uint64_t, uint64_t) override { return 0; }
  uint32_t ViewObserverOp5(uint64_t, uint64_t) override { return 0; }
  uint32_t ViewObserverOp6(uint64_t, uint64_t) override { return 0; }
  uint32_t ViewObserverOp7(uint64_t, uint64_t) override { return 0; }
  uint32_t ViewObserverOp8(uint64_t, uint64_t) override { return 0; }
  uint32_t ViewObserverOp9(uint64_t, uint64_t) override { return 0; }

  uint32_t SentCount() const { return sent_; }

 private:
  uint32_t sent_ = 0;
};

// The local view as the documents see it: it reads every object, page and format a record points
// to (as drawing would), so that a record pointing at something already released shows up.
class CReadingLocalView final : public CAnnoDocObserver {
 public:
  uint32_t GetViewType() const override { return kViewTypeLocal; }
  CAnnoCanvasView* GetCanvasView() override { return nullptr; }
  uint32_t OnDocEvent(AnnoDocEventKind kind, const tagAnnoDocEvent& event) override;

  uint64_t Checksum() const { return checksum_; }
  uint64_t Events() const { return events_; }

 private:
  uint64_t checksum_ = 0;
  uint64_t events_ = 0;
};

// One participant's documents and remote view as the application builds them, with the pages
// and objects above already in place.
class CReceiverWorld {
 public:
  explicit CReceiverWorld(const tagRole& role);
  // The view goes first (it stops its timers), then the documents.
  ~CReceiverWorld();
  CReceiverWorld(const CReceiverWorld&) = delete;
  CReceiverWorld& operator=(const CReceiverWorld&) = delete;

  CAnnoRemoteViewImpl& View() { return *view_; }
  CAnnoDoc& Document() { return *document_; }
  // Null for the presenter, who keeps no pending strokes.
  CAnnoScreenShareViewerDoc* ViewerDocument() { return viewer_document_.get(); }
  const CCheckingHost& Host() const { return host_; }
  const CReadingLocalView& LocalView() const { return local_view_; }

  // One receiver tick (and one sender tick before it, as both run every 30 ms), then one more so
  // that what the documents answered goes out.
  void RunTicks();
  // What the local view would draw of the documents: the current pages' objects, arrows and
  // transient objects, on the process canvas.
  void DrawDocuments();
  // After RunTicks with fewer PDUs than a tick's quota: aborts with the reason when a queue still
  // holds any, or a document broke its promise of a live current page that its list holds.
  void CheckSettled() const;

 private:
  uint32_t AttachDocument(CAnnoDoc& document);

  CAnnoAppSettings settings_;
  CCheckingHost host_;
  CReadingLocalView local_view_;
  std::unique_ptr<CAnnoDoc> document_;
  std::unique_ptr<CAnnoScreenShareViewerDoc> viewer_document_;
  std::unique_ptr<CAnnoRemoteViewImpl> view_;
};

}  // namespace anno_fuzz
