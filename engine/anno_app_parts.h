// Where the annotation application gets its views, tool set and page menu from, and the two
// process-wide platform services it touches. The built-in factory makes no parts yet, so an
// application's Init reports 1; tests install factories of recording stand-ins.
#pragma once

#include <memory>

#include "anno/tools/anno_tool_set.h"
#include "anno/view/anno_local_view.h"
#include "anno/view/anno_remote_view.h"
#include "engine/anno_app_settings.h"
#include "platform/mac/anno_menu.h"

class CAnnoAppPartsFactory {
 public:
  virtual ~CAnnoAppPartsFactory() = default;

  // The parts keep a pointer to settings, which outlives them. Null when the part cannot be made.
  virtual std::unique_ptr<CAnnoToolSet> CreateToolSet(const CAnnoAppSettings& settings) = 0;
  // The view comes with its timers, refresh transaction, whiteboard controller and file saver.
  virtual std::unique_ptr<CAnnoLocalView> CreateLocalView(const CAnnoAppSettings& settings) = 0;
  // The view comes with its PDU sender and receiver.
  virtual std::unique_ptr<CAnnoRemoteView> CreateRemoteView(const CAnnoAppSettings& settings) = 0;
  // A page menu reporting to view.
  virtual std::unique_ptr<CAnnoMenu> CreatePageMenu(CAnnoLocalView& view) = 0;

  // Whether the process may observe input system-wide (the spotlight needs it); with prompt set,
  // the system asks the user when it may not.
  virtual bool IsAccessibilityTrusted(bool prompt) = 0;
  // The process-wide rich-text input stops reporting to the tool that owned it.
  virtual void ClearTextInputOwner() = 0;
};

// The factory in use; SetAnnoAppPartsFactory(nullptr) restores the built-in one. Not
// thread-safe: set it before applications are made.
CAnnoAppPartsFactory& AnnoAppPartsFactory();
void SetAnnoAppPartsFactory(CAnnoAppPartsFactory* factory);
