#pragma once
// How an action that other players see is carried out (lamps, signals, horns, ...): the
// game type is read anew every time; offline the effect runs here, online it goes as a
// buffered call through the object's network view, either to all (the sender's own
// copy changes when its call comes back) or, after running here, to the others.
//
//     void VehicleLamp::TombolLampu() {
//         EquipmentAction::Run(networkView.Get(), "RPC_Lampu", EquipmentAction::Form::All,
//                              [this] { RPC_Lampu(); });
//     }
#include <functional>
#include <string_view>

#include "net/protocol/Value.h"
#include "net/views/Rpc.h"

namespace kemudi {

namespace net {
class NetworkView;
}

namespace EquipmentAction {

enum class Form {
    All,     // online: buffered to all, nothing locally
    Others,  // online: the effect here, then buffered to the others
    Sound,   // online: the effect here, then to the others unbuffered: a one-off sound that
             // a later joiner must not hear replayed
};

// What an action did, for callers that do more and for tests.
enum class Outcome { Nothing, RanLocally, Sent, RanAndSent };

Outcome RunArgs(net::NetworkView* view, std::string_view method, Form form,
                const std::function<void()>& effect, const net::Args& args);

template <class... Ts>
Outcome Run(net::NetworkView* view, std::string_view method, Form form,
            const std::function<void()>& effect, const Ts&... args) {
    return RunArgs(view, method, form, effect, net::Args{net::ToValue(args)...});
}

// Getting in and out of the vehicle and dancing: the effect runs here in every mode and,
// online, then goes to the others, buffered.
Outcome RunAlwaysLocalArgs(net::NetworkView* view, std::string_view method,
                           const std::function<void()>& effect, const net::Args& args);

template <class... Ts>
Outcome RunAlwaysLocal(net::NetworkView* view, std::string_view method,
                       const std::function<void()>& effect, const Ts&... args) {
    return RunAlwaysLocalArgs(view, method, effect, net::Args{net::ToValue(args)...});
}

// Whether a networked vehicle or character starting now sends its stored customization
// to the others: in the "Play" scene of an online game, on the owner's device.
bool IsStartupSync(const net::NetworkView* view);

// Start-up sync of one stored value: sent buffered to the others when IsStartupSync;
// true when it went.
bool SyncArgs(net::NetworkView* view, std::string_view method, const net::Args& args);

template <class... Ts>
bool Sync(net::NetworkView* view, std::string_view method, const Ts&... args) {
    return SyncArgs(view, method, net::Args{net::ToValue(args)...});
}

}  // namespace EquipmentAction

}  // namespace kemudi
