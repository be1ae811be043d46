// Checks of a received document or page archive, or of a downloaded page package, before it is
// loaded. The loaders store what a
// record carries, ids and kinds included, and link objects to their page by id only: an archive
// that would rename or retype elements held here, reuse their ids, or leave objects and children
// lists that do not name each other would leave a document that no longer hangs together, so it
// is refused as a whole before anything changes.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "wbsdk/src/proto/wbsdk.pb.h"

namespace wbsdk::data {
class CWBData;
class CWBDoc;
class CWBPage;
}  // namespace wbsdk::data

namespace wbsdk::proto {

// Why the document archive may not be loaded into the document; empty when it may.
std::string RefusalOfDocArchive(data::CWBData& registry, const data::CWBDoc& doc,
                                const WBDataDocArchive& archive);

// Why the page archive may not be loaded into the page (null: into a new page of the registry's
// document); empty when it may. Ids in claimed count as held; the archive's ids are added to it.
std::string RefusalOfPageArchive(data::CWBData& registry, data::CWBPage* page,
                                 const WBDataPageArchive& archive,
                                 std::set<uint64_t>& claimed);

// Why a downloaded page package may not be loaded into the page it names (a new page when the
// document has none of that id); empty when it may. With `clear` the page is emptied first, so
// its objects may come again.
std::string RefusalOfPagePackage(data::CWBData& registry, data::CWBPage* page,
                                 const WBDataPageArchive& archive, bool clear);

}  // namespace wbsdk::proto
