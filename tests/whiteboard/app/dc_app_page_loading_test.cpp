// The application's page loading: which packages are asked for and how often, the end of
// loading with and without pages, the time-outs and the loading report.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/platform/mac/fake_wb_bridge.h"
#include "tests/whiteboard/app/dc_app_fixture.h"
#include "tests/whiteboard/app/wb_app_test_context.h"

namespace dc_app_test {
namespace {

using wb_bridge_test::BridgeCall;
using wb_bridge_test::FakeWBBridge;
using Ops = std::vector<std::pair<uint32_t, std::vector<uint64_t>>>;
using Pages = std::vector<uint64_t>;

// FailLatestDownload puts this status in its answers, together with null data and a length of
// zero.
constexpr uint32_t kFailedStatus = 1;

// The tests read two recordings: observer_ holds what the application asks of or reports to the
// host, bridge_ what reaches the view's bridge. Most tests compare a recorded list as a whole, so
// one call too many fails them just as a missing one does.
class PageLoadingTest : public DCAppTest {
 protected:
  // A started application with document "doc-1" open, whose page order (another participant's
  // change) lists pages, each with a usable package reference and none of them arrived.
  CDCApp& StartWithPages(const Pages& pages) {
    CDCApp& app = StartApp();
    parts_.view->Controller().SetBridgeProxy(bridge_.Proxy());
    // Calls from attaching the proxy are dropped, so MainOps() covers only what happens from the
    // opening of the document on.
    bridge_.calls.clear();
    EXPECT_TRUE(OpenDocument(app));
    SetRemotePageOrder({pages.begin(), pages.end()});
    std::map<uint64_t, std::string> table;
    // Page 2 gets "ref2", for example; tests that name a package directly, or expect one in the
    // report, rely on this pattern.
    for (uint64_t page : pages) table[page] = "ref" + std::to_string(page);
    SetRemotePackageTable(table);
    return app;
  }
  Pages DownloadedPages() const {
    Pages pages;
    for (const RecordingObserver::Download& download : observer_.downloads) {
      pages.push_back(download.page_id);
    }
    return pages;
  }
  // The host answers the latest download with a failure.
  uint32_t FailLatestDownload(CDCApp& app) {
    if (observer_.downloads.empty()) {
      ADD_FAILURE() << "no download was asked for";
      return 1;
    }
    // The answer carries the request id of the newest download. A failure can make the application
    // send another request at once, so repeated calls walk along the chain of retries.
    tagAnnoPagePackageAnswer answer{observer_.downloads.back().request_id, kFailedStatus, nullptr, 0};
    return app.OnPagePackage(&answer);
  }
  Ops MainOps() const {
    Ops ops;
    for (const BridgeCall& call : bridge_.CallsTo(AnnoWBBridgePart::kMain)) {
      ops.push_back({call.op, call.args});
    }
    return ops;
  }
  // Zero stands both for no current transaction and for a current one that is not a loading
  // transaction.
  uint32_t CurrentKind(CDCApp& app) {
    auto* current = dynamic_cast<CWbLoadingTransaction*>(app.Clock()->Current());
    return current != nullptr ? current->Kind() : 0;
  }

  WbAppTestContext context_;
  FakeWBBridge bridge_;
};

TEST_F(PageLoadingTest, APageWithoutUsablePackageIsNeverAskedFor) {
  for (const char* ref : {"{pending}", "{empty}", ""}) {
    SCOPED_TRACE(ref);
    CDCApp& app = StartWithPages({5});
    // Replaces the usable "ref5" that StartWithPages gave page 5.
    SetRemotePackageTable({{5, ref}});
    EXPECT_EQ(app.CheckPageLoading(), 0u);
    EXPECT_EQ(app.StartPackageDownload(5, ref, false), 0u);  // asked directly it goes out
    observer_.downloads.clear();
    app.LeaveDoc();
    EXPECT_EQ(app.CheckPageLoading(), 0u);
    EXPECT_TRUE(observer_.downloads.empty());
    app.Stop();
  }
}

TEST_F(PageLoadingTest, EachMissingPageIsAskedForThreeTimesInPageOrder) {
  CDCApp& app = StartWithPages({1, 2, 3});
  EXPECT_EQ(app.CheckPageLoading(), 0u);
  for (int answer = 0; answer < 3; ++answer) EXPECT_EQ(FailLatestDownload(app), 0u);
  // The check asks for page 1. The first two failures each ask for it again, and the third uses up
  // its attempts and moves on to page 2: one check and three answers make four downloads.
  EXPECT_EQ(DownloadedPages(), (Pages{1, 1, 1, 2}));
  // Failed attempts stay in the table, one record each, which is how three of them can be counted
  // here.
  EXPECT_EQ(app.DownloadTable().at(1).size(), 3u);
}

TEST_F(PageLoadingTest, TheDownloadRecordCarriesTheDocumentAndThePackage) {
  CDCApp& app = StartWithPages({1});
  SetRemoteAttribute59("attr");
  EXPECT_EQ(app.StartPackageDownload(1, "ref1", false), 0u);
  ASSERT_EQ(observer_.downloads.size(), 1u);
  const RecordingObserver::Download& sent = observer_.downloads[0];
  // The request id ties three places together: the download the host was sent, this record in the
  // application's table and the clock's list of requests.
  const CDCApp::PageDownloadRecord& kept = app.DownloadTable().at(1).at(0);
  EXPECT_EQ(sent.request_id, kept.request_id);
  EXPECT_EQ(sent.doc_id, "doc-1");
  EXPECT_EQ(sent.page_id, 1u);
  EXPECT_EQ(sent.package_ref, "ref1");
  EXPECT_EQ(sent.dcs_token, app.DcsToken());
  EXPECT_EQ(sent.attribute59, "attr");
  EXPECT_EQ(observer_.events.back().data, 0u);
  EXPECT_NE(app.Clock()->FindRequest(kept.request_id), nullptr);
}

TEST_F(PageLoadingTest, TheExpectedPageIsAskedForFirst) {
  CDCApp& app = StartWithPages({1, 2, 3});
  EXPECT_EQ(app.ExpectPage(3), 0u);
  EXPECT_EQ(app.CheckPageLoading(), 0u);
  // One check sends one request. Page 3 goes ahead of 1 and 2 although it is last in the page
  // order.
  EXPECT_EQ(DownloadedPages(), Pages{3});
}

TEST_F(PageLoadingTest, APendingPageIsNotAskedForAgain) {
  CDCApp& app = StartWithPages({1});
  EXPECT_EQ(app.StartPackageDownload(1, "ref1", false), 0u);
  // Passing true normally makes the download the clock's current step. With page 1 already
  // pending, the call still answers 0 but sends nothing and leaves no loading step current.
  EXPECT_EQ(app.StartPackageDownload(1, "ref1", true), 0u);
  EXPECT_EQ(DownloadedPages(), Pages{1});
  EXPECT_EQ(CurrentKind(app), 0u);
}

TEST_F(PageLoadingTest, NothingLeftWhileDownloadingWithNoPageLoadedReports124005Once) {
  CDCApp& app = StartWithPages({1});
  EXPECT_EQ(app.StartPackageDownload(1, "ref1", true), 0u);
  EXPECT_EQ(CurrentKind(app), 4u);
  // The first two failures bring the second and third attempts. The third finds no attempt left
  // and no other page to ask for, so the loading ends.
  for (int answer = 0; answer < 3; ++answer) FailLatestDownload(app);
  EXPECT_EQ(DownloadedPages(), (Pages{1, 1, 1}));
  EXPECT_EQ(app.Clock()->Current(), nullptr);
  // Comparing the whole list also shows that the status came once and that no other accompanied
  // it.
  EXPECT_EQ(observer_.statuses, std::vector<uint32_t>{124005});
}

TEST_F(PageLoadingTest, ADownloadTimingOutWhileCurrentReports124006Once) {
  CDCApp& app = StartWithPages({1});
  EXPECT_EQ(app.StartPackageDownload(1, "ref1", true), 0u);
  // Stops one tick before the limit; the next tick brings the elapsed time to exactly 30,000 ms,
  // which already counts as timed out.
  advance(30'000 - CWbAppClock::kTickMs);
  EXPECT_TRUE(observer_.statuses.empty());
  advance(CWbAppClock::kTickMs);
  EXPECT_EQ(observer_.statuses, std::vector<uint32_t>{124006});
  EXPECT_EQ(app.Clock()->Current(), nullptr);
  EXPECT_EQ(app.Clock()->RequestCount(), 0u);
}

TEST_F(PageLoadingTest, ADownloadTimingOutBesideAnotherStepReportsNothing) {
  CDCApp& app = StartWithPages({1});
  // With false the download runs beside the current step instead of becoming it. Its time-out then
  // removes the request without a status for the host.
  EXPECT_EQ(app.StartPackageDownload(1, "ref1", false), 0u);
  advance(30'000);
  EXPECT_TRUE(observer_.statuses.empty());
  EXPECT_EQ(app.Clock()->RequestCount(), 0u);
}

TEST_F(PageLoadingTest, TheDownloadsTimeOutAfter30000MsAlsoAcrossTheClocksWrap) {
  struct Case {
    uint32_t start;
    uint32_t now;
    bool due;
  };
  // The last two cases start 1,000 ms before 1,048,576,000, where the clock begins again at zero.
  // At 28,999 the elapsed time is 1,000 + 28,999 = 29,999 ms, not yet due; at 29,000 it is 30,000
  // and due. A plain now - start would get these wrong.
  for (const Case& c : {Case{0, 29'999, false}, Case{0, 30'000, true},
                        Case{1'048'575'000, 28'999, false}, Case{1'048'575'000, 29'000, true}}) {
    SCOPED_TRACE(std::to_string(c.start) + " at " + std::to_string(c.now));
    // The due time depends on the start and the given time alone, so no application is passed.
    CWbPackageDownloadingTransaction download(nullptr, "doc", 1, "ref1", c.start);
    EXPECT_EQ(download.IsDueAt(c.now), c.due);
  }
}

TEST_F(PageLoadingTest, SwitchingWithAPageShownReportsTheEndAndPokesTheBridgeOnly) {
  CDCApp& app = StartWithPages({7});
  ShowPage(7);
  const size_t requests = app.Clock()->RequestCount();
  // The answer also carries the user client's subscription, which needs a joined document.
  app.SwitchPage(7, false);
  EXPECT_EQ(observer_.statuses, std::vector<uint32_t>{0});
  // The view ends its loading (operation 6), then the application's own calls; no controller
  // observer gives a flag.
  EXPECT_EQ(MainOps(), (Ops{{6, {0, 0}}, {9, {}}, {3, {1}}, {3, {2}}, {3, {3}}}));
  // Page 7 is already the active one, so no request to go to it is left with the clock.
  EXPECT_EQ(app.Clock()->RequestCount(), requests);
}

TEST_F(PageLoadingTest, SwitchingWithNoPageShownGoesToThePageAtTheNextTick) {
  CDCApp& app = StartWithPages({7});
  {
    const wbsdk::ScopedWBSdkContext scope = SdkScope();
    ASSERT_EQ(DataDoc()->CreateAndAddPageWithID(7), 0u);  // held, not shown
  }
  ASSERT_EQ(parts_.doc->GetActivePageID(), kDCNoElementId);
  // This flag becomes the argument of operation 5, the last call expected below; without an
  // observer that call is missing, as in the test before.
  controller_observer_.attr62 = true;
  parts_.view->Controller().SetObserver(&controller_observer_);
  app.SwitchPage(7, false);
  EXPECT_EQ(MainOps(), (Ops{{6, {0, 0}}, {9, {}}, {3, {1}}, {3, {2}}, {3, {3}}, {5, {1}}}));
  // SwitchPage only schedules the change: the page becomes active when the clock ticks, not within
  // the call.
  EXPECT_EQ(parts_.doc->GetActivePageID(), kDCNoElementId);
  advance(CWbAppClock::kTickMs);
  EXPECT_EQ(parts_.doc->GetActivePageID(), 7u);
  EXPECT_EQ(app.SwitchPage(CDCApp::kNoPage, false), 1u);
}

TEST_F(PageLoadingTest, TheReportListsThePagesInPageOrder) {
  CDCApp& app = StartWithPages({1, 2, 3});
  // Replaces the table from StartWithPages, so that page 3 has no entry at all.
  SetRemotePackageTable({{1, "a"}, {2, "b"}});
  MarkPagesLoaded({2});
  SetRemoteAttribute59("attr");
  app.ReportLoadingResult(0);
  ASSERT_EQ(observer_.reports.size(), 1u);
  const RecordingObserver::LoadingReport& report = observer_.reports[0];
  EXPECT_EQ(report.code, 0u);
  EXPECT_EQ(report.doc_id, "doc-1");
  EXPECT_EQ(report.attribute59, "attr");
  using Page = RecordingObserver::LoadedPage;
  // Each entry is page id, state and package reference. Page 2, marked loaded, has state 1, the
  // others 3; page 3 is listed although the table lacks it.
  EXPECT_EQ(report.pages, (std::vector<Page>{{1, 3, "a"}, {2, 1, "b"}, {3, 3, ""}}));
  EXPECT_EQ(MainOps(), (Ops{{6, {0, 0}}}));  // the view ends its loading
}

// The report lists the document's pages as they stand, not the order first received: a page the
// local user added since is there, loaded.
TEST_F(PageLoadingTest, TheReportListsPagesAddedAfterTheFirstOrder) {
  CDCApp& app = StartWithPages({1, 2});
  {
    const wbsdk::ScopedWBSdkContext scope = SdkScope();
    ASSERT_EQ(DataDoc()->CreateAndAddPageWithID(4), 0u);
  }
  // The received order does not take in page 4, so a report built from it would miss that page.
  EXPECT_EQ(parts_.doc->PageOrder(), (std::vector<uint64_t>{1, 2}));
  app.ReportLoadingResult(0);
  ASSERT_EQ(observer_.reports.size(), 1u);
  using Page = RecordingObserver::LoadedPage;
  EXPECT_EQ(observer_.reports[0].pages,
            (std::vector<Page>{{1, 3, "ref1"}, {2, 3, "ref2"}, {4, 1, ""}}));
}

TEST_F(PageLoadingTest, AnArrivingPageEndsTheWaitOrWaitsForTheExpectedOne) {
  CDCApp& app = StartWithPages({1, 2});
  EXPECT_EQ(app.OnPageArrived(1), 0u);  // no loading under way
  EXPECT_TRUE(observer_.statuses.empty());
  EXPECT_EQ(app.ExpectPage(2), 0u);
  EXPECT_EQ(app.StartPackageDownload(2, "ref2", true), 0u);
  EXPECT_EQ(app.OnPageArrived(1), 0u);  // page 2 still downloading
  // The kind went from 4, the download, to 5: page 1 has arrived but page 2 is the expected one,
  // so the loading goes on as a wait.
  EXPECT_EQ(CurrentKind(app), 5u);
  EXPECT_EQ(app.ExpectOneOfPages({}), 1u);
  // kNoPage in the list is passed over and page 1 is taken, while an empty list, or kNoPage given
  // alone to ExpectPage, is refused.
  EXPECT_EQ(app.ExpectOneOfPages({CDCApp::kNoPage, 1}), 0u);
  EXPECT_EQ(app.ExpectedPage(), 1u);
  EXPECT_EQ(app.ExpectPage(CDCApp::kNoPage), 1u);
}

}  // namespace
}  // namespace dc_app_test
