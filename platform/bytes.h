// Little-endian readers and writers for the packed records of data files, saved
// games, settings and network messages. Every stored record goes through these:
// nothing casts a raw buffer to a record type.
//
// A reader never reads past its span. A read past the end returns zero and sets
// the reader's failed flag, which stays set; callers read a whole record and then
// test ok() once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const void* data, std::size_t size)
        : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}
    explicit ByteReader(std::span<const std::uint8_t> bytes)
        : data_(bytes.data()), size_(bytes.size()) {}

    bool ok() const { return !failed_; }
    std::size_t pos() const { return pos_; }
    std::size_t size() const { return size_; }
    std::size_t remaining() const { return failed_ ? 0 : size_ - pos_; }

    // Moves to an absolute offset; an offset past the end fails the reader.
    void seek(std::size_t offset);
    void skip(std::size_t count);

    std::uint8_t u8();
    std::int8_t i8() { return static_cast<std::int8_t>(u8()); }
    std::uint16_t u16();
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32();
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }

    // Copies count bytes; on failure the destination is zero-filled.
    void bytes(void* dest, std::size_t count);
    // A fixed-size text field of width bytes: the text ends at the first zero
    // byte or at the field's end, whichever comes first.
    std::string text(std::size_t width);
    // A view of the next count bytes, or an empty span on failure.
    std::span<const std::uint8_t> view(std::size_t count);

private:
    bool take(std::size_t count);

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

class ByteWriter {
public:
    void u8(std::uint8_t v) { buf_.push_back(v); }
    void i8(std::int8_t v) { u8(static_cast<std::uint8_t>(v)); }
    void u16(std::uint16_t v);
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void u32(std::uint32_t v);
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void bytes(const void* src, std::size_t count);
    // Writes text into a field of width bytes, truncated and zero-padded.
    void text(std::string_view s, std::size_t width);
    void zeros(std::size_t count) { buf_.insert(buf_.end(), count, 0); }
    // Pads with zero bytes up to an absolute offset (no-op when already past it).
    void pad_to(std::size_t offset);

    std::size_t size() const { return buf_.size(); }
    // Empties the writer, keeping its storage for the next record.
    void clear() { buf_.clear(); }
    const std::vector<std::uint8_t>& data() const { return buf_; }
    std::vector<std::uint8_t> take() { return std::move(buf_); }

private:
    std::vector<std::uint8_t> buf_;
};

// Fixed-size access into a buffer the caller owns, bounds-checked against the
// buffer's size: for records kept in their stored form (tables read whole).
// Out-of-range reads return 0 and out-of-range writes do nothing.
// The readers are inline: stored tables are read field by field in the tick.
inline std::uint16_t bytes_get_u16(std::span<const std::uint8_t> buf, std::size_t offset) {
    if (offset > buf.size() || buf.size() - offset < 2) return 0;
    return static_cast<std::uint16_t>(buf[offset] | (buf[offset + 1] << 8));
}
inline std::int16_t bytes_get_i16(std::span<const std::uint8_t> buf, std::size_t offset) {
    return static_cast<std::int16_t>(bytes_get_u16(buf, offset));
}
inline std::uint32_t bytes_get_u32(std::span<const std::uint8_t> buf, std::size_t offset) {
    if (offset > buf.size() || buf.size() - offset < 4) return 0;
    return static_cast<std::uint32_t>(bytes_get_u16(buf, offset)) |
           (static_cast<std::uint32_t>(bytes_get_u16(buf, offset + 2)) << 16);
}
void bytes_put_u16(std::span<std::uint8_t> buf, std::size_t offset, std::uint16_t v);
void bytes_put_u32(std::span<std::uint8_t> buf, std::size_t offset, std::uint32_t v);
