// A growing text in kernel memory, for the writers that build a text of
// unknown length and copy it out once. It never throws: a failed growth
// marks the builder, drops further appends and is reported by failed().
#pragma once

#include <cstddef>
#include <cstring>

#include "tessel/kernel/memory.h"

namespace tessel::kernel {

class TextBuilder {
public:
    TextBuilder() = default;
    TextBuilder(const TextBuilder &) = delete;
    TextBuilder &operator=(const TextBuilder &) = delete;
    ~TextBuilder() {
        if (data_ != inline_) sysmem_freeptr(data_);
    }

    void append(const char *s, size_t n) {
        if (!reserve(n)) return;
        std::memcpy(data_ + size_, s, n);
        size_ += n;
        data_[size_] = 0;
    }
    void append(const char *s) { append(s, std::strlen(s)); }
    void push(char c) {
        if (!reserve(1)) return;
        data_[size_++] = c;
        data_[size_] = 0;
    }
    // Removes the last n characters.
    void chop(size_t n) {
        size_ = n < size_ ? size_ - n : 0;
        data_[size_] = 0;
    }

    const char *text() const { return data_; } // always NUL-terminated
    size_t size() const { return size_; }
    bool failed() const { return failed_; }

private:
    bool reserve(size_t more) {
        if (failed_) return false;
        if (size_ + more < capacity_) return true;
        size_t wanted = capacity_ * 2;
        while (wanted <= size_ + more) wanted *= 2;
        char *grown = sysmem_newptr(wanted);
        if (!grown) {
            failed_ = true;
            return false;
        }
        std::memcpy(grown, data_, size_ + 1);
        if (data_ != inline_) sysmem_freeptr(data_);
        data_ = grown;
        capacity_ = wanted;
        return true;
    }

    char inline_[256] = {0};
    char *data_ = inline_;
    size_t size_ = 0;
    size_t capacity_ = sizeof inline_;
    bool failed_ = false;
};

} // namespace tessel::kernel
