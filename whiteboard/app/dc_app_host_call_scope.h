// Counts the application's calls into the host while they last: a stop asked from inside one
// waits for them to return before the parts below on the stack go.
#pragma once

class CHostCallScope {
 public:
  explicit CHostCallScope(int& depth) : depth_(depth) { ++depth_; }
  ~CHostCallScope() { --depth_; }
  CHostCallScope(const CHostCallScope&) = delete;
  CHostCallScope& operator=(const CHostCallScope&) = delete;

 private:
  int& depth_;
};
