// A memory allocation that failed; thrown and caught by value.
#pragma once

#include <cstdint>

#include "KesException.h"

class KesNewFailException : public KesException {
public:
    explicit KesNewFailException(int32_t size) : iSize(size) {}
    // "New failed : <size> bytes" in a task-modal box with an exclamation icon.
    void Report() override;

    int32_t iSize;
};
