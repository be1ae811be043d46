// The text face of the objects that carry text, and the text object, which is that face alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "wbsdk/src/data/wb_obj.h"

namespace wbsdk::data {

// The text operations of every face of a kind that carries text (the text face itself, and the
// line's, the note's and the shape's own faces); one object answers them all alike.
class IWBTextOperations {
 public:
  virtual ~IWBTextOperations() = default;
  virtual uint32_t SetText(const std::string& text) = 0;
  virtual uint32_t GetText(std::string& text) = 0;
  virtual uint32_t SetAttr39(std::pair<uint32_t, uint32_t> values) = 0;
  virtual uint32_t GetAttr39(std::pair<uint32_t, uint32_t>& values) = 0;
  virtual uint32_t SetAttr43(uint32_t value) = 0;
  virtual uint32_t GetAttr43(uint32_t& value) = 0;
  virtual uint32_t SetAttr41(uint32_t value) = 0;
  virtual uint32_t GetAttr41(uint32_t& value) = 0;
  virtual uint32_t SetAttr42(float value) = 0;
  virtual uint32_t GetAttr42(float& value) = 0;
  virtual uint32_t SetAttr44(const std::string& value) = 0;
  virtual uint32_t GetAttr44(std::string& value) = 0;
  virtual uint32_t SetAttr45(uint32_t value) = 0;
  virtual uint32_t GetAttr45(uint32_t& value) = 0;
  virtual uint32_t CommitTextAttrs() = 0;
  virtual uint32_t GetTextAttrs(WBTextState** state, bool cached_only) = 0;
};

class IWBObjText : public IWBEnableSharedFromThis<IWBObjText>, public IWBTextOperations {
 public:
  virtual ~IWBObjText() = default;
  virtual uint32_t SetSize(int32_t width, int32_t height) = 0;
  virtual uint32_t GetSize(int32_t& width, int32_t& height) = 0;
  virtual uint32_t SetTextLocalState(uint32_t state, bool notify) = 0;
  virtual uint32_t GetTextLocalState(uint32_t& state) = 0;
  virtual uint32_t GetAttr64Flag(bool& present) = 0;
  virtual std::shared_ptr<IWBElement> QueryElement() = 0;
  virtual std::shared_ptr<IWBObj> QueryObj() = 0;
};

// Hands every operation of the text face to the object base on the same object; the kinds that
// carry text put their own faces first (their text operations of the same names are answered
// here too).
template <typename... Faces>
class CWBObjWithText : public Faces..., public IWBObjText, public CWBObj {
 public:
  uint32_t SetSize(int32_t w, int32_t h) override { return CWBObj::SetSize(w, h); }
  uint32_t GetSize(int32_t& w, int32_t& h) override { return CWBObj::GetSize(w, h); }
  uint32_t SetText(const std::string& t) override { return CWBObj::SetText(t); }
  uint32_t GetText(std::string& t) override { return CWBObj::GetText(t); }
  uint32_t SetAttr39(std::pair<uint32_t, uint32_t> v) override { return CWBObj::SetAttr39(v); }
  uint32_t GetAttr39(std::pair<uint32_t, uint32_t>& v) override { return CWBObj::GetAttr39(v); }
  uint32_t SetAttr43(uint32_t v) override { return CWBObj::SetAttr43(v); }
  uint32_t GetAttr43(uint32_t& v) override { return CWBObj::GetAttr43(v); }
  uint32_t SetAttr41(uint32_t v) override { return CWBObj::SetAttr41(v); }
  uint32_t GetAttr41(uint32_t& v) override { return CWBObj::GetAttr41(v); }
  uint32_t SetAttr42(float v) override { return CWBObj::SetAttr42(v); }
  uint32_t GetAttr42(float& v) override { return CWBObj::GetAttr42(v); }
  uint32_t SetAttr44(const std::string& v) override { return CWBObj::SetAttr44(v); }
  uint32_t GetAttr44(std::string& v) override { return CWBObj::GetAttr44(v); }
  uint32_t SetAttr45(uint32_t v) override { return CWBObj::SetAttr45(v); }
  uint32_t GetAttr45(uint32_t& v) override { return CWBObj::GetAttr45(v); }
  uint32_t SetTextLocalState(uint32_t s, bool notify) override {
    return CWBObj::SetTextLocalState(s, notify);
  }
  uint32_t GetTextLocalState(uint32_t& s) override { return CWBObj::GetTextLocalState(s); }
  uint32_t CommitTextAttrs() override { return CWBObj::CommitTextAttrs(); }
  uint32_t GetTextAttrs(WBTextState** s, bool cached_only) override {
    return CWBObj::GetTextAttrs(s, cached_only);
  }
  uint32_t GetAttr64Flag(bool& present) override { return CWBObj::GetAttr64Flag(present); }
  std::shared_ptr<IWBElement> QueryElement() override { return CWBObj::QueryElement(); }
  std::shared_ptr<IWBObj> QueryObj() override { return CWBObj::QueryObj(); }
  std::shared_ptr<IWBObjText> QueryText() override {
    return IWBEnableSharedFromThis<IWBObjText>::SharedFromThis();
  }
};

class CWBObjText : public CWBObjWithText<> {
 public:
  CWBObjText() = default;
};


}  // namespace wbsdk::data
