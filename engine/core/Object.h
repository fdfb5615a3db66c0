#pragma once
// Base of everything a scene owns, and the weak handle that reads as empty once its
// target has been destroyed.
#include <cstdint>
#include <memory>
#include <string>

namespace kemudi {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Creation order across the whole runtime; also a stable identity for dumps.
    std::uint64_t InstanceId() const { return instanceId_; }
    // True once Destroy was requested (the object still lives until the end of the frame).
    bool DestroyRequested() const { return destroyRequested_; }

protected:
    template <class T> friend class Ref;
    friend class Runtime;
    std::weak_ptr<const char> Token() const { return token_; }
    void Invalidate() { token_.reset(); }

    std::shared_ptr<const char> token_;
    std::uint64_t instanceId_;
    bool destroyRequested_ = false;
};

// A weak reference to an object or component. Never dangles: after the target is
// destroyed it reads as null.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) token_ = static_cast<const Object*>(p)->Token();
    }
    Ref(T& p) : Ref(&p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.Get()) {
        if (ptr_) token_ = static_cast<const Object*>(ptr_)->Token();
    }

    T* Get() const { return token_.expired() ? nullptr : ptr_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() {
        ptr_ = nullptr;
        token_.reset();
    }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<const char> token_;
};

}  // namespace kemudi
