// Remote-pointer arrows in a participant's engine: received AddArrow and ChangeArrow PDUs make
// and move the sender's arrow through the document's own arrow factory, the local view's arrows
// come from the same factory, and local and received arrows are numbered by one counter.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "anno/doc/anno_obj_arrow.h"
#include "anno/doc/anno_obj_factory.h"
#include "anno/view/anno_pdu_classes.h"
#include "anno/view/anno_pdu_factory.h"
#include "anno/view/anno_remote_view_impl.h"
#include "tests/anno/doc/anno_obj_test_support.h"
#include "tests/anno/view/anno_local_view_fixture.h"

namespace anno_view_test {
namespace {

using anno_test::Bytes;
using anno_test::Serialized;
using anno_test::StreamBytes;

constexpr uint32_t kSender = 0x00034800;
const uint32_t kSentId = AnnoObjIdWithAuthor(0x77, kSender);  // as the sender numbers it

class RemoteArrowTest : public LocalViewTest {
 protected:
  // Another participant's arrow with its tip at (x, y), as its remote view would send it.
  static CAnnoRefPtr<CAnnoObjArrow> SentArrow(int32_t x, int32_t y, const std::wstring& name) {
    CAnnoArrowFactory plain(kSender, 1, 0);
    CAnnoRefPtr<CAnnoObj> made = CreateAnnoObjFromDesc(plain, nullptr);
    auto arrow = CAnnoRefPtr<CAnnoObjArrow>::AddRef(dynamic_cast<CAnnoObjArrow*>(made.Get()));
    EXPECT_TRUE(arrow);
    if (!arrow) return arrow;
    arrow->SetObjId(kSentId);
    tagAnnoArrowRecord record;
    record.tip = {x, y};
    record.width = 40;
    record.height = 30;
    record.color = 0x0000FF;
    record.alpha = 255;
    record.name = name;
    arrow->SetArrow(record);
    return arrow;
  }

  Bytes Wire(AnnoDocEventKind kind, CAnnoObj& arrow) {
    tagAnnoDocEvent event;
    event.user_id = kSender;
    event.doc_id = document_->GetDocId();
    event.page_id = document_->CurrentPageId();
    event.object = &arrow;
    std::unique_ptr<CAnnoPdu> pdu = CAnnoPduFactory::CreateForEvent(kind, event);
    EXPECT_NE(pdu, nullptr);
    return pdu != nullptr ? StreamBytes(pdu->Encoding()) : Bytes{};
  }

  // The bytes reach the presenter's remote view and its receiver applies them at its next tick.
  void Deliver(const Bytes& bytes) {
    ASSERT_EQ(remote_->OnRecvData(bytes.data(), static_cast<uint32_t>(bytes.size())), 0u);
    advance(CAnnoRemoteViewImpl::kTickMs);
  }

  CAnnoObjArrow* SendersArrow() {
    return dynamic_cast<CAnnoObjArrow*>(document_->ArrowFactory().FindArrow(kSender));
  }

  static uint32_t Serial(const CAnnoObj& object) { return object.GetObjId() & kAnnoObjSerialMask; }
};

TEST_F(RemoteArrowTest, AReceivedAddArrowMakesTheArrowAndChangeArrowMovesIt) {
  Build({.mode = 1});
  CAnnoRefPtr<CAnnoObjArrow> sent = SentArrow(100, 50, L"Al");
  Deliver(Wire(AnnoDocEventKind::kAddArrow, *sent));
  CAnnoObjArrow* arrow = SendersArrow();
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->GetObjId(), kSentId);
  EXPECT_TRUE(arrow->IsShown());
  EXPECT_EQ(arrow->Record().name, L"Al");
  EXPECT_EQ(document_->CurrentPage()->Arrows()->EntryCount(), 1u);
  // Serialised, made, read and serialised again: the same bytes.
  EXPECT_EQ(Serialized(*arrow), Serialized(*sent));

  CAnnoRefPtr<CAnnoObjArrow> moved = SentArrow(300, 200, L"Alma");
  Deliver(Wire(AnnoDocEventKind::kChangeArrow, *moved));
  EXPECT_EQ(SendersArrow(), arrow) << "the sender keeps one arrow";
  EXPECT_EQ(arrow->Record().tip.x, 300);
  EXPECT_EQ(arrow->Record().tip.y, 200);
  EXPECT_EQ(arrow->Record().name, L"Alma");
  const tagAnnoRect label = arrow->LabelRect();
  EXPECT_EQ(label.left, 218);
  EXPECT_EQ(label.top, 192);
  EXPECT_EQ(label.right, 284);
  EXPECT_EQ(label.bottom, 208);
  EXPECT_EQ(Serialized(*arrow), Serialized(*moved));
  EXPECT_EQ(document_->ArrowFactory().Count(), 1u);
}

TEST_F(RemoteArrowTest, AReceivedArrowIsDrawnIntoTheMainLayer) {
  BuildWithCanvas({.mode = 1});  // arrow events redraw the view
  CAnnoRefPtr<CAnnoObjArrow> sent = SentArrow(60, 24, L"");  // shaft y 16 to 32 from x -22
  CAnnoLayer* main = Layer(CAnnoLocalViewImpl::kMainLayer);
  EXPECT_FALSE(Painted(main, 10, 24)) << "nothing before the arrow arrives";
  Deliver(Wire(AnnoDocEventKind::kAddArrow, *sent));
  advance(CAnnoLocalViewImpl::kRefreshMergePeriodMs);
  EXPECT_TRUE(Painted(main, 55, 24));   // in the head
  EXPECT_TRUE(Painted(main, 10, 24));   // in the shaft
  EXPECT_FALSE(Painted(main, 10, 10));  // above the shaft
}

TEST_F(RemoteArrowTest, ABrokenArrowNameRefusesThePduAndMakesNoArrow) {
  Build({.mode = 1});
  CAnnoRefPtr<CAnnoObjArrow> sent = SentArrow(100, 50, std::wstring(2000, L'x'));
  Deliver(Wire(AnnoDocEventKind::kAddArrow, *sent));
  EXPECT_EQ(SendersArrow(), nullptr);
  EXPECT_EQ(document_->ArrowFactory().Count(), 0u);
  EXPECT_EQ(document_->CurrentPage()->Arrows()->EntryCount(), 0u);
}

// Mode 0 shows arrows in windows of their own unless the flags ask for plain ones; the engine has
// no window arrow, so no arrow is made for a sender there.
TEST(ArrowFactoryTest, TheModeAndTheFlagsChooseTheArrow) {
  struct tagCase {
    uint32_t mode;
    uint32_t flags;
    bool made;
  };
  const tagCase cases[] = {
      {1, 0, true},  {2, 0, true},  {0, CAnnoArrowFactory::kArrowFlagPlain, true},
      {0, 0, false}, {3, 0, false}, {0xFFFFFFFF, CAnnoArrowFactory::kArrowFlagPlain, false},
  };
  for (const tagCase& test : cases) {
    CAnnoArrowFactory factory(0x1C00, test.mode, test.flags);
    CAnnoRefPtr<CAnnoObj> arrow = CreateAnnoObjFromDesc(factory, nullptr);
    EXPECT_EQ(static_cast<bool>(arrow), test.made) << test.mode << " " << test.flags;
    if (!arrow) continue;
    EXPECT_EQ(arrow->Kind(), AnnoObjKind::kArrow);
    EXPECT_NE(dynamic_cast<CAnnoObjArrow*>(arrow.Get()), nullptr);
    EXPECT_EQ(arrow->RefCount(), 1u);
  }
}

TEST_F(RemoteArrowTest, TheLocalViewsArrowIsTheFactorysArrow) {
  Build({.mode = 1});
  CAnnoRefPtr<CAnnoObj> arrow = View().CreateObj(7);
  ASSERT_TRUE(arrow);
  EXPECT_NE(dynamic_cast<CAnnoObjArrow*>(arrow.Get()), nullptr);
  EXPECT_EQ(document_->ArrowFactory().FindArrow(0x1C00), arrow.Get());
  EXPECT_EQ(View().CreateObj(6), arrow);
}

TEST_F(RemoteArrowTest, LocalAndReceivedArrowsAreNumberedByTheObjectCounter) {
  Build({.mode = 1});
  CAnnoRefPtr<CAnnoObj> before = View().CreateObj(static_cast<uint32_t>(AnnoObjKind::kPen));
  CAnnoRefPtr<CAnnoObj> local_arrow = View().CreateObj(6);
  CAnnoRefPtr<CAnnoObj> between = View().CreateObj(static_cast<uint32_t>(AnnoObjKind::kPen));
  ASSERT_TRUE(before && local_arrow && between);
  EXPECT_EQ(Serial(*local_arrow), Serial(*before) + 1);
  EXPECT_EQ(Serial(*between), Serial(*before) + 2);

  // The sender's first arrow takes the next number too (its own id then comes from the wire).
  CAnnoRefPtr<CAnnoObjArrow> sent = SentArrow(10, 10, L"B");
  Deliver(Wire(AnnoDocEventKind::kAddArrow, *sent));
  ASSERT_NE(SendersArrow(), nullptr);
  CAnnoRefPtr<CAnnoObj> after = View().CreateObj(static_cast<uint32_t>(AnnoObjKind::kPen));
  ASSERT_TRUE(after);
  EXPECT_EQ(Serial(*after), Serial(*before) + 4);
}

}  // namespace
}  // namespace anno_view_test
