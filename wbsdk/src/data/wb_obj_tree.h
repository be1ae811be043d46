// An object with all objects below it, carried as one value: the subtree copy fills one, the
// page adds its objects in one step.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "wbsdk/src/data/wb_obj.h"

namespace wbsdk::data {

class IWBObjTree {
 public:
  virtual ~IWBObjTree() = default;
  virtual uint32_t SetRoot(const std::shared_ptr<IWBObj>& root) = 0;
  virtual uint32_t GetRoot(std::shared_ptr<IWBObj>& root) const = 0;
  virtual uint32_t SetObjs(const std::list<std::shared_ptr<IWBObj>>& objs) = 0;
  virtual uint32_t GetObjs(std::list<std::shared_ptr<IWBObj>>& objs) const = 0;
};

// A plain carrier: it checks neither that the list holds the root's descendants nor that the
// root is not among them.
class CWBObjTree : public IWBObjTree {
 public:
  uint32_t SetRoot(const std::shared_ptr<IWBObj>& root) override {
    root_ = root;
    return 0;
  }
  uint32_t GetRoot(std::shared_ptr<IWBObj>& root) const override {
    root = root_;
    return 0;
  }
  uint32_t SetObjs(const std::list<std::shared_ptr<IWBObj>>& objs) override {
    if (&objs != &objs_) objs_ = objs;
    return 0;
  }
  uint32_t GetObjs(std::list<std::shared_ptr<IWBObj>>& objs) const override {
    if (&objs != &objs_) objs = objs_;
    return 0;
  }

 private:
  std::shared_ptr<IWBObj> root_;
  std::list<std::shared_ptr<IWBObj>> objs_;
};

}  // namespace wbsdk::data
