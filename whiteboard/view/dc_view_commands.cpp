// PENDING: the command-gate helper replaces this whole file (OnCmd, OnNotify).
#include "whiteboard/view/dc_view.h"

uint32_t CDCView::OnCmd(uint32_t, void*, bool&) { return 0; }
uint32_t CDCView::OnNotify(uint32_t, uint32_t, uintptr_t) { return 0; }

uint32_t CDCView::OnCmd(uint32_t code, uint64_t argument) {
  if (app_observer_ == nullptr) return 1;
  if (document_ == nullptr) return 0;
  bool handled = false;
  return document_->DoCommand(code, &argument, &handled);
}
