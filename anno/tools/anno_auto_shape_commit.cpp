// Filling a new auto-shape object from a tool's format and corners.
#include "anno/tools/anno_auto_shape_commit.h"

#include "anno/doc/anno_fill_format.h"
#include "anno/doc/anno_line_format.h"
#include "anno/doc/anno_transform.h"
#include "engine/anno_ref_ptr.h"

// Wraps copies of the tool's two formats in new ref-counted objects, hands them to the shape, then
// stores the corners and lets the shape update itself from them.
uint32_t AnnoFillAutoShape(CAnnoObjAutoShape& shape, const tagAnnoToolFormat& format,
                           const tagAnnoRect& corners) {
  const auto line = CAnnoRefPtr<CAnnoLineFormat>::AddRef(new CAnnoLineFormat(format.line));
  const auto fill = CAnnoRefPtr<CAnnoFillFormat>::AddRef(new CAnnoFillFormat(format.fill));
  shape.SetLineFormat(line.Get());
  shape.SetFillFormat(fill.Get());
  tagAnnoShapeRect record;
  record.rect = corners;
  uint32_t result = 0;
  // Without a transform result stays 0; after a failed unmapping the shape is still completed.
  if (const CAnnoTransform* transform = shape.Transform()) result = transform->UnmapRect(record.rect);
  shape.SetShapeRect(record);
  shape.UpdateFromRect();
  return result;
}
