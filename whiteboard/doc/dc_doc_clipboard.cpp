// PENDING: the object clipboard (being built).
#include "whiteboard/doc/dc_doc.h"

uint32_t CDCDoc::CopySelection() { return 1; }
uint32_t CDCDoc::Paste(bool) { return 1; }
uint32_t CDCDoc::DuplicateSelection() { return 1; }
uint32_t CDCDoc::CopyToClipboard(const std::shared_ptr<CDCObj>&) { return 1; }
std::shared_ptr<CDCObj> CDCDoc::CloneObj(const std::shared_ptr<CDCObj>&, DCCloneIdMap&) {
  return nullptr;
}
uint32_t CDCDoc::RelinkConnectors(const std::shared_ptr<CDCObj>&, DCCloneIdMap&) { return 1; }
uint32_t CDCDoc::RelinkConnector(const std::shared_ptr<CDCObj>&, DCCloneIdMap&) { return 1; }
uint32_t CDCDoc::PasteObjToPage(const std::shared_ptr<CDCObj>&) { return 1; }
uint32_t CDCDoc::EndPendingTransforms(const std::shared_ptr<CDCObj>&) { return 1; }
