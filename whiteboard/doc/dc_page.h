// The document's handle on one data-model page: adding and removing drawables (groups dissolved
// and connectors followed as objects go), finding and hit-testing objects, the selected
// top-level objects, and drawing the objects of a region.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "render/anno_draw_types.h"
#include "whiteboard/objs/dc_obj.h"
#include "wbsdk/src/data/wb_page.h"

class CAnnoLayerDrawSession;
class CDCObjs;
class CDCObjLine;

// A page holding more objects than this takes no new ones.
inline constexpr uint32_t kDCMaxPageObjects = 3000;

// The connector lines a removal detached, by line id.
using DCDetachedLines = std::unordered_map<uint64_t, std::shared_ptr<CDCObjLine>>;

class CDCPage {
 public:
  explicit CDCPage(std::shared_ptr<wbsdk::data::IWBPage> page);
  virtual ~CDCPage() = default;
  CDCPage(const CDCPage&) = delete;
  CDCPage& operator=(const CDCPage&) = delete;

  const std::shared_ptr<wbsdk::data::IWBPage>& Page() const { return page_; }
  // The page as the data model's concrete page; null when it is none.
  wbsdk::data::CWBPage* DataPage() const;

  // How many image pictures the application took for the page since it became active.
  uint32_t ImageRequestCount() const { return image_requests_; }
  void SetImageRequestCount(uint32_t count) { image_requests_ = count; }
  // The page background, 0x00BBGGRR and its alpha.
  uint32_t BackgroundColor() const { return background_color_; }
  float BackgroundAlpha() const { return background_alpha_; }
  void SetBackground(uint32_t color, float alpha) {
    background_color_ = color;
    background_alpha_ = alpha;
  }

  // The drawable's data object (each member's for a collection) onto the page; 0 without adding
  // when the page already holds more than kDCMaxPageObjects.
  uint32_t AddObj(const std::shared_ptr<CDCObj>& obj);
  // The drawable's data object (each member's) off the page, by RemoveDataObj.
  uint32_t RemoveObj(const std::shared_ptr<CDCObj>& obj);
  // One data object off the page: a two-member group it leaves is dissolved (the other member
  // takes the group's place), and the connectors attached to what went are re-routed, or
  // removed when nothing holds them any more.
  uint32_t RemoveDataObj(const std::shared_ptr<wbsdk::data::IWBObj>& obj);
  // An object and everything in it off the page; the connectors it held go into lines.
  uint32_t RemoveDataObjTree(const std::shared_ptr<wbsdk::data::IWBObj>& obj,
                             DCDetachedLines& lines);

  // The top-level drawable at the point (tolerance in page units), passing over exclude; with
  // prefer_filled, only an object that takes connectors (text, shape, note, image) ends the walk.
  std::shared_ptr<CDCObj> HitTestPoint(int32_t x, int32_t y, float tolerance, bool prefer_filled,
                                       const std::shared_ptr<CDCObj>& exclude) const;
  // The drawable of the page's object of that id; empty when the page holds none.
  std::shared_ptr<CDCObj> FindObj(uint64_t id) const;
  // Every object, back-most first.
  std::list<std::shared_ptr<wbsdk::data::IWBObj>> GetAllObjs() const;
  // The selected objects, less those a selected group holds.
  std::list<std::shared_ptr<wbsdk::data::IWBObj>> GetSelectedObjs() const;
  // Draws the objects meeting the rectangle into the session, in drawing order (members of a
  // non-renderable group as that group); 0 when none meets it.
  uint32_t CollectObjs(CAnnoLayerDrawSession& session, const tagAnnoRectF& rect) const;
  // The drawables of the objects meeting the rectangle in that drawing order (empty when none
  // meets it); null without data page.
  std::shared_ptr<CDCObjs> ObjsInDrawingOrder(const tagAnnoRectF& rect) const;

 private:
  std::shared_ptr<wbsdk::data::IWBPage> page_;
  uint32_t image_requests_ = 0;
  uint32_t background_color_ = 0x00FFFFFF;
  float background_alpha_ = 1.0f;
};

// A new wrapper: counter 0, white, opaque.
std::shared_ptr<CDCPage> MakeDCPage(std::shared_ptr<wbsdk::data::IWBPage> page);
// The page's element id; 0 for a null page or one without element.
uint64_t GetWBPageId(const std::shared_ptr<wbsdk::data::IWBPage>& page);
// The page's colour (stored 0xRRGGBBAA) as 0x00BBGGRR; 0 for a null page or without colour.
uint32_t GetPageBackgroundColor(const std::shared_ptr<wbsdk::data::IWBPage>& page);
