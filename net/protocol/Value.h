#pragma once
// Typed values carried by remote calls, streams and properties. The wire knows exactly
// these types; anything else has to be expressed with them.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kemudi::net {

using Bytes = std::vector<std::uint8_t>;

// Plain float triples and quaternions so the wire format needs no math library.
struct NetVec3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const NetVec3&) const = default;
};
struct NetQuat {
    float x = 0, y = 0, z = 0, w = 1;
    bool operator==(const NetQuat&) const = default;
};

enum class ValueType : std::uint8_t {
    Int = 1,
    Float = 2,
    Bool = 3,
    String = 4,
    Bytes = 5,
    Vec3 = 6,
    Quat = 7,
};

std::string_view ValueTypeName(ValueType type);

class Value {
public:
    Value() : v_(std::int32_t{0}) {}
    Value(std::int32_t v) : v_(v) {}
    Value(float v) : v_(v) {}
    Value(double v) : v_(static_cast<float>(v)) {}
    Value(bool v) : v_(v) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(std::string_view v) : v_(std::string(v)) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(Bytes v) : v_(std::move(v)) {}
    Value(NetVec3 v) : v_(v) {}
    Value(NetQuat v) : v_(v) {}

    ValueType Type() const { return static_cast<ValueType>(v_.index() + 1); }
    bool Is(ValueType t) const { return Type() == t; }

    // Readers return a neutral value when the type differs, so a caller that checked
    // nothing still gets a sane result.
    std::int32_t AsInt() const;
    float AsFloat() const;
    bool AsBool() const;
    const std::string& AsString() const;
    const Bytes& AsBytes() const;
    NetVec3 AsVec3() const;
    NetQuat AsQuat() const;

    bool operator==(const Value&) const = default;

private:
    std::variant<std::int32_t, float, bool, std::string, Bytes, NetVec3, NetQuat> v_;
};

using Args = std::vector<Value>;
using Properties = std::map<std::string, Value, std::less<>>;

// Short human-readable form for logs and test failure messages.
std::string ToString(const Value& v);

}  // namespace kemudi::net
