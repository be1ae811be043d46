// The two object factories a classic document embeds: objects by kind (for tools and received
// object PDUs) and the remote-pointer arrows, one per participant, that the document keeps.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "anno/doc/anno_obj.h"
#include "engine/anno_buf.h"
#include "engine/anno_ref_ptr.h"

class CAnnoArrowFactory;
class CAnnoCanvasView;

// A new object of the class that kind names, held by its first reference; null for a kind no
// class makes. Groups (kind 0) and arrows (6, 7) are never made by kind.
CAnnoRefPtr<CAnnoObj> CreateAnnoObjByKind(int32_t kind);

// A participant's new arrow as the document's arrow factory decides, held by its first reference:
// modes 1 and 2 a plain arrow; mode 0 a plain arrow when the arrow flags ask for one (kArrowFlag-
// Plain), else a window arrow over canvas_view sharing the process's arrow window (made on first
// use); null for other modes, and for a window arrow without canvas view.
CAnnoRefPtr<CAnnoObj> CreateAnnoObjFromDesc(const CAnnoArrowFactory& factory,
                                            CAnnoCanvasView* canvas_view);

// The probe that finds the kind of a received object before the object is made: it reads the
// common object section from its own copy of the payload, whatever kind that names, and nothing
// more. It writes nothing, draws nothing and is never hit.
class CAnnoObjDummy final : public CAnnoObj {
 public:
  CAnnoObjDummy() : CAnnoObj(AnnoObjKind::kDummy) {}
  void Destroy() override { delete this; }

  // Copies the payload and reads its object section. 0 with Kind() the kind it names; 1 when the
  // bytes carry no readable object section (the kind stays kDummy).
  uint32_t Probe(const uint8_t* bytes, size_t size);

  uint32_t Serialize(CAnnoBuf& /*stream*/) const override { return 0; }
  uint32_t Deserialize(CAnnoBuf& stream) override { return ReadObjSection(stream); }
  uint32_t Draw(CAnnoDeviceContext* /*dc*/) override { return 0; }
  uint32_t UpdateBounds() override { return 0; }
  uint32_t UpdateGeometry() override { return 0; }
  bool HitTestPoint(const tagAnnoPoint& /*point*/) const override { return false; }
  bool HitTestRect(const tagAnnoRect& /*rect*/) const override { return false; }
  bool HitTestBounds(const tagAnnoPoint& /*point*/) const override { return false; }
  bool HitTestShape(const tagAnnoPoint& /*point*/) const override { return false; }

 protected:
  bool AcceptsWireKind(uint32_t /*kind*/) const override { return true; }

 private:
  CAnnoBuf stream_;
};

// What the document asks of a participant's arrow beyond the object base; the arrow classes
// implement it.
class CAnnoArrowName {
 public:
  // Shows name in the arrow. True when the arrow changed (so that the views redraw it and the
  // other participants hear of it).
  virtual bool SetArrowName(const std::wstring& name) = 0;

 protected:
  CAnnoArrowName() = default;
  ~CAnnoArrowName() = default;
};

// Makes objects by kind on behalf of a document's local user.
class CAnnoObjFactory {
 public:
  CAnnoObjFactory(uint32_t local_user_id, uint32_t mode)
      : local_user_id_(local_user_id), mode_(mode) {}
  virtual ~CAnnoObjFactory() = default;

  CAnnoRefPtr<CAnnoObj> Create(int32_t kind) const { return CreateAnnoObjByKind(kind); }

  uint32_t LocalUserId() const { return local_user_id_; }
  void SetLocalUserId(uint32_t user_id) { local_user_id_ = user_id; }
  uint32_t Mode() const { return mode_; }

 private:
  uint32_t local_user_id_;
  uint32_t mode_;
};

// Each participant's arrow in this document, by user id (one reference held per entry). The
// mode and the flags choose the arrow class when one is made.
class CAnnoArrowFactory {
 public:
  // Arrows of mode 0 are drawn into the layer rather than shown in windows of their own.
  static constexpr uint32_t kArrowFlagPlain = 8;

  CAnnoArrowFactory(uint32_t local_user_id, uint32_t mode, uint32_t flags)
      : local_user_id_(local_user_id), mode_(mode), flags_(flags) {}
  virtual ~CAnnoArrowFactory() = default;
  CAnnoArrowFactory(const CAnnoArrowFactory&) = delete;
  CAnnoArrowFactory& operator=(const CAnnoArrowFactory&) = delete;

  // The user's arrow, or null.
  CAnnoObj* FindArrow(uint32_t user_id) const;
  // Keeps arrow as the user's (replacing and releasing any earlier one); null forgets the user's.
  void SetArrow(uint32_t user_id, CAnnoObj* arrow);
  // Releases every arrow.
  void Clear() { arrows_.clear(); }
  size_t Count() const { return arrows_.size(); }

  uint32_t LocalUserId() const { return local_user_id_; }
  // The local user became user_id: the old user's arrow, if any, now belongs to user_id.
  void ChangeLocalUser(uint32_t user_id);
  uint32_t Mode() const { return mode_; }
  uint32_t Flags() const { return flags_; }

 private:
  std::map<uint32_t, CAnnoRefPtr<CAnnoObj>> arrows_;
  uint32_t local_user_id_;
  uint32_t mode_;
  uint32_t flags_;
};
