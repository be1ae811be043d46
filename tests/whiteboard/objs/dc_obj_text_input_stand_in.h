// A text input for tests: it becomes the process-wide one for the life of a scope and records,
// in order, every text it is asked to draw and every font-size fit, drawing nothing itself. Also
// how tests give a data object its blocks.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "render/anno_draw_types.h"
#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_text_state.h"
#include "whiteboard/objs/dc_obj.h"
#include "whiteboard/objs/dc_obj_accessors.h"
#include "whiteboard/text/dc_text_input.h"

namespace dc_obj_test {

// Gives the object's text one block per font size and the automatic-size flag, written into its
// attributes so that a reload reads them back.
inline void SetTextBlocks(const std::shared_ptr<wbsdk::data::IWBObj>& obj,
                          std::initializer_list<float> font_sizes, bool auto_size = false) {
  wbsdk::data::WBTextState* state = GetObjTextAttrs(obj, /*no_reload=*/true);
  if (state == nullptr) return;
  state->runs.clear();
  for (const float size : font_sizes) {
    wbsdk::data::WBTextRun run;
    run.text = "text";
    run.font_size = size;
    state->runs.push_back(run);
  }
  state->flag = auto_size;
  CommitObjTextAttrs(obj);
}

class RecordingTextInput final : public CDCTextInput {
 public:
  enum class CallKind { kDrawText, kFontSizeThatFits };
  // One call as it arrived; font sizes are those of the state at that moment.
  struct Call {
    CallKind kind;
    uint32_t text_type = 0;
    tagAnnoRectF rect{0, 0, 0, 0};
    float rotation = 0;
    bool max_width_determined = false;
    const wbsdk::data::WBTextState* state = nullptr;
    std::vector<float> font_sizes;
  };

  RecordingTextInput() { SetCurrentTextInput(this); }
  ~RecordingTextInput() override { SetCurrentTextInput(nullptr); }
  RecordingTextInput(const RecordingTextInput&) = delete;
  RecordingTextInput& operator=(const RecordingTextInput&) = delete;

  uint32_t UpdateMagnification(const DCViewState&) override { return 0; }
  uint32_t DrawText(CAnnoDeviceContext*, const tagWBTextEditInfo& request) override {
    calls.push_back({CallKind::kDrawText, request.textType, request.textRect, request.rotation,
                     request.maxWidthDetermined, request.textAttribute,
                     SizesOf(request.textAttribute)});
    return draw_result;
  }
  // Writes fitted_size into every block when it is above 0.
  void FontSizeThatFits(wbsdk::data::WBTextState& state, const tagAnnoRectF& box) override {
    calls.push_back({CallKind::kFontSizeThatFits, 0, box, 0, false, &state, SizesOf(&state)});
    if (fitted_size <= 0) return;
    for (wbsdk::data::WBTextRun& run : state.runs) run.font_size = fitted_size;
  }

  // The draw requests alone, in order.
  std::vector<Call> Draws() const {
    std::vector<Call> draws;
    for (const Call& call : calls) {
      if (call.kind == CallKind::kDrawText) draws.push_back(call);
    }
    return draws;
  }

  std::vector<Call> calls;
  uint32_t draw_result = 0;
  float fitted_size = 0;

 private:
  static std::vector<float> SizesOf(const wbsdk::data::WBTextState* state) {
    std::vector<float> sizes;
    if (state == nullptr) return sizes;
    for (const wbsdk::data::WBTextRun& run : state->runs) sizes.push_back(run.font_size);
    return sizes;
  }
};

}  // namespace dc_obj_test
