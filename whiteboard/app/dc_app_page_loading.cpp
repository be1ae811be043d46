// Document and page loading: page packages asked of the host until every page is there or each
// missing one was asked for three times, the loading report, and the switch to the first page.
#include <algorithm>

#include "anno/anno_engine.h"
#include "engine/anno_log.h"
#include "engine/anno_ref_ptr.h"
#include "whiteboard/app/dc_app.h"
#include "whiteboard/app/dc_app_host_call_scope.h"

namespace {

// Drives loading from view events: CheckPageLoading picks one missing page, and
// StartPackageDownload records the attempt, enters it in the clock's request table and hands it to
// the host. The clock's current transaction tells which phase loading is in, and the timed steps
// read it when they run to decide whether they still matter. An arrived page, a wait that ran out
// or a lack of further downloads leads to SwitchPage or to a failure code through
// ReportLoadingResult. A host call may ask for a stop, so SwitchPage tests its members again after
// reporting.
constexpr uint32_t kFailed = 1;
constexpr uint64_t kNoPage = CDCApp::kNoPage;
constexpr uint32_t kNoPackageLeftCode = 124005;
// The bridge main object's operations at the end of loading: the page is shown (9), the three
// panels (3 with 1, 2, 3) and the controller observer's flag (5).
// Document command: go to the page of that id.
constexpr uint32_t kGotoPageCommand = 42;
// The user client's activity subscription once loading has ended: mode 0, activity kind 1.
constexpr int32_t kActivityMode = 0;
constexpr uint32_t kActivityKind = 1;

// Borrows the string's characters without copying, so the string must outlive each use of the
// result and stay unchanged meanwhile.
tagAnnoText AsAnnoText(const std::string& text) { return {text.data(), text.size(), 0}; }

// The two braced words stand in the package table where a reference would be; they must never
// reach the host as something to download.
bool IsUsablePackageRef(const std::string& ref) {
  return !ref.empty() && ref != "{empty}" && ref != "{pending}";
}

}  // namespace

// ---- The transactions ----------------------------------------------------------------------------

CWbPackageDownloadingTransaction::CWbPackageDownloadingTransaction(CDCApp* app, std::string doc_id,
                                                                   uint64_t page_id,
                                                                   std::string package_ref)
    : CWbLoadingTransaction(kKind, app, kTimeoutMs),
      app_(app),
      doc_id_(std::move(doc_id)),
      page_id_(page_id),
      package_ref_(std::move(package_ref)) {}

// The time-out counts from start_stamp instead of now: with a stamp of 1,000 the 30,000 ms end at
// 31,000.
CWbPackageDownloadingTransaction::CWbPackageDownloadingTransaction(CDCApp* app, std::string doc_id,
                                                                   uint64_t page_id,
                                                                   std::string package_ref,
                                                                   uint32_t start_stamp)
    : CWbLoadingTransaction(kKind, app, kTimeoutMs, start_stamp),
      app_(app),
      doc_id_(std::move(doc_id)),
      page_id_(page_id),
      package_ref_(std::move(package_ref)) {}

// Runs once the request has waited out its time. It reports only while a download is the clock's
// current step; a download made outside loading, or one that outlived it, ends silently with 0.
uint32_t CWbPackageDownloadingTransaction::Execute() {
  CDCApp::CWbAppClock* clock = app_ != nullptr ? app_->Clock() : nullptr;
  if (clock == nullptr) return kFailed;
  // The current step need not be this transaction: another page's download in the slot is enough
  // for the report. A current of another class casts to null and counts as none.
  const auto* current = dynamic_cast<const CWbLoadingTransaction*>(clock->Current());
  if (current != nullptr && current->Kind() == kKind) return ReportTimeout(kTimeoutCode);
  return 0;
}

CWbLoadingExpectPageTransaction::CWbLoadingExpectPageTransaction(CDCApp* app)
    : CWbLoadingTransaction(kKind, app, kTimeoutMs), app_(app) {}

// Ends the wait for the expected page with whatever has arrived: the expected page if it is loaded
// after all, otherwise another loaded one. It does nothing when loading is over or a page is
// active already.
uint32_t CWbLoadingExpectPageTransaction::Execute() {
  CDCApp::CWbAppClock* clock = app_ != nullptr ? app_->Clock() : nullptr;
  if (clock == nullptr) return kFailed;
  const auto* current = dynamic_cast<const CWbLoadingTransaction*>(clock->Current());
  if (current == nullptr || current->Kind() == 0) return 0;
  CDCDoc* document = app_->Document();
  if (document == nullptr) return kFailed;
  if (document->GetActivePageID() != kDCNoElementId) return 0;
  const std::unordered_set<uint64_t>& loaded = document->LoadedPages();
  if (loaded.empty()) return kFailed;
  const uint64_t expected = app_->ExpectedPage();
  uint64_t page = expected != kNoPage && loaded.count(expected) != 0 ? expected : kNoPage;
  // The set is unordered, so the substitute is an arbitrary loaded page, not the first in document
  // order.
  for (auto it = loaded.begin(); page == kNoPage && it != loaded.end(); ++it) page = *it;
  // The slot is kept because this wait may itself be the current transaction; the clock's tick
  // clears it after the run.
  if (page != kNoPage) app_->SwitchPage(page, true);
  return 0;
}

CWbSwitchPageTransaction::CWbSwitchPageTransaction(CDCApp* app, uint64_t page_id)
    : CAnnoTransaction(0), app_(app), page_id_(page_id) {}

// Editing ends before the command, while the old page is still the one shown. A failure there does
// not hold back the page change; it only shows in the combined result.
uint32_t CWbSwitchPageTransaction::Execute() {
  CDCView* view = app_ != nullptr ? app_->View() : nullptr;
  if (view == nullptr) return kFailed;
  uint32_t result = 0;
  if (CAnnoTool* tool = view->CurrentTool(); tool != nullptr) result |= tool->EndEditing();
  return result | view->OnCmd(kGotoPageCommand, page_id_);
}

// ---- The loading report --------------------------------------------------------------------------

uint32_t CDCApp::ReportLoadingResult(uint32_t code) {
  // Results are joined with |, so 0 means that each step succeeded, while a nonzero value may mix
  // several codes.
  uint32_t result = 0;
  if (doc_ != nullptr) result |= SendLoadingReport(code);
  if (view_ == nullptr) return kFailed;
  result |= view_->EndDocLoading(code);
  // Tested here again although SendLoadingReport did so: a stop during that first host call must
  // suppress this second one. By now the document report and the view's own ending have already
  // happened.
  if (observer_ == nullptr || sending_stopped_) return kFailed;
  {
    const CHostCallScope scope(host_call_depth_);
    result |= observer_->OnAppCall4(code, 0, 0);
  }
  return result | SubscribeUserActivity();
}

// Needs a document; ReportLoadingResult tests for it. The report holds only borrowed texts and a
// pointer to pages, so the locals behind them have to live until the host call returns.
uint32_t CDCApp::SendLoadingReport(uint32_t code) {
  if (observer_ == nullptr || sending_stopped_) return kFailed;
  const std::string doc_id = GetWBDocId(doc_->SDKDocument());
  const std::map<uint64_t, std::string>& packages = doc_->PackageTable();
  // Static, so the empty text given for pages without a package entry has a lasting string behind
  // it.
  static const std::string kNoPackage;
  std::vector<DCPageState> states;
  doc_->GetPageStates(states);
  std::vector<tagAnnoLoadedPage> pages;
  for (const DCPageState& state : states) {
    const auto package = packages.find(state.page_id);
    const std::string& ref = package != packages.end() ? package->second : kNoPackage;
    pages.push_back({state.page_id,
                     state.state == kDCPageLoaded ? kAnnoPageLoaded : kAnnoPageNotLoaded,
                     AsAnnoText(ref)});
  }
  tagAnnoLoadingReport report{};
  report.app_id = app_id_;
  report.flags = settings_.flags;
  report.code = code;
  report.channel_id = channel_id_;
  report.doc_id = AsAnnoText(doc_id);
  report.user_text = AsAnnoText(own_user_.user_id);
  report.user_index = own_user_.user_index;
  report.user_word = own_user_.role;
  // The seven privilege entries are split: 0 to 3 go into user_block, 4 to 6 into user_words.
  std::copy_n(own_user_.privileges.begin(), 4, report.user_block);
  std::copy_n(own_user_.privileges.begin() + 4, 3, report.user_words);
  report.connection_id = AsAnnoText(connection_id_);
  report.attribute59 = AsAnnoText(doc_->Attribute59Value());
  report.sent_count = sent_count_;
  report.received_count = received_count_;
  report.pages = pages.data();
  report.page_count = pages.size();
  const CHostCallScope scope(host_call_depth_);
  return observer_->OnAppCall3(&report, 0, 0);
}

uint32_t CDCApp::SubscribeUserActivity() {
  if (sdk_client_ == nullptr) return kFailed;
  wbsdk::user::IWBUserClient* users = sdk_client_->GetUserClient();
  if (users == nullptr) return kFailed;
  return users->SubscribeActivity(kActivityMode, {kActivityKind});
}

// ---- The download table --------------------------------------------------------------------------

const CDCApp::PageDownloadRecord* CDCApp::FindDownloadRecord(uint32_t request_id) const {
  for (const auto& [page, records] : download_table_) {
    for (const PageDownloadRecord& record : records) {
      if (record.request_id == request_id) return &record;
    }
  }
  return nullptr;
}

// Counts attempts, not successes: each started download leaves a record, also when sending it
// failed. This is the number held against kMaxPageDownloads.
size_t CDCApp::DownloadCount(uint64_t page_id) const {
  const auto found = download_table_.find(page_id);
  return found != download_table_.end() ? found->second.size() : 0;
}

// A record alone does not mean a request is under way; its id must still be in the clock's table.
// The clock erases the entry when the request runs at its time-out, after which the page may be
// asked for again.
bool CDCApp::DownloadPending(uint64_t page_id) const {
  const auto found = download_table_.find(page_id);
  if (found == download_table_.end() || clock_ == nullptr) return false;
  return std::any_of(found->second.begin(), found->second.end(),
                     [this](const PageDownloadRecord& record) {
                       return clock_->FindRequest(record.request_id) != nullptr;
                     });
}

// Needs a document. The result points into the document's package table, so callers copy the
// string before doing anything that may change that table.
const std::string* CDCApp::DownloadablePackage(uint64_t page_id) const {
  const std::map<uint64_t, std::string>& packages = doc_->PackageTable();
  const auto found = packages.find(page_id);
  if (found == packages.end() || !IsUsablePackageRef(found->second)) return nullptr;
  return &found->second;
}

bool CDCApp::AnyPageDownloadable() const {
  const std::map<uint64_t, std::string>& packages = doc_->PackageTable();
  return std::any_of(packages.begin(), packages.end(),
                     [](const auto& entry) { return IsUsablePackageRef(entry.second); });
}

// Decides whether a new download takes the current slot. With kind 0 no loading is being watched,
// and a wait for the expected page must stay in place, so in both cases the download goes only
// into the request table.
bool CDCApp::DownloadReplacesCurrent() const {
  const uint32_t kind = CurrentLoadingKind();
  return kind != 0 && kind != CWbLoadingExpectPageTransaction::kKind;
}

// ---- Checking and downloading --------------------------------------------------------------------

uint32_t CDCApp::CheckPageLoading() {
  if (doc_ == nullptr) return kFailed;
  const std::unordered_set<uint64_t>& loaded = doc_->LoadedPages();
  std::vector<uint64_t> missing;
  for (uint64_t page_id : doc_->PageOrder()) {
    if (loaded.count(page_id) == 0) missing.push_back(page_id);
  }
  // With no usable reference in the whole table the check leaves loading as it is, instead of
  // ending it with a failure; a later check can still find packages.
  if (missing.empty() || !AnyPageDownloadable()) return 0;
  // The page the user waits for goes before earlier missing pages.
  if (expected_page_ != kNoPage && clock_ != nullptr &&
      DownloadCount(expected_page_) < kMaxPageDownloads &&
      std::find(missing.begin(), missing.end(), expected_page_) != missing.end()) {
    if (const std::string* ref = DownloadablePackage(expected_page_); ref != nullptr) {
      // Copied: starting the download may change the document's table.
      if (StartPackageDownload(expected_page_, std::string(*ref), DownloadReplacesCurrent()) == 0) {
        return 0;
      }
    }
  }
  // Asks for one page per call and returns. If pages 3 and 5 are missing and 3 has used up its
  // attempts, 5 is asked for; if 3 is still pending, StartPackageDownload gives 0 and 5 has to
  // wait for a later check.
  for (uint64_t page_id : missing) {
    if (DownloadCount(page_id) >= kMaxPageDownloads) continue;
    const std::string* ref = DownloadablePackage(page_id);
    if (ref == nullptr) continue;
    return StartPackageDownload(page_id, std::string(*ref), DownloadReplacesCurrent());
  }
  return EndLoadingWithoutDownload();
}

// Reached when no missing page can be asked for: each has used up its attempts or has no usable
// reference.
uint32_t CDCApp::EndLoadingWithoutDownload() {
  if (clock_ == nullptr) return kFailed;
  const uint32_t kind = CurrentLoadingKind();
  if (kind == CWbPackageDownloadingTransaction::kKind) {
    // Cleared before the report, so that download requests still in the table find no current
    // download when they run and do not report a time-out as well.
    clock_->SetCurrent(nullptr);
    if (doc_->LoadedPages().empty()) return ReportLoadingResult(kNoPackageLeftCode);
    return 0;
  }
  if (kind == CWbLoadingExpectPageTransaction::kKind) {
    // With no page loaded the wait keeps its slot and runs on to its own time-out.
    const uint64_t page = LoadedPageToShow();
    if (page != kNoPage) SwitchPage(page, false);
  }
  return 0;
}

uint64_t CDCApp::LoadedPageToShow() const {
  const std::unordered_set<uint64_t>& loaded = doc_->LoadedPages();
  if (expected_page_ != kNoPage && loaded.count(expected_page_) != 0) return expected_page_;
  for (uint64_t page_id : loaded) {
    if (page_id != kNoPage) return page_id;
  }
  return kNoPage;
}

// Starts nothing and returns 0 when the page already has a request under way; the current slot is
// then left alone too, whatever replace says.
uint32_t CDCApp::StartPackageDownload(uint64_t page_id, const std::string& package_ref,
                                      bool replace) {
  if (clock_ == nullptr) return kFailed;
  if (DownloadPending(page_id)) return 0;
  if (doc_ == nullptr) return kFailed;
  PageDownloadRecord record{request_ids_.Take(), GetWBDocId(doc_->SDKDocument()), page_id,
                            package_ref, dcs_token_, doc_->Attribute59Value()};
  std::vector<PageDownloadRecord>& records = download_table_[page_id];
  // The table gets a copy, and the local record serves the host call below: a reference into the
  // vector could go stale if that call led to another download of this page.
  records.push_back(record);
  const auto download = CAnnoRefPtr<CWbPackageDownloadingTransaction>::AddRef(
      new CWbPackageDownloadingTransaction(this, record.doc_id, page_id, package_ref));
  if (replace) clock_->SetCurrent(download.Get());
  // Entered before the host is told, so an answer given from inside that call already finds its
  // request.
  uint32_t result = AddPendingRequest(clock_.get(), record.request_id, download.Get());
  return result | SendDownloadRequest(record);
}

uint32_t CDCApp::SendDownloadRequest(const PageDownloadRecord& record) {
  if (observer_ == nullptr || sending_stopped_) return kFailed;
  // The host gets the address of this local as an integer. Both the record and its texts are valid
  // only during the call, so the host has to copy what it keeps.
  tagAnnoPageDownloadRecord host_record{record.request_id,
                                        AsAnnoText(record.doc_id),
                                        record.page_id,
                                        AsAnnoText(record.package_ref),
                                        AsAnnoText(record.dcs_token),
                                        AsAnnoText(record.attribute59)};
  const CHostCallScope scope(host_call_depth_);
  return observer_->OnAppEvent(kHostEventPageDownload, 0, reinterpret_cast<uint64_t>(&host_record),
                               0);
}

// ---- Ending the loading --------------------------------------------------------------------------

uint32_t CDCApp::SwitchPage(uint64_t page_id, bool keep) {
  if (page_id == kNoPage || view_ == nullptr) return kFailed;
  view_->SetLocalUser(own_user_);
  uint32_t result = ReportLoadingResult(0);
  CallBridgeMain(kWBMainLoadingEnded, {});
  for (uint64_t panel : {1, 2, 3}) CallBridgeMain(kWBMainPanel, {panel});
  // Clock, document and view are tested after the report, not relied on from before it, because
  // the report calls out to the host.
  if (clock_ == nullptr) return kFailed;
  if (!keep) clock_->SetCurrent(nullptr);
  if (doc_ == nullptr) return kFailed;
  if (view_ != nullptr && view_->Controller().BridgePart(AnnoWBBridgePart::kMain) != nullptr) {
    if (const std::optional<uint8_t> flag = view_->ControllerObserverFlag(); flag.has_value()) {
      CallBridgeMain(kWBMainObserverFlag, {*flag});
    }
  }
  // A page is active already, so loading ends without moving the user to page_id.
  if (doc_->GetActivePageID() != kDCNoElementId) return result;
  const auto step =
      CAnnoRefPtr<CWbSwitchPageTransaction>::AddRef(new CWbSwitchPageTransaction(this, page_id));
  return result | AddPendingRequest(clock_.get(), request_ids_.Take(), step.Get());
}

// Puts one transaction both in the slot, where it marks the phase, and in the request table. The
// clock runs it once even when both are due, and if the slot is cleared earlier the table's entry
// finds no current step and does nothing.
uint32_t CDCApp::WaitForExpectedPage() {
  if (clock_ == nullptr) return kFailed;
  const auto wait = CAnnoRefPtr<CWbLoadingExpectPageTransaction>::AddRef(
      new CWbLoadingExpectPageTransaction(this));
  clock_->SetCurrent(wait.Get());
  AddPendingRequest(clock_.get(), request_ids_.Take(), wait.Get());
  return 0;
}

// ---- View events ---------------------------------------------------------------------------------

uint32_t CDCApp::OnDocAttributesKnown() {
  // Each download request carries this attribute, so no check starts until it has a value.
  if (doc_ == nullptr || doc_->Attribute59Value().empty()) return 0;
  return CheckPageLoading();
}

// Decides whether an arrived page ends the loading. With page 7 expected and 3 arriving, a pending
// request for 7 means waiting; 7 with its attempts used up means showing 3; otherwise the wait is
// set and a further check made. If 7 itself arrives, or none is expected, the page is shown at
// once.
uint32_t CDCApp::OnPageArrived(uint64_t page_id) {
  if (page_id == kNoPage || clock_ == nullptr) return kFailed;
  if (CurrentLoadingKind() == 0) return 0;
  if (expected_page_ == kNoPage || expected_page_ == page_id) return SwitchPage(page_id, false);
  if (DownloadPending(expected_page_)) return WaitForExpectedPage();
  if (DownloadCount(expected_page_) >= kMaxPageDownloads) return SwitchPage(page_id, false);
  return WaitForExpectedPage() | CheckPageLoading();
}

// Keeps an expectation that is in the list: with 5 and 9 given, an expected 9 stays, while an
// expected 2 becomes 5. A list of nothing but kNoPage changes nothing and still gives 0.
uint32_t CDCApp::ExpectOneOfPages(const std::vector<uint64_t>& page_ids) {
  if (page_ids.empty()) return kFailed;
  if (expected_page_ != kNoPage &&
      std::find(page_ids.begin(), page_ids.end(), expected_page_) != page_ids.end()) {
    return 0;
  }
  const auto first = std::find_if(page_ids.begin(), page_ids.end(),
                                  [](uint64_t page_id) { return page_id != kNoPage; });
  if (first != page_ids.end()) expected_page_ = *first;
  return 0;
}

// Only notes the page; the next check or arrival acts on it.
uint32_t CDCApp::ExpectPage(uint64_t page_id) {
  if (page_id == kNoPage) return kFailed;
  expected_page_ = page_id;
  return 0;
}
