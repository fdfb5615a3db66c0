#pragma once
// Remote calls by method name. A component class lists the methods other players may
// call on it, once, next to its definition:
//
//     KEMUDI_RPC(VehicleLamp, RPC_Lampu);      // void RPC_Lampu();
//     KEMUDI_RPC(TeloletManager, RPC_Sirene);  // void RPC_Sirene(int nomor);
//     KEMUDI_RPC(ChatManager, sendChatMaster); // void sendChatMaster(bool, std::string,
//     std::string, const RpcInfo&);
//
// A call runs every listed method of that name on the components of the view's object.
// Parameters may be int, float, bool, std::string, Bytes, Vec3 and Quat (by value or
// const reference), optionally followed by `const RpcInfo&` for the sender. A call whose
// arguments do not match the parameter list in number and types is not run.
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "net/protocol/Value.h"

namespace kemudi::net {

struct Player;

// Who sent a call, as the server stamped it.
struct RpcInfo {
    std::int32_t senderActor = 0;
    const Player* sender = nullptr;  // null when the sender has already left
    std::int32_t viewId = 0;
};

inline NetVec3 ToNet(const Vec3& v) { return {v.x, v.y, v.z}; }
inline NetQuat ToNet(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 FromNet(const NetVec3& v) { return {v.x, v.y, v.z}; }
inline Quat FromNet(const NetQuat& q) { return Quat(q.w, q.x, q.y, q.z); }

// Argument conversion for sending: game types to wire values.
inline Value ToValue(int v) { return Value(static_cast<std::int32_t>(v)); }
inline Value ToValue(float v) { return Value(v); }
inline Value ToValue(double v) { return Value(static_cast<float>(v)); }
inline Value ToValue(bool v) { return Value(v); }
inline Value ToValue(const char* v) { return Value(v); }
inline Value ToValue(std::string_view v) { return Value(v); }
inline Value ToValue(const std::string& v) { return Value(v); }
inline Value ToValue(const Bytes& v) { return Value(v); }
inline Value ToValue(const Vec3& v) { return Value(ToNet(v)); }
inline Value ToValue(const Quat& v) { return Value(ToNet(v)); }
inline Value ToValue(const Value& v) { return v; }

namespace detail {

template <class T> struct Arg;
template <> struct Arg<int> {
    static bool Is(const Value& v) { return v.Is(ValueType::Int); }
    static int Get(const Value& v) { return v.AsInt(); }
};
template <> struct Arg<float> {
    static bool Is(const Value& v) { return v.Is(ValueType::Float); }
    static float Get(const Value& v) { return v.AsFloat(); }
};
template <> struct Arg<bool> {
    static bool Is(const Value& v) { return v.Is(ValueType::Bool); }
    static bool Get(const Value& v) { return v.AsBool(); }
};
template <> struct Arg<std::string> {
    static bool Is(const Value& v) { return v.Is(ValueType::String); }
    static const std::string& Get(const Value& v) { return v.AsString(); }
};
template <> struct Arg<Bytes> {
    static bool Is(const Value& v) { return v.Is(ValueType::Bytes); }
    static const Bytes& Get(const Value& v) { return v.AsBytes(); }
};
template <> struct Arg<Vec3> {
    static bool Is(const Value& v) { return v.Is(ValueType::Vec3); }
    static Vec3 Get(const Value& v) { return FromNet(v.AsVec3()); }
};
template <> struct Arg<Quat> {
    static bool Is(const Value& v) { return v.Is(ValueType::Quat); }
    static Quat Get(const Value& v) { return FromNet(v.AsQuat()); }
};

template <class P> using Bare = std::remove_cvref_t<P>;

template <class... P> constexpr bool LastIsInfo() {
    if constexpr (sizeof...(P) == 0)
        return false;
    else
        return std::is_same_v<Bare<std::tuple_element_t<sizeof...(P) - 1, std::tuple<P...>>>,
                              RpcInfo>;
}

template <std::size_t I, std::size_t N, class P> bool Check(const Args& args) {
    if constexpr (I < N)
        return Arg<Bare<P>>::Is(args[I]);
    else
        return true;
}

template <std::size_t I, std::size_t N, class P>
decltype(auto) Fetch(const Args& args, const RpcInfo& info) {
    if constexpr (I < N)
        return Arg<Bare<P>>::Get(args[I]);
    else
        return (info);
}

template <class C, class... P, std::size_t... I>
bool InvokeWith(void (C::*m)(P...), C& obj, const Args& args, const RpcInfo& info,
                std::index_sequence<I...>) {
    constexpr std::size_t n = sizeof...(P) - (LastIsInfo<P...>() ? 1 : 0);
    if (args.size() != n) return false;
    if (!(Check<I, n, P>(args) && ...)) return false;
    (obj.*m)(Fetch<I, n, P>(args, info)...);
    return true;
}

}  // namespace detail

class RpcRegistry {
public:
    // -1: the component is not of that class; 0: arguments do not fit; 1: ran.
    using Invoker = int (*)(Component&, const Args&, const RpcInfo&);

    template <auto Method> static bool Add(std::string name, const char* className) {
        Table(std::move(name), &Call<Method>, className);
        return true;
    }

    // Runs `method` on every component of the object that lists it. Returns how many
    // ran; *mismatched says how many listed it but refused the arguments.
    static int Dispatch(GameObject& object, const std::string& method, const Args& args,
                        const RpcInfo& info, int* mismatched = nullptr);

private:
    template <class T> struct MemberOf;
    template <class C, class... P> struct MemberOf<void (C::*)(P...)> {
        using Class = C;
        static constexpr std::size_t Count = sizeof...(P);
    };

    template <auto Method> static int Call(Component& c, const Args& args, const RpcInfo& info) {
        using C = typename MemberOf<decltype(Method)>::Class;
        auto* obj = dynamic_cast<C*>(&c);
        if (!obj) return -1;
        return detail::InvokeWith(Method, *obj, args, info,
                                  std::make_index_sequence<MemberOf<decltype(Method)>::Count>{})
                   ? 1
                   : 0;
    }

    static void Table(std::string name, Invoker invoker, const char* className);
};

}  // namespace kemudi::net

// Lists Class::Method as callable by other players under the method's own name.
#define KEMUDI_RPC(Class, Method)                                     \
    [[maybe_unused]] static const bool kemudiRpc_##Class##_##Method = \
        ::kemudi::net::RpcRegistry::Add<&Class::Method>(#Method, #Class)
