// A batch's text: written through a pointer into room reserved per transaction, grown by doubling
// and never zero-filled. A million transactions are tens of millions of short writes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace tv::qfx::detail {

class BatchText {
public:
    // Room for `bytes` more; write there, then commit() the end of what was written.
    char *reserve(std::size_t bytes) {
        if (capacity_ - size_ < bytes) grow(size_ + bytes);
        return data_.get() + size_;
    }
    void commit(const char *end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    void clear() { size_ = 0; }
    std::string_view view() const { return {data_.get(), size_}; }

private:
    void grow(std::size_t needed) {
        const std::size_t capacity = std::max(needed, 2 * capacity_);
        auto data = std::make_unique_for_overwrite<char[]>(capacity);
        if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
        data_ = std::move(data);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace tv::qfx::detail
