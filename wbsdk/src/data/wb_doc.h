// The whiteboard document: the root element that holds the document's attributes, its pages in
// the order they were added, the active page, and (in client mode) the undo recorder. Every data
// event of the document ends here and goes on to the registry's observers.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "wbsdk/src/data/wb_action_manager.h"
#include "wbsdk/src/data/wb_element.h"

namespace wbsdk::proto {
class WBDataPageArchive;
}  // namespace wbsdk::proto

namespace wbsdk::data {

class CWBData;
class CWBPage;

class CWBDoc : public IWBDoc, public CWBElement {
 public:
  static constexpr uint64_t kNoActivePage = ~0ull;

  explicit CWBDoc(CWBData* wbdata);
  ~CWBDoc() override;

  // A new document of this registry in shared ownership: element type 0, no id yet.
  static std::shared_ptr<IWBDoc> CreateDoc(CWBData* owner);

  std::shared_ptr<IWBElement> QueryElement() override;
  std::shared_ptr<IWBDoc> QueryDoc() override;

  // Attributes.
  uint32_t GetDocID(std::string& id) const;
  uint32_t SetDocID(const std::string& id);
  uint32_t SetAttr10(const std::string& value);
  uint32_t SetAttr12(uint32_t value);
  uint32_t SetAttr13(bool value);
  uint32_t SetAttr14(uint32_t value);
  uint32_t SetAttr57(bool value);
  uint32_t SetAttr58(bool value);
  // Getters: 6 when the attribute is missing, 2 when it holds another type (output untouched).
  uint32_t GetAttr10(std::string& value) const;
  // Attribute 52: page id -> package reference.
  uint32_t GetAttr52(std::map<uint64_t, std::string>& value) const;
  uint32_t SetAttr52(const std::map<uint64_t, std::string>& value);
  uint32_t GetAttr59(std::string& value) const;
  uint32_t SetAttr59(const std::string& value);
  uint32_t GetAttr74(uint32_t& value) const;
  // ---- The document flag the bundle reads through the view (attribute 62) ----
  uint32_t GetAttr62(bool& value) const;
  // ---- end ----
  uint32_t SetAttr74(uint32_t value);

  // Pages.
  // 0, or 6 for the all-ones id (kept as it was); fires a local event.
  uint32_t SetActivePage(uint64_t id);
  uint32_t SetActivePage(const std::shared_ptr<IWBPage>& page);
  uint64_t ActivePageId() const { return active_page_id_; }
  uint32_t GetActivePage(std::shared_ptr<IWBPage>& page);
  // The page after (before) the active one in page order: 6 when there is none (the active page
  // is missing, or last, or first), 2 when that entry is empty.
  uint32_t GetNextPage(std::shared_ptr<IWBPage>& page) const;
  uint32_t GetPrevPage(std::shared_ptr<IWBPage>& page) const;
  uint32_t SetElementIDPrefix(uint32_t prefix);
  uint32_t GetElementIDPrefix(uint32_t& prefix) const;
  uint32_t CreateAndAddPage(std::shared_ptr<IWBPage>& page);
  uint32_t CreateAndAddPageWithID(uint64_t id);
  // 2 no page; 6 a page of that id is held already (nothing changes); 0.
  uint32_t AddPage(const std::shared_ptr<IWBPage>& page, bool record);
  uint32_t DeleteWBPage(const std::shared_ptr<IWBPage>& page, bool record);
  uint32_t DeletePageByID(uint64_t id, bool record);
  // Takes the id out of the children and announces the deletion; the page stays held. 6 when
  // no page of that id is held.
  uint32_t RemovePage(uint64_t id, bool record);
  // Moves the page to the removed pages and repairs the active page.
  uint32_t DeletePage(uint64_t id);
  uint32_t GetPageIndex(const std::shared_ptr<IWBPage>& page, int32_t& index) const;
  uint32_t GetPageCount(uint32_t& count) const;
  uint32_t GetPageByID(uint64_t id, std::shared_ptr<IWBPage>& page) const;
  uint32_t GetPageByIndex(uint32_t index, std::shared_ptr<IWBPage>& page);
  // Loads a page archive into the page it names (emptied first when clear is set), or into a
  // new page that is then added. 2 no archive or a page of another kind; the loader's failure.
  uint32_t LoadPagePackage(const proto::WBDataPageArchive* archive, bool clear);
  std::shared_ptr<CWBElement> GetChildByIndex(uint32_t index);
  std::shared_ptr<CWBElement> FindElementInDoc(uint64_t id);
  const std::list<std::shared_ptr<CWBElement>>& Pages() const { return pages_; }
  const std::list<std::shared_ptr<CWBElement>>& RemovedPages() const { return removed_pages_; }
  // Puts the pages that `order` lists into its order, in the places they hold (the others stay
  // where they are), in the page list and the document's children alike, without undo records
  // or events but the document-meta notice when the order changed.
  void OrderPagesLike(const std::list<uint64_t>& order);

  // Undo.
  uint32_t CanUndo(bool& can) const;
  uint32_t CanRedo(bool& can) const;
  uint32_t Undo();
  uint32_t Redo();
  uint32_t CommitOperations();
  std::shared_ptr<UserOperationGroup> GetUserOperation(uint64_t element_id, uint32_t kind);
  uint32_t ApplyOperationGroup(const std::shared_ptr<UserOperationGroup>& group, bool undo);
  uint32_t RefreshAfterOperation(const std::shared_ptr<UserOperationGroup>& group, bool undo);
  // Takes back a change the service refused: the group, already out of the history, is applied
  // backward on the pages its records name, shown or not. The page shown stays, and no group
  // moves between the histories. Pages are taken back only where refused names them: a page made
  // in the same step as a refused object was accepted. 2 for an empty group.
  uint32_t RollBackOperationGroup(const std::shared_ptr<UserOperationGroup>& group,
                                  const std::set<uint64_t>& refused);
  void UndoDocOperation(uint64_t element_id, const UserOperation& operation);
  void RedoDocOperation(uint64_t element_id, const UserOperation& operation);
  ActionManager* GetActionManager() const { return action_manager_.get(); }

  void SetReceivingRemoteEvent(bool receiving) { receiving_remote_event_ = receiving; }

  // Element operations answered by the document.
  uint32_t AddChildElement(const std::shared_ptr<IWBElement>& child) override;
  uint32_t RemoveChildElement(const std::shared_ptr<IWBElement>& child) override;
  uint32_t OnEvent(const std::shared_ptr<CWBData_Event>& event,
                   std::unique_ptr<UserOperation>& operation) override;
  uint32_t SetParentID(uint64_t) override { return 6; }
  uint32_t SetParentIDEx(uint64_t, bool) override { return 6; }
  uint32_t SetParent(const std::shared_ptr<IWBElement>&) override { return 6; }
  uint32_t GetParentID(uint64_t&) const override { return 6; }
  uint32_t GetParent(std::shared_ptr<IWBElement>&) override { return 6; }

 // Puts a page of removed_pages_ back at the end of the document, shown, and announces it with its
  // objects (the undone deletion of a page, or a deletion the service's order turned down).
  void BringBackPage(uint64_t id);

 private:
  std::shared_ptr<CWBPage> FindPage(uint64_t id) const;
  std::shared_ptr<CWBElement> Self();
  void FireAddPage(CWBPage& page, std::unique_ptr<UserOperation> operation);

  void OnDocMetaChange();
  void WriteBackDocValues(const UserOperation::ValueMap& values);
  static bool IsDocOrPageLevel(const UserOperation& op) {
    return op.page_id == 0 || op.page_id == op.element_id;
  }
  // A record that a page applies: an object's, or an attribute change of the page itself.
  static bool AppliesOnPage(const UserOperation* op) {
    return op != nullptr && op->page_id != 0 &&
           !(op->page_id == op->element_id && (op->added || op->deleted));
  }

  std::list<std::shared_ptr<CWBElement>> pages_;
  std::list<std::shared_ptr<CWBElement>> removed_pages_;
  std::set<uint64_t> removed_page_ids_;
  CWBData* wbdata_;
  bool receiving_remote_event_ = false;
  uint64_t active_page_id_ = kNoActivePage;
  std::unique_ptr<ActionManager> action_manager_;
};

}  // namespace wbsdk::data
