// The application's asynchronous host requests: a transaction that keeps a request's parameters
// while the host answers, and delivers a time-out result when no answer came in time; and the
// follow-mode step that ends leading or following at the next tick.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "anno/anno_engine.h"
#include "engine/anno_transaction.h"

class CDCApp;

// An entry of the lists of request kinds 2, 4 and 5, copied out of the request record.
struct DCAsyncRequestItem {
  std::string text1;
  std::string text2;
  std::string text3;
  uint64_t value = 0;
  std::string text4;
  bool operator==(const DCAsyncRequestItem&) const = default;
};
using DCAsyncRequestItems = std::vector<DCAsyncRequestItem>;

// The host's kinds of asynchronous request (7 and 8 are not made).
enum DCAsyncRequestKind : uint32_t {
  kDCAsyncKeyRequest = 1,
  kDCAsyncListRequest = 2,
  kDCAsyncUserRequest = 3,
  kDCAsyncSecondListRequest = 4,
  kDCAsyncThirdListRequest = 5,
  kDCAsyncPairRequest = 6,
  kDCAsyncTextListRequest = 9,
  kDCAsyncPlainRequest = 10,
  kDCAsyncAllRostersRequest = 11,
};

// The host's text as a string; empty when its bytes are missing.
std::string DCAsyncText(const tagAnnoText& text);
// The string as the host's text, pointing into it (the string must outlive the text).
tagAnnoText DCHostText(const std::string& text);
// The items in the host's layout, their texts pointing into items (which must outlive them).
std::vector<tagAnnoRequestItem> DCHostRequestItems(const DCAsyncRequestItems& items);
std::wstring DCAsyncWideText(const tagAnnoWideText& text);

class CWbAsyncRequestTransaction : public CAnnoTransaction {
 public:
  // How long a request waits for the host's answer; a time-out result carries this code.
  static constexpr uint32_t kTimeoutMs = 30000;
  static constexpr uint32_t kTimedOutCode = 2;

  // Each kind's parameters, starting with the record's first word as it was before the request
  // id replaced it.
  struct KeyBlock {
    uint32_t word = 0;
    std::string key;
    std::string text;
  };
  struct ListBlock {
    uint32_t word = 0;
    std::string text;
    DCAsyncRequestItems list;
  };
  struct TextBlock {
    uint32_t word = 0;
    std::string text;
  };
  struct PairBlock {
    uint32_t word = 0;
    std::string text;
    uint32_t value_a = 0;
    uint32_t value_b = 0;
  };
  struct WideTextBlock {
    uint32_t word = 0;
    std::string text;
    std::wstring wide_text;
  };
  struct RosterBlock {
    uint32_t word = 0;
    std::string text;
    std::string unused;  // kept for the block's shape; nothing fills it
  };

  // owner not owned, outlives the transaction (the clock's counts go before the application).
  // Stamped now on the millisecond clock.
  CWbAsyncRequestTransaction(CDCApp* owner, uint32_t timeout_ms);

  // 0 while unset.
  uint32_t RequestKind() const { return request_kind_; }
  CDCApp* Owner() const { return owner_; }

  // Copies the record's fields into the block of kinds 2, 3, 4, 5, 6, 9 and 10, then sets the
  // kind; a null record or another kind stores nothing and leaves the kind as it was.
  void SetRequestData(uint32_t kind, const void* record);
  // The kinds whose blocks the request's maker fills itself: 1 (a key lookup) and 11 (all
  // rosters, word and text). Null stores nothing.
  void SetKeyRequest(const tagAnnoKeyRequest* record);
  void SetAllRostersRequest(const tagAnnoTextRequest* record);

  const KeyBlock& Key() const { return key_; }
  const ListBlock& List(uint32_t kind) const;
  const TextBlock& User() const { return user_; }
  const PairBlock& Pair() const { return pair_; }
  const TextBlock& TextList() const { return text_list_; }
  const WideTextBlock& WideText() const { return wide_text_; }
  const RosterBlock& AllRosters() const { return all_rosters_; }

  // Due once the time-out has passed since the start stamp, across the clock's wrap.
  bool IsDue() override { return IntervalElapsed(); }
  bool IsDueAt(uint32_t now_ms) override { return IntervalElapsedAt(now_ms); }
  // No answer came in time: the kind's time-out result (see dc_app_async_requests.cpp). 1 when
  // the kind delivers to the view and there is none.
  uint32_t Execute() override;
  void Destroy() override { delete this; }

 protected:
  // Without an owner (a time-out then delivers nothing), for the clock's own tests.
  explicit CWbAsyncRequestTransaction(uint32_t timeout_ms = kTimeoutMs)
      : CAnnoTransaction(timeout_ms) {}
  ~CWbAsyncRequestTransaction() override = default;

 private:
  CDCApp* owner_ = nullptr;  // not owned
  uint32_t request_kind_ = 0;
  KeyBlock key_;
  ListBlock list_;
  TextBlock user_;
  ListBlock second_list_;
  ListBlock third_list_;
  PairBlock pair_;
  TextBlock text_list_;
  WideTextBlock wide_text_;
  RosterBlock all_rosters_;
};

// Ends the local user's leading (mode 1) or following (mode 0) at the next tick.
class CWbExitFollowModeTransaction final : public CAnnoTransaction {
 public:
  static constexpr uint32_t kStopFollowing = 0;
  static constexpr uint32_t kStopLeading = 1;

  // owner not owned, outlives the transaction.
  CWbExitFollowModeTransaction(CDCApp* owner, uint32_t mode);

  uint32_t Mode() const { return mode_; }

  bool IsDue() override { return true; }
  bool IsDueAt(uint32_t) override { return true; }
  // Mode 1: the user client ends the session and the view stops leading; mode 0: the user client
  // drops the session subscription and the view leaves follow mode. 1 without SDK client, user
  // client or view; other modes 0.
  uint32_t Execute() override;
  void Destroy() override { delete this; }

 private:
  ~CWbExitFollowModeTransaction() override = default;

  CDCApp* owner_;  // not owned
  uint32_t mode_;
};
