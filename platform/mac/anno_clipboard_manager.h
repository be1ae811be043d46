// The clipboard as the text boxes see it: wide strings of UTF-16 code units, one per wide
// character, copied to and pasted from the general pasteboard.
#pragma once

#include <string>

class CAnnoClipboardManager {
 public:
  virtual ~CAnnoClipboardManager() = default;

  // Whether the clipboard can be used at all; always true here.
  virtual bool IsAvailable() = 0;
  // Replaces the clipboard's contents with text; true when the pasteboard took it.
  virtual bool SetText(const std::wstring& text) = 0;
  // The clipboard's text; empty when it holds none.
  virtual std::wstring GetText() = 0;

 protected:
  CAnnoClipboardManager() = default;
  CAnnoClipboardManager(const CAnnoClipboardManager&) = default;
  CAnnoClipboardManager& operator=(const CAnnoClipboardManager&) = default;
};

// Over the general pasteboard, as a plain string. Text goes on as UTF-8: surrogate pairs become
// their characters, and malformed units (a lone surrogate, a wide character above 0xFFFF) go on
// as U+FFFD, logged. Text comes back as UTF-16 units, with ill-formed UTF-8 replaced likewise.
class CAnnoClipboardManagerMac final : public CAnnoClipboardManager {
 public:
  CAnnoClipboardManagerMac() = default;
  CAnnoClipboardManagerMac(const CAnnoClipboardManagerMac&) = delete;
  CAnnoClipboardManagerMac& operator=(const CAnnoClipboardManagerMac&) = delete;

  bool IsAvailable() override { return true; }
  bool SetText(const std::wstring& text) override;
  std::wstring GetText() override;
};
