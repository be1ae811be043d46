// Whether a document hangs together: its children list names each page it holds once, and any
// other page it names waits for its content (a page state other than "{empty}"); on each page,
// the children lists from the page down name each object of the page's map once, each under the
// parent it names.
#pragma once

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_page.h"

namespace wbsdk::data::test {

// Walks one page's children lists from the page id down with a stack of ids, then checks a whole
// document by running that walk on each held page and comparing the held pages with the document's
// own list, in both directions. Each check stops at the first mismatch and names the ids in the
// failure text. Neither writes to the page or document, so a test can call them between any two
// steps.
inline ::testing::AssertionResult PageHangsTogether(CWBPage& page) {
  std::set<uint64_t> listed;
  std::vector<uint64_t> todo{page.GetID()};
  while (!todo.empty()) {
    const uint64_t holder = todo.back();
    todo.pop_back();
    std::list<uint64_t> children;
    // The holder is the page's own id or an id that FindObj resolved below before it was pushed,
    // so the result is dereferenced without a null test.
    page.FindObj(holder)->GetChildren(children);
    for (uint64_t child : children) {
      // FindObj answers the page itself for the page's id, so a list naming the page must be ruled
      // out here or the page would pass as its own object.
      auto element = child == page.GetID() ? nullptr : page.FindObj(child);
      if (!element) {
        return ::testing::AssertionFailure()
               << "page " << page.GetID() << ": " << holder << " lists " << child
               << ", which the page does not hold";
      }
      uint64_t parent = 0;
      element->GetParentID(parent);
      if (parent != holder) {
        return ::testing::AssertionFailure()
               << "page " << page.GetID() << ": " << child << " is listed under " << holder
               << " but names " << parent;
      }
      // An id is pushed only after this insert succeeds, so the walk ends even if lists name each
      // other in a circle.
      if (!listed.insert(child).second) {
        return ::testing::AssertionFailure()
               << "page " << page.GetID() << ": " << child << " is listed twice";
      }
      todo.push_back(child);
    }
  }
  uint32_t count = 0;
  page.GetObjCount(count);
  // Listed ids were all found on the page, so a difference means objects that no list reaches:
  // three held and two listed leaves one orphan.
  if (count != listed.size()) {
    return ::testing::AssertionFailure() << "page " << page.GetID() << " holds " << count
                                         << " objects, its lists name " << listed.size();
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult DocHangsTogether(CWBDoc& doc) {
  std::list<uint64_t> children;
  doc.GetChildren(children);
  std::map<uint64_t, std::string> states;
  // With the key missing or holding another type, the states stay empty and a listed page that is
  // not held fails below.
  if (auto it = doc.Attributes().find(52); it != doc.Attributes().end()) {
    if (const auto* held = AttrDataAs<std::map<uint64_t, std::string>>(it->second.get())) {
      states = held->value;
    }
  }
  std::set<uint64_t> held;
  for (const auto& element : doc.Pages()) {
    if (!held.insert(element->GetID()).second) {
      return ::testing::AssertionFailure() << "page " << element->GetID() << " is held twice";
    }
    auto page = std::dynamic_pointer_cast<CWBPage>(element);
    if (!page) return ::testing::AssertionFailure() << element->GetID() << " is no page";
    if (auto result = PageHangsTogether(*page); !result) return result;
  }
  std::set<uint64_t> listed;
  for (uint64_t id : children) {
    if (!listed.insert(id).second) {
      return ::testing::AssertionFailure() << "page " << id << " is listed twice";
    }
    if (held.count(id) != 0) continue;
    auto state = states.find(id);
    if (state == states.end() || state->second == "{empty}") {
      return ::testing::AssertionFailure()
             << "page " << id << " is listed, not held and waits for nothing";
    }
  }
  for (uint64_t id : held) {
    if (listed.count(id) == 0) {
      return ::testing::AssertionFailure() << "page " << id << " is held but not listed";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace wbsdk::data::test
