// The application interface shared by the annotation and the whiteboard application. AnnoBase
// forwards host calls to the active application by operation number: slot N of this table is
// application operation N (0 and 1 are the destructors).
#pragma once

#include <cstdint>
#include <string>

#include "anno/anno_engine.h"
#include "engine/anno_app_observer.h"

// A copy of the host's title record, made before the host's call returns.
struct CAnnoTitleCopy {
  uint32_t kind = 0;
  std::wstring title;
};

// A tool format followed by the selector of the property to take from it.
struct tagAnnoToolProperty {
  tagAnnoToolFormat format;
  uint32_t selector;
};
static_assert(offsetof(tagAnnoToolProperty, selector) == 620);

// The groups of a tool format that a property record's selector names. The annotation
// application takes selectors 0 to 5, the whiteboard application 0 to 7.
enum class AnnoToolFormatGroup : uint32_t {
  kWholeFormat = 0,
  kColors = 1,    // the line and the fill colour
  kFontWord = 2,  // the font descriptor's colour word
  kFontSize = 3,
  kFill = 4,      // the fill kind and its alpha
  kLineWidth = 5,
  kLineColor = 6,
  kFillColor = 7,
};

// Copies the group of from into format.
inline void TakeToolFormatGroup(AnnoToolFormatGroup group, const tagAnnoToolFormat& from,
                                tagAnnoToolFormat& format) {
  switch (group) {
    case AnnoToolFormatGroup::kWholeFormat:
      format = from;
      break;
    case AnnoToolFormatGroup::kColors:
      format.line.color_line.color = from.line.color_line.color;
      format.fill.color_fill.color = from.fill.color_fill.color;
      break;
    case AnnoToolFormatGroup::kFontWord:
      format.font.descriptor.field12 = from.font.descriptor.field12;
      break;
    case AnnoToolFormatGroup::kFontSize:
      format.font.descriptor.size = from.font.descriptor.size;
      break;
    case AnnoToolFormatGroup::kFill:
      format.fill.color_fill.alpha = from.fill.color_fill.alpha;
      format.fill.kind = from.fill.kind;
      break;
    case AnnoToolFormatGroup::kLineWidth:
      format.line.color_line.width = from.line.color_line.width;
      break;
    case AnnoToolFormatGroup::kLineColor:
      format.line.color_line.color = from.line.color_line.color;
      break;
    case AnnoToolFormatGroup::kFillColor:
      format.fill.color_fill.color = from.fill.color_fill.color;
      break;
  }
}

inline constexpr size_t kShareRectRecordSize = 48;
// ---- The share record's word for the whiteboard bundle ----
// Bytes 24 to 31 (the fourth 64-bit word, little-endian) go on to the bundle's main object.
inline constexpr size_t kShareRectBundleWordOffset = 24;

class CAnnoAppBase {
 public:
  virtual ~CAnnoAppBase() = default;                                                          // 0, 1
  virtual uint32_t OnViewEvent(uint32_t event_id, tagAnnoViewEvent* record) = 0;              // 2
  virtual uint32_t SendData(uint32_t dest_user_id, const uint8_t* bytes, uint32_t length) = 0;  // 3
  virtual uint32_t WhiteboardOp4() = 0;                                                       // 4
  virtual uint32_t WhiteboardOp5() = 0;                                                       // 5
  virtual uint32_t WhiteboardOp6() = 0;                                                       // 6
  virtual uint32_t WhiteboardOp7() = 0;                                                       // 7
  virtual uint32_t WhiteboardOp8() = 0;                                                       // 8
  virtual uint32_t WhiteboardOp9() = 0;                                                       // 9
  virtual uint32_t WhiteboardOp10() = 0;                                                      // 10
  virtual uint32_t SetObserver(CAnnoAppObserver* observer) = 0;                               // 11
  virtual uint32_t RemoveObserver() = 0;                                                      // 12
  virtual uint32_t Start(const tagAnnoCreateRecord* record, uint32_t flags) = 0;              // 13
  virtual uint32_t Stop() = 0;                                                                // 14
  virtual uint32_t Hide() = 0;                                                                // 15
  virtual uint32_t Show() = 0;                                                                // 16
  virtual uint32_t SetWindowFlag(bool flag) = 0;                                              // 17
  virtual uint32_t SetPageBackground(uint32_t color, uint32_t a, uint32_t b, float opacity) = 0;  // 18
  virtual uint32_t GetPageBackground(uint32_t* color, float* value) = 0;                      // 19
  virtual uint32_t SetCanvasFrame(const tagAnnoWindow* frame) = 0;                            // 20
  virtual uint32_t SetCanvasRect(const tagAnnoCanvasRect* rect) = 0;                          // 21
  virtual uint32_t Op22() = 0;                                                                // 22
  virtual uint32_t SetTool(uint32_t tool_type, const tagAnnoRect* size,
                           const tagAnnoToolFormat* format) = 0;                              // 23
  virtual uint32_t SetToolProperty(uint32_t tool_type, const tagAnnoToolProperty* property) = 0;  // 24
  virtual uint32_t GetToolFormat(uint32_t tool_type, tagAnnoRect* size,
                                 tagAnnoToolFormat* format) = 0;                              // 25
  virtual uint32_t SelectTool(uint32_t tool_type, uint32_t* value) = 0;                       // 26
  virtual uint32_t GetCurrentToolType(uint32_t* out) = 0;                                     // 27
  virtual uint32_t GetToolSubType(uint32_t tool_type, uint32_t* out) = 0;                     // 28
  virtual uint32_t Undo() = 0;                                                                // 29
  virtual uint32_t Redo() = 0;                                                                // 30
  virtual uint32_t DocCommand56() = 0;                                                        // 31
  virtual uint32_t DocCommand55() = 0;                                                        // 32
  virtual uint32_t RemoveUserAnnoObj(uint32_t user_id, uint32_t reserved) = 0;                // 33
  virtual uint32_t RemoveOthersAnnoObj(uint32_t user_id, uint32_t reserved) = 0;              // 34
  virtual uint32_t RemoveAllAnnoObj() = 0;                                                    // 35
  virtual uint32_t ReceiveData(const uint8_t* bytes, uint32_t length) = 0;                    // 36
  virtual uint32_t SetUserName(const wchar_t* name) = 0;                                      // 37
  virtual uint32_t GetUserName(std::wstring* out) = 0;                                        // 38
  virtual uint32_t BeginAnnotate(const tagAnnoCreateRecord* record, uint32_t* value) = 0;     // 39
  virtual uint32_t EndAnnotate() = 0;                                                         // 40
  virtual uint32_t Op41() = 0;                                                                // 41
  virtual uint32_t MarkCanvasPlaced(uint64_t a, uint64_t b) = 0;                              // 42
  virtual uint32_t SetOptionBits(bool on) = 0;                                                // 43
  virtual uint32_t SetAttendeeName(uint32_t user_id, const std::wstring* name) = 0;           // 44
  virtual uint32_t RenderAnnotations(void* request, void* context) = 0;                       // 45
  virtual uint32_t AddPage() = 0;                                                             // 46
  virtual uint32_t RemovePage(uint32_t page) = 0;                                             // 47
  virtual uint32_t PrevPage() = 0;                                                            // 48
  virtual uint32_t NextPage() = 0;                                                            // 49
  virtual uint32_t GotoPage(uint32_t page) = 0;                                               // 50
  virtual uint32_t RenderPageImage(uint32_t page_number, uint32_t* page_id, uint32_t* color,
                                   void* context) = 0;                                        // 51
  virtual uint32_t RequestDraw() = 0;                                                         // 52
  virtual uint32_t SetUserId(uint32_t user_id) = 0;                                           // 53
  virtual uint32_t SetWindowTitle(const CAnnoTitleCopy* title) = 0;                           // 54
  virtual uint32_t SetShareRect(const uint8_t* record48) = 0;                                 // 55
  virtual uint32_t StartRtpCommunicator(CAnnoHostNotifySink* encrypt, CAnnoRtpDecryptSink* decrypt,
                                        CAnnoRtpPacketSink* packets) = 0;                     // 56
  virtual uint32_t StopRtpCommunicator() = 0;                                                 // 57
  virtual uint32_t StartWhiteboard() = 0;                                                     // 58
  virtual uint32_t StopWhiteboard() = 0;                                                      // 59
  virtual uint32_t JoinDoc(const uint8_t* join_record) = 0;                                   // 60
  virtual uint32_t WhiteboardOp61(const uint8_t* join_record) = 0;                            // 61
  virtual uint32_t LoadDoc() = 0;                                                             // 62
  virtual uint32_t OpenBridge(const tagAnnoBridgeWindow* window) = 0;                         // 63
  virtual uint32_t WhiteboardOp64(void* pointer) = 0;                                         // 64
  virtual uint32_t OnRtpData(const uint8_t* bytes, uint32_t length) = 0;                      // 65
  virtual uint32_t WhiteboardOp66(void* pointer) = 0;                                         // 66
  virtual uint32_t SetWhiteboardFlag(bool flag) = 0;                                          // 67
  virtual uint32_t StartCapturer() = 0;                                                       // 68
  virtual uint32_t WhiteboardOp69() = 0;                                                      // 69
  virtual uint32_t OnAsyncResponse(void* record) = 0;                                         // 70
  virtual uint32_t SaveToFile(void* record) = 0;                                              // 71
  virtual uint32_t WhiteboardOp72(bool flag) = 0;                                             // 72
  virtual uint32_t WhiteboardOp73(bool flag) = 0;                                             // 73
  virtual uint32_t SetBridgeData(uint32_t type, const uint8_t* data, uint32_t size) = 0;      // 74
  virtual uint32_t WhiteboardOp75(uint64_t first, uint64_t second) = 0;                       // 75
  virtual uint32_t WhiteboardOp76(void* pointer) = 0;                                         // 76
  virtual uint32_t WhiteboardOp77(void* pointer) = 0;                                         // 77
  // A message the host unpacked itself, for the joined channel.
  virtual uint32_t OnServerMessage(uint32_t channel_id, const uint8_t* bytes, uint32_t size) = 0;  // 78
  virtual void WhiteboardOp79() = 0;                                                          // 79
  virtual uint32_t Init(const tagAnnoCreateRecord* record, uint32_t flags, uint32_t second,
                        uint32_t third) = 0;                                                  // 80
  virtual uint32_t Uninit() = 0;                                                              // 81
  virtual uint32_t ApplyCanvasFrame(const tagAnnoWindow* frame) = 0;                          // 82
  virtual uint32_t MakeCanvasFrame(const tagAnnoCanvasRect* rect, tagAnnoWindow* out) = 0;    // 83
  virtual uint32_t MapToolSubType(uint32_t n) = 0;                                            // 84
  virtual uint32_t IsAccessibilityTrusted(uint32_t* tool_type) = 0;                           // 85
  virtual uint32_t ReportStarted() = 0;                                                       // 86
  virtual uint32_t ReportCanvasWindow() = 0;                                                  // 87

  // Beyond the operation table. BeginAnnotate's answer ORs every step, so 1 may come from a step
  // that did not stop the start: whether a BeginAnnotate with this record on the calling thread
  // took effect (its thread and mode check passes and the application holds its views and
  // document), which decides the active application after it.
  virtual bool BeginAnnotateTookEffect(const tagAnnoCreateRecord* record) const = 0;
};

// What the engine needs of the whiteboard application beyond the shared interface.
class CAnnoWhiteboardApp : public CAnnoAppBase {
 public:
  virtual uint32_t SendToServer(const uint8_t* bytes, uint32_t length, uint32_t flag) = 0;
  // Hands a host frame (at most kMaxPushedFrameBytes, already checked) to the view's capturer,
  // whose CAnnoCapturer::PushFrame checks its description and copies it.
  virtual uint32_t PushCapturedFrame(const tagAnnoBufferRecord& frame) = 0;
  // False while the application is inside its clock's tick or one of its own calls into the
  // host: a stop asked from there is carried out once that call has returned.
  virtual bool MayTearDownNow() const = 0;
  // The host stopped the application: from now on it sends, reports and delivers nothing,
  // until it is torn down.
  virtual void StopSending() = 0;
};

inline constexpr uint64_t kMaxPushedFrameBytes = 35'389'440;  // 0x21C0000
