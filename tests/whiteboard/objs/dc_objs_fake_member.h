// Drawables whose answers a test sets, for the collection's and the group's combining rules:
// geometry, kind and capability answers chosen per object, and one journal of the calls that
// collections and groups fan out to them. A maker hands them out for chosen data objects, so
// that a group's children (made by the factory) are fakes too.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "whiteboard/objs/dc_obj.h"
#include "whiteboard/objs/dc_obj_group.h"

namespace dc_obj_test {

// A closed outline of the rectangle's corners, top-left first, clockwise.
inline CDCObjOutline BoxOutline(float left, float top, float right, float bottom) {
  return {{{left, top}, {right, top}, {right, bottom}, {left, bottom}}, true};
}

struct FakeAnswers {
  std::string name = "m";
  uint32_t type = 1;
  bool renderable = true;
  bool rotated = false;
  bool keeps_aspect = false;
  bool pending = false;
  uint32_t colour_result = 0;
  uint32_t colour = 0xFF112233;
  uint32_t fallback = 0;
  uint32_t mask = 0;
  bool redraw = false;  // what OnTransformUpdated answers
  tagAnnoRect invalidate = kDCEmptyRect;
  tagAnnoRect selection = kDCEmptyRect;
  tagAnnoRect decoration = kDCEmptyRect;
  tagAnnoRect transformed = kDCEmptyRect;
  CDCObjOutline outline;   // the selection outline
  CDCObjOutline oriented;  // the transformed oriented bounds
  CDCObjOutline unrotated;
  uint32_t result = 0;  // what every fanned-out operation answers
  std::function<void()> on_state;  // run when the selection state is set (an observer's turn)
};

class FakeMember final : public CDCObj {
 public:
  FakeMember(FakeAnswers answers, std::vector<std::string>* journal,
             std::shared_ptr<wbsdk::data::IWBObj> obj = nullptr)
      : CDCObj(std::move(obj)), answers_(std::move(answers)), journal_(journal) {}

  uint32_t GetObjType() const override { return answers_.type; }
  bool IsRenderable() const override { return answers_.renderable; }
  bool IsRotated() const override { return answers_.rotated; }
  bool KeepsAspectRatio() const override { return answers_.keeps_aspect; }
  bool IsTransformPending() const override { return answers_.pending; }
  uint32_t GetColor(uint32_t* colour) const override {
    if (answers_.colour_result == 0) *colour = answers_.colour;
    return answers_.colour_result;
  }
  uint32_t UsesFallbackImage() const override { return answers_.fallback; }
  uint32_t GetHiddenHandleMask() const override { return answers_.mask; }
  tagAnnoRect GetInvalidateBounds() const override { return answers_.invalidate; }
  tagAnnoRect GetSelectionBounds() const override { return answers_.selection; }
  tagAnnoRect GetDecorationBounds() const override { return answers_.decoration; }
  tagAnnoRect GetTransformedBounds() const override { return answers_.transformed; }
  CDCObjOutline GetSelectionOutline() const override { return answers_.outline; }
  CDCObjOutline GetTransformedOrientedBounds() const override { return answers_.oriented; }
  CDCObjOutline GetUnrotatedOutline() const override { return answers_.unrotated; }

  uint32_t DrawWithDecorations(CAnnoLayerDrawSession&, bool decorations,
                               const uint32_t*) override {
    return Note(decorations ? "draw+marks" : "draw");
  }
  uint32_t DrawSelectionOutline(CAnnoLayerDrawSession&, const CDCObjOutline&) override {
    return Note("frame");
  }
  uint32_t SetColor(uint32_t) override { return Note("colour"); }
  void SetLocalState(uint32_t state) override {
    Note("state " + std::to_string(state));
    if (answers_.on_state) answers_.on_state();
  }
  uint32_t BeginLocalTransform() override { return Note("begin"); }
  uint32_t StartLocalTransform() override { return Note("start"); }
  uint32_t ApplyMemberTransform(const tagAnnoTransform&) override { return Note("apply"); }
  uint32_t CommitLocalTransform() override { return Note("commit"); }
  uint32_t EndLocalTransform() override { return Note("end"); }
  bool OnTransformUpdated(CDCDoc*, bool) override {
    Note("updated");
    return answers_.redraw;
  }
  uint32_t Draw(CAnnoLayerDrawSession&) override { return Note("own draw"); }

 private:
  uint32_t Note(const std::string& call) const {
    if (journal_ != nullptr) journal_->push_back(answers_.name + ": " + call);
    return answers_.result;
  }

  FakeAnswers answers_;
  std::vector<std::string>* journal_;
};

// A group whose drawing with marks is its own drawing, as a renderable group's is: a loop in
// its children then reaches the group's fan-out again.
class DrawThroughGroup final : public CDCObjGroup {
 public:
  using CDCObjGroup::CDCObjGroup;
  uint32_t DrawWithDecorations(CAnnoLayerDrawSession& session, bool, const uint32_t*) override {
    return Draw(session);
  }
};

// Makes fakes for the data objects given answers, draw-through groups for groups, and the
// built-in kinds otherwise.
class FakeMemberMaker final : public CDCObjMaker {
 public:
  void Answer(const std::shared_ptr<wbsdk::data::IWBObj>& obj, FakeAnswers answers) {
    answers_[obj.get()] = std::move(answers);
  }
  std::shared_ptr<CDCObj> Make(const std::shared_ptr<wbsdk::data::IWBObj>& obj,
                               uint32_t type) override {
    auto it = answers_.find(obj.get());
    if (it != answers_.end()) return std::make_shared<FakeMember>(it->second, &journal, obj);
    if (type == 5) return std::make_shared<DrawThroughGroup>(obj);
    return MakeBuiltInDCObj(obj, type);
  }

  std::vector<std::string> journal;

 private:
  std::map<const wbsdk::data::IWBObj*, FakeAnswers> answers_;
};

// Outlines and rectangles as values a test compares in one expectation.
using Points = std::vector<std::pair<float, float>>;
inline Points PointsOf(const CDCObjOutline& outline) {
  Points points;
  for (const tagAnnoPointF& p : outline.points) points.emplace_back(p.x, p.y);
  return points;
}
using Rect = std::array<int32_t, 4>;
inline Rect RectOf(const tagAnnoRect& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace dc_obj_test
