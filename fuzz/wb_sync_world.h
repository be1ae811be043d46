// The receiving side of the sync client fuzz target, its seed writer and its test: a whiteboard
// SDK client in client mode with one joined document "doc-1" on two pages, the first holding a
// scribble, a shape, a line, a sticky note, a text and a group of a shape and a scribble, all
// made through the data model and sent (so their echoes are pending). Each input gets a fresh
// client; its draws of ids and msg_uids start from fixed values, so that the same local changes
// send the same messages every time.
//
// Input: frames of a control byte, a u16 little-endian length and that many bytes (the last
// frame takes what is left). Before its bytes are received, the control byte's bits 0 to 3 make
// one local change through the data model (see WBSyncChange), which is committed and flushed;
// bit 4 stamps the received message with the msg_uid and sender of the last data event the
// client sent (an echo); bits 5 and 6 set its status: 1 accepted (200), 2 too large (413, limit
// 4096), 3 refused (500). Stamping and status need the bytes to parse; otherwise they go in as
// they are. The bytes then reach CWBSDKClient::OnRecvWBMessage.
//
// After every frame: every page of the document is held once, and by the registry under its
// id; every object a page registers is held under its own id by the page, its lookup and the
// registry, and names that page; each registered object a children list names (the page's, and
// below it its groups') names the list's owner as its parent and is met once (so no element in
// two lists and no cycles); bounds are finite; every element written back as its wire record
// parses again. An object registered but listed nowhere is allowed (an ungroup leaves its group
// so until the group's deletion, the next message, arrives), and so is an id of no registered
// object in a list (a pasted group lists its copies before they arrive).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace anno_fuzz {

// The local changes a control byte asks for (values beyond kCount change nothing).
enum class WBSyncChange : uint8_t {
  kNone = 0,
  kMoveShape,       // a new transform of the shape: an update
  kAppendScribble,  // points appended to the scribble: an append
  kDeleteNote,      // the sticky note deleted
  kAddScribble,     // a new scribble on the first page
  kGroup,           // the shape and the text grouped into a new group
  kUngroup,         // the seeded group ungrouped
  kReorder,         // the line brought to the front: a reorder of the page's children
  kAddPage,         // a new page
  kDeletePage,      // the second page deleted
  kEditText,        // the text's content changed
  kUndo,            // the document's last operation undone
  kRedo,            // and redone
  kMoveGroup,       // the seeded group moved, with its members
  kAddOnSecondPage, // a new shape on the second page, which is not shown
  kCount,
};

// Runs one input on a fresh client: the first broken invariant, or empty when all hold.
std::string RunWBSyncInput(const uint8_t* data, size_t size);

// The seed inputs, by name, written from messages the real client sends for each local change
// (received as a peer's, as their echo, and refused), the setup's echoes, and user and control
// events from the message factory. The same on every run.
std::vector<std::pair<std::string, std::string>> WBSyncSeeds();

}  // namespace anno_fuzz
