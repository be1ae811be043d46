// The drawable whiteboard object: one wraps one data-model object and gives the front end what it
// needs on top of it. This is the part the document uses (kind queries, the data object, its
// transforms and capture states, stacking moves, connected lines, the parent group); the
// operations keep the base class's slot order, and the drawing, outline, handle and local
// transform operations join them with the drawable objects' own code.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/anno_affine.h"
#include "anno/anno_engine.h"
#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_text_state.h"

class CAnnoLayerDrawSession;
class CDCDoc;
class CDCObjLine;

// GetObjID of an object without data object or element.
inline constexpr uint64_t kDCNoObjId = ~uint64_t{0};

// Where a picture of an object the drawables do not draw stands (its transform state, or an
// image's picture state).
enum DCCaptureState : uint32_t {
  kDCCaptureIdle = 0,
  kDCCaptureAsked = 1,
  kDCCaptureWaiting = 2,
  kDCCapturePresent = 3,
  kDCCaptureFailed = 4,
};

// An outline: corners top-left, top-right, bottom-right, bottom-left of the object's own frame.
struct CDCObjOutline {
  std::vector<tagAnnoPointF> points;
  bool closed = false;
};

class CDCObj : public std::enable_shared_from_this<CDCObj> {
 public:
  // obj may be empty: every operation tolerates that.
  explicit CDCObj(std::shared_ptr<wbsdk::data::IWBObj> obj);
  virtual ~CDCObj() = default;
  CDCObj(const CDCObj&) = delete;
  CDCObj& operator=(const CDCObj&) = delete;

  // ---- Kind and capability ----
  virtual bool IsObjs() const { return false; }
  virtual bool IsMultiple() const { return false; }
  virtual bool IsTextEditable() const { return false; }
  // Draws the object with its decorations into the session; 0 drawn, 1 nothing drawn.
  virtual uint32_t DrawWithDecorations(CAnnoLayerDrawSession& session, uint32_t mode,
                                       uint32_t flags);
  // Draws the selection marks (and, unless decorations_only, the object) for a tool's feedback;
  // hovered_point: the connection point under the pointer, null for none. 0 drawn, 1 nothing.
  virtual uint32_t DrawInteractive(CAnnoLayerDrawSession& session, bool decorations_only,
                                   const uint32_t* hovered_point, bool rotate_hot);
  // Whether connector ends can attach to the object (text, shape, sticky note, image).
  virtual bool HasConnectionPoints() const { return true; }

  // ---- Identity ----
  // A copy of the data-object reference; empty for collections.
  virtual std::shared_ptr<wbsdk::data::IWBObj> GetWBObj() const { return obj_; }
  // The data object's element id; kDCNoObjId without data object or element.
  virtual uint64_t GetObjID() const;
  // Whether the object's kind and attributes lie within what the drawables draw themselves;
  // the others are shown from a picture made outside (the fallback image).
  virtual bool IsRenderable() const;
  // The one data object this drawable stands for: its own, or a collection's only member's;
  // empty for a collection of any other size.
  virtual std::shared_ptr<wbsdk::data::IWBObj> GetSingleWBObj() const;
  // The parent element of the data object (a page or a group); empty when none.
  virtual std::shared_ptr<wbsdk::data::IWBElement> GetParentElement() const;
  // The parent element as a group; empty at the top of the page.
  virtual std::shared_ptr<wbsdk::data::IWBObjGroup> GetParentGroup() const;
  virtual bool HasData() const { return obj_ != nullptr; }
  // WBObjType; 0 without data object.
  virtual uint32_t GetObjType() const;

  // ---- Transforms: forwarded to the data object (1 without one) ----
  virtual uint32_t SetWorldTransform(const tagAnnoTransform& transform);
  virtual uint32_t SetTransform(const tagAnnoTransform& transform);
  virtual tagAnnoTransform GetWorldTransform() const;
  virtual tagAnnoTransform GetTransform() const;
  // The object's outline widened by the selection margin (3 points, display-scaled) on every
  // side; the marks are drawn around it.
  virtual CDCObjOutline GetPaddedOutline() const;
  // The padded outline turned with the object: what the marks are hit-tested against.
  virtual CDCObjOutline GetSelectionOutline() const;
  // The four corners of the local box in world coordinates (four (0, 0) without data object).
  virtual CDCObjOutline GetTransformedOrientedBounds() const;

  // ---- Capture of the transform ----
  // A change of the object's transform ended: answers whether a captured transform ended; a
  // fallback-drawn object asks the document (when given) for a new capture instead.
  virtual bool OnTransformUpdated(CDCDoc* document, bool flag);
  virtual uint32_t GetTransformState() const;
  virtual uint32_t SetTransformState(uint32_t state);
  virtual bool IsTransformCaptured() const;
  // The re-capture mark: the object changed again while a capture was waiting.
  virtual uint32_t SetLocalFlagB();
  virtual bool GetLocalFlagB() const;

  // ---- Stacking order on the object's page (1 without page) ----
  virtual uint32_t MoveForward();
  virtual uint32_t MoveToFront();
  virtual uint32_t MoveBackward();
  virtual uint32_t MoveToBack();

  // ---- Relations ----
  // The connector lines of the object's page whose start or end object is this object.
  virtual std::vector<std::shared_ptr<CDCObjLine>> GetConnectedLines() const;
  // The parent group's drawable; empty at the top of the page.
  virtual std::shared_ptr<CDCObj> GetParent() const;

  // ---- Format reads for the controller's selection report (the kinds refine them) ----
  // Whether every member is drawn natively; a single object: true.
  virtual bool AreMembersSupported() const { return true; }
  // The data object's line style (attribute 23); all zeros without one.
  virtual wbsdk::data::WBLineStyle GetStrokeFormat() const;
  // The data object's fill colour 0xRRGGBBAA; 0 without one.
  virtual uint32_t GetFillColor() const;
  // 0 and the object's one colour as 0xFFRRGGBB (stroke and fill alike in red, green and blue);
  // 1, the output untouched, when they differ, none can be read or the output is null.
  virtual uint32_t GetColor(uint32_t* colour) const;
  // The box the object and its decorations take, in document units: here the extent of its
  // oriented bounds, widened to whole units.
  virtual tagAnnoRect GetDecorationBounds() const;
  // ---- end of the format reads ----

  // ---- format writes ----
  // The data object's line style (attribute 23) as a whole; 1 without one.
  virtual uint32_t SetStrokeFormat(const wbsdk::data::WBLineStyle& style);
  // The data object's fill colour 0xRRGGBBAA; 1 without one.
  virtual uint32_t SetFillColor(uint32_t rgba);
  // The colour 0x00RRGGBB into the stroke, fill and text colours the object has: each takes the
  // new red, green and blue and keeps its alpha; an absent one is not created. 0, also without
  // data object.
  virtual uint32_t SetColor(uint32_t rgb);
  // Whether a gesture's local transform is shown but not yet written to the data object.
  virtual bool IsTransformPending() const { return false; }
  // ---- end of the format writes ----

  // The data object's element face, taken once: walks over many drawables ask for ids and
  // parents of each. Empty without data object or element.
  const std::shared_ptr<wbsdk::data::IWBElement>& Element() const { return element_; }

 protected:
  const std::shared_ptr<wbsdk::data::IWBObj> obj_;

 private:
  const std::shared_ptr<wbsdk::data::IWBElement> element_;
};

// The data object's element id; kDCNoObjId without data object or element, or when it cannot
// be read.
uint64_t ObjElementId(const std::shared_ptr<wbsdk::data::IWBObj>& obj);

// The drawable of a data object, from the one factory; empty when the kind has none (0, 4 rich
// text, 9 comment) or the argument is empty.
std::shared_ptr<CDCObj> CreateDCObjFromElement(const std::shared_ptr<wbsdk::data::IWBObj>& obj);

// The outermost enclosing group that is not renderable (shown as one picture with everything in
// it); empty when there is none.
std::shared_ptr<CDCObj> GetTopLevelGroup(const std::shared_ptr<CDCObj>& obj);
// No such group encloses the object.
bool IsTopLevelObj(const std::shared_ptr<CDCObj>& obj);

// The ids of everything below the object: its direct children, then each child's own, in order.
std::vector<uint64_t> CollectDescendantIds(const std::shared_ptr<CDCObj>& obj);

// An image's picture state: 0 none, 1 asked for, 2 waiting, 3 loaded, 4 failed. 0, and 1 for the
// setter, when the object is no image.
uint32_t GetObjImageLocalState(const std::shared_ptr<wbsdk::data::IWBObj>& obj);
uint32_t SetObjImageLocalState(const std::shared_ptr<wbsdk::data::IWBObj>& obj, uint32_t state);
// A text's local state: 0 not being edited, 1 while it is; 3 without data object or text face.
uint32_t GetObjTextLocalState(const std::shared_ptr<wbsdk::data::IWBObj>& obj);
// ---- format writes ----
// The text state the data object's text face keeps (read again from its attributes first unless
// no_reload); null without data object or text face. Valid while the object lives.
wbsdk::data::WBTextState* GetObjTextAttrs(const std::shared_ptr<wbsdk::data::IWBObj>& obj,
                                          bool no_reload);
// ---- end of the format writes ----

// Connection point index (0 top, 1 bottom, 2 left, 3 right): the middle of that side of the
// object's oriented bounds. False, outputs untouched, for an empty object or an index above 3.
bool GetObjConnectionPoint(const std::shared_ptr<CDCObj>& obj, uint32_t index, float* x,
                           float* y);
// Rewrites the inner points of a connector between its start and end objects (either may be
// empty) for its line type; the first and last points stay.
void RouteConnectorForObjs(const std::shared_ptr<CDCObj>& start, const std::shared_ptr<CDCObj>& end,
                           uint32_t line_type, std::vector<tagAnnoPointF>& points);

// Tests replace what the factory makes (the maker sees every object that has a drawable kind);
// null restores the built-in kinds.
class CDCObjMaker {
 public:
  virtual ~CDCObjMaker() = default;
  virtual std::shared_ptr<CDCObj> Make(const std::shared_ptr<wbsdk::data::IWBObj>& obj,
                                       uint32_t type) = 0;
};
void SetDCObjMaker(CDCObjMaker* maker);
// The built-in drawable of that kind (what the factory makes without a maker).
std::shared_ptr<CDCObj> MakeBuiltInDCObj(const std::shared_ptr<wbsdk::data::IWBObj>& obj,
                                         uint32_t type);
