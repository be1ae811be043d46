// Calls into the whiteboard bundle's main proxy and the objects it hands out, each a table of
// numbered operations checked for its shape before the first call.
#pragma once

#include <cstddef>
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

// ---- The objects' operations, numbered in slot order ----------------------------------------------
// Slots nobody here calls are reserved: the numbers of the named ones are what the bundle binds.
// Arguments go as 64-bit words (see AnnoWBBridgeCall); a record or text goes by its address and
// must outlive the call.

// The proxy itself: two reserved slots, register / unregister, then the six object getters.
enum AnnoWBProxyOp : uint32_t {
  kWBProxyReserved0 = 0,
  kWBProxyReserved1 = 1,
  kWBProxyRegister = kBridgeProxyRegister,      // (the controller's handle face)
  kWBProxyUnregister = kBridgeProxyUnregister,  // ()
  kWBProxyGetUsers = static_cast<uint32_t>(AnnoWBBridgePart::kUsers),
  kWBProxyGetMain = static_cast<uint32_t>(AnnoWBBridgePart::kMain),
  kWBProxyGetObjectPanel = static_cast<uint32_t>(AnnoWBBridgePart::kObjectPanel),
  kWBProxyGetPageList = static_cast<uint32_t>(AnnoWBBridgePart::kPageList),
  kWBProxyGetToolbar = static_cast<uint32_t>(AnnoWBBridgePart::kToolbar),
  kWBProxyGetOption = static_cast<uint32_t>(AnnoWBBridgePart::kOption),
};

enum AnnoWBMainOp : uint32_t {
  kWBMainReserved0 = 0,
  kWBMainReserved1 = 1,
  kWBMainSetUp = 2,             // (rectangle, canvas view)
  kWBMainPanel = 3,             // (value) after the first page loaded
  kWBMainLeaving = 4,           // (1, 2, 3) in turn when the document is left
  kWBMainObserverFlag = 5,      // (flag)
  kWBMainDocLoading = 6,        // (1, 0) loading begins; (0, status) it ended
  kWBMainReserved7 = 7,
  kWBMainSaveNotice = 8,        // (a, b)
  kWBMainLoadingEnded = 9,      // (status)
  kWBMainUsersLeft = 10,        // ()
  kWBMainNotice = 11,           // (code, a, b)
  kWBMainRedrawn = 12,          // ()
  kWBMainForward13 = 13,        // (flag, pointer) -> its answer
  kWBMainForward14 = 14,        // (word) -> its answer
  kWBMainReserved15 = 15,
  kWBMainReserved16 = 16,
  kWBMainReserved17 = 17,
  kWBMainProxyObject = 18,      // () -> a pointer-sized value
};

enum AnnoWBToolbarOp : uint32_t {
  kWBToolbarToolType = 0,       // (tool type)
  kWBToolbarSizeLevel = 1,      // (0, 1, 2)
  kWBToolbarWidth = 2,          // (width)
  kWBToolbarColour = 3,         // (0xAARRGGBB)
  kWBToolbarUndoState = 4,      // (can undo, can redo)
  kWBToolbarScalePercent = 5,   // (i32 percent) -> its answer
};

enum AnnoWBObjectPanelOp : uint32_t {
  kWBPanelReserved0 = 0,
  kWBPanelReserved1 = 1,
  kWBPanelGroup = 2,            // (rectangle, AnnoWBGroupRecord)
  kWBPanelScribble = 3,         // (rectangle, AnnoWBScribbleRecord)
  kWBPanelShape = 4,            // (rectangle, AnnoWBShapeRecord)
  kWBPanelLine = 5,             // (rectangle, AnnoWBLineRecord)
  kWBPanelReserved6 = 6,
  kWBPanelReserved7 = 7,
  kWBPanelText = 8,             // (rectangle)
  kWBPanelTextEditing = 9,      // (rectangle) the object's text is being edited there
  kWBPanelNote = 10,            // (rectangle, note colour 0xAARRGGBB)
  kWBPanelClose = 11,           // ()
};

enum AnnoWBUsersOp : uint32_t {
  kWBUsersReserved0 = 0,
  kWBUsersReserved1 = 1,
  kWBUsersDocTitle = 2,         // (address of the title)
  kWBUsersRosterAdded = 3,      // (user index, value)
  kWBUsersRosterRemoved = 4,
  kWBUsersUpdated = 5,
  kWBUsersKeyResult = 6,
  kWBUsersListResult = 7,
  kWBUsersRequestTimedOut = 8,
  kWBUsersRequestAnswered = 9,
  kWBUsersSecondListResult = 10,
  kWBUsersThirdListResult = 11,
  kWBUsersPairResult = 12,
  kWBUsersTextListResult = 13,
  kWBUsersLocalUserSet = 14,    // ()
  kWBUsersPlainResult = 15,
  kWBUsersFollowColours = 16,   // (address of the follow state, strong colour, light colour)
  kWBUsersAdded = 17,
  kWBUsersRemoved = 18,         // ()
  kWBUsersChanged = 19,         // (first user record, count)
};

enum AnnoWBOptionOp : uint32_t {
  kWBOptionA = 0,               // (flag)
  kWBOptionBridgeFlag = 1,      // (flag)
  kWBOptionInverseData = 2,     // (flag)
  kWBOptionText = 3,            // (flag, address of a wide string)
  kWBOptionE = 4,               // (flag)
};

enum AnnoWBPageListOp : uint32_t {
  kWBPageListOrder = 0,         // (address of the page id list)
  kWBPageListShown = 1,         // (page id)
  kWBPageListAdded = 2,         // (page id, 1)
};

// ---- The object panel's records, read by the bundle byte for byte (little-endian, packed) ------
#pragma pack(push, 1)
// A group's (is_group 1) or a multi-selection's record.
struct AnnoWBGroupRecord {
  uint64_t zero = 0;
  uint8_t colour_mixed = 0;    // 1 when the members' colours differ (or one has none)
  uint8_t is_group = 0;
  uint8_t drawn_natively = 0;  // a group 1; a multi-selection: every member drawn natively
  uint8_t reserved = 0;
  uint32_t colour = 0;         // the common colour 0xAARRGGBB, 0 when mixed
};
struct AnnoWBScribbleRecord {
  uint32_t size_level = 0;     // 0 narrower than the base width, 1 equal, 2 wider
  uint32_t colour = 0;         // 0xAARRGGBB
};
struct AnnoWBShapeRecord {
  uint32_t kind = 3;
  uint32_t fill_colour = 0;    // 0xFFRRGGBB; 0 for no fill colour
  uint32_t outline_colour = 0; // 0xAARRGGBB
  uint32_t fill_alpha = 0;     // 0 to 255
  uint8_t holds_text = 0;
};
struct AnnoWBLineRecord {
  uint32_t wide = 0;           // width above 2
  uint32_t dashed = 0;         // dash style 1
  uint8_t arrow_start = 0;     // start style 3
  uint8_t reserved[3] = {0, 0, 0};
  uint32_t arrow_end = 0;      // end style 3
  uint32_t routed = 0;         // line type 3
  uint32_t colour = 0;         // 0xAARRGGBB
};
// The text panel's style record, which the bundle owns and the controller fills.
struct AnnoWBTextStyleRecord {
  uint8_t bold = 0;            // 1: every character run is bold
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strike_through = 0;
  int32_t font_size = 0;       // points; 0 automatic size, -1 mixed
  uint32_t text_colour = 0;    // 0xAARRGGBB
  uint32_t background_colour = 0;  // 0xAARRGGBB, alpha always 0xFF
  uint32_t list_type = 0;      // 0 none, 1 bulleted, 2 numbered
  uint32_t alignment = 0;
  uint32_t vertical_alignment = 0;
  uint32_t extra_value = 0;    // the text state's second value
};
#pragma pack(pop)
static_assert(sizeof(AnnoWBTextStyleRecord) == 32 &&
              offsetof(AnnoWBTextStyleRecord, font_size) == 4 &&
              offsetof(AnnoWBTextStyleRecord, text_colour) == 8 &&
              offsetof(AnnoWBTextStyleRecord, extra_value) == 28);
static_assert(sizeof(AnnoWBGroupRecord) == 16 && offsetof(AnnoWBGroupRecord, colour) == 12);
static_assert(sizeof(AnnoWBScribbleRecord) == 8 && offsetof(AnnoWBScribbleRecord, colour) == 4);
static_assert(sizeof(AnnoWBShapeRecord) == 17 && offsetof(AnnoWBShapeRecord, holds_text) == 16);
static_assert(sizeof(AnnoWBLineRecord) == 24 && offsetof(AnnoWBLineRecord, arrow_end) == 12 &&
              offsetof(AnnoWBLineRecord, colour) == 20);

// Whether `object` is non-null and its table is one (signature, size, call).
bool IsBridgeObject(const AnnoWBBridgeObject* object);

// 0 (nothing called) for a null object or a table that is not one; else the answer.
uint64_t AnnoWBBridgeCall(AnnoWBBridgeObject* object, uint32_t op,
                          std::initializer_list<uint64_t> args = {});

// The proxy's object of that part (its getter called again for every use), null for none.
AnnoWBBridgeObject* AnnoWBBridgeGet(AnnoWBBridgeObject* proxy, AnnoWBBridgePart part);

// Through WhiteboardBridgeClass(): null (logged) without bundle, class or the calls. from, when
// given, receives the class record that gave the proxy (null with none).
AnnoWBBridgeObject* AnnoWBLoadMainProxy(const AnnoWBBridgeClass** from = nullptr);
// Gives the proxy back to the class record that gave it (to; null: the bundle's record as found
// now); nothing for a null proxy or a record without the calls.
void AnnoWBReleaseMainProxy(AnnoWBBridgeObject* proxy, const AnnoWBBridgeClass* to = nullptr);

// The address of a 16-byte rectangle (four f32) as an argument word; the rectangle must outlive
// the call.
uint64_t AnnoWBBridgeRect(const float (&rect)[4]);

// A pointer as an argument word, and a float widened as the bundle reads it (its bits).
uint64_t AnnoWBBridgeWord(const void* pointer);
uint64_t AnnoWBBridgeFloat(float value);
