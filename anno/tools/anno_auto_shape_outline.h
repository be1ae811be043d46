// The outline generators of the auto shapes that are neither rectangles, ellipses, lines, arrows
// nor stamp glyphs: each records its shape, fitted to a rectangle, into a path sink, which the
// auto-shape drawing routines then fill or stroke.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "anno/anno_engine.h"
#include "render/anno_draw_types.h"
#include "render/anno_path_sink.h"

// Most shapes are held as a normalised outline: a command string over points in the unit square
// (x 0 the left edge, 1 the right; y 0 the top, 1 the bottom), mapped onto the rectangle as
// (left + x·w, top + y·h) with w = right − left and h = bottom − top taken signed, so that a
// rectangle given right to left (or bottom to top) mirrors the outline. The diamond, the triangle
// and the barrel record their figures directly.
//
// Every generator answers 1, recording nothing, for a null sink or a rectangle whose values are not
// finite; otherwise the ORed results of the sink's operations (0 when all were recorded).
// Degenerate rectangles are not refused: the points then lie on a line or on one point.

// Plays a command string over points: 'M' begins a figure at the next point, 'L' adds a line to
// it, 'C' a cubic Bézier through the next three (two controls, the end), 'Z' closes the figure;
// any other byte is skipped. An empty string records nothing and answers 0. 1, recording nothing,
// for a null sink, no points, or a string that asks for more points than there are.
uint32_t EmitOutlinePath(CAnnoPathGeometrySink* sink, std::span<const tagAnnoPointF> points,
                         std::string_view commands);

// The generators, by shape code (AnnoShapeType).
uint32_t BuildRoundedRectOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink);     // 13
uint32_t BuildDiamondOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink);         // 16
uint32_t BuildTriangleOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink);        // 28
uint32_t BuildStarOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink);            // 29
uint32_t BuildOffPageOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink);         // 30
uint32_t BuildDataOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink);            // 31
uint32_t BuildBarrelOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink);          // 32
uint32_t BuildDelayOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink);           // 33
uint32_t BuildDisplayOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink);         // 34
uint32_t BuildDocumentOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink);        // 35
uint32_t BuildManualInputOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink);     // 36
uint32_t BuildMergeOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink);           // 37
uint32_t BuildMultiDocOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink);        // 38
uint32_t BuildTerminatorOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink);      // 39
uint32_t BuildPredefProcessOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink);   // 40
uint32_t BuildPreparationOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink);     // 41
uint32_t BuildCloudOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink);           // 42
uint32_t BuildArrowLeftOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink);       // 43
uint32_t BuildArrowRightOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink);      // 44
uint32_t BuildArrowLeftRightOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink);  // 45
uint32_t BuildOctagonOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink);         // 46
uint32_t BuildHexagonOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink);         // 47
uint32_t BuildPentagonOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink);        // 48
uint32_t BuildHeartOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink);           // 49

using AnnoOutlineGenerator = uint32_t (*)(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink);

// The generator of a shape code (13, 16 and 28 to 49); null for every other code.
AnnoOutlineGenerator FindOutlineGenerator(int32_t shape_code);
