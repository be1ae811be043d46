// The object kinds that add little to the object base: comments (one string), images (one
// string, their size and some local state) and the generic object that stands for every type
// without a kind of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "wbsdk/src/data/wb_obj.h"

namespace wbsdk::data {

class IWBObjComment : public IWBEnableSharedFromThis<IWBObjComment> {
 public:
  virtual ~IWBObjComment() = default;
  virtual uint32_t SetAttr51(const std::string& value) = 0;
  // 6 missing (output kept); 0 with the value, or empty for a key without value.
  virtual uint32_t GetAttr51(std::string& value) = 0;
  virtual std::shared_ptr<IWBElement> QueryElement() = 0;
  virtual std::shared_ptr<IWBObj> QueryObj() = 0;
};

class IWBObjImage : public IWBEnableSharedFromThis<IWBObjImage> {
 public:
  virtual ~IWBObjImage() = default;
  virtual uint32_t SetAttr49(const std::string& value) = 0;
  virtual uint32_t GetAttr49(std::string& value) = 0;
  // Stores the size and marks the bounds stale.
  virtual uint32_t SetImageSize(int32_t width, int32_t height) = 0;
  // 6 missing; (0, 0) for a key without value; else truncated toward zero (NaN reads as 0,
  // the rest clamped to int32).
  virtual uint32_t GetImageSize(int32_t& width, int32_t& height) = 0;
  virtual uint32_t GetImageLocalState(uint32_t& state) = 0;
  virtual uint32_t SetImageLocalState(uint32_t state) = 0;
  virtual uint32_t GetImageLocalTag(uint32_t& number, std::string& text) = 0;
  virtual uint32_t SetImageLocalTag(uint32_t number, const std::string& text) = 0;
  virtual std::shared_ptr<IWBElement> QueryElement() = 0;
  virtual std::shared_ptr<IWBObj> QueryObj() = 0;
};

class CWBObjComment : public IWBObjComment, public CWBObj {
 public:
  CWBObjComment() = default;
  uint32_t SetAttr51(const std::string& value) override;
  uint32_t GetAttr51(std::string& value) override;
  std::shared_ptr<IWBElement> QueryElement() override { return CWBObj::QueryElement(); }
  std::shared_ptr<IWBObj> QueryObj() override { return CWBObj::QueryObj(); }
  std::shared_ptr<IWBObjComment> QueryComment() override;
};

class CWBObjImage : public IWBObjImage, public CWBObj {
 public:
  CWBObjImage() = default;
  uint32_t SetAttr49(const std::string& value) override;
  uint32_t GetAttr49(std::string& value) override;
  uint32_t SetImageSize(int32_t width, int32_t height) override;
  uint32_t GetImageSize(int32_t& width, int32_t& height) override;
  uint32_t GetImageLocalState(uint32_t& state) override;
  uint32_t SetImageLocalState(uint32_t state) override;
  uint32_t GetImageLocalTag(uint32_t& number, std::string& text) override;
  uint32_t SetImageLocalTag(uint32_t number, const std::string& text) override;
  std::shared_ptr<IWBElement> QueryElement() override { return CWBObj::QueryElement(); }
  std::shared_ptr<IWBObj> QueryObj() override { return CWBObj::QueryObj(); }
  std::shared_ptr<IWBObjImage> QueryImage() override;
  // The element copy, then the source image's local state and tag: 4 (attributes copied) when
  // the source is no image.
  uint32_t CopyAttributesFrom(const std::shared_ptr<CWBElement>& source) override;

 private:
  uint32_t local_state_ = 0;
  uint32_t local_tag_number_ = 0;
  std::string local_tag_text_;
};

class CWBObjGeneric : public CWBObj {
 public:
  CWBObjGeneric() = default;
};

}  // namespace wbsdk::data
