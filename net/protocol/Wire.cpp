/*
 * Turns typed values into little-endian bytes and back, with a Reader method for each layout the
 * Writer's typed methods produce. Composite methods are built from the small ones, so byte order,
 * bounds and failure are handled in few places. Reads must follow the order of the writes, since
 * apart from the type byte of a Value nothing in the bytes tells what comes next. The Writer cuts
 * what its length or count fields cannot hold, while the Reader refuses whatever passes the
 * protocol's tighter bounds.
 */
#include "net/protocol/Wire.h"

#include <cmath>
#include <cstring>

#include "net/protocol/Protocol.h"

namespace kemudi::net {

void Writer::U16(std::uint16_t v) {
    out_.push_back(static_cast<std::uint8_t>(v));
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Writer::U32(std::uint32_t v) {
    // The low byte goes first whatever the host's order: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Writer::F32(float v) {
    std::uint32_t bits;
    // Copies the bit pattern; a cast would convert the number instead.
    std::memcpy(&bits, &v, 4);
    U32(bits);
}

void Writer::Vec3(const NetVec3& v) {
    F32(v.x);
    F32(v.y);
    F32(v.z);
}

void Writer::Quat(const NetQuat& q) {
    F32(q.x);
    F32(q.y);
    F32(q.z);
    F32(q.w);
}

void Writer::Str(std::string_view s) {
    // The length field has 16 bits. The same capped n sets the prefix and the bytes copied, so the
    // two cannot disagree.
    const auto n = static_cast<std::uint16_t>(s.size() > 0xFFFF ? 0xFFFF : s.size());
    U16(n);
    out_.insert(out_.end(), s.begin(), s.begin() + n);
}

void Writer::Blob(std::span<const std::uint8_t> b) {
    U32(static_cast<std::uint32_t>(b.size()));
    Raw(b);
}

void Writer::Raw(std::span<const std::uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }

void Writer::Val(const Value& v) {
    // The enum's number is the tag on the wire, so renumbering ValueType changes the format. The
    // int 5 becomes 01 05 00 00 00.
    U8(static_cast<std::uint8_t>(v.Type()));
    switch (v.Type()) {
        case ValueType::Int: I32(v.AsInt()); break;
        case ValueType::Float: F32(v.AsFloat()); break;
        case ValueType::Bool: Bool(v.AsBool()); break;
        case ValueType::String: Str(v.AsString()); break;
        case ValueType::Bytes: Blob(v.AsBytes()); break;
        case ValueType::Vec3: Vec3(v.AsVec3()); break;
        case ValueType::Quat: Quat(v.AsQuat()); break;
    }
}

void Writer::ArgList(const Args& args) {
    // The count is a single byte. Reader::ArgList takes no more than kMaxArgs (32), so a list
    // meant to be read back has to stay within that.
    const std::size_t n = args.size() > 255 ? 255 : args.size();
    U8(static_cast<std::uint8_t>(n));
    for (std::size_t i = 0; i < n; ++i) Val(args[i]);
}

void Writer::Props(const Properties& p) {
    const std::size_t n = p.size() > 255 ? 255 : p.size();
    U8(static_cast<std::uint8_t>(n));
    std::size_t i = 0;
    for (const auto& [k, v] : p) {
        // The map iterates in key order, so past the cap it is the last keys in that order that
        // are left out.
        if (i++ == n) break;
        Str(k);
        Val(v);
    }
}

bool Reader::U8(std::uint8_t& v) {
    // Testing ok_ as well as the length is what makes a failure stick, even when bytes remain.
    if (!ok_ || Remaining() < 1) return Fail();
    v = data_[pos_++];
    return true;
}

bool Reader::Bool(bool& v) {
    std::uint8_t b;
    // b is compared only after U8 succeeded, so it is never read unset.
    if (!U8(b) || b > 1) return Fail();
    v = b == 1;
    return true;
}

bool Reader::U16(std::uint16_t& v) {
    if (!ok_ || Remaining() < 2) return Fail();
    v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
}

bool Reader::U32(std::uint32_t& v) {
    if (!ok_ || Remaining() < 4) return Fail();
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(data_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return true;
}

bool Reader::I32(std::int32_t& v) {
    std::uint32_t u;
    if (!U32(u)) return false;
    v = static_cast<std::int32_t>(u);
    return true;
}

bool Reader::F32(float& v) {
    std::uint32_t bits;
    if (!U32(bits)) return false;
    std::memcpy(&v, &bits, 4);
    // Checked after the four bytes were consumed and v was set, so on failure v must not be used.
    if (!std::isfinite(v)) return Fail();
    return true;
}

// Stops at the first component that fails; the earlier ones are already overwritten.
bool Reader::Vec3(NetVec3& v) { return F32(v.x) && F32(v.y) && F32(v.z); }

bool Reader::Quat(NetQuat& q) { return F32(q.x) && F32(q.y) && F32(q.z) && F32(q.w); }

bool Reader::Str(std::string& s, std::size_t maxBytes) {
    std::uint16_t n;
    if (!U16(n)) return false;
    // Both limits are tested before the copy, so a false length cannot cause a large allocation.
    // Comparing with Remaining() also avoids a sum that could overflow.
    if (n > maxBytes || n > Remaining()) return Fail();
    s.assign(reinterpret_cast<const char*>(data_.data() + pos_), n);
    pos_ += n;
    if (!IsValidUtf8(s)) return Fail();
    return true;
}

bool Reader::Blob(Bytes& b, std::size_t maxBytes) {
    std::uint32_t n;
    if (!U32(n)) return false;
    if (n > maxBytes || n > Remaining()) return Fail();
    b.assign(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
             data_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
    pos_ += n;
    return true;
}

bool Reader::Val(Value& v) {
    std::uint8_t t;
    if (!U8(t)) return false;
    switch (static_cast<ValueType>(t)) {
        case ValueType::Int: {
            std::int32_t i;
            if (!I32(i)) return false;
            v = Value(i);
            return true;
        }
        case ValueType::Float: {
            float f;
            if (!F32(f)) return false;
            v = Value(f);
            return true;
        }
        case ValueType::Bool: {
            bool b;
            if (!Bool(b)) return false;
            v = Value(b);
            return true;
        }
        case ValueType::String: {
            std::string s;
            if (!Str(s, kMaxString)) return false;
            v = Value(std::move(s));
            return true;
        }
        case ValueType::Bytes: {
            Bytes b;
            // The limit is taken before the length field is read, so it is four bytes too wide.
            // Blob's own check against what remains then decides: with 10 bytes left, at most 6
            // can be data.
            if (!Blob(b, Remaining())) return false;
            v = Value(std::move(b));
            return true;
        }
        case ValueType::Vec3: {
            NetVec3 p;
            if (!Vec3(p)) return false;
            v = Value(p);
            return true;
        }
        case ValueType::Quat: {
            NetQuat q;
            if (!Quat(q)) return false;
            v = Value(q);
            return true;
        }
    }
    // Tags outside the enum, such as 0 or 8, match no case and end here.
    return Fail();
}

bool Reader::ArgList(Args& args) {
    std::uint8_t n;
    // The count is checked before reserve, so at most kMaxArgs slots are set aside.
    if (!U8(n) || n > kMaxArgs) return Fail();
    args.clear();
    args.reserve(n);
    for (int i = 0; i < n; ++i) {
        Value v;
        if (!Val(v)) return false;
        args.push_back(std::move(v));
    }
    return true;
}

bool Reader::Props(Properties& p) {
    std::uint8_t n;
    if (!U8(n) || n > kMaxProperties) return Fail();
    p.clear();
    for (int i = 0; i < n; ++i) {
        std::string key;
        Value v;
        // An empty key fails the whole map, and so does a bad value.
        if (!Str(key, kMaxKey) || key.empty() || !Val(v)) return Fail();
        // emplace does not overwrite, so a repeated key shows up as false and is refused.
        if (!p.emplace(std::move(key), std::move(v)).second) return Fail();
    }
    return true;
}

bool IsValidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        std::uint32_t cp;
        // The lead byte gives the length and the top bits of the code point. A stray continuation
        // byte (0x80 to 0xBF) or anything from 0xF8 up matches no pattern and is refused.
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else
            return false;
        // The whole sequence must lie inside the string before its later bytes are read.
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes 3 * 64 + 0x29
            // = 0xE9.
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

}  // namespace kemudi::net
