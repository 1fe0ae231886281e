// Little-endian field access for datagrams.
#include "protocol/wire.hpp"

#include <cstring>

// Once a write has failed the writer stays failed even if a later field would fit, so no field is
// ever written at a shifted offset after one was dropped.
bool Writer::room(size_t n) {
  if (!ok_ || packet_.size + n > packet_.bytes.size()) {
    ok_ = false;
    return false;
  }
  return true;
}

void Writer::u8(uint32_t v) {
  if (!room(1)) return;
  packet_.bytes[packet_.size++] = static_cast<uint8_t>(v);
}

// Low byte first, and bits above 16 are dropped: 0x1234 is written as 0x34 then 0x12.
void Writer::u16(uint32_t v) {
  if (!room(2)) return;
  packet_.bytes[packet_.size++] = static_cast<uint8_t>(v);
  packet_.bytes[packet_.size++] = static_cast<uint8_t>(v >> 8);
}

void Writer::i32(int32_t v) {
  if (!room(4)) return;
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) packet_.bytes[packet_.size++] = static_cast<uint8_t>(u >> (8 * i));
}

void Writer::bytes(std::span<const uint8_t> data) {
  if (!room(data.size())) return;
  // The copy is skipped for an empty span, whose data pointer may be null.
  if (!data.empty()) std::memcpy(packet_.bytes.data() + packet_.size, data.data(), data.size());
  packet_.size += data.size();
}

void Writer::text(std::string_view sjis) {
  // A NUL inside the text would end it early on the far side; cut it there ourselves.
  size_t nul = sjis.find('\0');
  if (nul != std::string_view::npos) sjis = sjis.substr(0, nul);
  // Room is checked for the text and its NUL together, so either both are written or neither; "ab"
  // becomes three bytes.
  if (!room(sjis.size() + 1)) return;
  bytes({reinterpret_cast<const uint8_t*>(sjis.data()), sjis.size()});
  u8(0);
}

bool Reader::need(size_t n) {
  // Compares the remaining length with n instead of adding n to pos_, so a huge n cannot overflow;
  // pos_ never passes the end.
  if (!ok_ || data_.size() - pos_ < n) {
    ok_ = false;
    return false;
  }
  return true;
}

uint8_t Reader::u8() {
  if (!need(1)) return 0;
  return data_[pos_++];
}

uint16_t Reader::u16() {
  if (!need(2)) return 0;
  uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
  pos_ += 2;
  return v;
}

int32_t Reader::i32() {
  if (!need(4)) return 0;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data_[pos_ + i]) << (8 * i);
  pos_ += 4;
  return static_cast<int32_t>(v);
}

std::string_view Reader::text() {
  // An empty remainder can hold no NUL, so it fails before the search.
  if (!ok_ || pos_ >= data_.size()) {
    ok_ = false;
    return {};
  }
  const uint8_t* start = data_.data() + pos_;
  const void* nul = std::memchr(start, 0, data_.size() - pos_);
  if (nul == nullptr) {
    ok_ = false;
    return {};
  }
  size_t len = static_cast<size_t>(static_cast<const uint8_t*>(nul) - start);
  // The position moves past the NUL, while the returned view leaves it out and points into the
  // received bytes, so it lives only as long as they do.
  pos_ += len + 1;
  return {reinterpret_cast<const char*>(start), len};
}

std::span<const uint8_t> Reader::bytes(size_t n) {
  if (!need(n)) return {};
  std::span<const uint8_t> out = data_.subspan(pos_, n);
  pos_ += n;
  return out;
}
