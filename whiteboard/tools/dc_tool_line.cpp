// The line and connector tool: message dispatch, the drag with its Shift snapping and connector
// target search, the commit of lines and connectors (with the copy a drop on empty canvas
// places), and the preview drawn on the feedback layer.
#include "whiteboard/tools/dc_tool_line.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "anno/doc/anno_float_convert.h"
#include "anno/tools/anno_auto_shape_draw.h"
#include "anno/tools/anno_cursor_post.h"
#include "engine/anno_dpi_scale.h"
#include "engine/anno_log.h"
#include "render/anno_arrow_head.h"
#include "render/anno_draw_routines.h"
#include "render/anno_layer_draw_session.h"
#include "render/anno_session_draw_routines.h"
#include "wbsdk/src/data/wb_obj_shape.h"
#include "wbsdk/src/data/wb_obj_text.h"
#include "whiteboard/doc/dc_doc.h"
#include "whiteboard/objs/dc_obj.h"
#include "whiteboard/objs/dc_obj_accessors.h"
#include "whiteboard/objs/dc_obj_line.h"
#include "whiteboard/objs/dc_obj_text.h"
#include "whiteboard/objs/dc_obj_walk.h"
#include "whiteboard/objs/dc_objs.h"
#include "whiteboard/tools/dc_connector_routing.h"
#include "whiteboard/tools/dc_tool_format.h"

namespace {

// Tracks a line or connector from its start point to the pointer, redraws the preview on each move
// and commits an object through owner commands. Plain lines and arrows can be dragged or made with
// two clicks; connectors are dragged and need a start object. Moves update the last point, which
// both preview and commit read, and for connectors also the end target. A connector ends at the
// target's connection point, at a copy of the start object, or free when it starts from an image.
// Preview and commit choose that end in the same order, so changes to one belong in the other.
constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

// Owner commands.
constexpr uint32_t kCmdAdd = 1;
constexpr uint32_t kCmdSelect = 14;
constexpr uint32_t kCmdEditObject = 21;
constexpr uint32_t kCmdPicker = 34;
constexpr uint32_t kCmdConnectorHit = 66;

// Data-model object types.
constexpr uint32_t kObjShape = 1;
constexpr uint32_t kObjLine = 2;
constexpr uint32_t kObjText = 3;
constexpr uint32_t kObjNote = 7;
constexpr uint32_t kObjImage = 8;

// Line end styles (attributes 32 and 33).
constexpr uint32_t kEndPlain = 1;
constexpr uint32_t kEndArrow = 3;

constexpr uint64_t kCursorDrag = 106;
// Goes through the DPI scaling before it is sent with the hit request.
constexpr float kConnectorHitTolerance = 32.0f;
// A copied text is marked as styled, so that its formats are written with it.
constexpr uint32_t kTextStyleChanged = 2;

// The default line: 3 pixels, RGB 00 A2 E8 (red in the low byte), round join and cap.
constexpr int32_t kDefaultWidth = 3;
constexpr uint32_t kDefaultColor = 0x00E8A200;
constexpr int32_t kRoundJoin = 1;
constexpr int32_t kRoundCap = 1;

// The preview is cleared to transparent white.
constexpr uint32_t kClearColor = 0xFFFFFF;
constexpr float kClearAlpha = 0.0f;

// Arrow previews: the shortest arrow shown (in widths), the length below which the body is
// stroked on its own, and the margin the filled heads are invalidated with.
constexpr float kMinArrowWidths = 9.0f;
// With width 3 the shortest arrow is 27 long and arrows under 33 get a separate body, so an arrow
// stretched to the shortest length is drawn in parts.
constexpr float kSeparateBodyWidths = 11.0f;
constexpr float kCoincident = 1e-6f;
constexpr float kHeadInvalidateMargin = 2.0f;
constexpr uint32_t kConnectorHeadStyle = kAnnoArrowHeadPointedFlat;
constexpr float kGhostAlpha = 0.5f;

struct LineKind {
  uint32_t line_type;
  uint32_t start_end;
  uint32_t finish_end;
};

// What each code commits; code 13 draws an arrow, so it makes one.
std::optional<LineKind> LineKindOf(uint32_t tool_type) {
  switch (tool_type) {
    case CDCToolLine::kLineType:
      return LineKind{kDCLineStraight, kEndPlain, kEndPlain};
    case CDCToolLine::kArrowType:
    case CDCToolLine::kArrowAliasType:
      return LineKind{kDCLineStraight, kEndPlain, kEndArrow};
    case CDCToolLine::kDoubleArrowType:
      return LineKind{kDCLineStraight, kEndArrow, kEndArrow};
    case CDCToolLine::kConnectorType:
      return LineKind{kDCLineCurve, kEndPlain, kEndArrow};
    default:
      return std::nullopt;
  }
}

tagAnnoPointF ToFloat(const tagAnnoPoint& p) {
  return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

bool SamePoint(const tagAnnoPoint& a, const tagAnnoPoint& b) { return a.x == b.x && a.y == b.y; }

bool IsFinite(const tagAnnoPointF& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool AllFinite(const std::vector<tagAnnoPointF>& points) {
  return std::all_of(points.begin(), points.end(), IsFinite);
}

// ---- Shift snapping to 15-degree steps ----

// The tangents of 7.5, 22.5, 37.5, 52.5, 67.5 and 82.5 degrees bound the bands; the steps'
// own slopes are the tangents of 15, 30, 60 and 75 degrees.
constexpr float kBand7 = 0.1316525f;
constexpr float kBand22 = 0.41421357f;
constexpr float kBand37 = 0.767327f;
constexpr float kBand52 = 1.3032254f;
constexpr float kBand67 = 2.4142137f;
constexpr float kBand82 = 7.595754f;
constexpr float kTan15 = 0.2679492f;
constexpr float kTan30 = 0.5773503f;
constexpr float kTan60 = 1.7320508f;
constexpr float kTan75 = 3.7320509f;

// Rounded half away from zero; a value beyond the integer range keeps the fallback.
int32_t RoundOr(float value, int32_t fallback) {
  return FloatToInt32(value).value_or(fallback);
}

// Picks the step from the slope's size and puts the sign back through s. Up to 45 degrees the
// pointer's x is kept and y is computed; above that y is kept and x computed, so the end stays
// near the pointer. From (0,0), a pointer at (100,30) has slope 0.3, falls in the 15-degree band
// and ends at (100,27); one at (50,100) has slope 2 and ends at (58,100) on the 60-degree step.
tagAnnoPoint SnapTo15Degrees(const tagAnnoPoint& start, tagAnnoPoint end) {
  const int32_t dx = end.x - start.x;
  const int32_t dy = end.y - start.y;
  if (dx == 0 && dy == 0) return end;
  // A vertical line is already on a step, and its slope below would divide by zero.
  if (dx == 0) return {start.x, end.y};
  const float r = static_cast<float>(dy) / static_cast<float>(dx);
  const float magnitude = std::fabs(r);
  const int32_t s = r < 0 ? -1 : 1;
  const float fs = static_cast<float>(s);
  const float fx0 = static_cast<float>(start.x);
  const float fy0 = static_cast<float>(start.y);
  const float fdx = static_cast<float>(dx);
  const float fdy = static_cast<float>(dy);
  if (magnitude <= kBand7 && r > -kBand7) {
    end.y = start.y;
  } else if (magnitude <= kBand22) {
    end.y = RoundOr(fy0 + fdx * fs * kTan15, end.y);
  } else if (magnitude <= kBand37) {
    end.y = RoundOr(fy0 + fdx * fs * kTan30, end.y);
  } else if (magnitude <= kBand52) {
    // On the diagonal the longer side decides: offsets of (100,90) become (100,100), and so do
    // offsets of (90,100).
    if (magnitude <= 1.0f) {
      end.y = start.y + s * dx;
    } else {
      end.x = start.x + dy / s;
    }
  } else if (magnitude <= kBand67) {
    end.x = RoundOr(fx0 + fdy / (fs * kTan60), end.x);
  } else if (magnitude <= kBand82) {
    end.x = RoundOr(fx0 + fdy / (fs * kTan75), end.x);
  } else {
    end.x = start.x;
  }
  return end;
}

// ---- Geometry of the drawables ----

std::optional<tagAnnoPointF> ConnectionPointOf(const std::shared_ptr<CDCObj>& obj,
                                               uint32_t index) {
  tagAnnoPointF p{};
  if (!GetObjConnectionPoint(obj, index, &p.x, &p.y) || !IsFinite(p)) return std::nullopt;
  return p;
}

std::optional<ObjOutline> OutlineOf(const CDCObj& obj) {
  const CDCObjOutline bounds = obj.GetTransformedOrientedBounds();
  // The routing works on four corners; a shorter outline is refused here, since the copy below
  // reads four points.
  if (bounds.points.size() < 4) return std::nullopt;
  ObjOutline outline;
  std::copy_n(bounds.points.begin(), 4, outline.corners.begin());
  return outline;
}

// Hit codes of the connection points (left, right, top, bottom) as connection indices.
std::optional<uint32_t> ConnectionIndexOfHandle(uint32_t handle) {
  switch (handle) {
    case kDCHandleConnectLeft:
      return 2;
    case kDCHandleConnectRight:
      return 3;
    case kDCHandleConnectTop:
      return 0;
    case kDCHandleConnectBottom:
      return 1;
    default:
      return std::nullopt;
  }
}

// ---- The arrow preview ----

tagAnnoPointF Along(const tagAnnoPointF& p, const tagAnnoPointF& u, float d) {
  return {p.x + u.x * d, p.y + u.y * d};
}

// One end of an arrow: the outline points at that end (from one side of the line to the
// other) and where its body begins.
struct ArrowEnd {
  std::vector<tagAnnoPointF> outline;
  tagAnnoPointF body_end{};
};

struct ArrowSizes {
  float width;
  float pull;        // from the tip back to where the head meets the body
  float head_width;  // across the head's base
  bool separate_body;
};

// towards: the unit vector from this end to the other.
ArrowEnd MakeArrowEnd(const tagAnnoPointF& tip, const tagAnnoPointF& towards, bool head,
                      const ArrowSizes& sizes) {
  // The normal turns with the direction given, so the two ends list their points from opposite
  // sides of the line. Joined one after the other they run once around the arrow; with the same
  // normal for both, the outline would cross itself.
  const tagAnnoPointF n{-towards.y, towards.x};
  ArrowEnd end;
  // A plain end adds outline points just when the arrow is filled as one piece. With a separate
  // body the stroke itself forms that end and the outline stays empty.
  if (!head) {
    end.body_end = tip;
    if (!sizes.separate_body) {
      end.outline = {Along(tip, n, sizes.width / 2), Along(tip, n, -sizes.width / 2)};
    }
    return end;
  }
  const tagAnnoPointF base = Along(tip, towards, sizes.pull);
  // The body stops at the head's base, not at the tip, so that a thick stroke does not show beside
  // the point.
  end.body_end = base;
  end.outline = {Along(base, n, sizes.width / 2), Along(base, n, sizes.head_width / 2), tip,
                 Along(base, n, -sizes.head_width / 2), Along(base, n, -sizes.width / 2)};
  return end;
}

uint32_t FillPolygon(CAnnoDeviceContext& dc, const std::vector<tagAnnoPointF>& points,
                     const AnnoDCColor* color) {
  // Fewer than three points enclose no area.
  if (points.size() < 3) return kFailed;
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  uint32_t result = sink.BeginFigure(points.front());
  for (size_t i = 1; i < points.size(); ++i) result |= sink.AddLine(points[i]);
  result |= sink.Close();
  if (result != kOk) return kFailed;
  tagAnnoRectF bounds{};
  result = dc.FillGeometry(geometry, color, &bounds);
  // The fill reports the area it covered; the margin is added so that the edge is refreshed too.
  dc.InvalidateDrawnRect(bounds, kHeadInvalidateMargin);
  return result;
}

}  // namespace

CDCToolLine::CDCToolLine(uint32_t tool_type, const CAnnoAppSettings* settings)
    : CAnnoTool(tool_type, settings) {}

CDCToolLine::~CDCToolLine() = default;

// ---- Set-up ----------------------------------------------------------------------------------

uint32_t CDCToolLine::UpdateCursor() {
  ResetShapeEditingCursorMemo();
  default_cursor_id_ = kCursorDrag;
  return kOk;
}

uint32_t CDCToolLine::InitFormat() {
  tagAnnoColorLine& line = format_.line.color_line;
  format_.line.kind = 1;
  line.dash_style = 0;
  line.join = kRoundJoin;
  line.cap = kRoundCap;
  // The default 3 at scale 2 becomes 6. A negative result is held at 0 before the cast, which
  // would turn it into a huge width.
  line.width = static_cast<uint32_t>(std::max(ScaleIntByFactor(kDefaultWidth, scale_), 0));
  line.color = kDefaultColor;
  line.alpha = 1.0f;
  format_.font.kind = 0;
  // Has to follow the assignments above: CommitLine writes this derived style to the new object,
  // while the preview reads the format.
  stroke_style_ = DeriveStrokeStyle(format_.line);
  return kOk;
}

uint32_t CDCToolLine::InitFlags() {
  // Without settings, or with the sharer field at 0, the flags stay as they are.
  // ClearFeedbackAtEnd later reads the flag set here to decide whether the preview is wiped when a
  // line ends.
  if (settings_ != nullptr && settings_->sharer != 0) {
    flags_ = static_cast<uint16_t>((flags_ & ~kAnnoToolKeepsShapeSelected) |
                                   kAnnoToolClearsFeedbackAtEnd);
  }
  return kOk;
}

uint32_t CDCToolLine::OnFormatChanged(const tagAnnoRect&, const tagAnnoToolFormat&) {
  DCUnscaleFormatWidth(format_, scale_);
  return kOk;
}

// Posts no cursor and leaves handled as the caller set it.
uint32_t CDCToolLine::OnSetCursor(bool&, uint64_t) { return kOk; }

uint32_t CDCToolLine::EndEditing(CAnnoTool*) {
  // Reset even when nothing is being drawn, so that an old drag cannot make the release of the
  // next click commit a line. The layer is cleared here whatever the end-of-drag flag says.
  moved_ = false;
  if (DrawingState() != kAnnoToolDrawing) return kOk;
  return ClearFeedbackLayer(Owner()) | SetDrawingState(kAnnoToolIdle);
}

// ---- Messages --------------------------------------------------------------------------------

uint32_t CDCToolLine::HandleMessage(const AnnoToolMessage& message, bool& handled) {
  const int32_t x = AnnoMessagePointX(message.lParam);
  const int32_t y = AnnoMessagePointY(message.lParam);
  switch (message.message) {
    case kAnnoMsgMouseMove:
      return OnMouseMove(x, y, handled);
    case kAnnoMsgLButtonDown:
      return OnLButtonDown(x, y, handled);
    case kAnnoMsgLButtonUp:
      return OnLButtonUp(x, y, handled);
    case kAnnoMsgLButtonDoubleClick:
      // Taken without effect, so a press that arrives as a double click neither starts nor ends a
      // line.
      handled = true;
      return kOk;
    case kAnnoMsgRButtonUp:
      return OnRightClick(handled);
    case kAnnoMsgCancelDrawing:
      return CancelDrawing(handled);
    case kAnnoMsgKeyDown:
    case kAnnoMsgKeyUp:
      return OnShiftKey(message.wParam, message.message == kAnnoMsgKeyDown, handled);
    default:
      handled = false;
      return kOk;
  }
}

uint32_t CDCToolLine::OnShiftKey(uint64_t key, bool down, bool& handled) {
  // Other keys leave handled untouched. Shift just sets a flag, which the next mouse move reads.
  if (key != kAnnoVirtualKeyShift) return kOk;
  shift_down_ = down;
  handled = true;
  return kOk;
}

uint32_t CDCToolLine::OnLButtonDown(int32_t x, int32_t y, bool& handled) {
  handled = true;
  last_point_ = {x, y};
  if (DrawingState() == kAnnoToolDrawing) {
    // The second click of a click-click line ends it.
    const uint32_t result = ClearFeedbackAtEnd() | CommitLine();
    SendPointerPosition(x, y);
    moved_ = false;
    return result;
  }
  // A state that is neither drawing nor idle takes the press but starts nothing.
  if (DrawingState() != kAnnoToolIdle) return kOk;
  // Start and last point are now equal, which Draw refuses, so nothing shows until the pointer
  // moves.
  start_point_ = {x, y};
  uint32_t result = SetDrawingState(kAnnoToolDrawing);
  result |= ClearFeedbackLayer(Owner());
  SendPointerPosition(x, y);
  return result;
}

uint32_t CDCToolLine::OnMouseMove(int32_t x, int32_t y, bool& handled) {
  handled = true;
  const tagAnnoPoint pointer{x, y};
  // A repeated position is dropped before it costs a target search and a redraw.
  if (SamePoint(pointer, last_point_)) return kOk;
  uint32_t result = kOk;
  if (IsConnector()) {
    // A connector follows the pointer just while the button is held. The lines below also follow
    // it with the button up, which is what lets two clicks span one.
    if (!IsPressed()) return kOk;
    moved_ = true;
    last_point_ = pointer;
    if (DrawingState() != kAnnoToolDrawing) return kOk;
    // Runs before the redraw, so that the connection points and the curve shown belong to the
    // target under the pointer now.
    result |= FindEndTarget(x, y);
  } else {
    last_point_ = pointer;
    // Set just with the button down, so that OnLButtonUp can tell a drag from the first of two
    // clicks.
    if (IsPressed()) moved_ = true;
    if (DrawingState() != kAnnoToolDrawing) return kOk;
    // Snapped from the raw pointer each time, so rounding does not add up over a drag.
    if (shift_down_) last_point_ = SnapTo15Degrees(start_point_, pointer);
  }
  result |= RedrawPreview();
  // The owner hears where the pointer is, not where the snapped end went.
  SendPointerPosition(x, y);
  return result;
}

uint32_t CDCToolLine::OnLButtonUp(int32_t x, int32_t y, bool& handled) {
  handled = true;
  if (DrawingState() != kAnnoToolDrawing) return kOk;
  if (IsConnector()) {
    uint32_t result = ClearFeedbackAtEnd();
    if (SamePoint(last_point_, start_point_)) {
      // A press on the connection point without a drag selects the object it started at.
      result |= FinishConnector(start_object_, false);
    } else {
      result |= CommitLine();
    }
    SendPointerPosition(x, y);
    return result;
  }
  // A click without a drag leaves the line open: the next click ends it.
  if (!moved_) return kOk;
  // Commits the last point as the latest move left it, so a snapped end stays snapped; x and y go
  // to the owner as the pointer position.
  const uint32_t result = ClearFeedbackAtEnd() | CommitLine();
  SendPointerPosition(x, y);
  moved_ = false;
  return result;
}

uint32_t CDCToolLine::ClearFeedbackAtEnd() {
  // Without the flag the last preview stays on the layer and the result is still success.
  if ((Flags() & kAnnoToolClearsFeedbackAtEnd) == 0) return kOk;
  return ClearFeedbackLayer(Owner());
}

// ---- The connector's end target --------------------------------------------------------------

uint32_t CDCToolLine::FindEndTarget(int32_t x, int32_t y) {
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return kFailed;
  std::shared_ptr<CDCObj> hit;
  ConnectorHitRequest request;
  request.x = x;
  request.y = y;
  request.result = &hit;
  request.tolerance = DpiScaleLineWidth(kConnectorHitTolerance);
  // Leaves the start object out of the search, so that a connector does not find its own origin
  // under the pointer.
  request.exclude = start_object_;
  bool handled = false;
  const uint32_t result = owner->OnCmd(kCmdConnectorHit, &request, handled);
  // An object without connection points counts as no target, and the target of an earlier move is
  // dropped with it.
  if (!hit || !hit->HasConnectionPoints()) {
    ReleaseEndTarget();
    return result;
  }
  const std::optional<uint32_t> index =
      ConnectionIndexOfHandle(hit->HitTestHandle({x, y}, nullptr, false));
  end_index_valid_ = index.has_value();
  // The index keeps its old value when no connection point is hit, so it means something just
  // while end_index_valid_ is set.
  if (index) end_index_ = *index;
  // Over the body the target still shows its connection points; the end does not attach.
  end_target_ = std::move(hit);
  return result;
}

void CDCToolLine::ReleaseEndTarget() {
  end_target_.reset();
  end_index_valid_ = false;
}

// ---- Commit ----------------------------------------------------------------------------------

uint32_t CDCToolLine::CommitLine() {
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return kFailed;
  std::shared_ptr<CDCObj> obj = owner->CreateDCObj(kObjLine);
  if (!obj) {
    ANNO_LOG_WARNING("[CDCToolLine::CommitLine] the owner made no line object");
    return kFailed;
  }
  // With an identity transform the points set later stand for page positions as they are.
  obj->SetWorldTransform(kAnnoIdentityTransform);
  obj->SetStrokeFormat(DCLineStyleRecord(StrokeStyle()));
  obj->SetFillColor(PackedFillColor());
  auto* line = dynamic_cast<CDCObjLine*>(obj.get());
  if (line == nullptr) {
    ANNO_LOG_WARNING("[CDCToolLine::CommitLine] the owner's object is no line");
    return kFailed;
  }
  // Style and colour are already on the object by now. The connector path sends its own add
  // command and leaves the drawing state through FinishConnector.
  if (IsConnector()) return CommitConnector(obj, *line);
  const std::optional<LineKind> kind = LineKindOf(ToolType());
  if (kind) {
    SetObjLineEndPoints(*line, ToFloat(start_point_), ToFloat(last_point_));
    line->SetLineType(kind->line_type);
    SetObjLineAttr32(obj->GetWBObj(), kind->start_end);
    SetObjLineAttr33(obj->GetWBObj(), kind->finish_end);
  }
  bool handled = false;
  uint32_t result = owner->OnCmd(kCmdAdd, &obj, handled);
  if (DrawingState() == kAnnoToolDrawing) result |= SetDrawingState(kAnnoToolIdle);
  return result;
}

// Works out both ends and the route first and touches the line after that, so each failure returns
// before an add command is sent. The caller has already checked the owner, which is used here
// without another check.
uint32_t CDCToolLine::CommitConnector(const std::shared_ptr<CDCObj>& obj, CDCObjLine& line) {
  if (!start_object_) {
    ANNO_LOG_WARNING("[CDCToolLine::CommitConnector] no start object; no connector");
    return kFailed;
  }
  const std::optional<tagAnnoPointF> p0 = ConnectionPointOf(start_object_, start_index_);
  if (!p0) {
    ANNO_LOG_WARNING("[CDCToolLine::CommitConnector] the start object gives no finite "
                     "connection point %u; no connector", start_index_);
    return kFailed;
  }
  std::shared_ptr<CDCObj> end_object;
  std::shared_ptr<CDCObj> copy;
  uint32_t end_index = end_index_;
  std::optional<tagAnnoPointF> p3;
  // A target whose point cannot be read is treated like empty canvas, and the last pointer
  // position becomes the end.
  if (end_index_valid_ && end_target_) p3 = ConnectionPointOf(end_target_, end_index_);
  if (p3) {
    end_object = end_target_;
  } else {
    p3 = ToFloat(last_point_);
    DuplicatePlacement placement;
    // The placement gives how far the copy is moved from the start object and which of its
    // connection points the connector ends at. Without a placement an image gets a free end and
    // other types give up.
    if (ComputeDuplicatePlacement(*start_object_, start_index_, ToFloat(start_point_), *p3,
                                  placement)) {
      copy = CopyStartObject(placement.offset);
      if (!copy) return kFailed;
      end_object = copy;
      end_index = placement.end_index;
    } else if (start_object_->GetObjType() != kObjImage) {
      ANNO_LOG_WARNING("[CDCToolLine::CommitConnector] no place for a copy of object type "
                       "%u; no connector", start_object_->GetObjType());
      return kFailed;
    }
  }
  // The four points of one Bezier curve: the ends and, between them, the controls, which start on
  // the ends until the routing replaces them. A free end passes a null end object.
  std::vector<tagAnnoPointF> points = {*p0, *p0, *p3, *p3};
  RouteConnectorForObjs(start_object_, end_object, kDCLineCurve, points);
  if (!AllFinite(points)) {
    ANNO_LOG_WARNING("[CDCToolLine::CommitConnector] the route is not finite; no connector");
    return kFailed;
  }
  uint32_t result = line.AttachStart(start_object_) | line.SetStartPointIndex(start_index_);
  result |= line.AttachEnd(end_object);
  // A free end (from an image) is attached to nothing, so it has no index either.
  if (end_object) result |= line.SetEndPointIndex(end_index);
  result |= line.SetLineType(kDCLineCurve);
  SetObjLineAttr32(line.GetWBObj(), kEndPlain);
  SetObjLineAttr33(line.GetWBObj(), kEndArrow);
  result |= line.SetPoints(points);

  // A copy travels with its connector in one add command and comes first in the collection, ahead
  // of the line attached to it. Without a copy the line is added by itself.
  std::shared_ptr<CDCObj> added = obj;
  if (copy) {
    auto both = std::make_shared<CDCObjs>();
    both->Add(copy);
    both->Add(added);
    added = both;
  }
  bool handled = false;
  result |= Owner()->OnCmd(kCmdAdd, &added, handled);
  // With a free end the object is null, so the tool changes to the picker and selects nothing.
  return result | FinishConnector(end_object, copy != nullptr);
}

std::shared_ptr<CDCObj> CDCToolLine::CopyStartObject(const tagAnnoPointF& offset) {
  const uint32_t type = start_object_->GetObjType();
  std::shared_ptr<CDCObj> copy = Owner()->CreateDCObj(type);
  if (!copy) {
    ANNO_LOG_WARNING("[CDCToolLine::CopyStartObject] the owner made no object of type %u", type);
    return nullptr;
  }
  // The world transform, not the object's own: a member of a moved or turned group keeps its
  // place on the page only in world terms.
  tagAnnoTransform transform = start_object_->GetWorldTransform();
  // Just the translation changes, so the copy keeps the rotation and scale: a tx of 100 with an
  // offset of 250 becomes 350.
  transform.tx += offset.x;
  transform.ty += offset.y;
  copy->SetWorldTransform(transform);
  copy->SetStrokeFormat(start_object_->GetStrokeFormat());
  copy->SetFillColor(start_object_->GetFillColor());
  const std::shared_ptr<wbsdk::data::IWBObj> from = start_object_->GetWBObj();
  const std::shared_ptr<wbsdk::data::IWBObj> to = copy->GetWBObj();
  const auto to_text = to ? to->QueryText() : nullptr;
  // The text attributes are copied just when both objects are text-bearing.
  if (to_text && dynamic_cast<CDCObjText*>(copy.get()) != nullptr &&
      dynamic_cast<CDCObjText*>(start_object_.get()) != nullptr) {
    // The shift binds before the or: the value moves up one byte and the low byte is filled, so
    // 0x112233 is stored as 0x112233FF.
    to_text->SetAttr43(GetObjTextAttr43(from) << 8 | 0xFF);
    SetObjTextLocalState(to, kTextStyleChanged);
    to_text->SetAttr39(GetObjTextAttr39(from));
    SetObjTextLocalState(to, kTextStyleChanged);
    to_text->SetAttr41(GetObjTextAttr41(from));
    to_text->SetAttr42(GetObjTextAttr42(from));
    to_text->SetAttr45(GetObjTextAttr45(from));
    SetObjTextLocalState(to, kTextStyleChanged);
  }
  switch (type) {
    case kObjShape: {
      const auto from_shape = from ? from->QueryShape() : nullptr;
      const auto to_shape = to ? to->QueryShape() : nullptr;
      uint32_t shape_type = 0;
      int32_t width = 0;
      int32_t height = 0;
      // The getters return 0 on success. When one fails, the copy keeps what the owner created it
      // with.
      if (from_shape && from_shape->GetShapeType(shape_type) == 0) {
        SetObjShapeType(copy, shape_type);
      }
      if (from_shape && to_shape && from_shape->GetSize(width, height) == 0) {
        to_shape->SetSize(width, height);
      }
      break;
    }
    case kObjNote:
      CDCObjNote::SetNoteColor(to, CDCObjNote::GetNoteColor(from));
      SetObjTextSize(to, GetObjTextSize(from));
      break;
    case kObjText:
      SetObjTextSize(to, GetObjTextSize(from));
      break;
    default:
      ANNO_LOG_WARNING("[CDCToolLine::CopyStartObject] objects of type %u are not copied", type);
      // Null makes CommitConnector give up, so supporting a further type needs its own case here
      // as well as a placement.
      return nullptr;
  }
  // The text's box rules (automatic size, alignment) go with the copy.
  const wbsdk::data::WBTextState* from_state = GetObjTextAttrs(from, false);
  wbsdk::data::WBTextState* to_state = GetObjTextAttrs(to, false);
  // Both records are needed; the fields are written in place and take effect through the commit
  // that follows.
  if (from_state != nullptr && to_state != nullptr) {
    to_state->flag = from_state->flag;
    to_state->value = from_state->value;
    to_state->extra_style_value = from_state->extra_style_value;
    CommitObjTextAttrs(to);
  }
  return copy;
}

uint32_t CDCToolLine::FinishConnector(const std::shared_ptr<CDCObj>& end_object, bool copy_made) {
  // Held while the commands below run: the end object may be the start object itself.
  const std::shared_ptr<CDCObj> selected = end_object;
  ReleaseEndTarget();
  // References and drawing state are dropped before the owner is looked up, so they are gone even
  // when there is none.
  start_object_.reset();
  uint32_t result = kOk;
  if (DrawingState() == kAnnoToolDrawing) result |= SetDrawingState(kAnnoToolIdle);
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return kFailed;
  bool handled = false;
  // The change to the picker comes first, so that selecting and editing happen with the picker as
  // the current tool.
  result |= owner->OnCmd(kCmdPicker, nullptr, handled);
  if (!selected) return result;
  std::shared_ptr<CDCObj> parameter = selected;
  result |= owner->OnCmd(kCmdSelect, &parameter, handled);
  // A new copy is opened for typing straight away.
  if (copy_made) result |= owner->OnCmd(kCmdEditObject, &parameter, handled);
  return result;
}

// ---- Preview ---------------------------------------------------------------------------------

uint32_t CDCToolLine::RedrawPreview() {
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return kFailed;
  CAnnoLayer* layer = owner->GetLayer(kAnnoFeedbackLayer, kAnnoAnyLayerId);
  // No feedback layer means nothing to show and counts as success, unlike a missing owner or
  // device context.
  if (layer == nullptr) return kOk;
  CAnnoLayerDrawSession session(layer);
  CAnnoDeviceContext* dc = session.DeviceContext();
  if (dc == nullptr) return kFailed;
  const uint32_t clear_color = kClearColor;
  // The whole layer is cleared and redrawn in one session, since a connector's curve, its copy and
  // the target's points can change anywhere between two moves.
  uint32_t result = dc->ClearAndInvalidate(&clear_color, kClearAlpha);
  if (end_target_) {
    // The highlighted index is passed by address, and null highlights none, as when the pointer is
    // over the target's body. These points are drawn before the curve, which therefore lies over
    // them.
    const uint32_t hovered = end_index_;
    result |= end_target_->DrawConnectionPoints(session, end_target_->GetPaddedOutline(), false,
                                                end_index_valid_ ? &hovered : nullptr);
  }
  result |= Draw(session);
  return result | session.End();
}

uint32_t CDCToolLine::Draw(CAnnoLayerDrawSession& session) {
  if (format_.line.kind == 0 || SamePoint(last_point_, start_point_)) return kFailed;
  return IsConnector() ? DrawConnectorPreview(session) : DrawLinePreview(session);
}

uint32_t CDCToolLine::DrawLinePreview(CAnnoLayerDrawSession& session) {
  CAnnoDeviceContext* dc = session.DeviceContext();
  const tagAnnoColorLine& format = format_.line.color_line;
  // The negated comparison also refuses an alpha that is not a number.
  if (dc == nullptr || !(format.alpha > 0.0f) || format.width == 0) return kFailed;
  const float w = static_cast<float>(format.width);
  CAnnoScopedColor color(*dc, format.color, format.alpha);
  CAnnoScopedStrokeStyle style(*dc, static_cast<uint32_t>(format.cap),
                               static_cast<uint32_t>(format.join),
                               {static_cast<uint32_t>(format.dash_style), nullptr, 0});
  if (color.Get() == nullptr || style.Get() == nullptr) return kFailed;
  const tagAnnoPointF start = ToFloat(start_point_);
  tagAnnoPointF end = ToFloat(last_point_);
  if (ToolType() == kLineType) {
    return AnnoDrawLineAndInvalidate(dc, start, end, color.Get(), style.Get(), w);
  }

  // An arrow shorter than its head would have no body: it is shown at its shortest length.
  float dx = end.x - start.x;
  float dy = end.y - start.y;
  float length = std::hypot(dx, dy);
  if (length < kMinArrowWidths * w) {
    // Draw has refused equal points, but large distinct integers can become the same float, such
    // as 16777216 and 16777217. A step of one unit up then gives the division below a length of 1.
    if (length < kCoincident) {
      end.y -= 1.0f;
      dy -= 1.0f;
      length = std::hypot(dx, dy);
    }
    const float grow = kMinArrowWidths * w / length;
    // Stretches the arrow along its own direction: with width 3, an end 3 across and 4 down from
    // the start has length 5, grows by 5.4 and moves to 16.2 across and 21.6 down.
    end = {start.x + dx * grow, start.y + dy * grow};
    length = kMinArrowWidths * w;
  }
  const tagAnnoPointF forward{(end.x - start.x) / length, (end.y - start.y) / length};
  const tagAnnoPointF backward{-forward.x, -forward.y};
  ArrowSizes sizes;
  sizes.width = w;
  // The head grows with the line but has a DPI-scaled minimum, which keeps it visible on thin
  // lines. With width 3 the pull is 12 as long as the scaled 6 is not larger.
  sizes.pull = std::max(4.0f * w, DpiScaleFloat(6.0f));
  sizes.head_width = std::max(4.0f * w, DpiScaleFloat(14.0f));
  // A dashed body has to be stroked, since a filled outline shows no dashes; short arrows take the
  // same path.
  sizes.separate_body = format.dash_style != 0 || kSeparateBodyWidths * w > length;
  const ArrowEnd tail = MakeArrowEnd(start, forward, ToolType() == kDoubleArrowType, sizes);
  const ArrowEnd head = MakeArrowEnd(end, backward, true, sizes);

  if (!sizes.separate_body) {
    // The tail's points followed by the head's form one closed outline, filled once, so a
    // translucent colour does not darken where body and head meet.
    std::vector<tagAnnoPointF> outline = tail.outline;
    outline.insert(outline.end(), head.outline.begin(), head.outline.end());
    return FillPolygon(*dc, outline, color.Get());
  }
  uint32_t result =
      AnnoDrawLineAndInvalidate(dc, tail.body_end, head.body_end, color.Get(), style.Get(), w);
  // Empty for a plain tail, which FillPolygon would report as a failure.
  if (!tail.outline.empty()) result |= FillPolygon(*dc, tail.outline, color.Get());
  return result | FillPolygon(*dc, head.outline, color.Get());
}

uint32_t CDCToolLine::DrawConnectorPreview(CAnnoLayerDrawSession& session) {
  if (!start_object_) return kFailed;
  const std::optional<tagAnnoPointF> p0 = ConnectionPointOf(start_object_, start_index_);
  const std::optional<ObjOutline> start_outline = OutlineOf(*start_object_);
  if (!p0 || !start_outline) return kFailed;
  uint32_t result = kFailed;  // the connector's preview always reports a change
  std::vector<tagAnnoPointF> points = {*p0, *p0, *p0, *p0};
  std::optional<tagAnnoPointF> p3;
  // The same choice of end as in CommitConnector, but the copy is just outlined and no object is
  // created during the drag.
  if (end_index_valid_ && end_target_) p3 = ConnectionPointOf(end_target_, end_index_);
  const std::optional<ObjOutline> target_outline =
      p3 ? OutlineOf(*end_target_) : std::optional<ObjOutline>();
  // The route needs the target's outline as well as its point; without either, the end follows the
  // pointer as on empty canvas.
  if (p3 && target_outline) {
    points[2] = points[3] = *p3;
    ComputeConnectorControls(&*start_outline, &*target_outline, points);
  } else {
    points[2] = points[3] = ToFloat(last_point_);
    DuplicatePlacement placement;
    if (ComputeDuplicatePlacement(*start_object_, start_index_, ToFloat(start_point_), points[3],
                                  placement)) {
      // Drawn before the curve, so that the connector lies over the ghost.
      result |= DrawCopyGhost(session, placement);
      ComputeConnectorControls(&*start_outline, &placement.outline, points);
    } else {
      ComputeConnectorControls(&*start_outline, nullptr, points);
    }
  }
  if (!AllFinite(points)) return result;
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  if ((sink.BeginFigure(points[0]) | sink.AddBezier(points[1], points[2], points[3])) != kOk) {
    return result;
  }
  result |= AnnoDrawStrokeGeometryDashed(session, geometry, format_.line);
  // The head sits on the end point and takes its direction from the second control, which is where
  // the curve arrives from.
  return result | AnnoDrawArrowHead(session, points[3], points[2], format_.line,
                                    &kConnectorHeadStyle);
}

uint32_t CDCToolLine::DrawCopyGhost(CAnnoLayerDrawSession& session,
                                    const DuplicatePlacement& placement) {
  const std::optional<int32_t> dx = FloatToInt32(placement.offset.x);
  const std::optional<int32_t> dy = FloatToInt32(placement.offset.y);
  if (!dx || !dy) return kFailed;
  const tagAnnoRect r = start_object_->GetUnrotatedRect();
  // Added in 64 bits, since the sum can leave the 32-bit range: a right edge of 2147483000 moved
  // by 1000 gives 2147484000, above the limit of 2147483647, and the ghost is refused instead of
  // wrapping around.
  const int64_t moved[4] = {int64_t{r.left} + *dx, int64_t{r.top} + *dy, int64_t{r.right} + *dx,
                            int64_t{r.bottom} + *dy};
  for (int64_t v : moved) {
    if (v < INT32_MIN || v > INT32_MAX) return kFailed;
  }
  const tagAnnoRect rect{static_cast<int32_t>(moved[0]), static_cast<int32_t>(moved[1]),
                         static_cast<int32_t>(moved[2]), static_cast<int32_t>(moved[3])};
  tagAnnoLineFormat line = LineFormatOf(start_object_->GetStrokeFormat());
  // Line and fill take the start object's colours at half opacity, which sets the ghost apart from
  // a real object.
  line.color_line.alpha = kGhostAlpha;
  const tagAnnoFillFormat fill = ColourFillOf(start_object_->GetFillColor(), kGhostAlpha);
  const DCRotationCenter turn = start_object_->GetRotationCenter();
  // The rectangle is the unrotated one, so its centre of rotation has to move by the same offset;
  // turned about the old centre, the ghost would swing away from where the copy will be placed.
  const tagAnnoPointF centre{turn.x + placement.offset.x, turn.y + placement.offset.y};
  return BuildAutoShapeOutline(session, placement.outline_code, rect, line, fill, centre,
                               turn.angle);
}
