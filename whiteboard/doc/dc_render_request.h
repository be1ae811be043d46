// A request for the picture of an object the drawables do not draw themselves (kind 0, the
// object with its transform) or of an image (kind 1); the application has the picture made.
#pragma once

#include <tuple>
#include <cstdint>
#include <string>

inline constexpr uint32_t kDCRenderKindTransform = 0;
inline constexpr uint32_t kDCRenderKindImage = 1;
inline constexpr uint32_t kDCRenderTypeObject = 7;
inline constexpr uint32_t kDCRenderTypeImage = 8;

struct DCRenderRequest {
  std::string reserved;   // always empty
  uint32_t kind = 0;
  uint64_t object_id = 0;
  std::string doc_id;
  std::string page_id;    // decimal
  std::string payload;    // type 7: the data event adding the object; type 8: attribute 49
  uint32_t request_type = 0;

  // Two requests are the same when kind, object, document, page and type are.
  auto Key() const { return std::tie(kind, object_id, doc_id, page_id, request_type); }
  bool operator<(const DCRenderRequest& other) const { return Key() < other.Key(); }
};
