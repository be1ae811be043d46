// Writes the seed corpus of the remote-view fuzz target: one file per PDU kind, as the presenter
// or an attendee would send it to the other role, built with the real PDU classes, plus two
// inputs of several framed PDUs. Every seed is first fed to a fresh receiver and must be taken.
//
// Usage: remote_view_recv_seeds <output folder>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "anno/doc/anno_doc_event.h"
#include "anno/doc/anno_fill_format.h"
#include "anno/doc/anno_obj_auto_shape.h"
#include "anno/doc/anno_obj_textbox.h"
#include "anno/doc/anno_obj_thickness_scribble.h"
#include "anno/doc/anno_page.h"
#include "anno/doc/anno_transform.h"
#include "anno/view/anno_pdu_classes.h"
#include "anno/view/anno_pdu_factory.h"
#include "fuzz/remote_view_world.h"

namespace {

using anno_fuzz::kAttendeeUser;
using anno_fuzz::kOtherAttendeeUser;
using anno_fuzz::kPageIds;
using anno_fuzz::kPresenterDocId;
using anno_fuzz::kPresenterUser;
using anno_fuzz::ObjIdOf;
using Bytes = std::vector<uint8_t>;
using Kind = AnnoDocEventKind;

// FromAttendee puts this id in each event it builds, whichever attendee sends it, and WithObject
// and ById stamp the same id on the objects they send, so event and object agree on the document.
constexpr uint32_t kAttendeeDocId = 0x00034801;
// First of a run of serials: the object builders add 0 to 6 to it (0x501 to 0x507), one for each
// kind of object. A further object seed needs an offset of its own to keep its id distinct.
constexpr uint32_t kStrokeSerial = 0x501;
constexpr uint32_t kLongStrokePoints = 200;
constexpr int32_t kStrokeLeft = 10;
constexpr int32_t kStrokeTop = 300;
constexpr uint32_t kPenWidth = 2;
constexpr uint32_t kHighlighterWidth = 16;
constexpr uint32_t kAckTime = 0x00012345;

// One file of the corpus. The name is both the file name and the label in messages, so it must be
// unique: a second seed of the same name would overwrite the first one's file.
struct tagSeed {
  std::string name;
  anno_fuzz::tagRole receiver;
  std::vector<Bytes> pdus;  // one: sent whole; several: framed
  bool taken = true;        // false: the receiver must refuse it
};

// Copies the bytes out, because the PDU that owns the encoding is usually a local of the caller
// and is gone when the caller returns.
Bytes EncodingOf(const CAnnoPdu& pdu) {
  const CAnnoBuf& encoding = pdu.Encoding();
  return Bytes(encoding.Data(), encoding.Data() + encoding.Length());
}

// Builds the PDU through the factory and returns its encoding. On failure the result is empty,
// which Check refuses before the receiver sees it, so the seed is reported and not written.
Bytes Wire(Kind kind, const tagAnnoDocEvent& event) {
  std::unique_ptr<CAnnoPdu> pdu = CAnnoPduFactory::CreateForEvent(kind, event);
  if (pdu == nullptr) {
    std::fprintf(stderr, "no PDU for event %s\n", AnnoDocEventName(kind));
    return {};
  }
  // Unlike ToolInput, nothing calls Encode here: the PDU has to come out of the factory already
  // encoded.
  return EncodingOf(*pdu);
}

// ---- What the presenter sends to an attendee --------------------------------------------------

tagAnnoDocEvent FromPresenter(uint32_t page_id = kPageIds[0]) {
  // Only the sender, the document and the page are filled in; each builder adds the fields its own
  // PDU needs.
  tagAnnoDocEvent event;
  event.user_id = kPresenterUser;
  event.doc_id = kPresenterDocId;
  event.page_id = page_id;
  return event;
}

Bytes DrawAck() {
  tagAnnoDocEvent event = FromPresenter();
  event.target_user_id = kAttendeeUser;
  event.reply_state = 1;
  event.user_name = L"Presenter";
  return Wire(Kind::kDocRequestDrawAck, event);
}

Bytes AddPage() {
  auto page = MakeAnnoRef<CAnnoPage>();
  page->InitWithId(kPresenterUser, 0, anno_fuzz::kNewPageId);
  page->SetName(L"Page 4");
  tagAnnoDocEvent event = FromPresenter(anno_fuzz::kNewPageId);
  // The event holds a plain pointer, so the local reference must stay alive until Wire has
  // returned. The same holds for the objects that the builders below put in event.object.
  event.page = page.Get();
  return Wire(Kind::kAddPage, event);
}

// Lists the new page next to two existing ones. The PDU is sent alone in attendee-sync-page and
// after AddPage in attendee-frames, so the list is tried both without and with that page's own PDU
// before it.
Bytes SyncPage() {
  tagAnnoDocEvent event = FromPresenter(anno_fuzz::kNewPageId);
  event.target_user_id = kAttendeeUser;
  event.page_entries = {{kPageIds[0], 0, L"Page 1"},
                        {kPageIds[1], 1, L"Page 2"},
                        {anno_fuzz::kNewPageId, 0, L"Page 4"}};
  return Wire(Kind::kSyncPage, event);
}

// The objects an id-list PDU names, as a document hands them over: a group whose members' ids
// go on the wire.
CAnnoRefPtr<CAnnoObjs> Named(const std::vector<uint32_t>& ids, uint32_t user, uint32_t doc_id) {
  // An empty id list still gives a group, with no members, and not null. The seeds for removing or
  // restoring others' objects and for the host's variants send such a group.
  auto group = MakeAnnoRef<CAnnoObjs>();
  for (const uint32_t id : ids) {
    // Two points are enough, since the stroke only carries an id and its shape does not matter.
    CAnnoRefPtr<CAnnoObjScribble> stroke =
        anno_fuzz::MakePenStroke(AnnoObjKind::kPen, 2, kStrokeLeft, kStrokeTop, kPenWidth);
    // Owner first, then the full id. The object builders go the other way round: they set a bare
    // serial, and WithObject sets the owner afterwards.
    stroke->SetOwner(user, doc_id, kPageIds[0]);
    stroke->SetObjId(id);  // the id as given, author bits included
    group->AddObj(stroke.Get());
  }
  return group;
}

Bytes AddObjAck() {
  tagAnnoDocEvent event = FromPresenter();
  event.ack_time = kAckTime;
  std::vector<uint32_t> ids;
  for (const uint32_t serial : anno_fuzz::kPendingSerials) {
    // The presenter sends the acknowledgement, but the ids are the attendee's own: they are built
    // with kAttendeeUser, the author of the strokes that wait for it.
    ids.push_back(ObjIdOf(serial, kAttendeeUser));
  }
  const CAnnoRefPtr<CAnnoObjs> acknowledged = Named(ids, kAttendeeUser, event.doc_id);
  event.object = acknowledged.Get();
  return Wire(Kind::kAddObjAck, event);
}

// ---- What an attendee sends to the presenter --------------------------------------------------

tagAnnoDocEvent FromAttendee(uint32_t user = kOtherAttendeeUser) {
  // The sender is the other attendee unless a caller names one; RequestDraw, for example, passes
  // kAttendeeUser.
  tagAnnoDocEvent event;
  event.user_id = user;
  event.doc_id = kAttendeeDocId;
  event.page_id = kPageIds[0];
  return event;
}

Bytes RequestDraw() {
  tagAnnoDocEvent event = FromAttendee(kAttendeeUser);
  event.user_name = L"Attendee";
  return Wire(Kind::kDocRequestDraw, event);
}

// Changes the caller's object: owner, document and page are set here, from the same user as the
// event, so the sender and the object's owner cannot differ. Builders therefore set only the
// serial.
Bytes WithObject(Kind kind, CAnnoObj& object, uint32_t user = kOtherAttendeeUser) {
  tagAnnoDocEvent event = FromAttendee(user);
  object.SetOwner(user, kAttendeeDocId, kPageIds[0]);
  event.object = &object;
  return Wire(kind, event);
}

// A stroke as a pen finishes it; the plain pen also carries a transform and a fill.
Bytes AddStroke(AnnoObjKind kind, uint32_t serial) {
  const uint32_t width = kind == AnnoObjKind::kHighlighter ? kHighlighterWidth : kPenWidth;
  CAnnoRefPtr<CAnnoObjScribble> stroke =
      anno_fuzz::MakePenStroke(kind, kLongStrokePoints, kStrokeLeft, kStrokeTop, width);
  // A bare serial, while ById needs the full id from ObjIdOf for the same stroke.
  stroke->SetObjId(serial);
  if (kind == AnnoObjKind::kPen) {
    auto transform = MakeAnnoRef<CAnnoTransform>();
    transform->SetMatrix({1.5f, 0.0f, 0.0f, 1.5f, 12.0f, -8.0f});
    stroke->SetTransform(transform.Get());
    auto fill = MakeAnnoRef<CAnnoFillFormat>();
    fill->MutableRecord().kind = kAnnoFillKindColor;
    fill->MutableRecord().color_fill.color = 0x00AA5500;
    fill->MutableRecord().color_fill.alpha = 0.5f;
    stroke->SetFillFormat(fill.Get());
  }
  return WithObject(Kind::kAddObj, *stroke);
}

Bytes AddThicknessStroke() {
  auto stroke = MakeAnnoRef<CAnnoObjThicknessScribble>();
  std::vector<tagAnnoPoint> points;
  std::vector<float> widths;
  // Gives 40 points and 40 widths, as the flag below needs one width per point. x runs from 100 to
  // 295 in steps of 5, y cycles through 200, 201 and 202, and the widths climb from 1.0 to 2.75
  // and start again every 8 points.
  for (int32_t i = 0; i < 40; ++i) {
    points.push_back({100 + 5 * i, 200 + (i % 3)});
    widths.push_back(1.0f + 0.25f * static_cast<float>(i % 8));
  }
  stroke->SetColor(0x000000FF);
  stroke->SetAlpha(255);
  stroke->SetFlags(2);  // one half width per point
  stroke->SetPoints(points);
  stroke->SetWidths(widths);
  // Comes after the flags, points and widths, so that it works from the complete stroke, and
  // before WithObject encodes it.
  stroke->Rebuild();
  stroke->SetObjId(kStrokeSerial + 1);
  return WithObject(Kind::kAddObj, *stroke);
}

// A filled rectangle as the auto-shape tool finishes it, moved and scaled by a transform.
Bytes AddShape() {
  auto shape = MakeAnnoRef<CAnnoObjAutoRectangle>();
  auto line = MakeAnnoRef<CAnnoLineFormat>();
  line->MutableRecord().color_line.width = kPenWidth;
  line->MutableRecord().color_line.color = 0x000000FF;
  line->MutableRecord().color_line.alpha = 1.0f;
  shape->SetLineFormat(line.Get());
  auto fill = MakeAnnoRef<CAnnoFillFormat>();
  fill->MutableRecord().kind = kAnnoFillKindColor;
  fill->MutableRecord().color_fill.color = 0x0000AA00;
  fill->MutableRecord().color_fill.alpha = 0.5f;
  shape->SetFillFormat(fill.Get());
  tagAnnoShapeRect record;
  record.rect = {40, 260, 180, 340};
  shape->SetShapeRect(record);
  auto transform = MakeAnnoRef<CAnnoTransform>();
  // Scale 1.25 with offsets -6 and 4: the left edge 40 becomes 40 * 1.25 - 6 = 44 and the top edge
  // 260 becomes 260 * 1.25 + 4 = 329. The untransformed rectangle stays in the shape record.
  transform->SetMatrix({1.25f, 0.0f, 0.0f, 1.25f, -6.0f, 4.0f});
  shape->SetTransform(transform.Get());
  // Needs the rectangle set by SetShapeRect above; AddTextbox keeps the same order.
  shape->UpdateFromRect();
  shape->SetObjId(kStrokeSerial + 5);
  return WithObject(Kind::kAddObj, *shape);
}

// A text box with one range of text in a named font, centred in its shape, as typed on a page.
Bytes AddTextbox() {
  auto frame = MakeAnnoRef<CAnnoTextFrame>();
  // A reference into the frame, so the assignments below change the frame itself; the box later
  // takes its rectangle from here too.
  tagAnnoTextFrame& record = frame->MutableRecord();
  for (uint8_t& flag : record.text_flags) flag = 1;
  record.margin_bottom = 4.0f;
  record.shape_text = 1;
  record.rect = {60, 200, 220, 260};
  CAnnoTextRange range(*frame);
  // Relative to the box, which is 160 wide and 60 high: 2 is left free at the left, top and right,
  // and 60 - 56 = 4 at the bottom, the same as margin_bottom.
  range.MutableRecord().rect = {2, 2, 158, 56};
  range.SetText(u"Shared text");
  tagAnnoFontDescriptor& font = range.MutableFont().MutableRecord();
  font.size = 14;
  font.field12 = 0x00AA0000;
  font.field16 = 1.0f;
  const std::u16string family = u"DejaVu Sans";
  // The loop has no limit of its own, so another family name must also fit into face_name; this
  // one takes 11 units.
  for (size_t i = 0; i < family.size(); ++i) font.face_name[i] = family[i];
  // Appended only when its text and font are set, so the frame is given the finished range.
  frame->AppendRange(range);

  auto box = MakeAnnoRef<CAnnoObjTextbox>();
  box->SetTextFrame(frame.Get());
  tagAnnoShapeRect shape;
  shape.rect = record.rect;
  box->SetShapeRect(shape);
  box->UpdateFromRect();
  box->SetObjId(kStrokeSerial + 6);
  return WithObject(Kind::kAddObj, *box);
}

Bytes ById(Kind kind, const std::vector<uint32_t>& ids, uint32_t user = kOtherAttendeeUser) {
  tagAnnoDocEvent event = FromAttendee(user);
  // Holds the group until Wire has encoded it, since the event only points to it.
  const CAnnoRefPtr<CAnnoObjs> named = Named(ids, user, kAttendeeDocId);
  event.object = named.Get();
  return Wire(kind, event);
}

std::vector<uint32_t> OtherAttendeeIds() {
  std::vector<uint32_t> ids;
  for (const uint32_t serial : anno_fuzz::kOtherAttendeeSerials) {
    ids.push_back(ObjIdOf(serial, kOtherAttendeeUser));
  }
  return ids;
}

// Both attendees' arrows use the same serial, so the user is what tells them apart. An add and a
// change by the same user therefore name one arrow, and only x differs.
Bytes Arrow(Kind kind, uint32_t user, int32_t x) {
  CAnnoRefPtr<CAnnoObjArrow> arrow = anno_fuzz::MakeArrow(anno_fuzz::kArrowSerial, x, 64, L"Al");
  return WithObject(kind, *arrow, user);
}

Bytes ToolInput() {
  // Encoded by hand and not through Wire. If Encode fails, the empty result fails Check's size
  // test, so it cannot pass for the refusal this seed expects.
  CAnnoPduToolInput pdu;
  pdu.SetSender(kAttendeeUser);
  pdu.SetInput({kAttendeeDocId, kPageIds[0], 1, 2, 0x201, 0x00100020, 0});
  if (pdu.Encode() != kAnnoPduOk) return {};
  return EncodingOf(pdu);
}

// All PDUs are built here, in table order, before the first one is checked; a braced list is
// evaluated from left to right. Add new seeds at the end, or the sequence numbers of those after
// them change.
std::vector<tagSeed> Seeds() {
  const anno_fuzz::tagRole attendee{false, 0};
  const anno_fuzz::tagRole attendee_mode1{false, 1};
  const anno_fuzz::tagRole presenter{true, 0};
  const anno_fuzz::tagRole presenter_mode1{true, 1};
  const uint32_t arrow_id = ObjIdOf(anno_fuzz::kArrowSerial, kOtherAttendeeUser);
  // The id of the stroke that AddStroke sends first in presenter-frames, so the remove and restore
  // that follow it there find their object.
  const uint32_t stroke_id = ObjIdOf(kStrokeSerial, kOtherAttendeeUser);
  return {
      {"attendee-draw-ack", attendee, {DrawAck()}},
      {"attendee-add-page", attendee, {AddPage()}},
      {"attendee-mode1-add-page", attendee_mode1, {AddPage()}},
      {"attendee-remove-page", attendee, {Wire(Kind::kRemovePage, FromPresenter(kPageIds[1]))}},
      {"attendee-restore-page", attendee,
       {Wire(Kind::kRestorePage, FromPresenter(anno_fuzz::kRemovedPageId))}},
      {"attendee-switch-whiteboard", attendee,
       {Wire(Kind::kSwitchWhiteboard, FromPresenter(kPageIds[1]))}},
      {"attendee-sync-page", attendee, {SyncPage()}},
      {"attendee-add-obj-ack", attendee, {AddObjAck()}},
      {"presenter-request-draw", presenter, {RequestDraw()}},
      {"presenter-add-obj-pen", presenter, {AddStroke(AnnoObjKind::kPen, kStrokeSerial)}},
      {"presenter-add-obj-smooth-pen", presenter,
       {AddStroke(AnnoObjKind::kSmoothPen, kStrokeSerial + 2)}},
      {"presenter-add-obj-highlighter", presenter,
       {AddStroke(AnnoObjKind::kHighlighter, kStrokeSerial + 3)}},
      {"presenter-add-obj-fade-pen", presenter,
       {AddStroke(AnnoObjKind::kFadePen, kStrokeSerial + 4)}},
      {"presenter-add-obj-thickness", presenter, {AddThicknessStroke()}},
      {"presenter-remove-obj", presenter, {ById(Kind::kRemoveObj, OtherAttendeeIds())}},
      {"presenter-mode1-restore-obj", presenter_mode1,
       {ById(Kind::kRestoreObj, OtherAttendeeIds())}},
      {"presenter-remove-user-obj", presenter, {ById(Kind::kRemoveUserObj, OtherAttendeeIds())}},
      {"presenter-restore-user-obj", presenter, {ById(Kind::kRestoreUserObj, OtherAttendeeIds())}},
      {"presenter-remove-others-obj", presenter, {ById(Kind::kRemoveOthersObj, {})}},
      {"presenter-restore-others-obj", presenter, {ById(Kind::kRestoreOthersObj, {})}},
      {"presenter-remove-all-obj", presenter, {ById(Kind::kRemoveAllObj, OtherAttendeeIds())}},
      {"presenter-restore-all-obj", presenter, {ById(Kind::kRestoreAllObj, OtherAttendeeIds())}},
      {"presenter-remove-all-by-host", presenter,
       {ById(Kind::kRemoveAllObjByHost, {}, kPresenterUser)}},
      {"presenter-restore-all-by-host", presenter,
       {ById(Kind::kRestoreAllObjByHost, {}, kPresenterUser)}},
      {"presenter-add-arrow", presenter, {Arrow(Kind::kAddArrow, kOtherAttendeeUser, 80)}},
      {"presenter-add-arrow-new-sender", presenter, {Arrow(Kind::kAddArrow, kAttendeeUser, 90)}},
      {"presenter-mode1-add-arrow-new-sender", presenter_mode1,
       {Arrow(Kind::kAddArrow, kAttendeeUser, 90)}},
      {"presenter-change-arrow", presenter, {Arrow(Kind::kChangeArrow, kOtherAttendeeUser, 120)}},
      {"presenter-remove-arrow", presenter, {ById(Kind::kRemoveArrow, {arrow_id})}},
      {"presenter-tool-input", presenter, {ToolInput()}, false},
      {"attendee-frames", attendee,
       {AddPage(), Wire(Kind::kSwitchWhiteboard, FromPresenter(kPageIds[0])), SyncPage(),
        AddObjAck(), Wire(Kind::kRemovePage, FromPresenter(kPageIds[0]))}},
      {"presenter-frames", presenter,
       {AddStroke(AnnoObjKind::kPen, kStrokeSerial), ById(Kind::kRemoveObj, {stroke_id}),
        ById(Kind::kRestoreObj, {stroke_id}), Arrow(Kind::kAddArrow, kAttendeeUser, 40),
        Arrow(Kind::kChangeArrow, kAttendeeUser, 60),
        ById(Kind::kRemoveArrow, {ObjIdOf(anno_fuzz::kArrowSerial, kAttendeeUser)}, kAttendeeUser),
        RequestDraw()}},
      // Last, so that the sequence numbers of the seeds above stay as they were.
      {"presenter-add-obj-shape", presenter, {AddShape()}},
      {"presenter-add-obj-textbox", presenter, {AddTextbox()}},
  };
}

// The input file: the flag byte, then the PDU, or every PDU after its u16 length.
Bytes InputOf(const tagSeed& seed) {
  Bytes input{anno_fuzz::FlagsOfRole(seed.receiver)};
  // A single PDU gets no length, because the fuzz target first passes the whole payload to
  // OnRecvData as it is. Several PDUs get lengths for the target's second pass, which cuts the
  // payload into frames.
  const bool framed = seed.pdus.size() > 1;
  for (const Bytes& pdu : seed.pdus) {
    if (framed) {
      // Low byte first, as FeedFrames reads it: a PDU of 300 bytes is preceded by 0x2C, 0x01. The
      // high byte fits because main writes only seeds that passed Check, which refuses more than
      // 0xFFFF bytes.
      input.push_back(static_cast<uint8_t>(pdu.size() & 0xFF));
      input.push_back(static_cast<uint8_t>(pdu.size() >> 8));
    }
    input.insert(input.end(), pdu.begin(), pdu.end());
  }
  return input;
}

// Feeds the seed's PDUs to a fresh receiver of its role: each must be queued (or refused, when
// the seed says so) and read back; then the ticks must leave nothing waiting.
bool Check(const tagSeed& seed) {
  anno_fuzz::CReceiverWorld world(seed.receiver);
  for (const Bytes& pdu : seed.pdus) {
    // Applies to single PDUs as well, and is where an empty result from Wire or ToolInput is
    // caught.
    if (pdu.empty() || pdu.size() > 0xFFFF) {
      std::fprintf(stderr, "%s: a PDU of %zu bytes cannot be framed\n", seed.name.c_str(),
                   pdu.size());
      return false;
    }
    // Decodes a separate copy first, so an encoding fault is told apart from a refusal by the
    // receiver. A seed that must be refused still has to decode.
    std::unique_ptr<CAnnoPdu> read =
        CAnnoPduFactory::CreateFromBytes(pdu.data(), pdu.size(), &world.View());
    if (read == nullptr || read->Decode() != kAnnoPduOk) {
      std::fprintf(stderr, "%s: a PDU does not read back\n", seed.name.c_str());
      return false;
    }
    const uint32_t queued = world.View().OnRecvData(pdu.data(), static_cast<uint32_t>(pdu.size()));
    // OnRecvData answers 0 when it takes a PDU. With taken false, an answer of 0 is therefore the
    // failure and any other value passes.
    if ((queued == 0) != seed.taken) {
      std::fprintf(stderr, "%s: the receiver answered %u\n", seed.name.c_str(), queued);
      return false;
    }
  }
  // Runs after the loop, so the PDUs of a framed seed wait in the queue together, as they do in
  // the fuzz target.
  world.RunTicks();
  world.CheckSettled();
  std::printf("%-34s %zu PDU(s), %llu local events, %u sent back\n", seed.name.c_str(),
              seed.pdus.size(), static_cast<unsigned long long>(world.LocalView().Events()),
              world.Host().SentCount());
  return true;
}

bool Write(const std::string& folder, const tagSeed& seed) {
  const Bytes input = InputOf(seed);
  // The folder must exist already: the stream does not create it, and a failed open makes the
  // result false.
  std::ofstream out(folder + "/" + seed.name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(input.data()),
            static_cast<std::streamsize>(input.size()));
  return out.good();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  // Set up before any PDU is built or receiver created, in the same order as in the fuzz target.
  anno_fuzz::CReceiverProcess::Instance();
  const std::string folder = argv[1];
  int failures = 0;
  for (const tagSeed& seed : Seeds()) {
    // Check runs first, so a seed that fails it writes nothing; a file of that name from an
    // earlier run stays as it was. The loop goes on, so one run reports every failing seed.
    if (!Check(seed) || !Write(folder, seed)) {
      std::fprintf(stderr, "%s: not written\n", seed.name.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
