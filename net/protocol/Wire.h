#pragma once
// Little-endian writer and bounds-checked reader. The reader never throws and never reads
// past its span: the first failure sticks and every later read fails too.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "net/protocol/Value.h"

namespace kemudi::net {

class Writer {
public:
    explicit Writer(Bytes& out) : out_(out) {}
    void U8(std::uint8_t v) { out_.push_back(v); }
    void Bool(bool v) { U8(v ? 1 : 0); }
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void F32(float v);
    void Vec3(const NetVec3& v);
    void Quat(const NetQuat& q);
    void Str(std::string_view s);                // u16 length + bytes
    void Blob(std::span<const std::uint8_t> b);  // u32 length + bytes
    void Raw(std::span<const std::uint8_t> b);
    void Val(const Value& v);
    void ArgList(const Args& args);   // u8 count + values
    void Props(const Properties& p);  // u8 count + (key, value)
    std::size_t Size() const { return out_.size(); }

private:
    Bytes& out_;
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

    bool Ok() const { return ok_; }
    bool AtEnd() const { return ok_ && pos_ == data_.size(); }
    std::size_t Offset() const { return pos_; }
    std::size_t Remaining() const { return data_.size() - pos_; }
    bool Fail() {
        ok_ = false;
        return false;
    }

    bool U8(std::uint8_t& v);
    bool Bool(bool& v);  // only 0 or 1
    bool U16(std::uint16_t& v);
    bool U32(std::uint32_t& v);
    bool I32(std::int32_t& v);
    bool F32(float& v);  // refuses NaN and infinities
    bool Vec3(NetVec3& v);
    bool Quat(NetQuat& q);
    bool Str(std::string& s, std::size_t maxBytes);  // valid UTF-8 only
    bool Blob(Bytes& b, std::size_t maxBytes);
    bool Val(Value& v);
    bool ArgList(Args& args);
    bool Props(Properties& p);  // keys unique, at most kMaxProperties

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

bool IsValidUtf8(std::string_view s);

}  // namespace kemudi::net
