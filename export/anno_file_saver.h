// CAnnoFileSaver: saves an application's pages as images and PDF documents and reports the
// results to its observer (the local view).
#pragma once

class CAnnoFileSaver {
 public:
  virtual ~CAnnoFileSaver() = default;

  // Stops reporting; called before the saver is deleted.
  virtual void ClearObserver() = 0;

 protected:
  CAnnoFileSaver() = default;
  CAnnoFileSaver(const CAnnoFileSaver&) = default;
  CAnnoFileSaver& operator=(const CAnnoFileSaver&) = default;
};
