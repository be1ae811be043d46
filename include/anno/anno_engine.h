// The engine's public face: everything a host needs to load the plug-in and drive it. The host
// finds AnnoEngineCreate, obtains AnnoBase from the AnnoEngine it returns, hands over its sink and
// starts applications. Operation slots are fixed: slot N of AnnoBase's table is operation N.
// Results: 0 success, 1 failure or not available, unless an operation says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

static_assert(sizeof(void*) == 8, "the engine's records are laid out for 64-bit hosts");
static_assert(sizeof(wchar_t) == 4, "wide strings are UTF-32");

// ---- Geometric values -------------------------------------------------------------------------

struct tagAnnoPointF {
  float x;
  float y;
};

struct tagAnnoRect {  // left, top, right, bottom
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// ---- Records the host builds --------------------------------------------------------------------

// Creation record of StartAnnotation, BeginAnnotate and StartWhiteboard (32 bytes).
struct tagAnnoCreateRecord {
  uint32_t mode;            // 0, 1, 3 annotation modes; 2 the whiteboard application
  uint8_t sharer;           // 1: the local user shares the screen
  uint8_t reserved1[3];
  uint32_t user_id;         // the local user's id
  uint32_t reserved2;
  const wchar_t* user_name; // NUL-terminated UTF-32, or null
  uint32_t host_value;      // copied into the settings record
  uint16_t host_short;      // copied into the settings record
  uint16_t reserved3;
};
static_assert(sizeof(tagAnnoCreateRecord) == 32);
static_assert(offsetof(tagAnnoCreateRecord, mode) == 0);
static_assert(offsetof(tagAnnoCreateRecord, sharer) == 4);
static_assert(offsetof(tagAnnoCreateRecord, user_id) == 8);
static_assert(offsetof(tagAnnoCreateRecord, user_name) == 16);
static_assert(offsetof(tagAnnoCreateRecord, host_value) == 24);
static_assert(offsetof(tagAnnoCreateRecord, host_short) == 28);

// The canvas frame (SetCanvasFrame) and the window record handed to tools.
struct tagAnnoWindow {
  void* native_window;   // the host's native window handle, or null
  tagAnnoRect rect;      // canvas rectangle
  tagAnnoPointF offset;  // content offset
  float scale;
  uint32_t reserved;
};
static_assert(sizeof(tagAnnoWindow) == 40);
static_assert(offsetof(tagAnnoWindow, rect) == 8);
static_assert(offsetof(tagAnnoWindow, offset) == 24);
static_assert(offsetof(tagAnnoWindow, scale) == 32);

// A canvas rectangle with the origin of the screen it lies on (SetCanvasRect).
struct tagAnnoCanvasRect {
  int32_t origin_x;
  int32_t origin_y;
  uint8_t reserved[8];
  tagAnnoRect rect;
};
static_assert(sizeof(tagAnnoCanvasRect) == 32);
static_assert(offsetof(tagAnnoCanvasRect, rect) == 16);

// The window title (SetWindowTitle): kind 1 is the canvas window's title.
struct tagAnnoTitle {
  uint32_t kind;
  uint32_t reserved;
  const wchar_t* title;  // NUL-terminated UTF-32, or null
};
static_assert(sizeof(tagAnnoTitle) == 16);

// The capability query (QueryCapability): the engine writes the answer byte.
struct tagAnnoCapabilityQuery {
  uint32_t feature;
  uint8_t answer;
  uint8_t reserved[3];
};
static_assert(sizeof(tagAnnoCapabilityQuery) == 8);
static_assert(offsetof(tagAnnoCapabilityQuery, answer) == 4);

// A frame the host pushes to the whiteboard capturer (PushWhiteboardBuffer).
struct tagAnnoBufferRecord {
  const uint8_t* bytes;
  uint64_t size;
  uint8_t reserved[8];
  uint8_t description[16];
};
static_assert(sizeof(tagAnnoBufferRecord) == 40);
static_assert(offsetof(tagAnnoBufferRecord, size) == 8);
static_assert(offsetof(tagAnnoBufferRecord, description) == 24);

// A text the host hands over: UTF-8 bytes and their count (no terminating zero needed); bytes may
// be null for an empty text.
struct tagAnnoText {
  const char* bytes;
  uint64_t length;
  uint64_t reserved;
};
static_assert(sizeof(tagAnnoText) == 24);

// The join request of JoinWhiteboardDoc (152 bytes): the whiteboard session's channel, the
// document, the local user's account (string 1), display name (string 2), e-mail (string 3),
// role and avatar (string 4), and whether the document is loaded as well.
struct tagAnnoJoinRecord {
  uint32_t channel_id;
  uint32_t reserved0;
  tagAnnoText doc_id;
  tagAnnoText string1;
  tagAnnoText string2;
  tagAnnoText string3;
  uint32_t role;
  uint32_t reserved1;
  tagAnnoText string4;
  uint8_t reserved2[8];
  uint8_t load;  // non-zero: the document is loaded before it is joined
  uint8_t reserved3[7];
};
inline constexpr size_t kJoinRecordLoadFlagOffset = 144;
static_assert(sizeof(tagAnnoJoinRecord) == 152);
static_assert(offsetof(tagAnnoJoinRecord, doc_id) == 8);
static_assert(offsetof(tagAnnoJoinRecord, string1) == 32);
static_assert(offsetof(tagAnnoJoinRecord, string2) == 56);
static_assert(offsetof(tagAnnoJoinRecord, string3) == 80);
static_assert(offsetof(tagAnnoJoinRecord, role) == 104);
static_assert(offsetof(tagAnnoJoinRecord, string4) == 112);
static_assert(offsetof(tagAnnoJoinRecord, load) == kJoinRecordLoadFlagOffset);

// A whiteboard message the engine hands the host in relay mode (host event 789, its value word
// pointing at this record, valid for the call).
struct tagAnnoWhiteboardMessage {
  uint32_t channel_id;
  uint32_t reserved0;
  const uint8_t* bytes;
  uint32_t size;
  uint32_t reserved1;
};
static_assert(sizeof(tagAnnoWhiteboardMessage) == 24);
static_assert(offsetof(tagAnnoWhiteboardMessage, bytes) == 8);
static_assert(offsetof(tagAnnoWhiteboardMessage, size) == 16);

// ---- Asynchronous requests and their answers (host event 779, OnAsyncResponse) -----------------
// The whiteboard asks the host with host event 779: data = the request kind (1 to 6, 9 to 11),
// value = the address of that kind's request record below, valid for the call, whose first word
// the engine has set to the request's id. The host answers later, naming the id, through
// OnAsyncResponse with a tagAnnoAsyncResponse. Texts are those of tagAnnoText; wide texts the
// same over UTF-32 units.

struct tagAnnoWideText {
  const wchar_t* chars;  // may be null for an empty text
  uint64_t length;       // in units
  uint64_t reserved;
};
static_assert(sizeof(tagAnnoWideText) == 24);

// An entry of the lists of request kinds 2, 4 and 5.
struct tagAnnoRequestItem {
  tagAnnoText text1;
  tagAnnoText text2;
  tagAnnoText text3;
  uint64_t value;
  tagAnnoText text4;
};
static_assert(sizeof(tagAnnoRequestItem) == 104);
static_assert(offsetof(tagAnnoRequestItem, value) == 72);

struct tagAnnoRequestItemList {
  const tagAnnoRequestItem* items;  // may be null when count is 0
  uint64_t count;
};
static_assert(sizeof(tagAnnoRequestItemList) == 16);

// Kind 1: a text key looked up for a wide text (the answer is cached by key).
struct tagAnnoKeyRequest {
  uint32_t request_id;
  uint32_t reserved;
  tagAnnoText key;
  tagAnnoText text;
};
static_assert(sizeof(tagAnnoKeyRequest) == 56);
static_assert(offsetof(tagAnnoKeyRequest, key) == 8);
static_assert(offsetof(tagAnnoKeyRequest, text) == 32);

// Kinds 2, 4 and 5: a text (the document id) and a list of entries.
struct tagAnnoListRequest {
  uint32_t request_id;
  uint32_t reserved;
  tagAnnoText text;
  tagAnnoRequestItemList list;
};
static_assert(sizeof(tagAnnoListRequest) == 48);
static_assert(offsetof(tagAnnoListRequest, list) == 32);

// Kinds 3, 9 and 11: one text (kind 11: the document id; its dcs token is the answer's business).
struct tagAnnoTextRequest {
  uint32_t request_id;
  uint32_t reserved;
  tagAnnoText text;
};
static_assert(sizeof(tagAnnoTextRequest) == 32);
static_assert(offsetof(tagAnnoTextRequest, text) == 8);

// Kind 6: a text and two values.
struct tagAnnoPairRequest {
  uint32_t request_id;
  uint32_t reserved;
  tagAnnoText text;
  uint32_t value_a;
  uint32_t value_b;
};
static_assert(sizeof(tagAnnoPairRequest) == 40);
static_assert(offsetof(tagAnnoPairRequest, value_a) == 32);
static_assert(offsetof(tagAnnoPairRequest, value_b) == 36);

// Kind 10: a text and a wide text.
struct tagAnnoWideTextRequest {
  uint32_t request_id;
  uint32_t reserved;
  tagAnnoText text;
  tagAnnoWideText wide_text;
};
static_assert(sizeof(tagAnnoWideTextRequest) == 56);
static_assert(offsetof(tagAnnoWideTextRequest, wide_text) == 32);

// The host's answer: the request kind and that kind's answer record, each beginning with
// tagAnnoAnswerHead (status 0 = success). Valid for the call; the engine copies what it keeps.
struct tagAnnoAsyncResponse {
  uint32_t kind;
  uint32_t reserved;
  const void* answer;
};
static_assert(sizeof(tagAnnoAsyncResponse) == 16);
static_assert(offsetof(tagAnnoAsyncResponse, answer) == 8);

// Kinds 2, 4, 5 and 10 answer with the head alone.
struct tagAnnoAnswerHead {
  uint32_t request_id;
  uint32_t status;
};
static_assert(sizeof(tagAnnoAnswerHead) == 8);

// Kind 1: the key asked for and its value.
struct tagAnnoKeyAnswer {
  tagAnnoAnswerHead head;
  tagAnnoText key;
  tagAnnoWideText value;
};
static_assert(sizeof(tagAnnoKeyAnswer) == 56);
static_assert(offsetof(tagAnnoKeyAnswer, key) == 8);
static_assert(offsetof(tagAnnoKeyAnswer, value) == 32);

// Kind 3: a user's record, its texts, numbers and a list of texts.
struct tagAnnoUserAnswer {
  tagAnnoAnswerHead head;
  tagAnnoText text1;
  tagAnnoText text2;
  tagAnnoText text3;
  uint32_t value1;
  uint32_t value2;
  const tagAnnoText* list;  // may be null when list_count is 0
  uint64_t list_count;
};
static_assert(sizeof(tagAnnoUserAnswer) == 104);
static_assert(offsetof(tagAnnoUserAnswer, value1) == 80);
static_assert(offsetof(tagAnnoUserAnswer, list) == 88);

// Kind 6: a text and two values.
struct tagAnnoPairAnswer {
  tagAnnoAnswerHead head;
  tagAnnoText text;
  uint32_t value_a;
  uint32_t value_b;
};
static_assert(sizeof(tagAnnoPairAnswer) == 40);
static_assert(offsetof(tagAnnoPairAnswer, value_a) == 32);

// Kind 9: one text.
struct tagAnnoTextAnswer {
  tagAnnoAnswerHead head;
  tagAnnoText text;
};
static_assert(sizeof(tagAnnoTextAnswer) == 32);

// Kind 11: every roster, as one whiteboard message the service would have sent.
struct tagAnnoDataAnswer {
  tagAnnoAnswerHead head;
  const uint8_t* data;
  uint32_t size;
  uint32_t reserved;
};
static_assert(sizeof(tagAnnoDataAnswer) == 24);
static_assert(offsetof(tagAnnoDataAnswer, data) == 8);
static_assert(offsetof(tagAnnoDataAnswer, size) == 16);

// ---- Whiteboard bridge, download answers and viewports ------------------------------------------

// OpenBridge: the host's window the canvas goes into and the canvas frame in it (24 bytes).
struct tagAnnoBridgeWindow {
  uint64_t window;    // the host's window handle
  tagAnnoRect frame;  // 16 bytes
};
static_assert(sizeof(tagAnnoBridgeWindow) == 24);
static_assert(offsetof(tagAnnoBridgeWindow, frame) == 8);

// OnPagePackage (WhiteboardOp66): the answer to a page package download (24 bytes).
struct tagAnnoPagePackageAnswer {
  uint32_t request_id;
  uint32_t status;  // 0 = success
  const uint8_t* data;
  uint32_t size;
};
static_assert(sizeof(tagAnnoPagePackageAnswer) == 24);
static_assert(offsetof(tagAnnoPagePackageAnswer, data) == 8);
static_assert(offsetof(tagAnnoPagePackageAnswer, size) == 16);

// OnImageResource (WhiteboardOp64): the answer to an image resource download (88 bytes).
struct tagAnnoImageResourceAnswer {
  uint32_t origin;  // 0 the whiteboard's own vector image, 1 and 2 pictures of other sources
  uint64_t object_id;
  tagAnnoText page_id;  // unsigned decimal
  uint32_t resource_type;
  uint32_t status;   // 0 = success
  tagAnnoText path;  // the local file
  uint64_t size[2];  // the resource's size block, 16 bytes
};
static_assert(sizeof(tagAnnoImageResourceAnswer) == 88);
static_assert(offsetof(tagAnnoImageResourceAnswer, object_id) == 8);
static_assert(offsetof(tagAnnoImageResourceAnswer, page_id) == 16);
static_assert(offsetof(tagAnnoImageResourceAnswer, resource_type) == 40);
static_assert(offsetof(tagAnnoImageResourceAnswer, status) == 44);
static_assert(offsetof(tagAnnoImageResourceAnswer, path) == 48);
static_assert(offsetof(tagAnnoImageResourceAnswer, size) == 72);

// SetViewport / GetViewport (WhiteboardOp76, WhiteboardOp77): a document's page and the rectangle
// shown of it in page coordinates (64 bytes). The texts GetViewport writes stay valid until the
// next GetViewport or the end of the whiteboard.
struct tagAnnoViewport {
  tagAnnoText doc_id;
  tagAnnoText page_id;  // unsigned decimal
  float left;
  float top;
  float right;
  float bottom;
};
static_assert(sizeof(tagAnnoViewport) == 64);
static_assert(offsetof(tagAnnoViewport, page_id) == 24);
static_assert(offsetof(tagAnnoViewport, left) == 48);

// ---- Document and page loading ------------------------------------------------------------------
// The texts of both records point into the application's own copies and stay valid for the call.

// Host event 772: one page package the whiteboard asks for; the answer comes as OnPagePackage
// with request_id.
struct tagAnnoPageDownloadRecord {
  uint32_t request_id;
  tagAnnoText doc_id;
  uint64_t page_id;
  tagAnnoText package_ref;
  tagAnnoText dcs_token;
  tagAnnoText attribute59;  // the document's attribute 59 value
};

// One page of the loading report.
inline constexpr uint32_t kAnnoPageLoaded = 1;
inline constexpr uint32_t kAnnoPageNotLoaded = 3;
struct tagAnnoLoadedPage {
  uint64_t page_id;
  uint32_t state;           // kAnnoPageLoaded or kAnnoPageNotLoaded
  tagAnnoText package_ref;  // empty when the page has none
};

// The loading report (OnAppReport): how loading ended (code 0, or 124001 to 124006) and the
// document's pages in page order.
struct tagAnnoLoadingReport {
  uint32_t app_id;
  uint32_t flags;  // the session settings' flag word
  uint32_t code;
  uint32_t channel_id;
  tagAnnoText doc_id;
  tagAnnoText user_text;  // the local user's third text (its user id)
  uint32_t user_index;
  uint32_t user_word;         // the word after the local user's three texts (its role)
  uint32_t user_block[4];     // the local user's trailing block: its first 16 bytes
  uint32_t user_words[3];     // and the three words after them
  tagAnnoText connection_id;
  tagAnnoText attribute59;
  uint32_t sent_count;
  uint32_t received_count;
  const tagAnnoLoadedPage* pages;
  uint64_t page_count;
};

// The tool format (SetTool, GetToolFormat): 620 bytes, colours 0x00BBGGRR, alphas 0 to 1.
#pragma pack(push, 4)
struct tagAnnoColorLine {
  uint16_t header_length;
  uint16_t reserved;
  uint32_t data_length;
  int32_t dash_style;  // 0 solid, 1 to 5 dash patterns
  int32_t join;        // 0 to 3
  int32_t cap;         // 0 to 3
  uint32_t width;      // pixels
  uint32_t color;
  float alpha;
};
struct tagAnnoLineFormat {
  uint16_t header_length;  // 44 in a tool format
  uint16_t reserved;
  uint32_t total_length;   // 0 in a tool format
  int32_t kind;            // 0 none, 1 colour line
  tagAnnoColorLine color_line;
};
struct tagAnnoColorFill {
  uint16_t header_length;
  uint16_t reserved;
  uint32_t data_length;
  uint32_t color;
  float alpha;
};
struct tagAnnoFillFormat {
  uint16_t header_length;  // 28 in a tool format
  uint16_t reserved;
  uint32_t total_length;   // 0
  int32_t kind;            // 0 none, 1 colour fill
  tagAnnoColorFill color_fill;
};
struct tagAnnoFontDescriptor {
  uint16_t length;  // 544 when set by a tool
  uint16_t reserved0;
  uint32_t field4;
  uint8_t size;     // font size in points
  uint8_t reserved1[3];
  uint32_t field12;
  float field16;    // 1.0 from the tools
  float field20;
  uint32_t field24;
  float field28;
  uint16_t face_name[64];      // UTF-16, NUL-terminated
  uint16_t extra_names[3][64];
};
struct tagAnnoFontFormat {
  int32_t kind;  // 0 none, 1 font descriptor
  tagAnnoFontDescriptor descriptor;
};
struct tagAnnoToolFormat {
  tagAnnoLineFormat line;
  tagAnnoFillFormat fill;
  tagAnnoFontFormat font;
};
#pragma pack(pop)
static_assert(sizeof(tagAnnoLineFormat) == 44);
static_assert(sizeof(tagAnnoFillFormat) == 28);
static_assert(sizeof(tagAnnoFontDescriptor) == 544);
static_assert(sizeof(tagAnnoToolFormat) == 620);
static_assert(offsetof(tagAnnoToolFormat, line.color_line.width) == 32);
static_assert(offsetof(tagAnnoToolFormat, line.color_line.color) == 36);
static_assert(offsetof(tagAnnoToolFormat, fill.kind) == 52);
static_assert(offsetof(tagAnnoToolFormat, fill.color_fill.color) == 64);
static_assert(offsetof(tagAnnoToolFormat, fill.color_fill.alpha) == 68);
static_assert(offsetof(tagAnnoToolFormat, font.descriptor) == 76);
static_assert(offsetof(tagAnnoToolFormat, font.descriptor.size) == 84);
static_assert(offsetof(tagAnnoToolFormat, font.descriptor.field12) == 88);
static_assert(offsetof(tagAnnoToolFormat, font.descriptor.face_name) == 108);
static_assert(offsetof(tagAnnoToolFormat, font.descriptor.extra_names) == 236);

// ---- The host's sink ------------------------------------------------------------------------------
// One host object presents three interfaces one after another in memory (at +0, +8 and +16): derive
// the host's sink from AnnoHostSink. The engine calls operations 2 to 7 of the first interface; the
// whiteboard application uses all three.

class CAnnoRtpEncryptSink {
 public:
  virtual uint32_t QuerySize(uint32_t app_id, const uint8_t* data, uint32_t size,
                             uint8_t* out_kind, uint32_t* out_size) = 0;
  virtual uint32_t Encrypt(uint32_t app_id, const uint8_t* data, uint32_t size, uint8_t* kind,
                           uint8_t* out, uint32_t* out_size) = 0;

 protected:
  ~CAnnoRtpEncryptSink() = default;
};

// The first interface: encryption (operations 0, 1), then the notifications (2 to 7).
class CAnnoHostNotifySink : public CAnnoRtpEncryptSink {
 public:
  virtual uint32_t OnAppEvent(uint32_t code, uint64_t data, uint64_t value, uint64_t extra) = 0;  // 2
  virtual uint32_t OnAppCall4(uint32_t code, uint64_t a, uint64_t b) = 0;                          // 3
  virtual uint32_t OnSendData(uint32_t dest_user_id, const uint8_t* bytes, uint32_t length) = 0;  // 4
  virtual uint32_t OnAppRequest(void* record, uint64_t a, uint64_t b) = 0;                         // 5
  virtual uint32_t OnAppCall3(void* pointer, uint64_t a, uint64_t b) = 0;                          // 6
  virtual uint32_t OnAppCall5(uint64_t a, uint64_t b) = 0;                                         // 7

 protected:
  ~CAnnoHostNotifySink() = default;
};

class CAnnoRtpDecryptSink {
 public:
  virtual uint32_t QuerySize(uint32_t stream_id, uint8_t kind, const uint8_t* data, uint32_t size,
                             uint32_t* out_size) = 0;
  virtual uint32_t Decrypt(uint32_t stream_id, uint8_t kind, const uint8_t* data, uint32_t size,
                           uint8_t* out, uint32_t* out_size) = 0;

 protected:
  ~CAnnoRtpDecryptSink() = default;
};

class CAnnoRtpPacketSink {
 public:
  virtual uint32_t SendPacket(uint32_t channel_id, const uint8_t* bytes, uint32_t length) = 0;

 protected:
  ~CAnnoRtpPacketSink() = default;
};

// The host's sink object. A pointer to it is the pointer SetSink takes.
class AnnoHostSink : public CAnnoHostNotifySink,
                     public CAnnoRtpDecryptSink,
                     public CAnnoRtpPacketSink {
 protected:
  ~AnnoHostSink() = default;
};

// ---- The engine -----------------------------------------------------------------------------------

class AnnoBase;

class AnnoEngine {
 public:
  virtual uint32_t GetAnnoBase(AnnoBase** out) = 0;  // adds one reference
  virtual uint32_t Release() = 0;  // 1 while AnnoBase references are outstanding, else destroys

 protected:
  ~AnnoEngine() = default;
};

// Threads. The main thread is the one the host binds with anno_port_attach_main_thread() and on
// which it runs the main queue; the canvas windows, their drawing, input, timers and display-link
// frames belong to it. Of one engine:
// - Any operation may come from the main thread, or from one other host thread, never from two
//   host threads at once (the exception is ReceiveData, below). Without an attached main thread
//   everything runs on the calling thread.
// - From a host thread other than the main one, StartAnnotation, StopAnnotation, SetSink,
//   ClearSink and every operation forwarded to the active application (all but those named
//   below) run on the main thread while the caller waits, at most 2 s: a call the main queue has
//   not begun by then is withdrawn and answers 1; StopAnnotation then answers 0 and its teardown
//   stays queued until the main queue runs.
//   Sink calls made for such an operation come on the main thread while the caller waits, so a
//   sink must never wait for the calling thread. The same holds for StartWhiteboard,
//   StopWhiteboard and the operations only the whiteboard application takes (a StopWhiteboard
//   not begun in time answers 1 and does nothing).
// - HideAnnotation, ShowAnnotation and ReceiveWhiteboardData come from any host thread; from one
//   other than the engine worker they return at once and finish later (on the main queue).
//   Hides and shows asked faster than they run are coalesced: only the newest of them is
//   applied. ReceiveWhiteboardData answers 1, keeping nothing, while no whiteboard application
//   exists, for more bytes than one copy may take, and while the data waiting for the worker
//   would pass 64 MiB.
// - ReceiveData runs on the calling thread. It may come from one network thread of the host while
//   the main thread runs the main queue, but not while another host thread is inside a call of
//   the same engine.
// - BeginAnnotate, EndAnnotate, MarkCanvasPlaced and SetWindowTitle (the second annotation
//   application) come from the main thread only.
// - Releasing the engine may come from any host thread; applications still running are torn
//   down on the main thread (waited for as above). Released from a host thread other than the
//   main one, it first waits for a sink call in progress on the main thread to return.
// - The sink may call back into the engine from any of its calls, StopAnnotation,
//   StopWhiteboard and releasing the engine included: the application is then torn down on the
//   main queue once the call in progress (a timer tick, a received PDU, a whiteboard packet
//   handed to the packet sink) is over, and sends nothing more.
// - The whiteboard's received packets (ReceiveWhiteboardData) are checked and queued on the
//   engine worker; its RTP receive thread reassembles and deciphers them (the decryption
//   interface is called there), and each message reaches the whiteboard on the main queue. The
//   encryption and packet interfaces are called on the main thread.
// - PushWhiteboardBuffer may come from any thread.
//
// The host interface: operations 0 to 75 in table order.
class AnnoBase {
 public:
  virtual uint32_t Release() = 0;                                                              // 0
  virtual uint32_t StartAnnotation(const tagAnnoCreateRecord* record, uint32_t flags) = 0;     // 1
  virtual uint32_t StopAnnotation() = 0;                                                       // 2
  virtual uint32_t HideAnnotation() = 0;                                                       // 3
  virtual uint32_t ShowAnnotation() = 0;                                                       // 4
  virtual uint32_t Reserved5() = 0;                                                            // 5
  virtual uint32_t SetUserName(const wchar_t* name) = 0;                                       // 6
  virtual uint32_t SetWindowFlag(bool flag) = 0;                                               // 7
  virtual uint32_t SetPageBackground(uint32_t color, uint32_t a, uint32_t b, float opacity) = 0;  // 8
  virtual uint32_t GetPageBackground(uint32_t* color, float* value) = 0;                       // 9
  virtual uint32_t SetCanvasFrame(const tagAnnoWindow* frame) = 0;                             // 10
  virtual uint32_t OpenBridge(const tagAnnoBridgeWindow* window) = 0;                          // 11
  virtual uint32_t SetCanvasRect(const tagAnnoCanvasRect* rect) = 0;                           // 12
  virtual uint32_t Reserved13() = 0;                                                           // 13
  virtual uint32_t SetTool(uint32_t tool_type, const tagAnnoRect* size,
                           const tagAnnoToolFormat* format) = 0;                               // 14
  virtual uint32_t GetToolFormat(uint32_t tool_type, tagAnnoRect* size,
                                 tagAnnoToolFormat* format) = 0;                               // 15
  virtual uint32_t Forward22() = 0;                                                            // 16
  virtual uint32_t Reserved17() = 0;                                                           // 17
  virtual uint32_t Reserved18() = 0;                                                           // 18
  virtual uint32_t SelectTool(uint32_t tool_type, uint32_t* value) = 0;                        // 19
  virtual uint32_t GetCurrentToolType(uint32_t* out) = 0;                                      // 20
  virtual uint32_t GetToolSubType(uint32_t tool_type, uint32_t* out) = 0;                      // 21
  virtual uint32_t Reserved22() = 0;                                                           // 22
  virtual uint32_t Undo() = 0;                                                                 // 23
  virtual uint32_t Redo() = 0;                                                                 // 24
  virtual uint32_t RemoveUserAnnoObj(uint32_t user_id, uint32_t reserved) = 0;                 // 25
  virtual uint32_t RemoveOthersAnnoObj(uint32_t user_id, uint32_t reserved) = 0;               // 26
  virtual uint32_t RemoveAllAnnoObj() = 0;                                                     // 27
  virtual uint32_t Reserved28() = 0;                                                           // 28
  virtual uint32_t SetSink(AnnoHostSink* sink) = 0;                                            // 29
  virtual uint32_t ClearSink() = 0;                                                            // 30
  virtual uint32_t Reserved31() = 0;                                                           // 31
  virtual uint32_t QueryCapability(uint64_t version, uint32_t kind, uint32_t unused,
                                   tagAnnoCapabilityQuery* query, void* p) = 0;                // 32
  virtual uint32_t Reserved33() = 0;                                                           // 33
  virtual uint32_t ReceiveData(const uint8_t* bytes, uint32_t length) = 0;                     // 34
  virtual uint32_t BeginAnnotate(const tagAnnoCreateRecord* record, uint32_t* value) = 0;      // 35
  virtual uint32_t EndAnnotate() = 0;                                                          // 36
  virtual uint32_t Forward41() = 0;                                                            // 37
  // request: a tagAnnoSaveRequest (anno_save_request.h); context is not read.
  virtual uint32_t RenderAnnotations(void* request, void* context) = 0;                        // 38
  virtual uint32_t Reserved39() = 0;                                                           // 39
  virtual uint32_t MarkCanvasPlaced(uint64_t a, uint64_t b) = 0;                               // 40
  virtual uint32_t SetOptionBits(bool on) = 0;                                                 // 41
  virtual uint32_t SetAttendeeName(uint32_t user_id, const wchar_t* name) = 0;                 // 42
  virtual uint32_t AddPage() = 0;                                                              // 43
  virtual uint32_t RemovePage(uint32_t page) = 0;                                              // 44
  virtual uint32_t PrevPage() = 0;                                                             // 45
  virtual uint32_t NextPage() = 0;                                                             // 46
  virtual uint32_t GotoPage(uint32_t page) = 0;                                                // 47
  // The host passes (page number, context, page id out, colour out).
  virtual uint32_t RenderPageImage(uint32_t page_number, void* context, uint32_t* page_id,
                                   uint32_t* color) = 0;                                       // 48
  virtual uint32_t Reserved49() = 0;                                                           // 49
  virtual uint32_t Reserved50() = 0;                                                           // 50
  virtual uint32_t RequestDraw() = 0;                                                          // 51
  virtual uint32_t SetUserId(uint32_t user_id) = 0;                                            // 52
  virtual uint32_t SetWindowTitle(const tagAnnoTitle* title) = 0;                              // 53
  virtual uint32_t SetWhiteboardFlag(bool flag) = 0;                                           // 54
  virtual uint32_t SetShareRect(const void* record48) = 0;                                     // 55
  virtual uint32_t ReceiveWhiteboardData(const uint8_t* bytes, uint32_t length) = 0;           // 56
  virtual uint32_t WhiteboardOp66(void* pointer) = 0;                                          // 57
  virtual uint32_t WhiteboardOp64(void* pointer) = 0;                                          // 58
  virtual uint32_t StartWhiteboard(const tagAnnoCreateRecord* record, uint32_t* flags) = 0;    // 59
  virtual uint32_t StopWhiteboard() = 0;                                                       // 60
  // join_record: a tagAnnoJoinRecord.
  virtual uint32_t JoinWhiteboardDoc(const uint8_t* join_record) = 0;                          // 61
  virtual uint32_t StartCapturer() = 0;                                                        // 62
  virtual uint32_t WhiteboardOp69() = 0;                                                       // 63
  virtual uint32_t OnAsyncResponse(void* record) = 0;                                          // 64
  virtual uint32_t SaveToFile(void* record) = 0;                                               // 65
  virtual uint32_t WhiteboardOp72(bool flag) = 0;                                              // 66
  virtual uint32_t WhiteboardOp73(bool flag) = 0;                                              // 67
  // SetBridgeData: (type, data, size); data may be null.
  virtual uint32_t WhiteboardOp74(uint32_t type, const uint8_t* data, uint32_t size) = 0;      // 68
  virtual uint32_t WhiteboardOp75(uint64_t first, uint64_t second) = 0;                        // 69
  virtual uint32_t WhiteboardOp76(void* pointer) = 0;                                          // 70
  virtual uint32_t WhiteboardOp77(void* pointer) = 0;                                          // 71
  // A whiteboard message the host unpacked itself, for the joined channel.
  virtual uint32_t WhiteboardOp78(uint32_t channel_id, const uint8_t* bytes, uint32_t size) = 0;  // 72
  virtual uint32_t WhiteboardOp79() = 0;                                                       // 73
  virtual uint32_t SendToServer(const uint8_t* bytes, uint32_t length) = 0;                    // 74
  virtual uint32_t PushWhiteboardBuffer(const tagAnnoBufferRecord* buffer) = 0;                // 75

 protected:
  ~AnnoBase() = default;
};

// The one exported function. 0 on success, 1 when out is null.
extern "C" uint32_t AnnoEngineCreate(AnnoEngine** out);
using AnnoEngineCreateFn = uint32_t (*)(AnnoEngine** out);
