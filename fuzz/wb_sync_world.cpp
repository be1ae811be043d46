// The sync client fuzz target's receiving side and its seeds; see wb_sync_world.h.
#include "fuzz/wb_sync_world.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <cmath>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_obj_group.h"
#include "wbsdk/src/data/wb_obj_line.h"
#include "wbsdk/src/data/wb_obj_scribble.h"
#include "wbsdk/src/data/wb_obj_text.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/proto/wb_deterministic_bytes.h"
#include "wbsdk/src/proto/wb_data_proto.h"
#include "wbsdk/src/proto/wbsdk.pb.h"
#include "wbsdk/src/sync/wb_proto_factory.h"
#include "wbsdk/src/wb_sdk_client.h"

namespace anno_fuzz {
namespace {

namespace data = wbsdk::data;
using wbsdk::proto::WBDataProto;
using wbsdk::proto::WBMessage;

// The local user's index. Receive hands every message over as coming from kPeer, even an echo,
// whose header still names this user as sender.
constexpr uint32_t kMe = 7;
constexpr uint32_t kPeer = 9;
// Ids and random draws start from constants because seeds are recorded in one World and replayed
// in another. The messages name objects by id, so the same steps have to give the same ids in
// both.
constexpr uint64_t kIdCounterStart = 0x1000;
constexpr uint64_t kDrawSeed = 20220918;
constexpr const char* kDocId = "doc-1";

// The kinds of the factory.
constexpr uint32_t kShape = 1;
constexpr uint32_t kLine = 2;
constexpr uint32_t kText = 3;
constexpr uint32_t kGroupKind = 5;
constexpr uint32_t kScribble = 6;
constexpr uint32_t kNote = 7;

bool Finite(const data::WBObjRect& r) {
  return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) &&
         std::isfinite(r.bottom);
}

std::string Hex(uint64_t id) {
  // A 64-bit id takes at most 16 hex digits and the terminator, so 24 characters suffice.
  char text[24];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(id));
  return text;
}

using wbsdk::proto::Deterministic;

// One client with its document, and the messages it sent.
class World : public wbsdk::IWBCommWrapper {
 public:
  // Builds the same starting state for every input: client, document, join, an empty archive from
  // the service, then two pages and one object of several kinds. The order matters, since ids are
  // handed out as things are created; a step added or moved here shifts the ids that existing
  // seeds refer to.
  World() {
    client_ = wbsdk::CreateWBSDKClient(this, nullptr, nullptr, nullptr, nullptr);
    {
      wbsdk::ScopedWBSdkContext scope(client_->Context());
      // Must come before CreateDocument, so that whatever the document draws already comes from
      // the fixed start. The scope ends before the client is called from outside.
      client_->Context().NextIdCounter(kIdCounterStart);
      wbsdk::sync::SeedRandomDraws(kDrawSeed);
      wbsdk::sync::SetMyUserIndex(kMe);
    }
    data::DocMeta_s meta;
    meta.doc_id = kDocId;
    meta.user_index = kMe;
    std::shared_ptr<data::IWBDoc> face;
    client_->CreateDocument(meta, face);
    // The rest of the class uses doc_ without a null test, so it relies on this creation having
    // worked.
    doc_ = std::dynamic_pointer_cast<data::CWBDoc>(face);
    wbsdk::user::UserInfo_s me;
    me.user_index = kMe;
    me.user_name = "me";
    client_->GetUserClient()->Join(me, "account", 0);
    // The service hands a joiner the document as it stands, empty here: the sync client keeps
    // the service's copy of the document from it, which the echoes among the inputs then change.
    auto archive =
        wbsdk::sync::ProtoFactory::CreateWBMessage(
            static_cast<uint32_t>(wbsdk::sync::WBMessageType::kDocArchive));
    archive->mutable_doc_archive()->set_doc_id(kDocId);
    // The element id is that of the document just created, so the archive speaks of this document
    // and not of another.
    archive->mutable_doc_archive()->mutable_doc_element()->set_id(doc_->GetID());
    Receive(archive->SerializeAsString());
    // The pages come first because Add and Obj use page_ when no other page is named. Until this
    // runs page_ is 0.
    Edit([&] {
      page_ = AddPage();
      second_page_ = AddPage();
      doc_->SetActivePage(page_);
    });
    Edit([&] {
      // Results of Add are used untested during setup, when no input has yet been received that
      // could have removed the page. The cases in Make do test them.
      auto scribble = Add(kScribble, {0, 1, 1, 10, 10}, {20, 20});
      scribble->QueryScribble()->SetPoints({{10, 10}, {20, 25}, {30, 15}, {40, 30}});
      scribble_ = scribble->GetID();
    });
    Edit([&] { shape_ = Add(kShape, {0, 1, 1, 100, 80}, {40, 30})->GetID(); });
    // Each object gets an Edit of its own, hence its own commit and flush, rather than one large
    // operation for the whole setup.
    Edit([&] {
      auto line = Add(kLine, {0, 1, 1, 0, 0}, {60, 40});
      line->QueryLine()->SetEndPoints({200, 200}, {260, 240});
      line_ = line->GetID();
    });
    Edit([&] {
      auto note = Add(kNote, {0, 1, 1, 300, 100}, {80, 80});
      note->SetText("note");
      note_ = note->GetID();
    });
    Edit([&] {
      auto text = Add(kText, {0, 1, 1, 50, 200}, {60, 20});
      text->QueryText()->SetText("hello");
      text_ = text->GetID();
    });
    Edit([&] {
      // The group object and both members are put on the page first, and Group then ties them
      // together. The members' ids are not kept, so later changes reach them through group_ alone.
      auto group = Add(kGroupKind, {0, 1, 1, 400, 300}, {1, 1});
      auto member_a = Add(kShape, {0.5f, 1, 1, 380, 290}, {20, 20});
      auto member_b = Add(kScribble, {0, 1, 1, 420, 310}, {10, 10});
      member_b->QueryScribble()->SetPoints({{0, 0}, {5, 8}});
      auto grouped = std::dynamic_pointer_cast<data::CWBObjGroup>(group);
      grouped->Group({member_a, member_b});
      group_ = group->GetID();
    });
  }
  // The World created the client and is the one to destroy it.
  ~World() override { wbsdk::DestroyWBSDKClient(client_); }
  // A copy would destroy the same client twice, and the client was given the address of this
  // object as its wrapper.
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Called by the client for outgoing messages. The bytes are copied, so the record does not
  // depend on the caller's buffer. No answer is produced here; what the client receives after
  // setup comes from the input's frames.
  uint32_t SendWBMessage(const void* bytes, uint32_t size, bool) override {
    sent_.emplace_back(static_cast<const char*>(bytes), size);
    return 0;
  }
  const std::vector<std::string>& Sent() const { return sent_; }

  // Makes one local change. Messages received earlier may have deleted or replaced anything the
  // setup created, so the cases look their targets up again by id and do nothing when these are
  // gone. Edit still commits and flushes in that case.
  void Make(WBSyncChange change) {
    switch (change) {
      case WBSyncChange::kMoveShape:
        Edit([&] { Move(shape_, {0.3f, 1.5f, 1, 140, 60}); });
        break;
      case WBSyncChange::kAppendScribble:
        Edit([&] {
          // Two tests are needed: the object may be gone, or the id may now belong to an object
          // without scribble data.
          if (auto obj = Obj(scribble_); obj && obj->QueryScribble()) {
            obj->QueryScribble()->AppendPoints({{50, 50}, {55, 58}});
          }
        });
        break;
      case WBSyncChange::kDeleteNote:
        Edit([&] {
          if (auto page = Page(page_); page && Obj(note_)) page->DeleteObjByID(note_);
        });
        break;
      case WBSyncChange::kAddScribble:
        Edit([&] {
          if (!Page(page_)) return;
          auto obj = Add(kScribble, {0, 1, 1, 30, 300}, {10, 10});
          if (obj && obj->QueryScribble()) obj->QueryScribble()->SetPoints({{0, 0}, {9, 9}});
        });
        break;
      case WBSyncChange::kGroup:
        Edit([&] {
          auto shape = Obj(shape_);
          auto text = Obj(text_);
          // Tested before Add, so that no empty group is left on the page when one of the members
          // to be is gone.
          if (!shape || !text || !Page(page_)) return;
          auto group = std::dynamic_pointer_cast<data::CWBObjGroup>(
              Add(kGroupKind, {0, 1, 1, 90, 150}, {1, 1}));
          if (group) group->Group({shape, text});
        });
        break;
      case WBSyncChange::kUngroup:
        Edit([&] {
          // The cast gives null both when the object is gone and when the id no longer names a
          // group.
          if (auto group = std::dynamic_pointer_cast<data::CWBObjGroup>(Obj(group_))) {
            group->Ungroup();
          }
        });
        break;
      case WBSyncChange::kReorder:
        Edit([&] {
          if (auto page = Page(page_); page && Obj(line_)) page->MoveObjFront(line_);
        });
        break;
      case WBSyncChange::kAddPage:
        Edit([&] { AddPage(); });
        break;
      case WBSyncChange::kDeletePage:
        Edit([&] {
          if (Page(second_page_)) doc_->DeletePageByID(second_page_, true);
        });
        break;
      case WBSyncChange::kEditText:
        Edit([&] {
          if (auto obj = Obj(text_); obj && obj->QueryText()) obj->QueryText()->SetText("changed");
        });
        break;
      case WBSyncChange::kUndo:
        Edit([&] { doc_->Undo(); });
        break;
      case WBSyncChange::kRedo:
        Edit([&] { doc_->Redo(); });
        break;
      case WBSyncChange::kMoveGroup:
        Edit([&] { Move(group_, {0, 1, 1, 420, 260}); });
        break;
      case WBSyncChange::kAddOnSecondPage:
        // Add itself returns null if the second page was deleted, so no test is needed here.
        Edit([&] { Add(kShape, {0, 1, 1, 60, 60}, {30, 30}, second_page_); });
        break;
      // Both enumerators are listed and there is no default, so a compiler can warn when a new
      // change has no case. Values outside the enumeration also fall through to nothing.
      case WBSyncChange::kNone:
      case WBSyncChange::kCount:
        break;
    }
  }

  // Hands the bytes to the client as its host would. No outcome is looked at, since refusing a
  // message is allowed; Check judges the state left behind.
  void Receive(const std::string& bytes) {
    client_->OnRecvWBMessage(kPeer, bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
  }

  // The last data event this client sent, or null.
  bool LastSentDataEvent(WBMessage& message) const {
    // Searches from the newest message back and passes over those that are not data events. The
    // argument is overwritten on the way, so its content counts only when the result is true.
    for (auto it = sent_.rbegin(); it != sent_.rend(); ++it) {
      if (message.ParseFromString(*it) && message.has_data_event()) return true;
    }
    return false;
  }

  // Returns an empty string when all holds, else the text of the first rule found broken. It goes
  // through the pages the document lists, compares each with the registry, and leaves the objects
  // to CheckPage.
  std::string Check() {
    wbsdk::ScopedWBSdkContext scope(client_->Context());
    data::CWBData* registry = client_->GetWBData();
    std::shared_ptr<data::IWBDoc> face;
    if (registry->GetDoc(kDocId, face) != 0 || !face) return "the document is gone";
    auto doc = std::dynamic_pointer_cast<data::CWBDoc>(face);
    if (!doc) return "the document is no document";
    std::set<uint64_t> pages;
    for (const auto& element : doc->Pages()) {
      auto page = std::dynamic_pointer_cast<data::CWBPage>(element);
      if (!page) return "the document holds a page that is no page";
      const uint64_t id = page->GetID();
      // insert reports whether the id was new, so a second page with the same id shows up here.
      if (!pages.insert(id).second) return "page " + Hex(id) + " is in the document twice";
      std::shared_ptr<data::IWBPage> found;
      // Compares the pointers and not just the ids: a second page object under the same id would
      // also be a failure.
      if (registry->GetPage(id, found) != 0 || !found ||
          std::dynamic_pointer_cast<data::CWBPage>(found) != page) {
        return "page " + Hex(id) + " is not the registry's page of its id";
      }
      if (std::string failure = CheckPage(*registry, *page); !failure.empty()) return failure;
    }
    return {};
  }

 private:
  // Runs a change, commits it as an operation and sends the result. The flush comes last so that
  // the change's messages are in sent_ when Edit returns; SentFor depends on this to tell which
  // change sent what.
  template <typename Change>
  void Edit(Change&& change) {
    {
      wbsdk::ScopedWBSdkContext scope(client_->Context());
      change();
      // Committed while the client's context is still in scope, like the change itself.
      doc_->CommitOperations();
    }
    client_->FlushBuffers();
  }
  uint64_t AddPage() {
    std::shared_ptr<data::IWBPage> face;
    doc_->CreateAndAddPage(face);
    auto page = std::dynamic_pointer_cast<data::CWBPage>(face);
    // Returns 0 when no page was made, the value that page_ and second_page_ start with.
    return page ? page->GetID() : 0;
  }
  // Gives null when the document has no page of this id, which callers use to test whether a page
  // is still there.
  std::shared_ptr<data::CWBPage> Page(uint64_t id) {
    std::shared_ptr<data::IWBPage> face;
    doc_->GetPageByID(id, face);
    return std::dynamic_pointer_cast<data::CWBPage>(face);
  }
  // The object of the id on the first page, if it is still there.
  std::shared_ptr<data::CWBObj> Obj(uint64_t id) {
    auto page = Page(page_);
    return page ? std::dynamic_pointer_cast<data::CWBObj>(page->FindObj(id)) : nullptr;
  }
  // Creates an object and puts it on a page; a page_id of 0 means the first page. Null comes back
  // if the page is gone, the kind cannot be made or the page refuses the object.
  std::shared_ptr<data::CWBObj> Add(uint32_t kind, const data::WBTransformParams& params,
                                    std::pair<float, float> size, uint64_t page_id = 0) {
    auto page = Page(page_id != 0 ? page_id : page_);
    auto obj = std::dynamic_pointer_cast<data::CWBObj>(data::WBDataFactory::CreateWBObj(kind));
    if (!page || !obj) return nullptr;
    // Size and placement are set while the object is still off the page, so AddObj receives it
    // with both in place.
    obj->UpdateFloatPairAttr(data::WBAttr::kSize, size, false);
    obj->SetTransformParamsEx(params, false);
    if (page->AddObj(obj) != 0) return nullptr;
    return obj;
  }
  // Does nothing when the object is gone from the first page.
  void Move(uint64_t id, const data::WBTransformParams& params) {
    if (auto obj = Obj(id)) obj->SetTransformParams(params);
  }

  // Works in three passes: each entry against its key, page and registry; then the tree of child
  // lists; then bounds and writing back. The first pass must come first, because the later ones
  // use the entries without a null test and trust that the keys are right.
  std::string CheckPage(data::CWBData& registry, data::CWBPage& page) {
    const uint64_t page_id = page.GetID();
    const auto& objs = page.RegisteredObjs();
    for (const auto& [id, element] : objs) {
      if (!element) return "page " + Hex(page_id) + " holds an empty entry " + Hex(id);
      if (element->GetID() != id) {
        return "object " + Hex(element->GetID()) + " is held under " + Hex(id);
      }
      // This also keeps the tree walk sound: the page's own id is not among the entries, so the
      // page cannot turn up as a child.
      if (id == page_id) return "an object has the id of its page " + Hex(id);
      if (element->PageElement().get() != &page) return "object " + Hex(id) + " names another page";
      // For an element that is not a CWBObj the cast gives null, and the lookup must then give
      // null too.
      if (page.ResolveObj(id) != dynamic_cast<data::CWBObj*>(element.get())) {
        return "object " + Hex(id) + " is not the page's lookup of its id";
      }
      std::shared_ptr<data::IWBElement> found;
      if (registry.GetElement(id, found) != 0 ||
          std::dynamic_pointer_cast<data::CWBElement>(found) != element) {
        return "object " + Hex(id) + " is not the registry's element of its id";
      }
    }
    // Listed objects are reached once, from the list of the element their parent names. An
    // object held but listed nowhere is left alone: an ungroup leaves its group so until the
    // group's deletion, the next message, arrives.
    std::set<uint64_t> reached;
    // A stack of the elements whose lists are still to be read, starting with the page. An object
    // nested in groups is reached when its group is taken off.
    std::vector<const data::CWBElement*> owners{&page};
    while (!owners.empty()) {
      const data::CWBElement* owner = owners.back();
      owners.pop_back();
      std::list<uint64_t> children;
      owner->GetChildren(children);
      for (const uint64_t child : children) {
        // An id the page does not hold names an object still to arrive (a pasted group lists
        // its copies before they are added) or one gone: nothing to check.
        auto it = objs.find(child);
        if (it == objs.end()) continue;
        // If group 0x20 listed itself, the page's list would enter 0x20 first and the group's own
        // list would then fail to insert it.
        if (!reached.insert(child).second) {
          return "object " + Hex(child) + " is listed twice (or in a cycle)";
        }
        // Starts at 0 so that an object which reports no parent is compared as naming 0.
        uint64_t parent = 0;
        it->second->GetParentID(parent);
        if (parent != owner->GetID()) {
          return "object " + Hex(child) + " is listed by " + Hex(owner->GetID()) +
                 " but names parent " + Hex(parent);
        }
        owners.push_back(it->second.get());
      }
    }
    // Goes over all entries, not just those reached, so objects that are held but not listed are
    // tested as well. Elements that are no CWBObj skip the bounds test but are still written back.
    for (const auto& [id, element] : objs) {
      if (auto* obj = dynamic_cast<data::CWBObj*>(element.get())) {
        data::WBObjRect bounds;
        if (obj->GetTransformedBounds(bounds) == 0 && !Finite(bounds)) {
          return "object " + Hex(id) + " has bounds that are not finite";
        }
      }
      if (!WrittenParses(*element)) return "object " + Hex(id) + " written back does not parse";
    }
    if (!WrittenParses(page)) return "page " + Hex(page_id) + " written back does not parse";
    return {};
  }
  // Writes the element, serializes it and parses the bytes into a second message. True means the
  // bytes parse, not that both messages are equal.
  static bool WrittenParses(const data::CWBElement& element) {
    ::WBDataElement written;
    // The cast gives the null a type, which settles which ToProto is called.
    WBDataProto::ToProto(&element, &written, static_cast<const WBDataProto::Transform*>(nullptr));
    ::WBDataElement back;
    return back.ParseFromString(written.SerializeAsString());
  }

  // Owned by this object, though held as a plain pointer.
  wbsdk::CWBSDKClient* client_ = nullptr;
  std::shared_ptr<data::CWBDoc> doc_;
  std::vector<std::string> sent_;
  uint64_t page_ = 0, second_page_ = 0;
  // Ids are kept instead of pointers, so the World neither keeps a deleted object alive nor
  // changes one that has left the page.
  uint64_t scribble_ = 0, shape_ = 0, line_ = 0, note_ = 0, text_ = 0, group_ = 0;
};

// The frame's bytes as the control byte asks: stamped as the echo of the last sent data event,
// with the status of bits 5 and 6.
std::string Prepared(const World& world, uint8_t control, const std::string& bytes) {
  // Bit 4 asks for the stamp and bits 5 and 6 choose the status; bit 7 is not read here. For
  // example 0x50 has bit 4 set and (0x50 >> 5) & 3 is 2, giving a stamped message with status 413.
  const bool stamp = (control & 0x10) != 0;
  const uint32_t status = (control >> 5) & 3;
  if (!stamp && status == 0) return bytes;
  WBMessage message;
  // Bytes that do not parse are passed on unchanged, so the client still gets malformed messages
  // whatever the control byte says.
  if (!message.ParseFromString(bytes)) return bytes;
  if (stamp) {
    WBMessage sent;
    // Both the uid and the sender are copied, as an echo carries the two of the message it
    // answers. If no data event was sent, the header stays as it came.
    if (world.LastSentDataEvent(sent)) {
      message.mutable_header()->set_msg_uid(sent.header().msg_uid());
      message.mutable_header()->set_sender_index(sent.header().sender_index());
    }
  }
  // Entry 0 is a filler that keeps the index equal to the two bits; status 0 does not reach the
  // lookup.
  static constexpr uint32_t kStatus[] = {0, 200, 413, 500};
  if (status != 0) {
    message.mutable_header()->set_status_code(kStatus[status]);
    // Written for each chosen status, so a value already in the header is replaced: 4096 with 413,
    // and 0 with 200 or 500.
    message.mutable_header()->set_status_value(status == 2 ? 4096 : 0);
  }
  return message.SerializeAsString();
}

// ---- Seeds ----

using Frames = std::vector<std::pair<uint8_t, std::string>>;

// The inverse of the loop in RunWBSyncInput: control byte, length with the low byte first, then
// the bytes. A message of 300 bytes gets the length bytes 0x2c and 0x01. Two bytes hold at most
// 65535, so no frame may be longer.
std::string Input(const Frames& frames) {
  std::string input;
  for (const auto& [control, bytes] : frames) {
    input.push_back(static_cast<char>(control));
    input.push_back(static_cast<char>(bytes.size() & 0xff));
    input.push_back(static_cast<char>((bytes.size() >> 8) & 0xff));
    input += bytes;
  }
  return input;
}

// Meant for bytes a World's own client sent: the result of the parse is not passed on.
WBMessage Parsed(const std::string& bytes) {
  WBMessage message;
  message.ParseFromString(bytes);
  return message;
}

// The data events a fresh client sends for each change of the sequence, per change.
std::vector<std::vector<WBMessage>> SentFor(const std::vector<WBSyncChange>& changes) {
  // One World serves the whole sequence, so an undo acts on the change before it.
  World world;
  std::vector<std::vector<WBMessage>> sent;
  for (const WBSyncChange change : changes) {
    // Messages from the setup and from earlier changes lie below this index, so the loop takes
    // just what this change sent.
    const size_t before = world.Sent().size();
    world.Make(change);
    // An entry is added even if nothing is sent, which keeps the result in step with the list of
    // changes.
    sent.emplace_back();
    for (size_t i = before; i < world.Sent().size(); ++i) sent.back().push_back(Parsed(world.Sent()[i]));
  }
  return sent;
}

// Turns one sequence into four inputs. In the remote one the changes arrive from the peer with no
// local change made; in the others the client makes each change itself and is then answered with
// 200, or with a refusal by 413 or by 500.
void AddChangeSeeds(const std::string& name, const std::vector<WBSyncChange>& changes,
                    std::vector<std::pair<std::string, std::string>>& seeds) {
  const auto sent = SentFor(changes);
  Frames remote, echo, reject, refuse;
  int n = 0;
  for (size_t c = 0; c < changes.size(); ++c) {
    const auto control = static_cast<uint8_t>(changes[c]);
    // A change that sent nothing still has to happen in the echo input, so it becomes a frame with
    // a control byte and no bytes.
    if (sent[c].empty()) {
      echo.emplace_back(control, std::string());
      continue;
    }
    for (size_t m = 0; m < sent[c].size(); ++m) {
      // Only the first message of a change carries its control value, or the change would be made
      // again with each message. A change that sent three messages gives the controls c, 0 and 0.
      const uint8_t first = m == 0 ? control : 0;
      WBMessage peer = sent[c][m];
      peer.mutable_header()->set_sender_index(kPeer);
      // n runs on over the whole sequence, so no two peer messages share a uid: the first is
      // Peer100000000, the next Peer100000001.
      peer.mutable_header()->set_msg_uid("Peer" + std::to_string(100000000 + n++));
      remote.emplace_back(0, Deterministic(peer));
      WBMessage answer = sent[c][m];
      // The uid and sender of the sent message are left alone, so the client can match the answer
      // to its own event.
      answer.mutable_header()->set_status_code(200);
      echo.emplace_back(first, Deterministic(answer));
      // The refusal of the last message of a change: stamped and marked through the control
      // byte (413), or carried in the header (500).
      reject.emplace_back(first | (m + 1 == sent[c].size() ? 0x10 | 0x40 : 0), Deterministic(answer));
      // Changed after the two inputs above have taken their bytes, since those need the 200. In
      // the reject input the control bits replace it with 413 when the last frame is prepared.
      answer.mutable_header()->set_status_code(500);
      refuse.emplace_back(first, Deterministic(answer));
    }
  }
  seeds.emplace_back("remote-" + name, Input(remote));
  seeds.emplace_back("echo-" + name, Input(echo));
  seeds.emplace_back("reject-" + name, Input(reject));
  seeds.emplace_back("refuse-" + name, Input(refuse));
}

void AddSetupSeeds(std::vector<std::pair<std::string, std::string>>& seeds) {
  // No change is made, so the messages are those the constructor caused. Replayed to another World
  // they match its own setup messages, because both are built in the same way.
  World world;
  Frames echo;
  for (const std::string& bytes : world.Sent()) {
    WBMessage message = Parsed(bytes);
    // The client may send other kinds of messages while joining; those are not echoed.
    if (!message.has_data_event()) continue;
    echo.emplace_back(0, Deterministic(message));
  }
  seeds.emplace_back("echo-setup", Input(echo));
}

void AddUserSeeds(std::vector<std::pair<std::string, std::string>>& seeds) {
  using wbsdk::sync::ProtoFactory;
  // The order follows a peer's visit: it joins, is renamed, moves its cursor and viewport, and
  // leaves last, so that the steps between concern a user the client has been told of.
  Frames users;
  users.emplace_back(0, Deterministic(*ProtoFactory::CreateUserJoin(
                            kDocId, kPeer, "peer", 1, "", "peer-id", "peer@example.org",
                            "account", 0, 0)));
  users.emplace_back(0, Deterministic(*ProtoFactory::CreateUserUpdate(kDocId, kPeer, "peer-id",
                                                                      "renamed")));
  users.emplace_back(0, Deterministic(*ProtoFactory::CreateUserCursor(kDocId, kPeer, "peer",
                                                                      0x10000, 1, 10, 20)));
  users.emplace_back(0, Deterministic(*ProtoFactory::CreateUserViewport(
                            kDocId, 0x10000, kPeer, "peer", 0, 0, 640, 480)));
  users.emplace_back(0, Deterministic(*ProtoFactory::CreateUserLeave(kDocId, kPeer, "peer-id")));
  seeds.emplace_back("users", Input(users));

  Frames control;
  {
    auto close = ProtoFactory::CreateWBMessage(5);
    // Calling the mutable accessor is enough: it marks the submessage as present, though it has no
    // fields set.
    close->mutable_control_event()->mutable_close_connection();
    control.emplace_back(0, Deterministic(*close));
    auto end = ProtoFactory::CreateWBMessage(5);
    end->mutable_control_event()->mutable_history_msg_end();
    control.emplace_back(0, Deterministic(*end));
  }
  seeds.emplace_back("control", Input(control));
}

}  // namespace

// Every input gets a fresh World, so a run depends on its bytes alone and can be repeated. The
// first broken rule ends the run and its text is returned; an empty input makes no frame and
// returns an empty string.
std::string RunWBSyncInput(const uint8_t* data, size_t size) {
  World world;
  size_t at = 0;
  while (at < size) {
    const uint8_t control = data[at++];
    size_t length = 0;
    // A length byte beyond the end counts as 0. An input of one byte thus still makes its change
    // and then delivers an empty message.
    if (at < size) length = data[at++];
    if (at < size) length |= static_cast<size_t>(data[at++]) << 8;
    // A length that is too large is cut to what is left: ff ff with 10 bytes remaining gives 10.
    // As at stays at or below size, the subtraction cannot wrap.
    if (length > size - at) length = size - at;
    const std::string bytes(reinterpret_cast<const char*>(data + at), length);
    at += length;
    // The change comes before Prepared, so that a stamped frame answers the event this very change
    // sent.
    world.Make(static_cast<WBSyncChange>(control & 0x0f));
    world.Receive(Prepared(world, control, bytes));
    // Checked after each frame, so a failure belongs to the frame that caused it and is not hidden
    // by later ones.
    if (std::string failure = world.Check(); !failure.empty()) return failure;
  }
  return {};
}

// The 15 sequences give four seeds each, and the setup, user and control seeds bring the total to
// 63. The names become file names in the seed writer, so a sequence's name must not occur twice.
std::vector<std::pair<std::string, std::string>> WBSyncSeeds() {
  std::vector<std::pair<std::string, std::string>> seeds;
  using C = WBSyncChange;
  const std::pair<const char*, std::vector<C>> kSequences[] = {
      {"move", {C::kMoveShape}},
      {"append", {C::kAppendScribble}},
      {"delete", {C::kDeleteNote}},
      {"add", {C::kAddScribble}},
      {"group", {C::kGroup}},
      {"ungroup", {C::kUngroup}},
      {"reorder", {C::kReorder}},
      {"add-page", {C::kAddPage}},
      {"delete-page", {C::kDeletePage}},
      {"edit-text", {C::kEditText}},
      {"move-group", {C::kMoveGroup}},
      {"add-second-page", {C::kAddOnSecondPage}},
      {"delete-undo-redo", {C::kDeleteNote, C::kUndo, C::kRedo}},
      {"group-undo", {C::kGroup, C::kUndo}},
      {"add-move-undo", {C::kAddScribble, C::kMoveShape, C::kUndo}},
  };
  // Each call builds its own World, so no sequence sees the changes of another.
  for (const auto& [name, changes] : kSequences) AddChangeSeeds(name, changes, seeds);
  AddSetupSeeds(seeds);
  AddUserSeeds(seeds);
  return seeds;
}

}  // namespace anno_fuzz
