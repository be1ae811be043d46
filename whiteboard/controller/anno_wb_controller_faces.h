// The three faces the host's whiteboard bundle drives the whiteboard through: tools and pages,
// users and permissions, and the handle face it is registered with (which hands out the other
// two). The bundle calls them by slot, so the order of the operations is part of the interface:
// slots 0 and 1 are the destructors, the operations follow from slot 2.
//
// Results: 0 success, 1 when the observer, the proxy or the object needed is missing; an
// operation that posts a controller event answers what the observer answered for it. Pointers
// from the bundle may be null: such a call answers 1 (or does nothing) and reads nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "anno/anno_engine.h"
#include "platform/mac/anno_wb_bridge_proxy.h"
#include "whiteboard/app/dc_app_async_request_transaction.h"
#include "whiteboard/controller/dc_user.h"

// Declares three pure interfaces that a separately built bundle calls by position in the virtual
// table. Control enters through IAnnoWBHandleAPI, whose slots 12 and 13 return the permission face
// and the tool face. Results travel back through pointers the bundle supplies, while the return
// value is a status code in most operations. No name is checked in a call by slot: an operation
// inserted before slot 5 would make the bundle's Undo call run its neighbour, with neither
// compiler nor linker noticing. A new operation therefore belongs after a face's last slot, and a
// retired one has to keep its place.
class CAnnoCanvasView;
struct AnnoWBBridgeOptionRecord;
// An incomplete type is enough here because the faces pass vectors of it by pointer. Code that
// fills, reads or destroys such a vector needs the full definition first.
struct DCPageState;

// Pages are named by 64-bit ids here, except in slot 13, which takes a position. Containers cross
// the boundary as std::vector, so both sides must be built with the same standard library layout,
// element layout and allocator.
class IAnnoToolPageAPI {
 public:
  // Has to stay the first virtual member: the Mac C++ ABI gives a virtual destructor two entries,
  // the complete and the deleting one, which is why counting goes on at 2.
  virtual ~IAnnoToolPageAPI() = default;                                               // 0, 1
  // ---- Tools ----
  virtual uint32_t SetTool(uint32_t tool_type) = 0;                                    // 2
  // Levels are steps, not widths. WidthOfLevel knows 0, 1 and 2: over the pen's base of 2 they
  // give 1, 2 and 4, over the highlighter's base of 8 they give 4, 8 and 16, and a level such as 3
  // gives no width.
  virtual uint32_t SetPenSize(uint32_t size_level) = 0;                                // 3
  // The bundle's colours have red in the high byte, the tool formats have blue there. ToolColourOf
  // turns 0x00112233 into 0x00332211; without that exchange red would be drawn as blue.
  virtual uint32_t SetToolColor(uint32_t colour) = 0;                                  // 4
  // ---- Document and pages ----
  virtual uint32_t Undo() = 0;                                                         // 5
  virtual uint32_t Redo() = 0;                                                         // 6
  virtual uint32_t AddPage() = 0;                                                      // 7
  // Takes an id, not an index. Ids and positions are both plain integers, so the compiler won't
  // notice one passed for the other.
  virtual uint32_t RemovePage(uint64_t page) = 0;                                      // 8
  virtual uint32_t GotoPage(uint64_t page) = 0;                                        // 9
  // The ids come in document order, so an id's place in the list is its page's position.
  virtual uint32_t GetPageIds(std::vector<uint64_t>* page_ids) = 0;                    // 10
  virtual uint32_t GetPageStates(std::vector<DCPageState>* states) = 0;                // 11
  // Unlike its neighbours, the observer's counterpart returns the state itself: 1 for a loaded
  // page, 3 for one not loaded, 0 for an id the document doesn't have. Here 0 is not a success
  // code.
  virtual uint32_t GetPageState(uint64_t page_id) = 0;                                 // 12
  // Addresses the page by position and hands its id back through page_id, so the caller can go on
  // by id. The page colour written to colour is in 0x00BBGGRR order, the reverse of the colours
  // the bundle passes in.
  virtual uint32_t RenderPageByIndex(uint32_t index, uint64_t* page_id, uint32_t* colour,
                                     uint64_t value) = 0;                              // 13
  // Same as slot 13 for a caller that already has the id; the page colour comes back in the same
  // 0x00BBGGRR order.
  virtual uint32_t RenderPageById(uint64_t page_id, uint32_t* colour, uint64_t value) = 0;  // 14
  virtual uint32_t RequestPage(uint64_t page_id) = 0;                                  // 15
  // ---- View and selection commands ----
  virtual uint32_t ScaleUp() = 0;                                                      // 16
  virtual uint32_t ScaleDown() = 0;                                                    // 17
  virtual uint32_t ResetView() = 0;                                                    // 18
  virtual uint32_t CopySelection() = 0;                                                // 19
  virtual uint32_t PasteSelection() = 0;                                               // 20
  virtual uint32_t DuplicateSelection() = 0;                                           // 21
  virtual uint32_t DeleteSelection() = 0;                                              // 22
  virtual uint32_t BringForward() = 0;                                                 // 23
  virtual uint32_t BringToFront() = 0;                                                 // 24
  virtual uint32_t SendBackward() = 0;                                                 // 25
  virtual uint32_t SendToBack() = 0;                                                   // 26
  virtual uint32_t GroupSelection() = 0;                                               // 27
  virtual uint32_t UngroupSelection() = 0;                                             // 28
  // ---- The selected object's format (colours 0x00RRGGBB) ----
  virtual uint32_t SetSelectionColor(uint32_t colour) = 0;                             // 29
  // Changes the selected object, where slot 3 sets the tool.
  virtual uint32_t SetSelectionPenSize(uint32_t size_level) = 0;                       // 30
  virtual uint32_t SetSelectionPenColor(uint32_t colour) = 0;                          // 31
  virtual uint32_t SetSelectionFillLevel(uint32_t level) = 0;                          // 32
  virtual uint32_t SetSelectionShapeColor(uint32_t colour) = 0;                        // 33
  virtual uint32_t SetSelectionShapeLineColor(uint32_t colour) = 0;                    // 34
  // Opacity has its own argument because the top byte of a 0x00RRGGBB colour is zero and carries
  // none.
  virtual uint32_t SetSelectionShapeFill(uint32_t colour, uint32_t alpha) = 0;         // 35
  virtual uint32_t SetSelectionLineWidth(uint32_t level) = 0;                          // 36
  virtual uint32_t SetSelectionLineColor(uint32_t colour) = 0;                         // 37
  virtual uint32_t SetSelectionLineDash(uint32_t value) = 0;                           // 38
  virtual uint32_t SetSelectionLineStart(uint32_t value) = 0;                          // 39
  virtual uint32_t SetSelectionLineEnd(uint32_t value) = 0;                            // 40
  virtual uint32_t SetSelectionLineType(uint32_t value) = 0;                           // 41
  // ---- Text style of the selected object (always 0) ----
  virtual uint32_t SetTextBold(uint32_t value) = 0;                                    // 42
  // With a result fixed at 0, the bundle can't learn from this group whether a text was changed.
  virtual uint32_t SetTextItalic(uint32_t value) = 0;                                  // 43
  virtual uint32_t SetTextUnderline(uint32_t value) = 0;                               // 44
  virtual uint32_t SetTextAlignment(uint32_t value) = 0;                               // 45
  // The size is signed, unlike the other values of this group; keep the type the same in slot 52,
  // which stands for the same operation.
  virtual uint32_t SetTextFontSize(int32_t value) = 0;                                 // 46
  // Has no second entry. It sits between the two runs, so a repeated operation lies six slots
  // after its first: 42 and 48, 46 and 52.
  virtual uint32_t SetTextColor(uint32_t colour) = 0;                                  // 47
  // Second entries of 42 to 46: the same operations.
  virtual uint32_t SetTextBoldAgain(uint32_t value) = 0;                               // 48
  // Repeated entries can't be merged with the first run, since a bundle calling slot 49 needs an
  // entry there and removing one would shift slots 53 to 55.
  virtual uint32_t SetTextItalicAgain(uint32_t value) = 0;                             // 49
  virtual uint32_t SetTextUnderlineAgain(uint32_t value) = 0;                          // 50
  virtual uint32_t SetTextAlignmentAgain(uint32_t value) = 0;                          // 51
  virtual uint32_t SetTextFontSizeAgain(int32_t value) = 0;                            // 52
  virtual uint32_t SetSelectionNoteColor(uint32_t colour) = 0;                         // 53
  // One entry for several kinds of style: the value travels as a 64-bit word, with style_kind and
  // value_type beside it to say how it is to be taken.
  virtual uint32_t SetTextStyle(uint32_t style_kind, uint32_t value_type,
                                uint64_t value) = 0;                                   // 54
  // Fills *record (the bundle's, AnnoWBTextStyleRecord) from the selected object's text.
  virtual void GetTextStyle(uint32_t selector, AnnoWBTextStyleRecord** record) = 0;    // 55
};

// Users are addressed by a 32-bit index and copied out as CDCUser values into storage the bundle
// owns.
class IAnnoUserPermissionAPI {
 public:
  virtual ~IAnnoUserPermissionAPI() = default;                                         // 0, 1
  // Has two outputs, the list and a separate number; slot 27 returns a list alone.
  virtual uint32_t GetUsers(std::vector<CDCUser>* list, uint32_t* value) = 0;          // 2
  virtual uint32_t GetUserInfo(uint32_t user_index, CDCUser* user) = 0;                // 3
  virtual uint32_t PostHostEvent781(uint32_t value) = 0;                               // 4
  virtual uint32_t ForwardReserved(uint64_t a, uint64_t b) = 0;                        // 5
  virtual uint32_t PostHostEvent783() = 0;                                             // 6
  // Key and answer differ in character type: the key is a narrow string, the answer a wide one.
  virtual uint32_t GetCachedAnswer(const std::string* key, std::wstring* answer) = 0;  // 7
  virtual uint32_t Request1(const std::string* key, const std::string* text) = 0;      // 8
  virtual uint32_t Request3() = 0;                                                     // 9
  // A slot of its own beside slot 9; dropping it would move Request2 and everything after it up by
  // one.
  virtual uint32_t Request3Again() = 0;                                                // 10
  virtual uint32_t Request2(const DCAsyncRequestItems* items) = 0;                     // 11
  virtual uint32_t Request4(const DCAsyncRequestItems* items) = 0;                     // 12
  virtual uint32_t Request5(const DCAsyncRequestItems* items) = 0;                     // 13
  virtual uint32_t Request6(uint32_t value_a, uint32_t value_b) = 0;                   // 14
  virtual uint32_t GetMyUserInfo(CDCUser* user) = 0;                                   // 15
  // Success and value are separate: the observer's counterpart sets false when the attribute can't
  // be read, so false doesn't prove that the attribute is stored as false.
  virtual uint32_t GetDocFlag62(bool* value) = 0;                                      // 16
  virtual uint32_t GetPermissionMask(uint32_t* mask) = 0;                              // 17
  virtual uint32_t Request9(const std::string* text) = 0;                              // 18
  // Takes wide text where slot 18 takes narrow. Both arrive as bare pointers, so calling the wrong
  // slot would misread the string's memory.
  virtual uint32_t Request10(const std::wstring* text) = 0;                            // 19
  virtual uint32_t RequestSession(uint32_t user_index) = 0;                            // 20
  virtual uint32_t StopFollowing() = 0;                                                // 21
  virtual uint32_t StopLeading() = 0;                                                  // 22
  virtual uint32_t RespondToUser(uint32_t user_index) = 0;                             // 23
  virtual uint32_t RespondWithFlag(uint8_t flag) = 0;                                  // 24
  virtual uint32_t GetFollowState(uint32_t* state) = 0;                                // 25
  virtual uint32_t GetFollowedUser(CDCUser* user) = 0;                                 // 26
  virtual uint32_t GetUserList(std::vector<CDCUser>* list) = 0;                        // 27
  // Brings the user's own record, the list and the number back in one call.
  virtual uint32_t GetMeAndOthers(CDCUser* me, std::vector<CDCUser>* list,
                                  uint32_t* value) = 0;                                // 28
};

// The face to start from, as the bundle reaches the other two through it.
class IAnnoWBHandleAPI {
 public:
  virtual ~IAnnoWBHandleAPI() = default;                                               // 0, 1
  virtual uint32_t GetCanvasInfo(tagAnnoRect* frame, CAnnoCanvasView** canvas_view) = 0;  // 2
  virtual uint32_t SetDocumentAttr10(const std::wstring* text) = 0;                    // 3
  virtual uint32_t GetSessionFlag2(bool* flag) = 0;                                    // 4
  virtual uint32_t GetModeFlag(bool* flag) = 0;                                        // 5
  virtual uint32_t SaveDocument(uint32_t save_type) = 0;                               // 6
  // Unlike slot 6, this asks and carries an extra 64-bit value along with the save type.
  virtual uint32_t QuerySave(uint32_t save_type, uint64_t value) = 0;                  // 7
  virtual uint32_t GetBridgeFlag(bool* flag) = 0;                                      // 8
  virtual uint32_t NotifyHostEvent786() = 0;                                           // 9
  virtual uint32_t ForwardToHost(uint64_t value) = 0;                                  // 10
  virtual uint32_t SetReceivePaused(uint32_t flag) = 0;                                // 11
  virtual IAnnoUserPermissionAPI* GetUserPermissionAPI() = 0;                          // 12
  virtual IAnnoToolPageAPI* GetToolPageAPI() = 0;                                      // 13
  // Untyped, and still needed as a place holder: without it slots 15 to 19 would each answer for
  // the operation before them.
  virtual void* GetReserved() = 0;                                                     // 14
  virtual uint32_t GetSessionFlag5(bool* flag) = 0;                                    // 15
  virtual uint32_t ShowIndicators(uint8_t flag) = 0;                                   // 16
  virtual uint32_t GetShowIndicators(bool* flag) = 0;                                  // 17
  // Returns nothing, so a null list can't be reported to the bundle.
  virtual void GetRecentTools(std::vector<uint32_t>* tools) = 0;                       // 18
  virtual uint32_t SetBridgeOption(uint32_t type, const AnnoWBBridgeOptionRecord* record) = 0;  // 19
};
