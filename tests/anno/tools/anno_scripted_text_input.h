// A scripted inline editor for tests of what opens one: while a ScriptedTextInputs lives it is the
// text input factory's product. It records what the tools ask of it and, when editing ends,
// reports the frame the test put in the script (an empty frame when none) to its observer, as the
// platform's editor does: on the calling thread, before EndEditing returns.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "anno/anno_engine.h"
#include "anno/text/anno_text_frame.h"
#include "anno/text/anno_text_input.h"
#include "engine/anno_ref_ptr.h"

namespace anno_test {

// The script every scripted editor follows and writes to. One at a time; it installs the factory
// when made and restores the platform's when destroyed.
class ScriptedTextInputs {
 public:
  // What an editor was asked, in order.
  struct Call {
    std::string name;  // "begin", "begin-frame", "end", "apply-format"
    tagAnnoWindow window{};
    tagAnnoToolFormat format{};
    tagAnnoFillFormat fill{};
    const CAnnoTextFrame* frame = nullptr;  // the frame a "begin-frame" was given; not owned
    tagAnnoTransform transform{};
    uint32_t flag = 0;
  };

  ScriptedTextInputs() {
    EXPECT_EQ(current_, nullptr) << "one script at a time";
    current_ = this;
    SetAnnoTextInputFactory(&Make);
  }
  ~ScriptedTextInputs() {
    SetAnnoTextInputFactory(nullptr);
    current_ = nullptr;
  }
  ScriptedTextInputs(const ScriptedTextInputs&) = delete;
  ScriptedTextInputs& operator=(const ScriptedTextInputs&) = delete;

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Call& call : calls) names.push_back(call.name);
    return names;
  }
  // The last call of that name; a failure and an empty call when there is none.
  Call Last(const std::string& name) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
      if (it->name == name) return *it;
    }
    ADD_FAILURE() << "no call " << name;
    return {};
  }

  // The script: the frame the next end reports (taken by it; null: an empty frame), the text
  // length an open editor answers, what beginning answers, and whether editors can be made.
  CAnnoRefPtr<CAnnoTextFrame> next_frame;
  uint32_t text_length = 0;
  uint32_t begin_result = 0;
  bool refuse_creation = false;

  // What happened.
  std::vector<Call> calls;
  int created = 0;
  int destroyed = 0;
  int open = 0;                    // editors begun and not ended since
  int destroyed_while_ending = 0;  // editors destroyed inside their own EndEditing

 private:
  class Input;

  static std::unique_ptr<CAnnoTextInput> Make();

  static inline ScriptedTextInputs* current_ = nullptr;
};

class ScriptedTextInputs::Input final : public CAnnoTextInput {
 public:
  explicit Input(ScriptedTextInputs& script) : script_(script) { ++script_.created; }
  ~Input() override {
    ++script_.destroyed;
    if (ending_) ++script_.destroyed_while_ending;
    if (open_) --script_.open;
  }

  uint32_t BeginEditing(const tagAnnoWindow* window, const tagAnnoToolFormat* format,
                        uint32_t flag) override {
    Call call{"begin"};
    if (window != nullptr) call.window = *window;
    if (format != nullptr) call.format = *format;
    call.flag = flag;
    return Begin(call);
  }
  uint32_t BeginEditingTextFrame(const tagAnnoWindow* window, const tagAnnoFillFormat* fill,
                                 CAnnoTextFrame* frame, const tagAnnoTransform* transform,
                                 uint32_t flag) override {
    Call call{"begin-frame"};
    if (window != nullptr) call.window = *window;
    if (fill != nullptr) call.fill = *fill;
    call.frame = frame;
    if (transform != nullptr) call.transform = *transform;
    call.flag = flag;
    return Begin(call);
  }
  uint32_t EndEditing() override {
    script_.calls.push_back({"end"});
    if (!open_) return 1;
    open_ = false;
    --script_.open;
    CAnnoRefPtr<CAnnoTextFrame> frame = std::move(script_.next_frame);
    if (!frame) frame = MakeAnnoRef<CAnnoTextFrame>();
    CAnnoTextInputObserver* observer = GetObserver();
    if (observer == nullptr) return 0;
    // The observer may close this editor; the platform's editor goes on past the report (it
    // drops its frame), so the mark tells whether it was destroyed in the middle of its call.
    ending_ = true;
    observer->OnTextInputEnd(frame.Get());
    ending_ = false;
    return 0;
  }
  uint32_t GetTextLength() override { return open_ ? script_.text_length : 0; }
  uint32_t ApplyToolFormat(const tagAnnoToolFormat* format) override {
    Call call{"apply-format"};
    if (format != nullptr) call.format = *format;
    script_.calls.push_back(call);
    return 0;
  }

 private:
  uint32_t Begin(const Call& call) {
    script_.calls.push_back(call);
    if (script_.begin_result != 0) return script_.begin_result;
    // An edit of this editor that is still open is discarded without a report.
    if (!open_) ++script_.open;
    open_ = true;
    return 0;
  }

  ScriptedTextInputs& script_;
  bool open_ = false;
  bool ending_ = false;
};

inline std::unique_ptr<CAnnoTextInput> ScriptedTextInputs::Make() {
  if (current_ == nullptr || current_->refuse_creation) return nullptr;
  return std::make_unique<Input>(*current_);
}

}  // namespace anno_test
