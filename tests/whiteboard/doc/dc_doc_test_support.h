// A whiteboard document bound to a real SDK client and data model, with the data model's events
// forwarded to the document as the application forwards them, and a view that records every
// document event it is told (with copies of the values the event points at).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/wbsdk/data/wb_test_element.h"
#include "tests/wbsdk/sync/wb_sync_test_support.h"
#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_obj_shape.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/wb_sdk_client.h"
#include "whiteboard/doc/dc_doc.h"

namespace dc_doc_test {

// The view as the document sees it: every event in order.
class RecordingDocObserver final : public CDCDocObserver {
 public:
  struct Event {
    uint32_t code = 0;
    DCDocEventData data;
    // The values of codes 11 (text), 18 (id) and 21 (number), copied while they live.
    std::wstring text;
    std::optional<uint64_t> deleted_id;
    std::optional<uint32_t> number;
  };

  tagAnnoWindow GetViewTransform() override { return view_state; }
  uint32_t OnDocEvent(uint32_t code, const DCDocEventData& data) override {
    Event event{code, data, {}, {}, {}};
    if (data.value != nullptr) {
      if (code == kDCDocEventDocTitle) event.text = *static_cast<const std::wstring*>(data.value);
      if (code == kDCDocEventDeleted) event.deleted_id = *static_cast<const uint64_t*>(data.value);
      if (code == kDCDocEventAttribute74) event.number = *static_cast<const uint32_t*>(data.value);
    }
    events.push_back(std::move(event));
    return answer;
  }
  tagAnnoRectF GetVisiblePageRect() override { return {0, 0, 0, 0}; }
  bool IsLocalUserFlag3Set() override { return local_user_flag3; }

  std::vector<uint32_t> Codes() const {
    std::vector<uint32_t> codes;
    for (const Event& e : events) codes.push_back(e.code);
    return codes;
  }
  size_t Count(uint32_t code) const {
    size_t n = 0;
    for (const Event& e : events) n += e.code == code;
    return n;
  }

  std::vector<Event> events;
  DCViewState view_state;
  bool local_user_flag3 = false;
  uint32_t answer = 0;
};

// The application's document-observer face: data-model events go to the document.
class EventForwarder final : public wbsdk::data::IWBDocObserver {
 public:
  void OnDocumentEvent(const std::shared_ptr<wbsdk::data::CWBData_Event>& event) override {
    if (document != nullptr && forwarding) document->ApplySyncChanges(event);
  }
  void OnDocSizeLimit(uint64_t value) override {
    if (document != nullptr) CDCDoc::NotifyDocSizeLimit(document->Observer(), value >> 20);
  }
  CDCDoc* document = nullptr;
  bool forwarding = true;
};

// A real SDK client and data model (on a fresh current context) whose events are forwarded to
// the document it binds, with the data-model helpers tests build pages and objects with. Mixed
// into a fixture; the fixture owns the document, which goes before the client does.
class DCDocHarness {
 protected:
  DCDocHarness() = default;
  ~DCDocHarness() { forwarder_.document = nullptr; }
  DCDocHarness(const DCDocHarness&) = delete;
  DCDocHarness& operator=(const DCDocHarness&) = delete;

  // Document "doc-1" with one page, active, bound to doc, which from now on is told the data
  // model's events.
  void OpenDocument(CDCDoc& doc) {
    forwarder_.document = &doc;
    wbsdk::data::DocMeta_s meta;
    meta.doc_id = "doc-1";
    std::shared_ptr<wbsdk::data::IWBDoc> data_doc;
    ASSERT_EQ(client_->CreateDocument(meta, data_doc), 0u);
    data_doc_ = std::dynamic_pointer_cast<wbsdk::data::CWBDoc>(data_doc);
    doc.BindSDKDocument(client_.get(), data_doc);
    first_page_ = AddPage();
    data_doc_->SetActivePage(PageId(first_page_));
    data_doc_->CommitOperations();
  }

  wbsdk::data::CWBData& Data() { return *client_->GetWBData(); }
  static uint64_t PageId(const std::shared_ptr<wbsdk::data::CWBPage>& page) { return page->GetID(); }
  static uint64_t ObjId(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
    uint64_t id = 0;
    obj->QueryElement()->GetElementID(id);
    return id;
  }

  // A new page at the end of the document.
  std::shared_ptr<wbsdk::data::CWBPage> AddPage() {
    std::shared_ptr<wbsdk::data::IWBPage> page;
    EXPECT_EQ(data_doc_->CreateAndAddPage(page), 0u);
    return std::dynamic_pointer_cast<wbsdk::data::CWBPage>(page);
  }
  std::shared_ptr<wbsdk::data::CWBPage> ActiveDataPage() {
    std::shared_ptr<wbsdk::data::IWBPage> page;
    data_doc_->GetActivePage(page);
    return std::dynamic_pointer_cast<wbsdk::data::CWBPage>(page);
  }

  // A new object of the type whose box spans the rectangle (page coordinates), not on any page.
  std::shared_ptr<wbsdk::data::IWBObj> MakeObj(uint32_t type, const wbsdk::data::WBObjRect& r) {
    std::shared_ptr<wbsdk::data::IWBObj> obj;
    EXPECT_EQ(Data().CreateWBObj(type, obj), 0u);
    auto* base = dynamic_cast<wbsdk::data::CWBObj*>(obj.get());
    base->UpdateFloatPairAttr(wbsdk::data::WBAttr::kSize, {r.right - r.left, r.bottom - r.top},
                              false);
    base->SetTransformEx({1, 0, 0, 1, (r.left + r.right) / 2, (r.top + r.bottom) / 2}, false);
    if (auto shape = obj->QueryShape()) shape->SetShapeType(1);
    return obj;
  }
  // The same, added to the page (the active page when none is given).
  std::shared_ptr<wbsdk::data::IWBObj> AddObj(uint32_t type, const wbsdk::data::WBObjRect& r,
                                             std::shared_ptr<wbsdk::data::CWBPage> page = nullptr) {
    auto obj = MakeObj(type, r);
    if (!page) page = ActiveDataPage();
    EXPECT_EQ(page->AddObj(obj), 0u);
    return obj;
  }

  wbsdk::WBSdkContext test_context_;  // a fresh current context, never in client mode
  wbsdk::ScopedWBSdkContext scope_{test_context_};
  wbsdk::data::test::CapturingLogger logger_;
  wbsdk::test::RecordingTransport comm_;
  EventForwarder forwarder_;
  struct ClientDeleter {
    void operator()(wbsdk::CWBSDKClient* client) const { wbsdk::DestroyWBSDKClient(client); }
  };
  // Declared before everything that holds data-model objects, so that it goes last.
  std::unique_ptr<wbsdk::CWBSDKClient, ClientDeleter> client_{
      wbsdk::CreateWBSDKClient(&comm_, &forwarder_, nullptr, nullptr, &logger_)};
  wbsdk::ScopedWBSdkContext client_scope_{client_->Context()};
  std::shared_ptr<wbsdk::data::CWBDoc> data_doc_;
  std::shared_ptr<wbsdk::data::CWBPage> first_page_;
};

// Document "doc-1" with one page, active, bound to the document under test.
class DCDocTest : public ::testing::Test, protected DCDocHarness {
 protected:
  DCDocTest() {
    doc_.SetObserver(&view_);
    OpenDocument(doc_);
    view_.events.clear();
  }
  ~DCDocTest() override {
    doc_.SetObserver(nullptr);
    forwarder_.document = nullptr;
  }

  // Held by the fixture, so both go before the harness's client.
  RecordingDocObserver view_;
  CDCDoc doc_{0x12345400};
};

}  // namespace dc_doc_test
