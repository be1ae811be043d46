// Replaying a recorded path into any path sink, as it was recorded or mapped through a transform.
#pragma once

#include <cstdint>

#include "anno/doc/anno_transform.h"
#include "render/anno_path_geometry.h"
#include "render/anno_path_sink.h"

// Hands every record of path, from the first, to the matching sink operation. The path is not
// changed, so it can be replayed any number of times and recorded on between replays. A sink
// that records into path itself gets exactly the records path held when the replay began.
//
// A record of an opcode outside the record table is its opcode alone; it is passed over (logged)
// and the records after it are handed on.
//
// 0 when every known record was handed on and the sink accepted each (an empty path replays
// nothing). 1, with nothing replayed, when the path is broken or its bytes do not hold exactly
// RecordCount() whole records; 1 also when the sink refused an operation (the later records are
// still handed on).
uint32_t ReplayPathGeometry(const CAnnoPathGeometry& path, CAnnoPathGeometrySink& sink);

// The same with every point mapped through transform. Arcs stay arcs: their end point is mapped,
// their radii and rotation become those of the mapped ellipse, and a transform that mirrors turns
// the sweep direction round. One-value records pass unchanged.
//
// 1, with nothing replayed, when the matrix holds a value that is not finite; a record whose
// mapped values do not fit a float is not handed on and gives 1 as well.
uint32_t ReplayPathGeometry(const CAnnoPathGeometry& path, const CAnnoTransform& transform,
                            CAnnoPathGeometrySink& sink);
