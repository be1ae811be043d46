// Recording stand-ins for the parts of an annotation application (tools, tool set, local and
// remote view, canvas window, page menu, name tags, file saver) and the factory that makes them.
// Every call and every destruction goes into one shared journal, in order, so that a test can see
// what the application did to its parts and in which order.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "anno/doc/anno_doc.h"
#include "engine/anno_app_parts.h"

namespace anno_test {

using Journal = std::vector<std::string>;

// A real tool of the type, without settings, whose application-facing operations are recorded.
class RecordingTool final : public CAnnoTool {
 public:
  // The journal is held by reference and written to even from the destructor, so it must outlive
  // the tool.
  RecordingTool(uint32_t type, Journal& journal)
      : CAnnoTool(type, nullptr), type_(type), journal_(journal) {}
  ~RecordingTool() override { Note("destroyed"); }

  // The tool passed in is not recorded, only that editing was ended.
  uint32_t EndEditing(CAnnoTool* = nullptr) override { return Note("EndEditing"); }
  uint32_t Activate() override { return Note("Activate"); }
  uint32_t Deactivate() override { return Note("Deactivate"); }
  uint32_t Reset() override { return Note("Reset"); }
  void ClearEditingFields() override { Note("ClearEditingFields"); }
  uint32_t SubMode() const override { return sub_mode; }

  uint32_t sub_mode = 0;
  // One value for all journaled operations of this tool; a nonzero one lets a test see how the
  // application reacts to a failing tool.
  uint32_t result = 0;  // what the operations answer

 private:
  // Builds entries such as "tool3.Activate", so one journal can tell the tools apart.
  uint32_t Note(const std::string& what) {
    journal_.push_back("tool" + std::to_string(type_) + "." + what);
    return result;
  }

  uint32_t type_;
  Journal& journal_;
};

// Tools exist only between CreateTools and Clear; before and after, each lookup gives null and
// SetToolFormat answers 1.
class RecordingToolSet final : public CAnnoToolSet {
 public:
  struct FormatCall {
    int32_t code;
    tagAnnoRect size;
    tagAnnoToolFormat format;
  };

  RecordingToolSet(std::vector<uint32_t> codes, Journal& journal)
      : codes_(std::move(codes)), journal_(journal) {}
  // The body runs before the members go, so without a prior Clear "tools.destroyed" stands before
  // the entries of the single tools; after a Clear it stands behind them.
  ~RecordingToolSet() override { journal_.push_back("tools.destroyed"); }

  uint32_t CreateTools() override {
    journal_.push_back("tools.CreateTools");
    for (uint32_t code : codes_) {
      // A code that is already present gets a new tool, and the old one writes its "destroyed"
      // entry at this point.
      tools_[static_cast<int32_t>(code)] = std::make_unique<RecordingTool>(code, journal_);
    }
    // The tools are built whatever this answers, so a nonzero create_result gives a reported
    // failure with tools that still have to be cleaned up.
    return create_result;
  }
  void Clear() override {
    journal_.push_back("tools.Clear");
    // Resetting one by one fixes the order of the "destroyed" entries: codes 0, 1, 2 go in that
    // order, as the map is sorted. The order in which clear() alone would destroy them is not
    // something a test should rely on.
    for (auto& entry : tools_) entry.second.reset();  // in code order
    tools_.clear();
  }
  CAnnoTool* FindTool(int32_t code) override { return Tool(code); }
  uint32_t SetToolFormat(int32_t code, const tagAnnoRect& size,
                         const tagAnnoToolFormat& format) override {
    // Recorded before the lookup, so calls for codes without a tool show up too. With the default
    // codes, 3 answers 0 and 8 answers 1.
    set_calls.push_back({code, size, format});
    return Tool(code) != nullptr ? 0 : 1;
  }
  void UnscaleRect(int32_t code, tagAnnoRect& size, tagAnnoToolFormat& format) override {
    // For an unknown code both arguments keep the caller's values, so a test can tell "no tool"
    // from a format that was read back.
    if (Tool(code) == nullptr) return;
    size = stored_size;
    format = stored_format;
  }
  uint32_t SetScale(float scale) override {
    scales.push_back(scale);
    return 0;
  }

  // Gives the concrete type, so that a test can set sub_mode or result on a tool. The pointer is
  // valid until Clear or until the set is destroyed.
  RecordingTool* Tool(int32_t code) const {
    auto found = tools_.find(code);
    return found != tools_.end() ? found->second.get() : nullptr;
  }
  size_t ToolCount() const { return tools_.size(); }

  uint32_t create_result = 0;
  std::vector<FormatCall> set_calls;
  std::vector<float> scales;
  tagAnnoRect stored_size{};
  tagAnnoToolFormat stored_format{};  // what UnscaleRect reads back for every tool

 private:
  std::vector<uint32_t> codes_;
  std::map<int32_t, std::unique_ptr<RecordingTool>> tools_;
  Journal& journal_;
};

// Stands for the canvas view the window shows; only its address is used.
inline CAnnoCanvasView* FakeCanvasView() {
  // Static, so each call gives the same address and tests can compare pointers. There is no view
  // behind it: calling anything through the result is undefined.
  static char canvas;
  return reinterpret_cast<CAnnoCanvasView*>(&canvas);
}

// Disposal, clearing the observer and destruction go into the shared journal, where their order
// against other parts shows. The remaining setters fill lists of their own, which keep order only
// within one kind of call.
class RecordingWindow final : public CAnnoWindow {
 public:
  static constexpr int64_t kWindowNumber = 0x51;

  explicit RecordingWindow(Journal& journal) : journal_(journal) {}
  ~RecordingWindow() override { journal_.push_back("window.destroyed"); }

  uint32_t DisposeCanvas() override {
    journal_.push_back("window.DisposeCanvas");
    return 0;
  }
  void SetObserver(CAnnoWindowObserver* observer) override {
    // Only the detaching is recorded; setting an observer leaves no trace and the pointer is not
    // kept.
    if (observer == nullptr) journal_.push_back("window.ClearObserver");
  }
  CAnnoCanvasView* GetCanvasView() override { return FakeCanvasView(); }
  int64_t GetWindowNumber() override { return kWindowNumber; }
  uint32_t SetWindowFrame(const tagAnnoRect& rect, void* native_handle) override {
    // `frames` and `handles` grow together, so the entries at one index come from the same call.
    frames.push_back(rect);
    handles.push_back(native_handle);
    return 0;
  }
  uint32_t SetVisible(bool shown) override {
    visible.push_back(shown);
    return 0;
  }
  uint32_t SetWindowFlag(bool flag) override {
    flags.push_back(flag);
    return 0;
  }
  uint32_t SetCanvasPlaced(uint64_t a, uint64_t b) override {
    placed.push_back({a, b});
    return 0;
  }
  void SetDisplayScale(float scale) override { display_scales.push_back(scale); }

  std::vector<tagAnnoRect> frames;
  std::vector<void*> handles;
  std::vector<bool> visible;
  std::vector<bool> flags;
  std::vector<std::pair<uint64_t, uint64_t>> placed;
  std::vector<float> display_scales;

 private:
  Journal& journal_;
};

// Init, Show, Hide and the destruction are journaled. Uninit, SetAnnoWindowAsync and SetPageNumber
// succeed without a trace, so a test cannot check them here.
class RecordingMenu final : public CAnnoMenu {
 public:
  explicit RecordingMenu(Journal& journal) : journal_(journal) {}
  ~RecordingMenu() override { journal_.push_back("menu.destroyed"); }

  uint32_t Init(const tagAnnoMenuPlacement& where) override {
    // Holds the placement of the latest Init only.
    placement = where;
    journal_.push_back("menu.Init");
    return 0;
  }
  uint32_t Show() override {
    journal_.push_back("menu.Show");
    return 0;
  }
  uint32_t Hide() override {
    journal_.push_back("menu.Hide");
    return 0;
  }
  uint32_t Uninit() override { return 0; }
  uint32_t SetAnnoWindowAsync(const tagAnnoMenuPlacement&) override { return 0; }
  port::ui::Window* GetMenuWindow() override { return nullptr; }
  uint32_t SetPageNumber(uint32_t, uint32_t) override { return 0; }

  tagAnnoMenuPlacement placement{};

 private:
  Journal& journal_;
};

class RecordingNameTagPool final : public CAnnoNameTagPool {
 public:
  explicit RecordingNameTagPool(Journal& journal) : journal_(journal) {}
  ~RecordingNameTagPool() override { journal_.push_back("name_tags.destroyed"); }

  uint32_t SetUserName(uint32_t user_id, const std::wstring& name) override {
    // A later name for the same user replaces the earlier one, so the map shows the final names
    // and not the number of calls.
    names[user_id] = name;
    return 0;
  }
  // `names` is left as it is, so a test can still read it after the application cleared the pool.
  void Clear() override { journal_.push_back("name_tags.Clear"); }
  CAnnoNameTag* GetNameTag(uint32_t /*user_id*/) override { return nullptr; }

  std::map<uint32_t, std::wstring> names;

 private:
  Journal& journal_;
};

class RecordingFileSaver final : public CAnnoFileSaver {
 public:
  explicit RecordingFileSaver(Journal& journal) : journal_(journal) {}
  ~RecordingFileSaver() override { journal_.push_back("file_saver.destroyed"); }

  // Journaled so that a test can check that it comes before "file_saver.destroyed".
  void ClearObserver() override { journal_.push_back("file_saver.ClearObserver"); }

 private:
  Journal& journal_;
};

class RecordingLocalView final : public CAnnoLocalView {
 public:
  struct Command {
    uint32_t code;
    uint32_t argument;
    uint8_t flag;
  };

  explicit RecordingLocalView(Journal& journal) : journal_(journal) {}
  // The suffix shows that the application destroyed the view while its document was still
  // attached. Parts the view still holds are destroyed after this body, so their entries follow
  // this one.
  ~RecordingLocalView() override {
    journal_.push_back(std::string("view.destroyed") +
                       (document == nullptr ? "" : " with document"));
  }

  uint32_t OnDocEvent(AnnoDocEventKind kind, const tagAnnoDocEvent& event) override {
    doc_events.push_back({kind, event});
    return 0;
  }
  uint32_t SetCurrentTool(CAnnoTool* tool) override {
    // The previous tool is called here and so must still exist: the view has to be given another
    // tool, or none, before the tool set is cleared.
    if (current_tool != nullptr) current_tool->Deactivate();
    current_tool = tool;
    if (tool != nullptr) tool->Activate();
    // Written last, so a change from tool 1 to tool 3 reads "tool1.Deactivate", "tool3.Activate",
    // "view.SetCurrentTool 3". Choosing the current tool again deactivates and reactivates it.
    journal_.push_back("view.SetCurrentTool " +
                       (tool != nullptr ? std::to_string(tool->ToolType()) : std::string("none")));
    return 0;
  }
  uint32_t DoCommand(uint32_t code, uint32_t argument, uint8_t& flag) override {
    // Stores the flag's value on entry; the caller's variable is not changed.
    commands.push_back({code, argument, flag});
    return 0;
  }
  uint32_t Refresh() override {
    ++refreshes;
    return 0;
  }
  bool HasCompositor() const override { return has_compositor; }
  tagAnnoTransform GetTransform() const override { return transform; }
  void SetLayerTransform(const tagAnnoTransform&, uint32_t layer_id) override {
    // Only the layer is kept, not the transform it was given.
    transformed_layers.push_back(layer_id);
  }
  uint32_t Relayout() override {
    ++relayouts;
    return 0;
  }
  void RemoveLayer(uint32_t layer_id) override {
    journal_.push_back("view.RemoveLayer " + std::to_string(layer_id));
  }
  void DisposeCompositor() override {
    // From here on HasCompositor answers false, so the application sees the disposal as it would
    // with a real view.
    has_compositor = false;
    journal_.push_back("view.DisposeCompositor");
  }
  void SetShareRect(const uint8_t* record48) override {
    // Copies the record, replacing the one before. The pointer must not be null and must have
    // kShareRectRecordSize readable bytes.
    share_rect.assign(record48, record48 + kShareRectRecordSize);
  }
  uint32_t SetWindowOpacity(uint32_t color, uint32_t, uint32_t, float opacity) override {
    // The two middle arguments are dropped; a test sees the color and the opacity only.
    opacities.push_back({color, opacity});
    return 0;
  }
  void SetWindowTitle(uint32_t kind, const std::wstring& title) override {
    titles.push_back({kind, title});
  }

  bool has_compositor = true;
  tagAnnoTransform transform = kAnnoIdentityTransform;
  std::vector<std::pair<AnnoDocEventKind, tagAnnoDocEvent>> doc_events;
  std::vector<Command> commands;
  int refreshes = 0;
  int relayouts = 0;
  std::vector<uint32_t> transformed_layers;
  std::vector<uint8_t> share_rect;
  std::vector<std::pair<uint32_t, float>> opacities;
  std::vector<std::pair<uint32_t, std::wstring>> titles;

 private:
  Journal& journal_;
};

class RecordingRemoteView final : public CAnnoRemoteView {
 public:
  explicit RecordingRemoteView(Journal& journal) : journal_(journal) {}
  // The suffix appears when either of the two documents is still attached, so the plain entry
  // proves that both were detached first.
  ~RecordingRemoteView() override {
    journal_.push_back(std::string("remote.destroyed") +
                       (document == nullptr && viewer_document == nullptr ? "" : " with document"));
  }

  uint32_t OnDocEvent(AnnoDocEventKind kind, const tagAnnoDocEvent&) override {
    doc_events.push_back(kind);
    return 0;
  }
  uint32_t OnRecvData(const uint8_t* bytes, uint32_t length) override {
    // Copies the data, which may not outlive the call; each call adds one entry, even for a length
    // of 0.
    received.emplace_back(bytes, bytes + length);
    return 0;
  }

  std::vector<AnnoDocEventKind> doc_events;
  std::vector<std::vector<uint8_t>> received;

 private:
  Journal& journal_;
};

// Makes the parts above. What it makes is set through its public fields before the application's
// Init; the last parts made stay reachable (they belong to the application, so a test reads them
// only while the application holds them).
class RecordingPartsFactory final : public CAnnoAppPartsFactory {
 public:
  // Given to each local view as its layer ids, so entries such as "view.RemoveLayer 21" can be
  // matched to a layer.
  static constexpr std::array<uint32_t, 3> kLayerIds = {21, 22, 23};

  std::unique_ptr<CAnnoToolSet> CreateToolSet(const CAnnoAppSettings& settings) override {
    // Only the address is kept, so it can be read just as long as the application's settings
    // exist. It is set even when no tool set is made.
    settings_seen = &settings;
    // Null stands for a part that could not be made; `tools` then keeps its earlier value.
    if (!make_tool_set) return nullptr;
    auto set = std::make_unique<RecordingToolSet>(tool_codes, journal);
    // Taken before ownership passes to the caller, as the returned pointer is the only owner.
    tools = set.get();
    return set;
  }
  std::unique_ptr<CAnnoLocalView> CreateLocalView(const CAnnoAppSettings&) override {
    if (!make_local_view) return nullptr;
    auto made = std::make_unique<RecordingLocalView>(journal);
    // Without a window the view is still returned, which lets a test run the application with a
    // view that has none.
    if (make_window) {
      auto made_window = std::make_unique<RecordingWindow>(journal);
      window = made_window.get();
      made->window = std::move(made_window);
    }
    auto made_tags = std::make_unique<RecordingNameTagPool>(journal);
    name_tags = made_tags.get();
    made->name_tags = std::move(made_tags);
    if (make_file_saver) made->file_saver = std::make_unique<RecordingFileSaver>(journal);
    made->layer_ids = kLayerIds;
    view = made.get();
    return made;
  }
  std::unique_ptr<CAnnoRemoteView> CreateRemoteView(const CAnnoAppSettings&) override {
    if (!make_remote_view) return nullptr;
    auto made = std::make_unique<RecordingRemoteView>(journal);
    remote = made.get();
    return made;
  }
  std::unique_ptr<CAnnoMenu> CreatePageMenu(CAnnoLocalView&) override {
    // Entered before the menu exists, so a test can check when the application asked for it
    // relative to "menu.Init" and "menu.Show".
    journal.push_back("menu.made");
    auto made = std::make_unique<RecordingMenu>(journal);
    menu = made.get();
    return made;
  }
  bool IsAccessibilityTrusted(bool prompt) override {
    // Records whether the user would have been prompted; the answer comes from `trusted` and no
    // system dialog is involved.
    trust_prompts.push_back(prompt);
    return trusted;
  }
  void ClearTextInputOwner() override { journal.push_back("text_input.ClearOwner"); }

  // The parts refer to this journal until they are destroyed, so the factory has to outlive the
  // application that holds them.
  Journal journal;
  // Tool codes the set builds (a few classic ones; 8 has no tool).
  std::vector<uint32_t> tool_codes = {0, 1, 2, 3, 5, 7, 9};
  // Clearing one of these makes the matching Create call return null; for the window and the file
  // saver, the view is made without that part.
  bool make_tool_set = true;
  bool make_local_view = true;
  bool make_remote_view = true;
  bool make_window = true;
  bool make_file_saver = true;
  bool trusted = true;
  std::vector<bool> trust_prompts;

  const CAnnoAppSettings* settings_seen = nullptr;
  // Not owned and not reset when a part is destroyed, so a non-null value does not prove that the
  // part still exists; the journal's "destroyed" entries do tell.
  RecordingToolSet* tools = nullptr;
  RecordingLocalView* view = nullptr;
  RecordingRemoteView* remote = nullptr;
  RecordingWindow* window = nullptr;
  RecordingNameTagPool* name_tags = nullptr;
  RecordingMenu* menu = nullptr;
};

}  // namespace anno_test
