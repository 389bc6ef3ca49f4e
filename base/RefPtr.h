#pragma once
// An owning handle to a CBaseRefCounter object: it gives its reference back
// when it goes, so that every early return of a function that holds a stream
// or an archive releases it.

#include <utility>

template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    // Takes over a reference the caller already holds (the creator's one).
    static RefPtr Adopt(T* object) {
        RefPtr result;
        result.m_object = object;
        return result;
    }
    // Takes a new reference of its own.
    static RefPtr Share(T* object) {
        if (object) object->AddRef();
        return Adopt(object);
    }
    RefPtr(const RefPtr& other) : m_object(other.m_object) {
        if (m_object) m_object->AddRef();
    }
    RefPtr(RefPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    RefPtr& operator=(RefPtr other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~RefPtr() { Reset(); }

    void Reset() {
        if (T* object = std::exchange(m_object, nullptr)) object->Release();
    }
    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

template <typename T, typename... Args>
RefPtr<T> MakeRef(Args&&... args) {
    return RefPtr<T>::Adopt(new T(std::forward<Args>(args)...));
}
