// A participant's document receiving objects: the AddObj PDU a sender's view makes for an object,
// and the object that PDU carries once this document's remote view has decoded it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_pdu_data.h"
#include "engine/anno_ref_ptr.h"
#include "port/test/port_test.h"
#include "tests/anno/view/anno_pdu_test_support.h"

namespace anno_test {

class ReceivedObjTest : public port::test::PortTest {
 protected:
  static constexpr uint32_t kLocalUser = 0x00010000;
  static constexpr uint32_t kSender = 0x00020400;

  void SetUp() override {
    PortTest::SetUp();
    owner_.document = &doc_;
    ASSERT_EQ(doc_.Init(), 0u);
  }

  // The bytes the sender's view sends when it adds object to this document's current page;
  // empty when no PDU could be made.
  Bytes SentAddObj(CAnnoObj& object) {
    object.SetOwner(kSender, 0, doc_.CurrentPageId());
    tagAnnoDocEvent event;
    event.user_id = kSender;
    event.page_id = doc_.CurrentPageId();
    event.object = &object;
    std::unique_ptr<CAnnoPdu> pdu = CAnnoPduFactory::CreateForEvent(AnnoDocEventKind::kAddObj,
                                                                    event);
    return pdu ? EncodingOf(*pdu) : Bytes{};
  }

  // The object of the received bytes; null when they are not a PDU that decodes.
  CAnnoRefPtr<CAnnoObj> ReceivedObject(const Bytes& bytes) {
    std::unique_ptr<CAnnoPdu> received = Receive(bytes, &owner_);
    if (!received) return nullptr;
    tagAnnoPduData data;
    received->FillPduData(data);
    return data.object;
  }

  CAnnoDoc doc_{kLocalUser, 0, 1, 0};
  CPduOwnerView owner_;
};

}  // namespace anno_test
