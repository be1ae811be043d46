// Benchmarks of the connector tool's preview on a full-HD feedback layer: one pointer move
// (the layer cleared, then the curve, its head and the ghost of the copy a drop would place).
// Goal: a move within an eighth of a 60 Hz frame (2 ms). The clear alone, for its share of the
// move, is timed beside the shape tools' preview (wb_shape_tool_bench.cpp) on the same layer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "anno/tools/anno_tool_message.h"
#include "bench/anno_feedback_owner_bench.h"
#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_obj_kinds.h"
#include "wbsdk/src/data/wb_obj_shape.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/util/wb_sdk_context.h"
#include "whiteboard/app/dc_app_request_ids.h"
#include "whiteboard/doc/dc_doc.h"
#include "whiteboard/objs/dc_obj.h"
#include "whiteboard/tools/dc_tool_line.h"

namespace {

using namespace wbsdk::data;  // NOLINT: the model's holder names

using anno_bench::CFeedbackOwner;

// A document with one filled and stroked 200 × 120 shape centred on (400, 500).
class ShapeBoard {
 public:
  ShapeBoard() {
    DocMeta_s meta;
    meta.doc_id = "doc";
    doc_ = std::dynamic_pointer_cast<CWBDoc>(data_.CreateWBDoc(meta));
    std::shared_ptr<IWBPage> face;
    doc_->CreateAndAddPage(face);
    page_ = std::dynamic_pointer_cast<CWBPage>(face->QueryElement());
    auto obj = std::dynamic_pointer_cast<CWBObj>(WBDataFactory::CreateWBObj(kWBObjShape));
    obj->SetParentID(page_->GetID());
    obj->UpdateFloatPairAttr(WBAttr::kSize, {200, 120}, false);
    obj->SetTransformEx({1, 0, 0, 1, 400, 500}, false);
    obj->QueryShape()->SetShapeType(1);
    obj->SetAttr23(2, 0x000000FF, 0, 2, 2, 2);
    obj->SetFillColor(0x3366CCFF);
    page_->AddObj(obj, false);
    shape_ = CreateDCObjFromElement(obj);
  }
  const std::shared_ptr<CDCObj>& Shape() const { return shape_; }

 private:
  CWbAppContext app_context_;
  ScopedWbAppContext app_scope_{app_context_};
  wbsdk::WBSdkContext context_;
  wbsdk::ScopedWBSdkContext scope_{context_};
  CWBData data_;
  std::shared_ptr<CWBDoc> doc_;
  std::shared_ptr<CWBPage> page_;
  std::shared_ptr<CDCObj> shape_;
};

uint32_t Move(CDCToolLine& tool, int32_t x, int32_t y) {
  bool handled = false;
  return tool.HandleMouseEvent({kAnnoMsgMouseMove, 0, AnnoPackMessagePoint(x, y)}, handled);
}

// The connector dragged from the shape's right side over empty canvas, alternating between two
// points so that every move redraws.
void BM_ConnectorPreviewMove(benchmark::State& state) {
  ShapeBoard board;
  CFeedbackOwner owner;
  if (!owner.Ready()) return state.SkipWithError("no feedback layer");
  CAnnoAppSettings settings;
  settings.mode = 2;
  CDCToolLine tool(CDCToolLine::kConnectorType, &settings);
  tool.SetOwner(&owner);
  tool.UpdateCursor();
  tool.InitFormat();
  tool.InitFlags();
  tool.SetStartObject(board.Shape());
  tool.SetStartIndex(3);
  tool.SetPressed(true);
  bool handled = false;
  tool.OnLButtonDown(500, 500, handled);
  uint32_t result = 0;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    result |= Move(tool, flip ? 1200 : 1210, flip ? 700 : 690);
  }
  benchmark::DoNotOptimize(result);
}
BENCHMARK(BM_ConnectorPreviewMove)->Unit(benchmark::kMicrosecond);

}  // namespace
