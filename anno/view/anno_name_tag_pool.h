// Name tags of remote annotators: a small dark label with a user's display name, shown next to
// what that user just drew, and the pool of one view's tags keyed by user id with the names they
// show.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "anno/anno_engine.h"

struct CAnnoAppSettings;
class CAnnoCompositor;

// One user's tag. Results: 0 success, 1 when the tag has no layer (or its pool no observer).
class CAnnoNameTag {
 public:
  virtual ~CAnnoNameTag() = default;

  // Makes the tag visible; with auto_hide it hides itself 3000 ms after the last such call.
  virtual uint32_t Show(bool auto_hide) = 0;
  // Hides the tag and stops any countdown.
  virtual uint32_t Hide() = 0;
  // Places the tag at a document point, kept inside the canvas.
  virtual uint32_t MoveTo(const tagAnnoPointF& doc_point) = 0;

 protected:
  CAnnoNameTag() = default;
  CAnnoNameTag(const CAnnoNameTag&) = default;
  CAnnoNameTag& operator=(const CAnnoNameTag&) = default;
};

// What the pool asks of its view.
class CAnnoNameTagPoolObserver {
 public:
  // 0 when handled: the name is then expected in the pool (SetUserName) by the time it returns.
  virtual uint32_t RequestUserName(uint32_t user_id) = 0;
  virtual uint32_t GetCanvasPixelSize(uint32_t& width, uint32_t& height) = 0;
  virtual tagAnnoPointF DocPointToView(const tagAnnoPointF& doc_point) = 0;

  virtual ~CAnnoNameTagPoolObserver() = default;

 protected:
  CAnnoNameTagPoolObserver() = default;
  CAnnoNameTagPoolObserver(const CAnnoNameTagPoolObserver&) = default;
  CAnnoNameTagPoolObserver& operator=(const CAnnoNameTagPoolObserver&) = default;
};

class CAnnoNameTagPool {
 public:
  virtual ~CAnnoNameTagPool() = default;

  // The user's tag, made on first request (the pool owns it); null when tags are switched off in
  // the participant record or no name can be found for the user.
  virtual CAnnoNameTag* GetNameTag(uint32_t user_id) = 0;
  // Keeps the user's display name for that user's tag.
  virtual uint32_t SetUserName(uint32_t user_id, const std::wstring& name) = 0;
  // Drops every tag.
  virtual void Clear() = 0;

 protected:
  CAnnoNameTagPool() = default;
  CAnnoNameTagPool(const CAnnoNameTagPool&) = default;
  CAnnoNameTagPool& operator=(const CAnnoNameTagPool&) = default;
};

// The pool of a view: observer, compositor and participant record are not owned and must outlive
// the pool.
std::unique_ptr<CAnnoNameTagPool> CreateAnnoNameTagPool(CAnnoNameTagPoolObserver* observer,
                                                       CAnnoCompositor* compositor,
                                                       const CAnnoAppSettings* settings);
