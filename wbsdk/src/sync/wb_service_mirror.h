// The service's copy of one document as far as this client has heard of it: the archive the
// client was handed, the page packages and page archives it loaded, and every accepted data
// event in the service's order (the client's own included), applied by the data model as the
// service applies them, in a context of its own without client mode. The client applies its own
// changes at once and the others' as they come, so two changes that crossed can stand in
// another order here than at the service (a peer's add that the service placed before an own
// one, the members a grouping took out while an own reorder was in flight). Once none of the
// client's own changes on the document is in flight, the service's order is the one it has to
// show: Align puts the children lists of the pages changed since into the copy's order.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

// (The refused changes' header brings the message classes, the context and the data model's
// forward declarations.)
#include "wbsdk/src/sync/wb_service_values.h"

namespace wbsdk::sync {

class ServiceMirror {
 public:
  // Pages changed since the last alignment that are remembered; beyond, every page is aligned.
  static constexpr size_t kMaxMarkedPages = 4096;

  // Null when the archive does not load.
  static std::unique_ptr<ServiceMirror> FromArchive(const proto::WBDataDocArchive& archive);
  ~ServiceMirror();
  ServiceMirror(const ServiceMirror&) = delete;
  ServiceMirror& operator=(const ServiceMirror&) = delete;

  // An event the service accepted; what the data model answered, here as at the service (0 when
  // it applied).
  uint32_t Apply(const proto::WBDataEvent& event);
  // The parent the copy's element names; false when the copy holds no such element.
  bool ParentOf(uint64_t id, uint64_t& parent_id);
  // A downloaded package (or a received page archive: without `clear`) the client loaded: into
  // the page it names, made when the copy lacks it.
  void LoadPagePackage(const proto::WBDataPageArchive& archive, bool clear);
  // The page's lists may stand in another order locally (a refused own change was taken back
  // there, say).
  void Mark(uint64_t page_id);
  // An own change the service refused: what it touched takes the copy's values at the next
  // alignment.
  void Refused(const proto::WBDataEvent& event);
  // Elements that taking back a refused change wrote here: they take the copy's values too.
  void Refused(const std::vector<uint64_t>& written) { refused_.NoteWritten(written); }

  // First the elements and children lists that refused changes touched take the copy's values
  // (RefusedChanges). Then the local document's pages, and each children list of the marked
  // pages (of the page and of every group on it), in the copy's order, among the ids the local
  // list holds (an id only one side lists stays where it is). Rewritten without undo records;
  // the client's own context is current.
  void Align(data::CWBData& local, data::CWBDoc& doc);

 private:
  ServiceMirror();
  // Events that waited for the page's content apply once it is there.
  void ReplayQueued(uint64_t page_id);
  // One children list of the copy (a group that never had members may hold none).
  struct Listing {
    uint64_t owner = 0;
    std::list<uint64_t> ids;
    bool listed = true;
  };
  void Collect(uint64_t owner_id, std::list<Listing>& lists,
               size_t depth);

  WBSdkContext context_;
  std::unique_ptr<data::CWBData> data_;
  std::shared_ptr<data::CWBDoc> doc_;
  std::set<uint64_t> marked_;
  bool all_marked_ = false;
  RefusedChanges refused_;
};

}  // namespace wbsdk::sync
