/*
 * Collects values one after another when writing and hands them back by position when reading,
 * with a type check on each step. The Write overloads all end in Put and the typed reads all go
 * through Next. Both record failure in ok_, which nothing sets back to true, so a caller can run
 * its whole sequence and check once at the end.
 */
#include "net/views/NetStream.h"

#include <cmath>

#include "net/protocol/Protocol.h"

namespace kemudi::net {

namespace {
bool Finite(const Value& v) {
    switch (v.Type()) {
        case ValueType::Float: return std::isfinite(v.AsFloat());
        case ValueType::Vec3: {
            auto p = v.AsVec3();
            return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        }
        case ValueType::Quat: {
            auto q = v.AsQuat();
            return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
                   std::isfinite(q.w);
        }
        default: return true;
    }
}
}  // namespace

void NetStream::Put(Value v) {
    // Writing to a reading stream does nothing and leaves Ok() as it was.
    if (!writing_) return;
    // The server refuses non-finite numbers; such a frame is better not sent at all.
    if (!Finite(v) || values_.size() >= kMaxArgs) ok_ = false;
    // Appended even after a failure, so Count() is not zero and StreamsOut reaches its Sendable()
    // check instead of taking the stream for an empty one.
    values_.push_back(std::move(v));
}

const Value* NetStream::Next(ValueType type) {
    // A failed read does not move pos_. With Int 5 next, ReadFloat gives 0 and a following ReadInt
    // still gets the 5.
    if (writing_ || pos_ >= values_.size() || !values_[pos_].Is(type)) {
        ok_ = false;
        return nullptr;
    }
    return &values_[pos_++];
}

float NetStream::ReadFloat() {
    const Value* v = Next(ValueType::Float);
    return v ? v->AsFloat() : 0.0f;
}

int NetStream::ReadInt() {
    const Value* v = Next(ValueType::Int);
    return v ? v->AsInt() : 0;
}

bool NetStream::ReadBool() {
    const Value* v = Next(ValueType::Bool);
    return v ? v->AsBool() : false;
}

std::string NetStream::ReadString() {
    const Value* v = Next(ValueType::String);
    return v ? v->AsString() : std::string();
}

Vec3 NetStream::ReadVec3() {
    const Value* v = Next(ValueType::Vec3);
    if (!v) return Vec3(0.0f);
    const auto p = v->AsVec3();
    return {p.x, p.y, p.z};
}

Quat NetStream::ReadQuat() {
    const Value* v = Next(ValueType::Quat);
    // The constructor takes w first, so this is the identity rotation.
    if (!v) return Quat(1, 0, 0, 0);
    const auto q = v->AsQuat();
    return Quat(q.w, q.x, q.y, q.z);
}

}  // namespace kemudi::net
