// The parts of the drawing interface every context shares: the target and its reference, clearing
// with invalidation, the dirty rectangle, the image cache and the text-layout update.
#include "render/anno_device_context.h"

#include "anno/text/anno_text_box.h"
#include "engine/anno_log.h"

CAnnoDeviceContext::CAnnoDeviceContext() = default;

CAnnoDeviceContext::~CAnnoDeviceContext() {
  // A derived context releases its images in its own destructor: from here on ReleaseImage is
  // the interface's, which frees nothing, so this finds the cache empty.
  ReleaseImageCache();
}

uint32_t CAnnoDeviceContext::SetTarget(CAnnoBitmap* bitmap) {
  if (AttachBitmap(bitmap) != 0) {
    ANNO_LOG_WARNING("[CAnnoDeviceContext::SetTarget] a bitmap that cannot be drawn into");
    return 1;
  }
  // The new reference is taken before the old one is dropped, so a bitmap set again survives.
  target_ = CAnnoRefPtr<CAnnoBitmap>::AddRef(bitmap);
  return 0;
}

uint32_t CAnnoDeviceContext::ClearRect(const tagAnnoRectF& rect, const uint32_t* rgb, float alpha) {
  (void)rect;
  return ClearAndInvalidate(rgb, alpha);
}

uint32_t CAnnoDeviceContext::ClearAndInvalidate(const uint32_t* rgb, float alpha) {
  const uint32_t result = Clear(rgb, alpha);
  if (target_) {
    const uint64_t size = target_->GetSize();
    dirty_.UniteTarget(AnnoPackedWidth(size), AnnoPackedHeight(size));
  }
  return result;
}

void CAnnoDeviceContext::InvalidateDrawnRect(const tagAnnoRectF& rect, float line_width) {
  if (!target_) return;
  CAnnoTransform transform;
  GetTransform(transform);
  const uint64_t size = target_->GetSize();
  dirty_.UniteDrawn(rect, line_width, transform, AnnoPackedWidth(size), AnnoPackedHeight(size));
}

AnnoDCImage* CAnnoDeviceContext::FindOrAddCachedImage(const std::wstring& key, uint64_t owner) {
  return static_cast<AnnoDCImage*>(image_cache_.FindOrAdd(key, owner));
}

void CAnnoDeviceContext::RemoveCachedImage(const std::wstring& key, uint64_t owner) {
  image_cache_.Remove(key, owner);
}

void CAnnoDeviceContext::DropImageCacheOwner(uint64_t owner) { image_cache_.DropOwner(owner); }

AnnoImageHandle CAnnoDeviceContext::ImageLoader::LoadImageFile(const std::wstring& path) {
  return context_.LoadImage(path);
}

void CAnnoDeviceContext::ImageLoader::ReleaseImageHandle(AnnoImageHandle image) {
  AnnoDCImage* handle = static_cast<AnnoDCImage*>(image);
  context_.ReleaseImage(&handle);
}

void CAnnoDeviceContext::UpdateTextLayout(CAnnoTextBox* text_box) {
  if (text_box == nullptr || !text_box->NeedsLayout()) return;
  AnnoDCTextLayout* layout = text_box->GetTextLayout();
  if (layout != nullptr) ReleaseTextLayout(&layout);
  text_box->SetTextLayout(nullptr);
  layout = CreateTextLayout(text_box);
  text_box->SetTextLayout(layout);
  MeasureTextLayout(text_box, layout);
}
