/*
 * Reads and prints the typed values that calls, streams and properties carry. The readers look
 * into the variant for one exact type and fall back to a neutral value, so a mismatch is never an
 * error. ToString switches on the stored type first, so the reader it then calls matches.
 */
#include "net/protocol/Value.h"

#include <cstdio>

namespace kemudi::net {

std::string_view ValueTypeName(ValueType type) {
    switch (type) {
        case ValueType::Int: return "int";
        case ValueType::Float: return "float";
        case ValueType::Bool: return "bool";
        case ValueType::String: return "string";
        case ValueType::Bytes: return "bytes";
        case ValueType::Vec3: return "vec3";
        case ValueType::Quat: return "quat";
    }
    // Reached for a number outside the enum, such as 0 cast to ValueType.
    return "?";
}

// No conversion takes place: a value holding the float 3.0 reads as 0 here.
std::int32_t Value::AsInt() const {
    const auto* p = std::get_if<std::int32_t>(&v_);
    return p ? *p : 0;
}

float Value::AsFloat() const {
    if (const auto* p = std::get_if<float>(&v_)) return *p;
    return 0.0f;
}

bool Value::AsBool() const {
    const auto* p = std::get_if<bool>(&v_);
    return p ? *p : false;
}

const std::string& Value::AsString() const {
    // The result is a reference, so the fallback must outlive the call. A reference to a stored
    // string lasts only until its Value is changed or destroyed.
    static const std::string empty;
    const auto* p = std::get_if<std::string>(&v_);
    return p ? *p : empty;
}

const Bytes& Value::AsBytes() const {
    static const Bytes empty;
    const auto* p = std::get_if<Bytes>(&v_);
    return p ? *p : empty;
}

NetVec3 Value::AsVec3() const {
    const auto* p = std::get_if<NetVec3>(&v_);
    return p ? *p : NetVec3{};
}

NetQuat Value::AsQuat() const {
    const auto* p = std::get_if<NetQuat>(&v_);
    return p ? *p : NetQuat{};
}

std::string ToString(const Value& v) {
    char buf[128];
    switch (v.Type()) {
        case ValueType::Int: return std::to_string(v.AsInt());
        case ValueType::Float: std::snprintf(buf, sizeof buf, "%gf", v.AsFloat()); return buf;
        case ValueType::Bool: return v.AsBool() ? "true" : "false";
        case ValueType::String: return "\"" + v.AsString() + "\"";
        // Prints the size alone, so a large array stays short in a log: three bytes give bytes[3].
        case ValueType::Bytes: return "bytes[" + std::to_string(v.AsBytes().size()) + "]";
        case ValueType::Vec3: {
            auto p = v.AsVec3();
            std::snprintf(buf, sizeof buf, "(%g, %g, %g)", p.x, p.y, p.z);
            return buf;
        }
        case ValueType::Quat: {
            auto q = v.AsQuat();
            std::snprintf(buf, sizeof buf, "(%g, %g, %g, %g)", q.x, q.y, q.z, q.w);
            return buf;
        }
    }
    return "?";
}

}  // namespace kemudi::net
