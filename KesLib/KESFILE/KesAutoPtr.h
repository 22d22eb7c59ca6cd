// An owning pointer for objects under construction: the holder deletes what it
// holds unless the object has been handed over with Release.
#pragma once

#include <type_traits>

#include "KesException.h"

template <class T>
class KesAutoPtr {
public:
    explicit KesAutoPtr(T* object = nullptr) : pObject(object) {}
    virtual ~KesAutoPtr() {
        // Destroying a holder never lets an exception escape.
        try {
            Reset();
        } catch (KesException* exception) {
            delete exception;
        } catch (...) {
        }
    }
    KesAutoPtr(const KesAutoPtr&) = delete;
    KesAutoPtr& operator=(const KesAutoPtr&) = delete;

    // Deletes the held object (a char holder holds a buffer made with new char[]).
    virtual void Reset() {
        T* object = pObject;
        pObject = nullptr;
        if constexpr (std::is_same_v<T, char>)
            delete[] object;
        else
            delete object;
    }
    // Replaces the held object, deleting the previous one.
    void Reset(T* object) {
        Reset();
        pObject = object;
    }
    // Hands the object over: the holder forgets it.
    T* Release() {
        T* object = pObject;
        pObject = nullptr;
        return object;
    }
    T* Get() const { return pObject; }
    T* operator->() const { return pObject; }
    T& operator*() const { return *pObject; }

private:
    T* pObject;
};
