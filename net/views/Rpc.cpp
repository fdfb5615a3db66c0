/*
 * Keeps the table from method name to callable entries and runs a named call on an object's
 * components. KEMUDI_RPC fills it through Add and Table, and NetworkService::OnRpc reads it
 * through Dispatch.
 */
#include "net/views/Rpc.h"

#include <unordered_map>

#include "engine/core/GameObject.h"

namespace kemudi::net {

namespace {
struct Entry {
    RpcRegistry::Invoker invoke;
    const char* className;
};
// Filled during static initialisation, read afterwards; never changed while dispatching.
std::unordered_map<std::string, std::vector<Entry>>& Entries() {
    // Built on first use, so registrations from static initialisers in other source files work in
    // whatever order they run.
    static std::unordered_map<std::string, std::vector<Entry>> table;
    return table;
}
}  // namespace

void RpcRegistry::Table(std::string name, Invoker invoker, const char* className) {
    auto& list = Entries()[std::move(name)];
    // KEMUDI_RPC in a header registers once per source file that includes it. Without this check
    // one call could run the method several times.
    for (const auto& e : list)
        if (e.invoke == invoker) return;
    list.push_back({invoker, className});
}

int RpcRegistry::Dispatch(GameObject& object, const std::string& method, const Args& args,
                          const RpcInfo& info, int* mismatched) {
    auto it = Entries().find(method);
    int ran = 0, refused = 0;
    if (it != Entries().end()) {
        // A copy: a call may add or remove components on its object.
        std::vector<Component*> components;
        for (const auto& c : object.Components()) components.push_back(c.get());
        for (Component* c : components) {
            // An earlier call in this loop may have asked for this component's destruction.
            if (c->DestroyRequested()) continue;
            for (const auto& e : it->second) {
                // A result of -1, a component of another class, counts as neither. If one
                // component runs the call and a second refuses the arguments, ran is 1 and refused
                // is 1.
                const int r = e.invoke(*c, args, info);
                if (r > 0)
                    ++ran;
                else if (r == 0)
                    ++refused;
            }
        }
    }
    if (mismatched) *mismatched = refused;
    return ran;
}

}  // namespace kemudi::net
