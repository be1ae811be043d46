// The document attributes the front end reads and peers write: the title text (10), the page
// package table (52), the text page downloads carry (59), the flag 62 and the number 74.
#include <cstdint>
#include <map>
#include <string>

#include "wbsdk/src/data/wb_doc.h"

namespace wbsdk::data {
namespace {

constexpr int32_t kTitle = 10;
constexpr int32_t kPackageTable = 52;
constexpr int32_t kDownloadText = 59;
constexpr int32_t kAttr62 = 62;
constexpr int32_t kAttr74 = 74;

}  // namespace

uint32_t CWBDoc::GetAttr10(std::string& value) const { return GetTypedAttr(kTitle, value); }

uint32_t CWBDoc::GetAttr52(std::map<uint64_t, std::string>& value) const {
  return GetTypedAttr(kPackageTable, value);
}

// Written with recording on, as every document attribute is: the change is announced to the
// observers and the sync client sends it to peers.
uint32_t CWBDoc::SetAttr52(const std::map<uint64_t, std::string>& value) {
  return UpdateMapAttr(kPackageTable, value, true);
}

uint32_t CWBDoc::GetAttr59(std::string& value) const { return GetTypedAttr(kDownloadText, value); }

uint32_t CWBDoc::SetAttr59(const std::string& value) {
  return UpdateStringAttr(kDownloadText, value, true);
}

uint32_t CWBDoc::GetAttr62(bool& value) const { return GetTypedAttr(kAttr62, value); }

uint32_t CWBDoc::GetAttr74(uint32_t& value) const { return GetTypedAttr(kAttr74, value); }

uint32_t CWBDoc::SetAttr74(uint32_t value) { return UpdateUint32Attr(kAttr74, value, true); }

}  // namespace wbsdk::data
