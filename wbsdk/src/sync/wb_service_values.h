// What the service refused of the client's own changes, and how the client then takes the
// service's values for everything those changes touched from the service's copy of the document.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "wbsdk/src/proto/wbsdk.pb.h"
#include "wbsdk/src/util/wb_sdk_context.h"

namespace wbsdk::data {
class CWBData;
class CWBDoc;
}  // namespace wbsdk::data

namespace wbsdk::sync {

// One holder of a document: its registry, the document and the context they live in.
struct DocHolder {
  data::CWBData& data;
  data::CWBDoc& doc;
  WBSdkContext& context;
};

// The local rollback of a refused change takes back what it can, but peers build on the
// service's document meanwhile (a peer groups the object a refused deletion took away here, moves
// one a refused add left here, restacks around a refused reorder), and what they built on is not
// here. The elements and children lists a refused change touched therefore take the service's
// values once none of the client's own changes on the document is in flight: then the service's
// copy holds everything the service holds that this client has heard of, and nothing the client
// holds is still on its way there.
class RefusedChanges {
 public:
  // Ids remembered at once; beyond, the whole document takes the service's values.
  static constexpr size_t kMaxIds = 65536;

  void Note(const proto::WBDataEvent& event);
  // Elements the local rollback of a refused change wrote.
  void NoteWritten(const std::vector<uint64_t>& ids);
  bool Empty() const {
    return elements_.empty() && trees_.empty() && lists_.empty() && doc_keys_.empty() && !pages_ && !everything_;
  }
  // Writes the copy's values into the local document, through the data model's paths for
  // received changes (the document's observers hear of them as of received changes, no undo
  // records), and forgets what was noted. The local context is current.
  void TakeValues(const DocHolder& copy, const DocHolder& local);

 private:
  // Beyond kMaxIds, everything.
  void Bound();

  std::set<uint64_t> elements_;  // named by a refused record
  std::set<uint64_t> trees_;     // added or deleted: with everything below them
  std::set<uint64_t> lists_;     // the children lists of the pages the changes were made on
  std::set<int32_t> doc_keys_;   // keys of the document element a refused record named
  bool pages_ = false;           // the document's pages and their order
  bool everything_ = false;
};

}  // namespace wbsdk::sync
