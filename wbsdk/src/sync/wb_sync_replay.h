// Ordered values that several clients change at once: the points of a stroke (appends and
// overwrites of a float array) and the z-order of a page and of its groups (adds, deletes,
// reorders and overwrites of their children lists). The service applies every change in its one order; a client applies its
// own at once and hears of the others later, so its value would keep its own changes in the
// place it made them. For each such value with own changes in flight the client keeps the value
// the service holds (as far as it has heard) and the own changes not yet answered, and after
// every received change shows the service's value with those changes replayed on it: at
// quiescence every client holds the service's value.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "wbsdk/src/proto/wbsdk.pb.h"

namespace wbsdk::data {
class CWBData;
class CWBData_Event;
}  // namespace wbsdk::data

namespace wbsdk::sync {

class OwnEditReplay {
 public:
  // Values replayed at once per document; a change to a further one is not replayed (the client
  // then behaves as without replay for it).
  static constexpr size_t kMaxValues = 4096;

  // One change of one value, as it travels.
  struct Edit {
    enum class Kind { kAppend, kOverwrite, kAdd, kRemove, kReorder };
    Kind kind = Kind::kOverwrite;
    uint64_t element = 0;
    int32_t key = 0;
    uint64_t page_id = 0;
    std::vector<float> floats;   // kAppend, kOverwrite of a float array
    std::list<uint64_t> ids;     // kOverwrite of a children list
    uint64_t id = 0;             // kAdd, kRemove
    CompFixed64ArrayReorder reorder;
    // The children list before a delete, reorder or overwrite, when the data model gave it.
    std::shared_ptr<const std::list<uint64_t>> before;
  };

  // The changes of replayed values in a data event the client writes for a local change.
  static std::vector<Edit> Collect(const data::CWBData_Event& event, const proto::WBDataEvent& out);
  // The collected changes went out in the message with this key.
  void Track(data::CWBData& wbdata, std::vector<Edit> edits, const std::string& message_key);
  // After an accepted event was applied (a foreign one) or skipped (the echo of an own one): the
  // service's values move on by it, own changes it answers leave, and the local values become
  // the service's with the remaining own changes replayed.
  void Received(data::CWBData& wbdata, const proto::WBDataEvent& event,
                const std::string& message_key);
  // An own message the service refused: its changes leave and the values are replayed without.
  void Refused(data::CWBData& wbdata, const std::string& doc_id, const std::string& message_key);

  // Stops replaying the children lists of the page: groups and ungroups rewrite them in ways
  // not replayed here.
  void LetGoChildren(uint64_t page_id);
  // An own group or ungroup on the page went out in the message with this key: until the
  // service answers it the page's lists are not replayed, since the local lists hold its
  // effect and the service's do not yet (a value taken from them would carry it wrongly, and
  // a refused one would come back with a later own change).
  void HoldChildren(uint64_t page_id, const std::string& message_key);

  size_t ValueCount() const { return values_.size(); }

 private:
  using Target = std::pair<uint64_t, int32_t>;  // element id, attribute key
  struct Value {
    bool known = false;  // the service's value is known (else an own overwrite comes first)
    std::vector<float> floats;
    std::list<uint64_t> ids;
    uint64_t page_id = 0;
    std::deque<std::pair<std::string, Edit>> own;  // by message key, in the order made
  };

  static bool IsChildren(const Target& target);
  static void Apply(Value& value, const Edit& edit);
  // Applies the event's changes to the service's values; the values it touched.
  void Advance(const proto::WBDataEvent& event, std::vector<Target>& touched);
  // Drops the own changes of the message; the values that held some.
  void Forget(const std::string& message_key, std::vector<Target>& touched);
  // An own group or ungroup was answered (or refused): its page's lists may be replayed again.
  void Answered(const std::string& message_key);
  // Writes the replayed value into the element; a value without own changes left is let go.
  void Show(data::CWBData& wbdata, const std::string& doc_id, const std::vector<Target>& touched);
  void DropPage(uint64_t page_id, std::vector<Target>& touched);

  std::map<Target, Value> values_;
  std::unordered_set<std::string> in_flight_;  // keys of the messages holding own changes
  // Pages with own groups or ungroups unanswered, by the keys of their messages.
  std::map<uint64_t, std::unordered_set<std::string>> grouping_;
};

}  // namespace wbsdk::sync
