// Two engines in a shared-screen meeting whose PDUs are relayed as the reference host relays them:
// an attendee draws at once, before the presenter's answer to its draw request (with the page
// list) has arrived, so its first object names the attendee's own first page.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_objs.h"
#include "anno/doc/anno_page.h"
#include "anno/doc/anno_viewer_doc.h"
#include "engine/anno_app.h"
#include "engine/anno_base_impl.h"
#include "engine/anno_buf.h"
#include "tests/engine/meeting_fixture.h"

namespace anno_test {
namespace {

class FirstObjectBeforeThePagesTest : public MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    JoinAttendee(&attendee_sink_);  // its draw request waits for the next tick
    StartPresenter(&presenter_sink_);
  }
  void TearDown() override {
    EndMeeting();
    MeetingTest::TearDown();
  }

  // Ticks and relays both ways until nothing has travelled for twenty rounds.
  void RunMeeting() {
    for (int quiet = 0; quiet < 20;) {
      advance(kMeetingTickMs);
      pump();
      const std::vector<std::vector<uint8_t>> to_presenter = SentBytes(attendee_sink_);
      const std::vector<std::vector<uint8_t>> to_attendee = SentBytes(presenter_sink_);
      attendee_sink_.clear();
      presenter_sink_.clear();
      Deliver(*presenter_.base, to_presenter);
      Deliver(*attendee_.base, to_attendee);
      quiet = to_presenter.empty() && to_attendee.empty() ? quiet + 1 : 0;
    }
  }

  // The attendee draws a stroke across its canvas; the new object's id.
  uint32_t DrawOnTheAttendee(int row) {
    EXPECT_EQ(port::test::drag_along(AttendeeStrokePath(row)), port::ui::kInputDelivered);
    uint32_t id = 0;
    Page(Attendee())->Objects()->ForEachMember([&](CAnnoObj& member) { id = member.GetObjId(); });
    return id;
  }

  static CAnnoApp& AppOf(const MeetingEngine& one) {
    auto* base = dynamic_cast<CAnnoBaseImpl*>(one.base);
    auto* app = base != nullptr ? dynamic_cast<CAnnoApp*>(base->ActiveApp()) : nullptr;
    EXPECT_NE(app, nullptr);
    return *app;
  }
  CAnnoApp& Presenter() const { return AppOf(presenter_); }
  CAnnoApp& Attendee() const { return AppOf(attendee_); }
  static CAnnoPage* Page(const CAnnoApp& app) { return app.Document()->CurrentPage(); }
  static CAnnoObj* OnPage(const CAnnoApp& app, uint32_t id) {
    return Page(app)->Objects()->FindObj(kMeetingAttendeeId, id);
  }
  static std::vector<uint8_t> SerialisedPage(const CAnnoApp& app) {
    CAnnoBuf buf;
    Page(app)->Objects()->Serialize(buf);
    return {buf.Data(), buf.Data() + buf.Length()};
  }

  // Whether the attendee still waits for the presenter to acknowledge the object: its own copy,
  // drawn on its canvas until then.
  bool AwaitsAcknowledgement(uint32_t id) const {
    CAnnoObj* copy =
        Attendee().ViewerDocument()->CurrentPage()->Objects()->FindObj(kMeetingAttendeeId, id);
    EXPECT_NE(copy, nullptr);
    return copy != nullptr && (copy->StateFlags() & CAnnoObj::kStateAcknowledged) == 0;
  }

  port::test::FakeHostSink attendee_sink_;
  port::test::FakeHostSink presenter_sink_;
};

TEST_F(FirstObjectBeforeThePagesTest, ReachesThePresenterIsAcknowledgedAndStaysWithItsAuthor) {
  ASSERT_NE(Attendee().Document()->CurrentPageId(), Presenter().Document()->CurrentPageId());
  const uint32_t first = DrawOnTheAttendee(40);
  ASSERT_NE(OnPage(Attendee(), first), nullptr);
  EXPECT_TRUE(AwaitsAcknowledgement(first));

  RunMeeting();
  EXPECT_NE(OnPage(Presenter(), first), nullptr) << logs().text();
  EXPECT_FALSE(AwaitsAcknowledgement(first));
  // The attendee stands on the presenter's page now, its stroke with it.
  EXPECT_EQ(Attendee().Document()->CurrentPageId(), Presenter().Document()->CurrentPageId());
  EXPECT_NE(OnPage(Attendee(), first), nullptr);
  EXPECT_EQ(SerialisedPage(Attendee()), SerialisedPage(Presenter()));

  const uint32_t second = DrawOnTheAttendee(90);
  ASSERT_NE(second, first);
  RunMeeting();
  EXPECT_NE(OnPage(Presenter(), second), nullptr);
  EXPECT_FALSE(AwaitsAcknowledgement(second));
  EXPECT_EQ(Page(Presenter())->Objects()->LiveCount(), 2u);
  EXPECT_EQ(SerialisedPage(Attendee()), SerialisedPage(Presenter()));

  // The first stroke's undo step went with it: undone by its author, it goes everywhere.
  ASSERT_EQ(attendee_.base->Undo(), 0u);
  ASSERT_EQ(attendee_.base->Undo(), 0u);
  RunMeeting();
  EXPECT_EQ(Page(Attendee())->Objects()->LiveCount(), 0u);
  EXPECT_EQ(Page(Presenter())->Objects()->LiveCount(), 0u);
}

}  // namespace
}  // namespace anno_test
