// The sticky note, a coloured note with text that stays upright inside a turned group, and the
// rich-text block, which holds its content for the rich-text editor and reports the box of its
// layout rectangle as placed on the page.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <utility>

#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_obj_text.h"

namespace wbsdk::data {

class IWBObjStickyNote : public IWBEnableSharedFromThis<IWBObjStickyNote>,
                        public IWBTextOperations {
 public:
  virtual ~IWBObjStickyNote() = default;
  // The low half of the fill colour; the high half is kept.
  virtual uint32_t SetNoteColor(uint32_t color) = 0;
  virtual uint32_t GetNoteColor(uint32_t& color) = 0;
  virtual std::shared_ptr<IWBElement> QueryElement() = 0;
  virtual std::shared_ptr<IWBObj> QueryObj() = 0;
  virtual std::shared_ptr<IWBObjText> QueryText() = 0;
};

class CWBObjStickyNote : public CWBObjWithText<IWBObjStickyNote> {
 public:
  CWBObjStickyNote() = default;

  // The update's code: a colour that could not be stored is not reported as stored.
  uint32_t SetNoteColor(uint32_t color) override;
  uint32_t GetNoteColor(uint32_t& color) override;
  std::shared_ptr<IWBObjStickyNote> QueryStickyNote() override {
    return IWBEnableSharedFromThis<IWBObjStickyNote>::SharedFromThis();
  }

 protected:
  // The local transform composed with an object parent's world transform, without the rotation
  // that composition brought: a note in a turned group stays upright. 3 without a local
  // transform; 2 for a parent that claims to be an object and is not; the parent's code.
  uint32_t WorldTransform(WBMatrix& matrix, WBObjWalk& walk) override;
};

// One record of rich-text content; the editor keeps its own fields beside the text.
struct WBRichTextRecord {
  std::string text;
};
using WBRichTextContent = std::list<WBRichTextRecord>;

namespace WBRichTextAttr {
inline constexpr int32_t kLayoutRect = 48;  // left, top, right, bottom
}  // namespace WBRichTextAttr

class IWBObjRichText : public IWBEnableSharedFromThis<IWBObjRichText> {
 public:
  virtual ~IWBObjRichText() = default;
  // The object's own content list, valid while the object lives: 2 for no output place.
  virtual uint32_t GetRichTextData(WBRichTextContent** content) = 0;
  virtual uint32_t SetAttr48(const std::array<float, 4>& rect) = 0;
  // 6 missing; 0, with the first four floats written when there are four.
  virtual uint32_t GetAttr48(std::array<float, 4>& rect) = 0;
  // A change fires a local update when asked to; always 0.
  virtual uint32_t SetLocalState(uint32_t state, bool notify) = 0;
  virtual uint32_t GetLocalState(uint32_t& state) = 0;
  virtual std::shared_ptr<IWBElement> QueryElement() = 0;
  virtual std::shared_ptr<IWBObj> QueryObj() = 0;
};

class CWBObjRichText : public IWBObjRichText, public CWBObj {
 public:
  CWBObjRichText() = default;

  uint32_t GetRichTextData(WBRichTextContent** content) override;
  uint32_t SetAttr48(const std::array<float, 4>& rect) override;
  uint32_t GetAttr48(std::array<float, 4>& rect) override;
  uint32_t SetLocalState(uint32_t state, bool notify) override;
  uint32_t GetLocalState(uint32_t& state) override;
  std::shared_ptr<IWBElement> QueryElement() override { return CWBObj::QueryElement(); }
  std::shared_ptr<IWBObj> QueryObj() override { return CWBObj::QueryObj(); }
  std::shared_ptr<IWBObjRichText> QueryRichText() override {
    return IWBEnableSharedFromThis<IWBObjRichText>::SharedFromThis();
  }

  // The axis-aligned box around the layout rectangle's size, centred on the object's origin and
  // mapped by its world transform; the local rectangle while a transform is captured. 6 without
  // attribute 48 or a readable world transform.
  uint32_t GetTransformedBounds(WBObjRect& bounds) override;

 private:
  WBRichTextContent content_;
  uint32_t local_state_ = 0;
};

}  // namespace wbsdk::data
