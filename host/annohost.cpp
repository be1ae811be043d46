// The reference host: loads the engine plug-in and runs a meeting of two participants in one
// process, a presenter who shares the screen and an attendee. Each has its own engine and sink;
// the host relays every PDU one sends to the other through AnnoBase::ReceiveData, as a meeting
// client's network would. It draws a stroke on the presenter's canvas by injecting pointer input,
// and another on the attendee's, writes pictures of what each participant sees, saves the
// presenter's page as a PNG file and a PDF document through the engine; the presenter then drags
// out an ellipse and erases part of its wave, and undoes the erasure; the attendee points with
// its remote-pointer arrow and places a stamp; last the presenter types a text box; with pictures
// after each.
// It knows the engine only through the public headers, as any meeting client would.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "anno/anno_engine.h"
#include "anno/anno_save_request.h"
#include "anno/port_host.h"

namespace {

constexpr uint32_t kPresenterId = 1001;
constexpr uint32_t kAttendeeId = 2002;
constexpr uint32_t kToolSmoothPen = 1;
constexpr uint32_t kToolArrow = 4;   // the remote pointer: the participant's named arrow
constexpr uint32_t kToolTextbox = 5;  // a click opens an inline editor; typing ends in a text box
constexpr uint32_t kToolStamp = 31;  // the star stamp
constexpr uint32_t kToolEraser = 7;
constexpr uint32_t kToolEllipse = 18;  // the outlined ellipse of the auto-shape tools
constexpr uint32_t kToolShapePen = 34;  // several fingers; squares up what it recognises
constexpr char kOutDir[] = "out";
constexpr uint32_t kHostEventNameRequest = 11;
constexpr uint32_t kHostEventSaved = 18;

// Where the two canvases lie on the screen (points, y upward) and their size.
constexpr double kCanvasWidth = 640;
constexpr double kCanvasHeight = 400;
constexpr double kPresenterX = 80;
constexpr double kAttendeeX = 800;
constexpr double kCanvasY = 300;

// One participant's sink: keeps the PDUs its engine sends until the host relays them, and counts
// what else the engine tells the host.
class RelaySink final : public AnnoHostSink {
 public:
  std::deque<std::vector<uint8_t>> TakeOutgoing() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(outgoing_, {});
  }
  std::map<uint32_t, int> HostEvents() {
    std::lock_guard<std::mutex> lock(mutex_);
    return host_events_;
  }

  uint32_t QuerySize(uint32_t, const uint8_t*, uint32_t, uint8_t*, uint32_t*) override { return 1; }
  uint32_t Encrypt(uint32_t, const uint8_t*, uint32_t, uint8_t*, uint8_t*, uint32_t*) override {
    return 1;
  }
  uint32_t OnAppEvent(uint32_t code, uint64_t data, uint64_t, uint64_t) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++host_events_[code];
    }
    // The engine asks for a participant's display name, for the name tag shown next to what
    // that participant draws; the answer is expected before this call returns.
    if (code == kHostEventNameRequest && base != nullptr) {
      const auto known = names.find(static_cast<uint32_t>(data));
      if (known != names.end()) return base->SetAttendeeName(known->first, known->second.c_str());
    }
    return 0;
  }

  AnnoBase* base = nullptr;                 // whom to answer
  std::map<uint32_t, std::wstring> names;   // the meeting's roster
  uint32_t OnAppCall4(uint32_t, uint64_t, uint64_t) override { return 0; }
  uint32_t OnSendData(uint32_t, const uint8_t* bytes, uint32_t length) override {
    if (bytes == nullptr || length == 0) return 1;
    std::lock_guard<std::mutex> lock(mutex_);
    outgoing_.emplace_back(bytes, bytes + length);
    return 0;
  }
  uint32_t OnAppRequest(void*, uint64_t, uint64_t) override { return 0; }
  uint32_t OnAppCall3(void*, uint64_t, uint64_t) override { return 0; }
  uint32_t OnAppCall5(uint64_t, uint64_t) override { return 0; }
  uint32_t QuerySize(uint32_t, uint8_t, const uint8_t*, uint32_t, uint32_t*) override { return 1; }
  uint32_t Decrypt(uint32_t, uint8_t, const uint8_t*, uint32_t, uint8_t*, uint32_t*) override {
    return 1;
  }
  uint32_t SendPacket(uint32_t, const uint8_t*, uint32_t) override { return 1; }

 private:
  std::mutex mutex_;
  std::deque<std::vector<uint8_t>> outgoing_;
  std::map<uint32_t, int> host_events_;
};

struct Participant {
  const char* role = "";
  uint32_t user_id = 0;
  AnnoEngine* engine = nullptr;
  AnnoBase* base = nullptr;
  RelaySink sink;
  size_t pdus_sent = 0;
  size_t bytes_sent = 0;
};

std::string DefaultPluginPath(const char* argv0) {
  std::string dir(argv0);
  const size_t slash = dir.rfind('/');
  dir = slash == std::string::npos ? "." : dir.substr(0, slash);
  return dir + "/../engine/libannoengine.so";
}

bool Check(const char* what, uint32_t result) {
  std::printf("  %-44s -> %u\n", what, result);
  return result == 0;
}

bool Join(AnnoEngineCreateFn create, Participant& who, const wchar_t* name, uint8_t sharer) {
  if (create(&who.engine) != 0 || who.engine == nullptr) return false;
  if (who.engine->GetAnnoBase(&who.base) != 0 || who.base == nullptr) return false;
  who.sink.base = who.base;
  who.sink.names = {{kPresenterId, L"Ada"}, {kAttendeeId, L"Bob"}};
  who.base->SetSink(&who.sink);
  tagAnnoCreateRecord record{};
  record.mode = 0;
  record.sharer = sharer;
  record.user_id = who.user_id;
  record.user_name = name;
  record.host_value = kPresenterId;  // who presents: where an attendee's PDUs go
  constexpr uint32_t kNameTagsOn = 0x200;
  // The presenter's saves render the document's pages rather than take the shared screen.
  constexpr uint32_t kSavePages = 0x20;
  return Check((std::string(who.role) + " StartAnnotation").c_str(),
               who.base->StartAnnotation(&record, kNameTagsOn | (sharer ? kSavePages : 0)));
}

// Hands every PDU one participant sent to the other; the number relayed.
size_t Relay(Participant& from, Participant& to) {
  size_t relayed = 0;
  for (const std::vector<uint8_t>& pdu : from.sink.TakeOutgoing()) {
    to.base->ReceiveData(pdu.data(), static_cast<uint32_t>(pdu.size()));
    ++from.pdus_sent;
    from.bytes_sent += pdu.size();
    ++relayed;
  }
  return relayed;
}

// The meeting window in which the attendee watches the shared screen; null before it opens.
void* g_meeting_view = nullptr;

// Runs both engines' main-thread work and the relay until nothing has travelled for 1.6 s (an
// attendee redraws its canvas about a second after the presenter acknowledged its strokes). The
// shared screen under the presenter's canvas reaches the attendee as video: a frame every round.
void RunMeeting(Participant& presenter, Participant& attendee) {
  constexpr int kQuietRoundsToEnd = 40;
  int quiet_rounds = 0;
  while (quiet_rounds < kQuietRoundsToEnd) {
    anno_port_run_for(40);  // more than one sender and receiver tick
    const size_t moved = Relay(presenter, attendee) + Relay(attendee, presenter);
    quiet_rounds = moved == 0 ? quiet_rounds + 1 : 0;
    anno_port_host_view_show_screen(g_meeting_view, kPresenterX, kCanvasY, kCanvasWidth,
                                    kCanvasHeight);
  }
  anno_port_run_until_idle(200);
}

// A press at the first point, drags through the others and the release at the last.
void Drag(const std::vector<std::pair<double, double>>& path) {
  if (path.empty()) return;
  anno_port_mouse(ANNO_PORT_MOUSE_MOVE, path.front().first, path.front().second, 0, 0);
  anno_port_mouse(ANNO_PORT_MOUSE_LEFT_DOWN, path.front().first, path.front().second, 1, 0);
  for (size_t i = 1; i < path.size(); ++i) {
    anno_port_mouse(ANNO_PORT_MOUSE_DRAG, path[i].first, path[i].second, 0, 0);
    anno_port_run_for(1);
  }
  anno_port_mouse(ANNO_PORT_MOUSE_LEFT_UP, path.back().first, path.back().second, 1, 0);
}

using Path = std::vector<std::pair<double, double>>;

// Drags each stroke in turn.
void Drag(const std::vector<Path>& strokes) {
  for (const Path& stroke : strokes) Drag(stroke);
}

// One finger touching down at the first point, moving through the others and lifting at the last.
void Touch(unsigned finger, const std::vector<std::pair<double, double>>& path) {
  if (path.empty()) return;
  anno_port_touch(ANNO_PORT_TOUCH_DOWN, finger, path.front().first, path.front().second);
  for (size_t i = 1; i < path.size(); ++i) {
    anno_port_touch(ANNO_PORT_TOUCH_MOVE, finger, path[i].first, path[i].second);
    anno_port_run_for(1);
  }
  anno_port_touch(ANNO_PORT_TOUCH_UP, finger, path.back().first, path.back().second);
}

// Types ASCII letters as a keyboard would, each key pressed and released (with Shift for
// capitals): 0 when every key reached a view, 1 otherwise or for a character that is no letter.
uint32_t Type(const char* text) {
  constexpr unsigned kShift = 0x20000;
  // The macOS virtual key codes of the letters a to z (the ANSI keyboard).
  constexpr unsigned short kLetterKeys[26] = {0,  11, 8,  2,  14, 3,  5,  4,  34, 38, 40, 37, 46,
                                              45, 31, 35, 12, 15, 1,  17, 32, 9,  13, 7,  16, 6};
  uint32_t result = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    const bool upper = *c >= 'A' && *c <= 'Z';
    if (!upper && !(*c >= 'a' && *c <= 'z')) return 1;
    const unsigned short key = kLetterKeys[*c - (upper ? 'A' : 'a')];
    const char typed[2] = {*c, '\0'};
    const unsigned modifiers = upper ? kShift : 0;
    if (anno_port_key(1, key, typed, modifiers) != 0) result = 1;
    if (anno_port_key(0, key, typed, modifiers) != 0) result = 1;
    anno_port_run_for(1);
  }
  return result;
}

// A rectangle drawn by hand near the bottom left of a canvas: the hand shakes a little, the
// corners are a bit off square, and the stroke runs on past where it started.
std::vector<std::pair<double, double>> RoughRectangle(double left, double bottom) {
  const std::vector<std::pair<double, double>> corners{
      {left + 90, bottom + 220}, {left + 352, bottom + 226}, {left + 346, bottom + 66},
      {left + 86, bottom + 72},  {left + 92, bottom + 222},  {left + 150, bottom + 224}};
  uint32_t seed = 12345;
  const auto shake = [&seed] {  // -2..2 points, the same every run
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 16) % 5) - 2;
  };
  std::vector<std::pair<double, double>> path;
  constexpr int kStepsPerSide = 24;
  for (size_t side = 0; side + 1 < corners.size(); ++side) {
    const auto [x0, y0] = corners[side];
    const auto [x1, y1] = corners[side + 1];
    const int steps = side + 2 == corners.size() ? kStepsPerSide / 4 : kStepsPerSide;
    for (int step = 0; step < steps; ++step) {
      const double t = static_cast<double>(step) / steps;
      path.emplace_back(x0 + (x1 - x0) * t + shake(), y0 + (y1 - y0) * t + shake());
    }
  }
  path.push_back(corners.back());
  return path;
}

// One period of a sine across a canvas whose bottom-left corner is at (left, bottom), drawn as two
// strokes, crest and trough, which meet at the middle: the eraser can take the trough alone.
std::vector<Path> Wave(double left, double bottom) {
  std::vector<Path> strokes(2);
  constexpr int kSteps = 60;
  for (int step = 0; step <= kSteps; ++step) {
    const std::pair<double, double> point{
        left + 60 + (kCanvasWidth - 120) * step / kSteps,
        bottom + kCanvasHeight / 2 + 120 * std::sin(2 * M_PI * step / kSteps)};
    if (step <= kSteps / 2) strokes[0].push_back(point);
    if (step >= kSteps / 2) strokes[1].push_back(point);
  }
  return strokes;
}

// The presenter's ellipse, dragged from corner to corner of its box in the bottom left of the
// canvas, clear of the wave.
Path EllipseBox(double left, double bottom) {
  Path path;
  constexpr int kSteps = 10;
  for (int step = 0; step <= kSteps; ++step) {
    path.emplace_back(left + 70 + 210.0 * step / kSteps, bottom + 30 + 120.0 * step / kSteps);
  }
  return path;
}

// A short upward swipe through the bottom of the wave's trough, touching nothing else.
Path EraserSwipe(double left, double bottom) {
  Path path;
  constexpr int kSteps = 8;
  for (int step = 0; step <= kSteps; ++step) {
    path.emplace_back(left + 450, bottom + 40 + 80.0 * step / kSteps);
  }
  return path;
}

// A small circle near the top right of a canvas.
std::vector<std::pair<double, double>> Circle(double left, double bottom) {
  std::vector<std::pair<double, double>> path;
  constexpr int kSteps = 36;
  for (int step = 0; step <= kSteps; ++step) {
    const double angle = 2 * M_PI * step / kSteps;
    path.emplace_back(left + kCanvasWidth - 110 + 50 * std::cos(angle),
                      bottom + kCanvasHeight - 100 + 50 * std::sin(angle));
  }
  return path;
}

void Picture(long window, const std::string& file) {
  const std::string path = std::string(kOutDir) + "/" + file;
  const int result = window != 0 ? anno_port_snapshot_png(window, path.c_str()) : 1;
  std::printf("  %-44s -> %s\n", path.c_str(), result == 0 ? "written" : "no such window");
}

// The presenter's canvas, and the meeting window as the attendee sees it (the shared screen with
// the attendee's own canvas over it, which shows the attendee's strokes until the presenter has
// them).
void TakePictures(const char* suffix) {
  Picture(anno_port_window_at(kPresenterX + 1, kCanvasY + 1),
          std::string("presenter") + suffix + ".png");
  Picture(anno_port_window_at(kAttendeeX + 1, kCanvasY + 1),
          std::string("attendee-canvas") + suffix + ".png");
  Picture(anno_port_front_window("Meeting"), std::string("attendee") + suffix + ".png");
}

std::wstring WidePath(const std::string& path) { return std::wstring(path.begin(), path.end()); }

// The presenter's page as a PNG file per page and as a PDF document, through the engine's own
// rendering. The PDF document is written on a thread of its own; its end (host event 18) comes
// on the engine's worker, which the host waits for.
void SavePages(Participant& presenter) {
  const int saved_before = presenter.sink.HostEvents()[kHostEventSaved];
  tagAnnoSaveRequest png;
  png.save_kind = kAnnoSavePngFiles;
  png.path = WidePath(std::string(kOutDir) + "/presenter-page.png");
  Check("presenter RenderAnnotations (PNG)", presenter.base->RenderAnnotations(&png, nullptr));
  tagAnnoSaveRequest pdf;
  pdf.save_kind = kAnnoSavePdfFile;
  pdf.path = WidePath(std::string(kOutDir) + "/presenter.pdf");
  Check("presenter RenderAnnotations (PDF)", presenter.base->RenderAnnotations(&pdf, nullptr));
  constexpr int kMaxWaitMs = 10000;
  constexpr int kStepMs = 20;
  for (int waited = 0; waited < kMaxWaitMs; waited += kStepMs) {
    if (presenter.sink.HostEvents()[kHostEventSaved] >= saved_before + 2) break;
    anno_port_run_for(kStepMs);
  }
  const bool done = presenter.sink.HostEvents()[kHostEventSaved] >= saved_before + 2;
  std::printf("  %-44s -> %s\n", "out/presenter-page-01.png, out/presenter.pdf",
              done ? "written" : "not finished");
}

void PrintSummary(Participant& who) {
  std::printf("  %s sent %zu PDUs (%zu bytes); host events:", who.role, who.pdus_sent,
              who.bytes_sent);
  for (const auto& [code, count] : who.sink.HostEvents()) std::printf(" %u x%d", code, count);
  std::printf("\n");
}

int Meet(AnnoEngineCreateFn create) {
  Participant presenter;
  presenter.role = "presenter";
  presenter.user_id = kPresenterId;
  Participant attendee;
  attendee.role = "attendee";
  attendee.user_id = kAttendeeId;

  std::printf("Joining:\n");
  if (!Join(create, presenter, L"Ada", 1) || !Join(create, attendee, L"Bob", 0)) return 1;

  // The presenter's canvas floats over the shared screen; the attendee's lies over the meeting
  // window in which the attendee watches the shared screen.
  const tagAnnoWindow presenter_frame{
      nullptr,
      {static_cast<int32_t>(kPresenterX), static_cast<int32_t>(kCanvasY),
       static_cast<int32_t>(kPresenterX + kCanvasWidth),
       static_cast<int32_t>(kCanvasY + kCanvasHeight)},
      {0, 0},
      1.0f,
      0};
  g_meeting_view =
      anno_port_open_host_view("Meeting", kAttendeeX, kCanvasY, kCanvasWidth, kCanvasHeight);
  const tagAnnoWindow attendee_frame{g_meeting_view,
                                     {0, 0, static_cast<int32_t>(kCanvasWidth),
                                      static_cast<int32_t>(kCanvasHeight)},
                                     {0, 0},
                                     1.0f,
                                     0};
  Check("presenter SetCanvasFrame", presenter.base->SetCanvasFrame(&presenter_frame));
  Check("attendee SetCanvasFrame", attendee.base->SetCanvasFrame(&attendee_frame));
  uint32_t value = 0;
  Check("presenter SelectTool smooth pen", presenter.base->SelectTool(kToolSmoothPen, &value));
  Check("attendee SelectTool smooth pen", attendee.base->SelectTool(kToolSmoothPen, &value));
  RunMeeting(presenter, attendee);

  std::printf("The presenter draws a wave; the attendee draws a circle:\n");
  Drag(Wave(kPresenterX, kCanvasY));
  Drag(Circle(kAttendeeX, kCanvasY));
  RunMeeting(presenter, attendee);
  std::printf("The attendee draws a rectangle by hand with a finger and the shape pen:\n");
  Check("attendee SelectTool shape pen", attendee.base->SelectTool(kToolShapePen, &value));
  Touch(1, RoughRectangle(kAttendeeX, kCanvasY));
  RunMeeting(presenter, attendee);
  TakePictures("");
  SavePages(presenter);

  std::printf("The presenter drags out an ellipse and erases the wave's trough:\n");
  Check("presenter SelectTool ellipse", presenter.base->SelectTool(kToolEllipse, &value));
  Drag(EllipseBox(kPresenterX, kCanvasY));
  Check("presenter SelectTool eraser", presenter.base->SelectTool(kToolEraser, &value));
  Drag(EraserSwipe(kPresenterX, kCanvasY));
  RunMeeting(presenter, attendee);
  TakePictures("-erased");

  std::printf("The presenter undoes the erasure:\n");
  Check("presenter Undo", presenter.base->Undo());
  RunMeeting(presenter, attendee);
  TakePictures("-undone");

  // The remote pointer floats in a window of its own above the canvases: the whole screen shows it.
  std::printf("The attendee points with the remote-pointer arrow and places a stamp:\n");
  Check("attendee SelectTool arrow", attendee.base->SelectTool(kToolArrow, &value));
  Drag(Path{{kAttendeeX + 330, kCanvasY + 210}});
  Check("attendee SelectTool stamp", attendee.base->SelectTool(kToolStamp, &value));
  Drag(Path{{kAttendeeX + 200, kCanvasY + 330}});
  RunMeeting(presenter, attendee);
  TakePictures("-pointed");
  const std::string screen = std::string(kOutDir) + "/screen-pointed.png";
  const int written = anno_port_snapshot_png(0, screen.c_str());  // window 0: the whole screen
  std::printf("  %-44s -> %s\n", screen.c_str(), written == 0 ? "written" : "failed");

  // The presenter clicks in the empty top left corner and types; Esc ends the typing, and the
  // text box joins the page. Its key release finds no editor any more.
  std::printf("The presenter types a text box:\n");
  Check("presenter SelectTool text box", presenter.base->SelectTool(kToolTextbox, &value));
  Drag(Path{{kPresenterX + 40, kCanvasY + 380}});
  Check("presenter types \"Hello\"", Type("Hello"));
  constexpr unsigned short kEscapeKey = 53;
  Check("presenter Esc", static_cast<uint32_t>(anno_port_key(1, kEscapeKey, "\x1b", 0)));
  anno_port_key(0, kEscapeKey, "\x1b", 0);
  RunMeeting(presenter, attendee);
  TakePictures("-text");

  std::printf("What travelled:\n");
  PrintSummary(presenter);
  PrintSummary(attendee);

  std::printf("Leaving:\n");
  for (Participant* who : {&attendee, &presenter}) {
    Check((std::string(who->role) + " StopAnnotation").c_str(), who->base->StopAnnotation());
    who->base->Release();
    who->engine->Release();
  }
  anno_port_run_until_idle(200);
  anno_port_close_host_view(g_meeting_view);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : DefaultPluginPath(argv[0]);
  void* plugin = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (plugin == nullptr) {
    std::fprintf(stderr, "annohost: cannot load %s: %s\n", path.c_str(), dlerror());
    return 1;
  }
  auto create = reinterpret_cast<AnnoEngineCreateFn>(dlsym(plugin, "AnnoEngineCreate"));
  if (create == nullptr) {
    std::fprintf(stderr, "annohost: %s has no AnnoEngineCreate\n", path.c_str());
    return 1;
  }
  mkdir(kOutDir, 0755);
  anno_port_attach_main_thread();
  if (getenv("ANNOHOST_DEBUG")) anno_port_log_to_stderr(ANNO_PORT_LOG_DEBUG);
  std::printf("annohost: loaded %s\n", path.c_str());
  // The engine's worker thread lives until the process ends, so the plug-in stays loaded.
  return Meet(create);
}
