// Byte-exact reading and writing of datagrams: little-endian, packed, and a reader that refuses
// to step past the end of what was received.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Both programs receive into a buffer of this size; nothing we send comes close to it.
inline constexpr size_t kDatagramCapacity = 1024;

// One datagram under construction or as received, in a fixed buffer (no allocation per message).
struct Packet {
  std::array<uint8_t, kDatagramCapacity> bytes{};
  size_t size = 0;

  std::span<const uint8_t> view() const { return {bytes.data(), size}; }
  uint8_t kind() const { return size > 0 ? bytes[0] : 0; }
};

// Appends fields to a Packet. A write that would not fit is dropped and marks the writer failed,
// so a caller can never produce a datagram larger than the buffer.
class Writer {
 public:
  explicit Writer(Packet& packet) : packet_(packet) { packet_.size = 0; }

  void u8(uint32_t v);
  void i8(int32_t v) { u8(static_cast<uint32_t>(v) & 0xff); }
  void u16(uint32_t v);
  void i16(int32_t v) { u16(static_cast<uint32_t>(v) & 0xffff); }
  void i32(int32_t v);
  void bytes(std::span<const uint8_t> data);
  // Shift-JIS bytes followed by a NUL (the caller converts from UTF-8 first).
  void text(std::string_view sjis);

  bool ok() const { return ok_; }
  size_t size() const { return packet_.size; }

 private:
  bool room(size_t n);
  Packet& packet_;
  bool ok_ = true;
};

// Reads fields from received bytes. Every read checks the remaining length; after the first
// failed read the reader stays failed and every later read yields 0 or an empty text.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> data) : data_(data) {}

  uint8_t u8();
  int8_t i8() { return static_cast<int8_t>(u8()); }
  uint16_t u16();
  int16_t i16() { return static_cast<int16_t>(u16()); }
  int32_t i32();
  // The NUL-terminated text starting here; fails when no NUL lies inside the datagram.
  // The returned bytes are Shift-JIS, without the NUL.
  std::string_view text();
  std::span<const uint8_t> bytes(size_t n);
  void skip(size_t n) { bytes(n); }

  bool ok() const { return ok_; }
  size_t offset() const { return pos_; }
  size_t remaining() const { return ok_ ? data_.size() - pos_ : 0; }

 private:
  bool need(size_t n);
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  bool ok_ = true;
};
