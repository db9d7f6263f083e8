// A growable in-memory byte stream with a read/write position.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace ecg {

class TMemoryStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

    std::size_t Size() const { return data_.size(); }
    std::size_t Position() const { return pos_; }
    void SetPosition(std::size_t p) { pos_ = p > data_.size() ? data_.size() : p; }

    // Reads at most n bytes from the position; returns how many were read.
    std::size_t Read(void* dst, std::size_t n) {
        const std::size_t avail = data_.size() - pos_;
        if (n > avail) n = avail;
        if (n) std::memcpy(dst, data_.data() + pos_, n);
        pos_ += n;
        return n;
    }
    void Write(const void* src, std::size_t n) {
        if (pos_ + n > data_.size()) data_.resize(pos_ + n);
        if (n) std::memcpy(data_.data() + pos_, src, n);
        pos_ += n;
    }

    const std::vector<uint8_t>& Bytes() const { return data_; }
    std::vector<uint8_t>& Bytes() { return data_; }

private:
    std::vector<uint8_t> data_;
    std::size_t pos_ = 0;
};

}  // namespace ecg
