// The drawable whiteboard object: one wraps one data-model object and gives the front end what the
// data model does not: drawing into a layer with the selection marks and their hit test, outlines
// and bounds in page coordinates, a local transform a gesture changes before it commits, the
// object's surroundings (page, groups, attached connectors, stacking moves) and the local data of
// objects shown through a fallback image.
//
// The virtual operations keep one order (the kinds override them in place); each section names
// the file that holds it. Getters answer neutral values (0, false, identity, empty) instead of
// failing; operations answer 0 done, 1 nothing done, ORs over several steps. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "anno/anno_engine.h"
#include "engine/anno_affine.h"
#include "engine/anno_geometry_types.h"
#include "render/anno_draw_types.h"
#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_text_state.h"
#include "whiteboard/objs/dc_obj_registry.h"

class CAnnoLayerDrawSession;
class CDCDoc;
class CDCObjLine;
struct SvgImage;

// GetObjID of an object without data object or element, and of a collection.
inline constexpr uint64_t kDCNoObjId = ~uint64_t{0};

// The empty integer rectangle: any union with it gives the other rectangle.
inline constexpr tagAnnoRect kDCEmptyRect = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};

// Where a picture of an object the drawables do not draw stands (its transform state, or an
// image's picture state).
enum DCCaptureState : uint32_t {
  kDCCaptureIdle = 0,
  kDCCaptureAsked = 1,
  kDCCaptureWaiting = 2,
  kDCCapturePresent = 3,
  kDCCaptureFailed = 4,
};

// What HitTestHandle finds under a point: 0 nothing, 1 the body (move), 3 to 10 the resize
// handles clockwise from the top-left corner, 11 and 12 a connector's start and end, 13 to 16 the
// connection points left, right, top, bottom, 17 the rotate handle. 2 is never produced.
enum CDCObjHandleCode : uint32_t {
  kDCHandleNone = 0,
  kDCHandleBody = 1,
  kDCHandleReserved = 2,
  kDCHandleTopLeft = 3,
  kDCHandleTop = 4,
  kDCHandleTopRight = 5,
  kDCHandleRight = 6,
  kDCHandleBottomRight = 7,
  kDCHandleBottom = 8,
  kDCHandleBottomLeft = 9,
  kDCHandleLeft = 10,
  kDCHandleLineStart = 11,
  kDCHandleLineEnd = 12,
  kDCHandleConnectLeft = 13,
  kDCHandleConnectRight = 14,
  kDCHandleConnectTop = 15,
  kDCHandleConnectBottom = 16,
  kDCHandleRotate = 17,
};

// An outline: corners top-left, top-right, bottom-right, bottom-left of the object's own frame.
struct CDCObjOutline {
  std::vector<tagAnnoPointF> points;
  bool closed = false;
};

// Four corners in outline order.
using DCObjCorners = std::array<tagAnnoPointF, 4>;

// Where the marks turn about and by how much (radians).
struct DCRotationCenter {
  float x = 0;
  float y = 0;
  float angle = 0;
};

class CDCObj : public std::enable_shared_from_this<CDCObj> {
 public:
  // obj may be empty: every operation tolerates that.
  explicit CDCObj(std::shared_ptr<wbsdk::data::IWBObj> obj);
  CDCObj(const CDCObj&) = delete;
  CDCObj& operator=(const CDCObj&) = delete;

  // ==== Kind and capability (dc_obj.cpp) ====
  virtual bool IsObjs() const { return false; }
  virtual bool IsMultiple() const { return false; }
  // A local transform is pending (dc_obj_local_transform.cpp).
  virtual bool IsTransformPending() const;
  // Whether every member is renderable; a single object: true.
  virtual bool AreMembersSupported() const { return true; }
  virtual bool IsTextEditable() const { return false; }

  // ==== Drawing with the selection marks (dc_obj_decorations.cpp) ====
  // The object (or its fallback image) and, with decorations, its frame, connection points and
  // rotate handle. hovered_point: the connection point under the pointer (0 top, 1 bottom,
  // 2 left, 3 right), null for none.
  virtual uint32_t DrawWithDecorations(CAnnoLayerDrawSession& session, bool decorations,
                                       const uint32_t* hovered_point);
  // What a tool draws on its feedback layer: the marks alone, or the object with its marks,
  // and the pending frame while a gesture moves it.
  virtual uint32_t DrawInteractive(CAnnoLayerDrawSession& session, bool decorations_only,
                                   const uint32_t* hovered_point, bool rotate_hot);
  virtual uint32_t DrawSelectionOutline(CAnnoLayerDrawSession& session,
                                        const CDCObjOutline& outline);
  virtual uint32_t DrawConnectionPoints(CAnnoLayerDrawSession& session,
                                        const CDCObjOutline& outline, bool outside,
                                        const uint32_t* hovered_point);
  virtual uint32_t DrawRotateHandle(CAnnoLayerDrawSession& session, const CDCObjOutline& outline,
                                    bool hot);

  // ==== Kind and capability, continued (dc_obj.cpp) ====
  // Whether connector ends attach to the object.
  virtual bool HasConnectionPoints() const { return true; }
  virtual bool HasRotateHandle() const;
  // The smallest size in pixels a resize leaves.
  virtual int32_t GetMinWidth() const { return 5; }
  virtual int32_t GetMinHeight() const { return 5; }
  // A copy of the data-object reference; empty for collections.
  virtual std::shared_ptr<wbsdk::data::IWBObj> GetWBObj() const { return obj_; }
  // The data object's element id; kDCNoObjId without data object or element.
  virtual uint64_t GetObjID() const;
  // Whether the drawables draw the object themselves (else it shows its fallback image).
  virtual bool IsRenderable() const;
  virtual bool KeepsAspectRatio() const { return false; }
  virtual bool IsStraightLine() const { return false; }

  // ==== Geometry (dc_obj_outlines.cpp) ====
  virtual bool IsRotated() const;
  virtual bool IsAxisAligned() const;
  virtual float GetRotationAngle() const;
  virtual tagAnnoRect GetUnrotatedRect() const;
  virtual DCObjCorners GetUnrotatedCorners() const;
  virtual DCRotationCenter GetRotationCenter() const;

  // ==== Relations (dc_obj_relations.cpp) ====
  virtual std::shared_ptr<wbsdk::data::IWBPage> GetPage() const;
  // The one data object this drawable stands for: its own, or a collection's only member's.
  virtual std::shared_ptr<wbsdk::data::IWBObj> GetSingleWBObj() const;
  virtual std::shared_ptr<wbsdk::data::IWBElement> GetParentElement() const;
  virtual std::shared_ptr<wbsdk::data::IWBObjGroup> GetParentGroup() const;
  virtual std::vector<std::shared_ptr<wbsdk::data::IWBObj>> GetAncestorGroups(
      bool outermost_first) const;

  // ==== Colour and the forwarders (dc_obj.cpp) ====
  // 0 and the object's one colour as 0xFFRRGGBB; 1, output untouched, when its colours differ
  // in red, green or blue, none can be read or the output is null.
  virtual uint32_t GetColor(uint32_t* colour) const;
  // Red, green and blue of 0x00RRGGBB into every colour the object has, each keeping its alpha.
  virtual uint32_t SetColor(uint32_t rgb);
  virtual bool HasData() const { return obj_ != nullptr; }
  // WBObjType; 0 without data object.
  virtual uint32_t GetObjType() const;
  // The selection state; the data object hears of the change when it enters or leaves 2.
  virtual void SetLocalState(uint32_t state);
  virtual uint32_t GetLocalState() const;
  virtual uint32_t SetWorldTransform(const tagAnnoTransform& transform);
  virtual uint32_t SetTransform(const tagAnnoTransform& transform);
  // The pending transform while one is open (dc_obj_local_transform.cpp).
  virtual tagAnnoTransform GetWorldTransform() const;
  virtual tagAnnoTransform GetTransform() const;

  // ==== Bounds and outlines (dc_obj_outlines.cpp) ====
  // Corners 0 and 2 as they are, {x0, y0, x2, y2}.
  virtual tagAnnoRectF GetBoundsRect() const;
  virtual tagAnnoRect GetTransformedBounds() const;
  // What a view redraws when the object changes.
  virtual tagAnnoRect GetInvalidateBounds() const;
  // What the object and its marks cover.
  virtual tagAnnoRect GetDecorationBounds() const;
  virtual tagAnnoRect GetSelectionBounds() const;
  virtual CDCObjOutline GetUnrotatedOutline() const;
  // Turns the outline by the object's angle (the pending transform's with use_pending) about
  // its centre; 1 without data object when the stored transform is asked for.
  virtual uint32_t RotateOutline(CDCObjOutline& outline, bool use_pending) const;
  // The unturned outline widened by the selection margin: the marks are drawn around it.
  virtual CDCObjOutline GetPaddedOutline() const;
  // The padded outline turned with the object: what the marks are hit-tested against.
  virtual CDCObjOutline GetSelectionOutline() const;
  virtual CDCObjOutline GetTransformedOrientedBounds() const;

  // ==== Fallback image and formats (dc_obj_local_data.cpp, dc_obj.cpp) ====
  // 1 when the object shows its fallback image (also a resize restriction); kinds add flags.
  virtual uint32_t UsesFallbackImage() const;
  // Bit k hides resize handle 3 + k; a fallback-drawn object hides all eight.
  virtual uint32_t GetHiddenHandleMask() const;
  // The stroke format (attribute 23: width, colour 0xRRGGBBAA, dash, cap, join, sixth).
  virtual uint32_t SetStrokeFormat(const wbsdk::data::WBLineStyle& format);
  virtual wbsdk::data::WBLineStyle GetStrokeFormat() const;
  // The fill colour (attribute 24; 0xRRGGBBAA in the low 32 bits).
  virtual uint32_t SetFillColor(uint64_t value);
  virtual uint32_t GetFillColor() const;
  // The stroke colour as 0xAARRGGBB, alpha as stored.
  virtual uint32_t GetStrokeColor() const;

  // ==== Pending local transform (dc_obj_local_transform.cpp) ====
  // Saves the selection state, then opens the pending transform; 1 when one is open.
  virtual uint32_t BeginLocalTransform();
  virtual uint32_t StartLocalTransform();
  // What a collection hands each member; by default ApplyLocalTransform.
  virtual uint32_t ApplyMemberTransform(const tagAnnoTransform& m);
  // The current transform becomes the start transform followed by m.
  virtual uint32_t ApplyLocalTransform(const tagAnnoTransform& m);
  // Writes the current transform as the world transform, once; 1 when none is pending.
  virtual uint32_t CommitLocalTransform();
  // Drops the pending transform without writing.
  virtual uint32_t EndLocalTransform();
  // The translation that keeps the anchor in place when the start transform scales by kx, ky.
  virtual tagAnnoPointF GetScaleAnchorOffset(float kx, float ky, tagAnnoPointF anchor) const;
  // The m for which the start transform followed by m is the new world transform; pivot with a
  // NaN coordinate: no pivot.
  virtual tagAnnoTransform BuildLocalTransform(float kx, float ky, float dx, float dy,
                                               float dtheta, tagAnnoPointF pivot) const;
  // The data object's transform changed from outside: whether the caller should redraw it; a
  // fallback-drawn object asks the document (when given) for a new picture instead.
  virtual bool OnTransformUpdated(CDCDoc* document, bool from_member);
  virtual uint32_t GetTransformState() const;
  virtual uint32_t SetTransformState(uint32_t state);

  // ==== Local data (dc_obj_local_data.cpp) ====
  // The moved rectangle while pending, else the data object's.
  virtual tagAnnoRectF GetLocalRect() const;
  virtual uint32_t SetLocalRect(const tagAnnoRectF& rect);
  virtual bool IsTransformCaptured() const;
  // The re-capture mark: the object changed again while a capture was waiting.
  virtual uint32_t SetLocalFlagB();
  virtual bool GetLocalFlagB() const;
  virtual uint32_t GetLocalString(uint32_t key, std::wstring* text) const;
  virtual uint32_t SetLocalString(uint32_t key, const std::wstring& text);
  virtual uint32_t ClearLocalStrings();
  virtual uint32_t GetLocalValue() const;
  // The SVG text parsed, the object's replacement texts put in when substitute is set; null for
  // none. The caller frees it with SvgDeleteImage.
  virtual SvgImage* LoadVectorImage(const std::string& text, bool substitute) const;

  // ==== Stacking order on the object's page (dc_obj_relations.cpp) ====
  virtual uint32_t MoveForward();
  virtual uint32_t MoveToFront();
  virtual uint32_t MoveBackward();
  virtual uint32_t MoveToBack();

  // ==== Handle hit test (dc_obj_decorations.cpp) ====
  // The handle under pt (CDCObjHandleCode); resize and rotate hits write their fixed point to
  // anchor (may be null). outside: the selected object's zones (connection points outside).
  virtual uint32_t HitTestHandle(tagAnnoPoint pt, tagAnnoPoint* anchor, bool outside) const;

  // ==== Relations, continued (dc_obj_relations.cpp) ====
  virtual std::shared_ptr<CDCObj> GetOutermostGroup() const;
  // The renderable connector lines of the page whose start or end is this object.
  virtual std::vector<std::shared_ptr<CDCObjLine>> GetConnectedLines() const;
  virtual bool HasObjID(uint64_t id) const;
  // Where a vector fallback image is drawn: world translation less the local offset
  // (dc_obj_local_data.cpp).
  virtual tagAnnoPoint GetFallbackImageOffset() const;
  // The parent group's drawable; empty at the top of the page.
  virtual std::shared_ptr<CDCObj> GetParent() const;

  virtual ~CDCObj() = default;
  // The kind's own drawing into the session: 0 drawn, 1 not.
  virtual uint32_t Draw(CAnnoLayerDrawSession& session) = 0;


  // The data object's element face, taken once: walks over many drawables ask for ids and
  // parents of each. Empty without data object or element.
  const std::shared_ptr<wbsdk::data::IWBElement>& Element() const { return element_; }

 protected:
  const std::shared_ptr<wbsdk::data::IWBObj> obj_;
  uint32_t hidden_handle_mask_ = 0;
  // The pending local transform (dc_obj_local_transform.cpp).
  bool transform_pending_ = false;
  uint32_t saved_local_state_ = 0;
  tagAnnoTransform current_transform_ = kAnnoIdentityTransform;
  tagAnnoTransform start_transform_ = kAnnoIdentityTransform;
  tagAnnoRectF start_local_rect_{0, 0, 0, 0};
  tagAnnoRectF current_local_rect_{0, 0, 0, 0};

 private:
  const std::shared_ptr<wbsdk::data::IWBElement> element_;
};

// The data object's element id; kDCNoObjId without data object or element, or when it cannot
// be read.
uint64_t ObjElementId(const std::shared_ptr<wbsdk::data::IWBObj>& obj);

// ---- The factory (dc_obj_factory.cpp) ----
// The drawable of a data object: the live one made for the same element id, else a new one of
// its kind; empty when the kind has none (0, 4 rich text, 9 comment) or the argument is empty.
// Main thread only.
std::shared_ptr<CDCObj> CreateDCObjFromElement(const std::shared_ptr<wbsdk::data::IWBObj>& obj);

// ---- Walks over groups (dc_obj_group.cpp, dc_objs_normalise.cpp) ----
// The outermost enclosing group that is not renderable (shown as one picture with everything in
// it); empty when there is none.
std::shared_ptr<CDCObj> GetTopLevelGroup(const std::shared_ptr<CDCObj>& obj);
// No such group encloses the object.
bool IsTopLevelObj(const std::shared_ptr<CDCObj>& obj);
// The ids of everything below the object: its direct children, then each child's own, in order.
std::vector<uint64_t> CollectDescendantIds(const std::shared_ptr<CDCObj>& obj);

// ---- Accessors the document and the application use (dc_obj_accessors.cpp) ----
// An image's picture state: 0 none, 1 asked for, 2 waiting, 3 loaded, 4 failed. 0, and 1 for the
// setter, when the object is no image.
uint32_t GetObjImageLocalState(const std::shared_ptr<wbsdk::data::IWBObj>& obj);
uint32_t SetObjImageLocalState(const std::shared_ptr<wbsdk::data::IWBObj>& obj, uint32_t state);
// A text's local state: 0 not being edited, 1 while it is; 3 without data object or text face.
uint32_t GetObjTextLocalState(const std::shared_ptr<wbsdk::data::IWBObj>& obj);
// The text state the data object's text face keeps (read again from its attributes first unless
// no_reload); null without data object or text face. Valid while the object lives.
wbsdk::data::WBTextState* GetObjTextAttrs(const std::shared_ptr<wbsdk::data::IWBObj>& obj,
                                          bool no_reload);

// ---- Connection points and routing (dc_connection_points.cpp) ----
// Connection point index (0 top, 1 bottom, 2 left, 3 right): the middle of that side of the
// object's oriented bounds. False, outputs untouched, for an empty object or an index above 3.
bool GetObjConnectionPoint(const std::shared_ptr<CDCObj>& obj, uint32_t index, float* x,
                           float* y);
// Rewrites the inner points of a connector between its start and end objects (either may be
// empty) for its line type; the first and last points stay (whiteboard/tools/
// dc_connector_routing.cpp, from each object's GetTransformedOrientedBounds).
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
