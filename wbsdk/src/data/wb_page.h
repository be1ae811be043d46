// The page: the element that holds a page's objects by id, passes their data events and undo
// records on to its document, and lets the page's own list operations keep their plain events
// to themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "wbsdk/src/data/wb_element.h"

namespace wbsdk::data {

class CWBPage : public IWBPage, public CWBElement {
 public:
  CWBPage();
  ~CWBPage() override = default;

  std::shared_ptr<IWBElement> QueryElement() override;
  std::shared_ptr<IWBPage> QueryPage() override;
  uint32_t GetObjByID(uint64_t id, std::shared_ptr<IWBObj>& obj) override;

  // Stamps the event with the page's id and passes it with the record on to the document; while
  // forwarding is off only the record goes on. 2 for no event; 1 when the document is gone
  // (the record is dropped); 0 otherwise.
  uint32_t OnEvent(const std::shared_ptr<CWBData_Event>& event,
                   std::unique_ptr<UserOperation>& operation) override;

  // The page itself for its own id, else the registered element of that id, else empty.
  std::shared_ptr<CWBElement> FindObj(uint64_t id);
  // Marks the page dirty, then registers the element under its id and points its page
  // reference here: 2 for none, 1 when another element holds the id, 0.
  uint32_t RegisterObj(const std::shared_ptr<CWBElement>& element);
  // Tells the page's spatial index that the object's bounds changed.
  virtual void UpdateObjInIndex(IWBObj& obj);

  // Sets the switch and answers its previous value; on when the page is made.
  bool SwapForwardsEvents(bool forward);
  void SetDirty(bool dirty) { dirty_ = dirty; }
  bool IsDirty() const { return dirty_; }

  // The document the page passes its events to; not owned.
  void SetDocument(const std::weak_ptr<CWBElement>& doc) { doc_ = doc; }

 private:
  bool forwards_events_ = true;
  bool dirty_ = false;
  std::weak_ptr<CWBElement> doc_;
  std::unordered_map<uint64_t, std::shared_ptr<CWBElement>> objs_;
};

}  // namespace wbsdk::data
