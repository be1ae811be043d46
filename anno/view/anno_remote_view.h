// CAnnoRemoteView: the view that turns document changes into PDUs for the other participants and
// received bytes back into document changes.
#pragma once

#include <cstdint>

#include "anno/doc/anno_doc_observer.h"
#include "engine/anno_app_observer.h"

class CAnnoDoc;
class CAnnoScreenShareViewerDoc;

class CAnnoRemoteView : public CAnnoDocObserver {
 public:
  uint32_t GetViewType() const final { return kViewTypeRemote; }
  CAnnoCanvasView* GetCanvasView() final { return nullptr; }

  // Parses received bytes into a PDU and queues it for the documents.
  virtual uint32_t OnRecvData(const uint8_t* bytes, uint32_t length) = 0;

  // Fields the application sets and clears; none is owned by the view.
  CAnnoViewObserver* observer = nullptr;  // receives the outgoing PDU bytes
  CAnnoDoc* document = nullptr;
  CAnnoScreenShareViewerDoc* viewer_document = nullptr;

 protected:
  CAnnoRemoteView() = default;
};
