// The shape codes by which auto shapes, their previews, the stamps and the whiteboard shapes are
// drawn. The classic and the whiteboard side share the codes up to 37 and read 38 and 39
// differently (see DrawAutoShape and BuildAutoShapeOutline).
#pragma once

#include <cstdint>

enum AnnoShapeType : int32_t {
  kAnnoShapeTextFrame = 8,  // rectangle: the frame of a text box
  kAnnoShapeLine = 9,
  kAnnoShapeArrow = 10,
  kAnnoShapeTaperedArrow = 11,  // an arrow with a round tail whose head shrinks when short
  kAnnoShapeRect = 12,
  kAnnoShapeRoundedRect = 13,
  kAnnoShapeEllipse = 14,
  kAnnoShapeDoubleArrow = 15,
  kAnnoShapeDiamond = 16,
  kAnnoShapeStampArrow = 17,  // block arrow pointing right
  kAnnoShapeStampCheck = 18,
  kAnnoShapeStampCross = 19,
  kAnnoShapeStampStar = 21,
  kAnnoShapeStampHeart = 22,
  kAnnoShapeStampQuestion = 23,
  kAnnoShapeStickyNote = 26,  // rectangle
  kAnnoShapeTriangle = 28,
  kAnnoShapeStar = 29,
  kAnnoShapeOffPage = 30,
  kAnnoShapeData = 31,
  kAnnoShapeBarrel = 32,
  kAnnoShapeDelay = 33,
  kAnnoShapeDisplay = 34,
  kAnnoShapeDocument = 35,
  kAnnoShapeManualInput = 36,
  kAnnoShapeMerge = 37,
  kAnnoShapeMultiDoc = 38,     // the classic side draws an ellipse for 38
  kAnnoShapeTerminator = 39,   // the classic side draws a rectangle for 39
  kAnnoShapePredefProcess = 40,
  kAnnoShapePreparation = 41,
  kAnnoShapeCloud = 42,
  kAnnoShapeArrowLeft = 43,
  kAnnoShapeArrowRight = 44,
  kAnnoShapeArrowLeftRight = 45,
  kAnnoShapeOctagon = 46,
  kAnnoShapeHexagon = 47,
  kAnnoShapePentagon = 48,
  kAnnoShapeHeart = 49,
};
