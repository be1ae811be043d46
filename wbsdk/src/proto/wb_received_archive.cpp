/*
 * Decides whether a received page or document archive can be loaded, before anything is loaded;
 * each public function returns an empty string to accept or a text naming the first obstacle.
 * Records are first reduced to the few attributes that place an element, then checked for identity
 * and id collisions, and the page tree that would result is walked from the page down. A document
 * check runs the page check on each of its page archives and then compares the page list with the
 * pages held, archived or marked by a state. The set of claimed ids is shared across those page
 * checks, so that two archives cannot bring the same id.
 */
#include "wbsdk/src/proto/wb_received_archive.h"

#include <cstdarg>
#include <cstdio>
#include <list>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_page.h"

namespace wbsdk::proto {
namespace {

namespace WBAttr = data::WBAttr;
using data::WBElementType;

constexpr int32_t kDocIdKey = 9;
constexpr int32_t kPageStatesKey = 52;
// A page state of exactly this text is accepted for a listed page only if the document archive
// brings no page archives.
constexpr const char* kEmptyPage = "{empty}";

using Ids = std::list<uint64_t>;
using States = std::map<uint64_t, std::string>;

// The attribute lets the compiler check each call's arguments against its format, which is
// argument 1, with the values from argument 2 on.
std::string Text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Text(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  // Writes at most 256 bytes with the terminator, so a longer message is cut and not overrun.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  return line;
}

// uint64_t is unsigned long on some platforms, and variadic arguments are not converted to what
// %llu expects.
unsigned long long Ull(uint64_t value) { return static_cast<unsigned long long>(value); }

// What of a record decides where its element stands: its kind, id, parent and children, and
// for a document its id text and page states.
struct Standing {
  // Each member stays unset if the record lacks the attribute. That differs from a zero or an
  // empty list: an absent children list keeps the one already held, while an empty one replaces
  // it.
  std::optional<uint32_t> element_type;
  std::optional<uint64_t> id;
  std::optional<uint64_t> parent;
  std::optional<Ids> children;
  std::optional<States> states;
  std::optional<std::string> doc_id;
  std::optional<uint32_t> kind;
};

// Each of these keys once, as a plain overwrite of the member it is stored from: anything else
// is loaded differently or not at all, and the check below could not tell what results.
std::string ReadStanding(const ::WBDataElement& record, Standing& out) {
  std::set<uint32_t> seen;
  for (const ::WBAttribute& attribute : record.attributes()) {
    const auto key = static_cast<int32_t>(attribute.attr_id());
    const auto member = attribute.attr_data_case();
    // Assumed known until the default case says otherwise. Attributes outside the switch are
    // skipped before the form check, so they may repeat or use any operation without a refusal
    // here.
    bool known = true;
    bool fits = false;
    switch (key) {
      case WBAttr::kElementType:
        fits = member == ::WBAttribute::kValFixed32;
        if (fits) out.element_type = attribute.val_fixed32();
        break;
      case WBAttr::kElementID:
        fits = member == ::WBAttribute::kValFixed64;
        if (fits) out.id = attribute.val_fixed64();
        break;
      case WBAttr::kParentID:
        fits = member == ::WBAttribute::kValFixed64;
        if (fits) out.parent = attribute.val_fixed64();
        break;
      case WBAttr::kElementChildren:
        fits = member == ::WBAttribute::kValFixed64List;
        if (fits) {
          const auto& ids = attribute.val_fixed64_list().val();
          out.children = Ids(ids.begin(), ids.end());
        }
        break;
      case kPageStatesKey:
        fits = member == ::WBAttribute::kValMapfixed64String;
        if (fits) {
          const auto& entries = attribute.val_mapfixed64_string().val_kv();
          out.states = States(entries.begin(), entries.end());
        }
        break;
      case kDocIdKey:
        fits = member == ::WBAttribute::kValString;
        if (fits) out.doc_id = attribute.val_string();
        break;
      case WBAttr::kObjType:
        fits = member == ::WBAttribute::kValFixed32;
        if (fits) out.kind = attribute.val_fixed32();
        break;
      default:
        known = false;
        break;
    }
    if (!known) continue;
    // The insert runs last and fails on the second occurrence of a key, so a record with two
    // parent attributes is refused even if both name the same one.
    if (!fits || attribute.operation() != 0 || !seen.insert(attribute.attr_id()).second) {
      return Text("element %llu carries attribute %d in a form that cannot be loaded",
                  Ull(record.id()), key);
    }
  }
  return {};
}

// A record of an element that is to keep, or take, the record's own id.
std::string IdentityOf(const ::WBDataElement& record, const Standing& standing, WBElementType type,
                       bool id_required, const char* what) {
  // A missing type passes; only a type that contradicts the expected one is refused.
  if (standing.element_type && *standing.element_type != static_cast<uint32_t>(type)) {
    return Text("%s %llu would become an element of type %u", what, Ull(record.id()),
                *standing.element_type);
  }
  // An id attribute must repeat the record's id: record 12 with the attribute 15 is refused. A
  // missing one is refused only if id_required, and the message then shows 0.
  if (standing.id ? *standing.id != record.id() : id_required) {
    return Text("%s %llu would take the id %llu", what, Ull(record.id()),
                Ull(standing.id.value_or(0)));
  }
  return {};
}

// An object's parent and children after loading, whether it comes from the page or from the
// archive. Parent 0 means none named.
struct Node {
  uint64_t parent = 0;
  Ids children;
};

// The page's tree as it stands after loading: every listed child is an object of the page that
// names the list's holder as its parent, listed once, and every object is listed.
std::string TreeRefusal(uint64_t page_id, const Ids& page_children,
                        const std::map<uint64_t, Node>& nodes) {
  std::set<uint64_t> listed;
  std::vector<std::pair<uint64_t, const Ids*>> todo{{page_id, &page_children}};
  while (!todo.empty()) {
    // Copied out before pop_back, because the push below may reuse or move the vector's storage.
    // The pointers to child lists stay valid, as the map is not changed during the walk.
    auto [holder, children] = todo.back();
    todo.pop_back();
    for (uint64_t child : *children) {
      auto it = nodes.find(child);
      if (it == nodes.end()) {
        return Text("element %llu lists a child %llu that the page does not hold", Ull(holder),
                    Ull(child));
      }
      if (it->second.parent != holder) {
        return Text("object %llu is listed under %llu but names the parent %llu", Ull(child),
                    Ull(holder), Ull(it->second.parent));
      }
      // This also ends the walk on a cycle, since an id is pushed only the first time it is
      // listed. Page 1 listing 2, and 2 listing 3, gives listed = 2, 3 if 2 names 1 and 3 names 2
      // as parent.
      if (!listed.insert(child).second) {
        return Text("object %llu is listed twice", Ull(child));
      }
      todo.emplace_back(child, &it->second.children);
    }
  }
  for (const auto& [id, node] : nodes) {
    // Whatever the walk did not reach is refused here, including objects that name each other as
    // parents but hang under nothing the page lists.
    if (listed.count(id) != 0) continue;
    if (node.parent != page_id && nodes.count(node.parent) == 0) {
      return Text("object %llu names an unknown parent %llu", Ull(id), Ull(node.parent));
    }
    return Text("object %llu is not listed by its parent %llu", Ull(id), Ull(node.parent));
  }
  return {};
}

// The checks of a page archive; with `emptied` the page's objects are about to go, so they are
// neither part of the page nor collisions.
std::string PageRefusal(data::CWBData& registry, data::CWBPage* page,
                        const WBDataPageArchive& archive, std::set<uint64_t>& claimed,
                        bool emptied) {
  const ::WBDataElement& record = archive.page_element();
  const uint64_t page_id = record.id();
  if (!archive.has_page_element() || page_id == 0) return "the archive names no page";
  if (page != nullptr && page->GetID() != page_id) {
    return Text("the archive of page %llu is no archive of page %llu", Ull(page_id),
                Ull(page->GetID()));
  }
  Standing standing;
  std::string refusal = ReadStanding(record, standing);
  if (refusal.empty()) {
    // The id attribute is required only for a page that is yet to be made; a page already held has
    // its id.
    refusal = IdentityOf(record, standing, WBElementType::kPage, page == nullptr, "page");
  }
  if (!refusal.empty()) return refusal;
  // Only a new page claims its id, as one that is held is naturally in the registry. The claim
  // goes into the caller's set and so binds later archives as well.
  if (page == nullptr && (registry.FindElement(page_id) || !claimed.insert(page_id).second)) {
    return Text("page %llu collides with an element held already", Ull(page_id));
  }
  std::map<uint64_t, Node> nodes;
  Ids page_children;
  // An existing page contributes its present objects, so the tree check covers old and new ones
  // together. An emptied page starts with no objects and no list, and the archive must then list
  // its own.
  if (page != nullptr && !emptied) {
    page->GetChildren(page_children);
    std::list<std::shared_ptr<data::IWBObj>> held;
    page->GetAllObjs(held);
    for (const auto& obj : held) {
      auto* element = dynamic_cast<data::CWBElement*>(obj.get());
      if (element == nullptr) continue;
      Node& node = nodes[element->GetID()];
      element->GetParentID(node.parent);
      element->GetChildren(node.children);
    }
  }
  // A list in the record replaces the held one entirely, so it must name the objects that stay as
  // well as the new ones.
  if (standing.children) page_children = *standing.children;
  for (const ::WBDataElement& obj : archive.obj_elements()) {
    Standing held;
    refusal = ReadStanding(obj, held);
    if (refusal.empty()) refusal = IdentityOf(obj, held, WBElementType::kObj, true, "object");
    if (!refusal.empty()) return refusal;
    if (!held.kind || *held.kind == 0) {
      return Text("object %llu names no object kind", Ull(obj.id()));
    }
    const uint64_t id = obj.id();
    // An id in the registry is no collision if its object is on the page about to be emptied. The
    // dereference needs a page whenever emptied is true, which RefusalOfPagePackage ensures.
    const bool goes = emptied && page->FindObj(id) != nullptr;
    if (id == 0 || id == page_id || nodes.count(id) != 0 || (registry.FindElement(id) && !goes) ||
        (page != nullptr && page->HoldsRemoved(id)) || !claimed.insert(id).second) {
      return Text("object %llu collides with an element held already", Ull(id));
    }
    Node& node = nodes[id];
    // An object without a parent gets 0, which TreeRefusal turns down because no list holder here
    // has that id.
    node.parent = held.parent.value_or(0);
    if (held.children) node.children = *held.children;
  }
  return TreeRefusal(page_id, page_children, nodes);
}

}  // namespace

std::string RefusalOfPageArchive(data::CWBData& registry, data::CWBPage* page,
                                 const WBDataPageArchive& archive,
                                 std::set<uint64_t>& claimed) {
  return PageRefusal(registry, page, archive, claimed, false);
}

std::string RefusalOfPagePackage(data::CWBData& registry, data::CWBPage* page,
                                 const WBDataPageArchive& archive, bool clear) {
  // A package is one archive, so its claims need not outlive the call. Clearing has no meaning
  // without a page and is dropped then.
  std::set<uint64_t> claimed;
  return PageRefusal(registry, page, archive, claimed, clear && page != nullptr);
}

std::string RefusalOfDocArchive(data::CWBData& registry, const data::CWBDoc& doc,
                                const WBDataDocArchive& archive) {
  Standing standing;
  if (archive.has_doc_element()) {
    const ::WBDataElement& record = archive.doc_element();
    std::string refusal = ReadStanding(record, standing);
    if (!refusal.empty()) return refusal;
    // For the document itself only the element type 0 is accepted, or none at all.
    if (standing.element_type && *standing.element_type != 0) {
      return Text("the document would become an element of type %u", *standing.element_type);
    }
    // The document takes the id the archive's element names (the service's document element,
    // which everybody shares); the record may not name two, nor one that another element here
    // carries.
    const uint64_t id = record.id() != 0 ? record.id() : doc.GetID();
    if (standing.id && *standing.id != id) {
      return Text("the document would take the id %llu", Ull(*standing.id));
    }
    if (id != doc.GetID() && registry.FindElement(id)) {
      return Text("the document would take the id %llu of another element", Ull(id));
    }
    if (standing.doc_id && *standing.doc_id != archive.doc_id()) {
      return "the document would take another document id";
    }
  }
  // The check uses the state after loading: the document's own page list and page states, each
  // replaced as a whole if the record carries it.
  Ids children;
  doc.GetChildren(children);
  if (standing.children) children = *standing.children;
  States states;
  if (auto it = doc.Attributes().find(kPageStatesKey); it != doc.Attributes().end()) {
    if (const auto* held = data::AttrDataAs<States>(it->second.get())) states = held->value;
  }
  if (standing.states) states = *standing.states;

  std::set<uint64_t> held;
  for (const auto& page : doc.Pages()) {
    if (page) held.insert(page->GetID());
  }
  std::set<uint64_t> claimed;
  for (const WBDataPageArchive& page : archive.page_archives()) {
    // Passing no page means each page archive must bring a new page; one whose id is already in
    // the registry is refused.
    std::string refusal = RefusalOfPageArchive(registry, nullptr, page, claimed);
    if (!refusal.empty()) return refusal;
    held.insert(page.page_element().id());
  }
  // Without page archives the pages marked empty are made here; with them they are not.
  const bool makes_empty_pages = archive.page_archives_size() == 0;
  std::set<uint64_t> listed;
  for (uint64_t id : children) {
    if (!listed.insert(id).second) return Text("page %llu is listed twice", Ull(id));
    if (held.count(id) != 0) continue;
    auto state = states.find(id);
    // If the list is 5, 6 and only 5 has an archive, 6 needs a state other than the empty mark.
    // Without any page archives, the empty mark is enough too.
    if (state == states.end() || (state->second == kEmptyPage && !makes_empty_pages)) {
      return Text("page %llu is listed with neither content nor a page state", Ull(id));
    }
    // The page is made now or arrives later: its id must still be free.
    if (registry.FindElement(id) || claimed.count(id) != 0) {
      return Text("page %llu collides with an element held already", Ull(id));
    }
  }
  // A page the document holds now must appear in the resulting list; leaving it out refuses the
  // archive instead of removing the page.
  for (uint64_t id : held) {
    // Pages of the archive that the list leaves out are added at its end.
    if (listed.count(id) == 0 && claimed.count(id) == 0) {
      return Text("the archive would drop page %llu", Ull(id));
    }
  }
  return {};
}

}  // namespace wbsdk::proto
