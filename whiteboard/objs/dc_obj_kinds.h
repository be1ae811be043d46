// The drawable kinds other than groups and collections, as the factory makes them by object
// type: texts (and the kinds that hold text: shapes, sticky notes, connector lines), scribbles,
// images and the placeholder for kinds this client does not know. Here are their answers to the
// kind and capability questions; their drawing comes with each kind's own code.
#pragma once

#include "whiteboard/objs/dc_obj.h"

class CDCObjText : public CDCObj {
 public:
  using CDCObj::CDCObj;
  bool IsTextEditable() const override { return true; }
  uint32_t Draw(CAnnoLayerDrawSession& session) override;
};

class CDCObjShape : public CDCObjText {
 public:
  // text_editable: false for the shape types that hold no text (5, 1013, 1014, 1021, 3000-3005).
  CDCObjShape(std::shared_ptr<wbsdk::data::IWBObj> obj, bool text_editable)
      : CDCObjText(std::move(obj)), text_editable_(text_editable) {}
  bool IsTextEditable() const override { return text_editable_; }

 private:
  bool text_editable_;
};

class CDCObjNote : public CDCObjText {
 public:
  // A note hides its four edge handles: it keeps its aspect ratio.
  explicit CDCObjNote(std::shared_ptr<wbsdk::data::IWBObj> obj);
  bool HasRotateHandle() const override { return false; }
  bool KeepsAspectRatio() const override { return true; }
  // The stored note colour as it is kept (attribute 24's low word); 0 without data object or
  // sticky-note face.
  virtual uint32_t GetNoteColor() const;
  // ---- format writes ----
  // The note colour from 0xAARRGGBB: a colour the note palette shows is stored as the palette's
  // stored colour; kept as 0xRRGGBBAA. 1 without data object or sticky-note face.
  virtual uint32_t SetNoteColor(uint32_t argb);
  // ---- end of the format writes ----
};

class CDCObjScribble : public CDCObj {
 public:
  using CDCObj::CDCObj;
  bool HasConnectionPoints() const override { return false; }
  int32_t GetMinWidth() const override { return 1; }
  int32_t GetMinHeight() const override { return 1; }
  uint32_t Draw(CAnnoLayerDrawSession& session) override;
};

class CDCObjImage : public CDCObj {
 public:
  using CDCObj::CDCObj;
  uint32_t Draw(CAnnoLayerDrawSession& session) override;
};

// The placeholder of kinds this client does not draw: only its fallback image.
class CDCObjUnknown : public CDCObj {
 public:
  using CDCObj::CDCObj;
  bool HasConnectionPoints() const override { return false; }
  uint32_t Draw(CAnnoLayerDrawSession& session) override;
};
