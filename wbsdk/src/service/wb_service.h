// The service component of an SDK client: a placeholder for the web side of the whiteboard
// service. It holds a web wrapper and an observer it never calls, and two attachments that
// nothing creates.
#pragma once

#include <cstdint>
#include <memory>

namespace wbsdk::service {

// The host's web transport; the SDK never calls it.
class IWBService_WebWrapper {
 public:
  virtual ~IWBService_WebWrapper() = default;
  virtual uint32_t OnWebRequest() { return 0; }
};

// Service news for the host; the SDK never reports any.
class IWBServiceObserver {
 public:
  virtual ~IWBServiceObserver() = default;
};

class IWBWebSink {
 public:
  virtual ~IWBWebSink() = default;
  virtual void OnRecvWebMessage() = 0;
};

// What the service would attach to a client; nothing makes one.
class IWBServiceAttachment {
 public:
  virtual ~IWBServiceAttachment() = default;
};

class IWBService : public IWBWebSink {
 public:
  virtual IWBServiceAttachment* GetFirstAttachment() = 0;
  virtual IWBServiceAttachment* GetSecondAttachment() = 0;
  virtual void SetWebWrapper(IWBService_WebWrapper* wrapper) = 0;
  virtual void SetServiceObserver(IWBServiceObserver* observer) = 0;
};

class CWBService final : public IWBService {
 public:
  void OnRecvWebMessage() override {}
  IWBServiceAttachment* GetFirstAttachment() override { return first_.get(); }
  IWBServiceAttachment* GetSecondAttachment() override { return second_.get(); }
  void SetWebWrapper(IWBService_WebWrapper* wrapper) override { wrapper_ = wrapper; }
  void SetServiceObserver(IWBServiceObserver* observer) override { observer_ = observer; }

 private:
  IWBService_WebWrapper* wrapper_ = nullptr;  // not owned, never called
  IWBServiceObserver* observer_ = nullptr;    // not owned, never called
  std::unique_ptr<IWBServiceAttachment> first_;
  std::unique_ptr<IWBServiceAttachment> second_;
};

inline std::unique_ptr<CWBService> CreateWBService() { return std::make_unique<CWBService>(); }
inline void ReleaseWBService(std::unique_ptr<CWBService> service) { service.reset(); }

}  // namespace wbsdk::service
