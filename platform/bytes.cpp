/*
 * Moves little-endian values between byte buffers and plain integers, without relying on the byte
 * order of the machine. The reader's methods claim their bytes through take before touching the
 * data, and one failure makes all later reads fail too. The writer appends to a growing vector,
 * while the bytes_put functions change a buffer in place.
 */
#include "platform/bytes.h"

#include <algorithm>

bool ByteReader::take(std::size_t count) {
    // pos_ never exceeds size_, so the subtraction cannot wrap, whereas pos_ + count could
    // overflow for a huge count.
    if (failed_ || count > size_ - pos_) {
        failed_ = true;
        return false;
    }
    return true;
}

void ByteReader::seek(std::size_t offset) {
    // An offset equal to the size is allowed and leaves nothing to read. A failed reader cannot be
    // revived by seeking back.
    if (failed_ || offset > size_) {
        failed_ = true;
        return;
    }
    pos_ = offset;
}

void ByteReader::skip(std::size_t count) {
    if (take(count)) pos_ += count;
}

std::uint8_t ByteReader::u8() {
    if (!take(1)) return 0;
    return data_[pos_++];
}

std::uint16_t ByteReader::u16() {
    if (!take(2)) return 0;
    const std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

std::uint32_t ByteReader::u32() {
    if (!take(4)) return 0;
    // Each byte is widened to unsigned before the shift; as an int, a top byte of 0x80 or more
    // would be shifted into the sign bit.
    const std::uint32_t v = static_cast<std::uint32_t>(data_[pos_]) |
                            (static_cast<std::uint32_t>(data_[pos_ + 1]) << 8) |
                            (static_cast<std::uint32_t>(data_[pos_ + 2]) << 16) |
                            (static_cast<std::uint32_t>(data_[pos_ + 3]) << 24);
    pos_ += 4;
    return v;
}

void ByteReader::bytes(void* dest, std::size_t count) {
    if (!take(count)) {
        // A count of 0 skips the call, since memset and memcpy require valid pointers even for no
        // bytes.
        if (count) std::memset(dest, 0, count);
        return;
    }
    if (count) std::memcpy(dest, data_ + pos_, count);
    pos_ += count;
}

std::string ByteReader::text(std::size_t width) {
    if (!take(width)) return {};
    const auto* begin = reinterpret_cast<const char*>(data_ + pos_);
    const auto* end = std::find(begin, begin + width, '\0');
    // Moves past the whole field, even when the text ends early.
    pos_ += width;
    return std::string(begin, end);
}

std::span<const std::uint8_t> ByteReader::view(std::size_t count) {
    if (!take(count)) return {};
    // The span points into the reader's source and holds only as long as that buffer does.
    std::span<const std::uint8_t> s(data_ + pos_, count);
    pos_ += count;
    return s;
}

void ByteWriter::u16(std::uint16_t v) {
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    buf_.insert(buf_.end(), b, b + 2);
}

void ByteWriter::u32(std::uint32_t v) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    buf_.insert(buf_.end(), b, b + 4);
}

void ByteWriter::bytes(const void* src, std::size_t count) {
    const auto* p = static_cast<const std::uint8_t*>(src);
    buf_.insert(buf_.end(), p, p + count);
}

// "ABC" in a width of 5 becomes three letters and two zeros. Text that fills the width gets no
// closing zero.
void ByteWriter::text(std::string_view s, std::size_t width) {
    const std::size_t n = std::min(s.size(), width);
    bytes(s.data(), n);
    zeros(width - n);
}

void ByteWriter::pad_to(std::size_t offset) {
    if (buf_.size() < offset) zeros(offset - buf_.size());
}

void bytes_put_u16(std::span<std::uint8_t> buf, std::size_t offset, std::uint16_t v) {
    // The offset is tested first because the subtraction would wrap for one past the end.
    if (offset > buf.size() || buf.size() - offset < 2) return;
    buf[offset] = static_cast<std::uint8_t>(v);
    buf[offset + 1] = static_cast<std::uint8_t>(v >> 8);
}

void bytes_put_u32(std::span<std::uint8_t> buf, std::size_t offset, std::uint32_t v) {
    // Checks all four bytes up front so that no half value is written: at offset 3 of 6 bytes the
    // low half would fit, but nothing is stored.
    if (offset > buf.size() || buf.size() - offset < 4) return;
    bytes_put_u16(buf, offset, static_cast<std::uint16_t>(v));
    bytes_put_u16(buf, offset + 2, static_cast<std::uint16_t>(v >> 16));
}
