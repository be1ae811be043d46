// What a file reader or writer asks of the view it works for: the view's frame.
#pragma once

#include <cstdint>

#include "anno/anno_engine.h"

class CAnnoFileObserver {
 public:
  // Copies the view's frame; 0.
  virtual uint32_t GetFrame(tagAnnoRect* frame) = 0;

 protected:
  ~CAnnoFileObserver() = default;
};
