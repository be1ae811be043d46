// CAnnoRefPtr: the owning pointer over the intrusive count of CAnnoRefCount (objects, pages,
// formats). Each pointer that holds an object holds one reference and gives it back on letting go.
#pragma once

#include <cstddef>
#include <utility>

// Objects start at count 0, so the first holder adds the first reference: wrap a new object with
// CAnnoRefPtr<T>::AddRef(new T) or MakeAnnoRef<T>(...). AdoptRef takes over a reference the caller
// already counted (one that LeakRef handed out, for instance) without adding another.
template <typename T>
class CAnnoRefPtr {
 public:
  CAnnoRefPtr() = default;
  CAnnoRefPtr(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): null converts freely

  // Adds one reference to object (which may be null) and holds it.
  [[nodiscard]] static CAnnoRefPtr AddRef(T* object) {
    if (object != nullptr) object->AddRef();
    return CAnnoRefPtr(object);
  }
  // Holds the reference the caller owned on object; the count is not touched.
  [[nodiscard]] static CAnnoRefPtr AdoptRef(T* object) { return CAnnoRefPtr(object); }

  CAnnoRefPtr(const CAnnoRefPtr& other) : object_(other.object_) {
    if (object_ != nullptr) object_->AddRef();
  }
  template <typename U>
  CAnnoRefPtr(const CAnnoRefPtr<U>& other)  // NOLINT(google-explicit-constructor): upcast
      : CAnnoRefPtr(AddRef(other.Get())) {}
  CAnnoRefPtr(CAnnoRefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  template <typename U>
  CAnnoRefPtr(CAnnoRefPtr<U>&& other) noexcept  // NOLINT(google-explicit-constructor): upcast
      : object_(other.LeakRef()) {}

  CAnnoRefPtr& operator=(CAnnoRefPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  ~CAnnoRefPtr() { Reset(); }

  // Gives the reference back (the object is destroyed when it was the last) and holds nothing.
  void Reset() {
    T* object = std::exchange(object_, nullptr);
    if (object != nullptr) object->ReleaseRef();
  }
  // Hands the held reference to the caller, who must release it or AdoptRef it; holds nothing.
  [[nodiscard]] T* LeakRef() { return std::exchange(object_, nullptr); }

  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

  friend bool operator==(const CAnnoRefPtr& a, const CAnnoRefPtr& b) {
    return a.object_ == b.object_;
  }
  friend bool operator==(const CAnnoRefPtr& a, std::nullptr_t) { return a.object_ == nullptr; }

 private:
  explicit CAnnoRefPtr(T* object) : object_(object) {}

  T* object_ = nullptr;
};

// A new T built from args, held with its first reference.
template <typename T, typename... Args>
[[nodiscard]] CAnnoRefPtr<T> MakeAnnoRef(Args&&... args) {
  return CAnnoRefPtr<T>::AddRef(new T(std::forward<Args>(args)...));
}
