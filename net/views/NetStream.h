#pragma once
// Observed streams: the owner's copy writes values, every other copy reads them back in
// the same order. No names or lengths travel, so both sides must agree on the order.
#include <string>

#include "engine/math/Math.h"
#include "net/protocol/Value.h"

namespace kemudi::net {

class NetStream {
public:
    static NetStream ForWriting() { return NetStream(true, {}); }
    static NetStream ForReading(Args values) { return NetStream(false, std::move(values)); }

    bool IsWriting() const { return writing_; }
    bool IsReading() const { return !writing_; }

    void Write(float v) { Put(Value(v)); }
    void Write(int v) { Put(Value(static_cast<std::int32_t>(v))); }
    void Write(bool v) { Put(Value(v)); }
    void Write(const std::string& v) { Put(Value(v)); }
    void Write(const char* v) { Put(Value(v)); }
    void Write(const Vec3& v) { Put(Value(NetVec3{v.x, v.y, v.z})); }
    void Write(const Quat& q) { Put(Value(NetQuat{q.x, q.y, q.z, q.w})); }

    // A read past the end or of another type gives a neutral value and clears Ok().
    float ReadFloat();
    int ReadInt();
    bool ReadBool();
    std::string ReadString();
    Vec3 ReadVec3();
    Quat ReadQuat();

    bool Ok() const { return ok_; }
    // A written value that cannot travel (not finite) spoils the whole write.
    bool Sendable() const { return ok_ && writing_; }
    std::size_t Count() const { return values_.size(); }
    std::size_t Remaining() const { return values_.size() - pos_; }
    const Args& Values() const { return values_; }

private:
    NetStream(bool writing, Args values) : values_(std::move(values)), writing_(writing) {}
    void Put(Value v);
    const Value* Next(ValueType type);

    Args values_;
    std::size_t pos_ = 0;
    bool writing_;
    bool ok_ = true;
};

// A component whose state a network view streams.
class StreamObserver {
public:
    virtual ~StreamObserver() = default;
    virtual void OnStreamWrite(NetStream& stream) = 0;  // on the owner's copy
    virtual void OnStreamRead(NetStream& stream) = 0;   // on every other copy
};

}  // namespace kemudi::net
