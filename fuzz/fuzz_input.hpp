// Reading a fuzzer's bytes as a little script: one byte at a time, and a run of bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t byte() { return empty() ? 0 : data_[at_++]; }
  // Up to n bytes, fewer at the end of the input.
  std::span<const uint8_t> take(size_t n) {
    if (n > size_ - at_) n = size_ - at_;
    std::span<const uint8_t> out(data_ + at_, n);
    at_ += n;
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};
