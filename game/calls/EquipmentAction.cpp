#include "game/calls/EquipmentAction.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/Scene.h"
#include "game/calls/RpcCatalogue.h"
#include "net/views/NetworkView.h"

namespace kemudi::EquipmentAction {

namespace {
// A call the catalogue does not list this way would be refused on every other device
// without a word there; here it is caught where it is made.
bool Catalogued(std::string_view method, net::RpcTarget target, const net::Args& args) {
    const std::string name(method);
    const RpcCatalogue::Entry* entry = RpcCatalogue::Find(method);
    if (!entry) {
        Log::Error("RPC " + name + " not sent: the game has no such call");
        return false;
    }
    if (entry->target != target) {
        Log::Error("RPC " + name + " not sent: it goes " +
                   std::string(net::RpcTargetName(entry->target)) + ", not " +
                   std::string(net::RpcTargetName(target)));
        return false;
    }
    const std::string signature = RpcCatalogue::Signature(args);
    if (signature != entry->parameters) {
        Log::Error("RPC " + name + " not sent: arguments (" + signature +
                   ") do not match its parameters (" + std::string(entry->parameters) + ")");
        return false;
    }
    return true;
}

bool Send(net::NetworkView* view, std::string_view method, net::RpcTarget target,
          const net::Args& args) {
    if (!Catalogued(method, target, args)) return false;
    if (!view) {
        Log::Warning("RPC " + std::string(method) + " not sent: no network view");
        return false;
    }
    return view->SendRpc(method, target, args);  // says itself why a call cannot go
}
}  // namespace

Outcome RunArgs(net::NetworkView* view, std::string_view method, Form form,
                const std::function<void()>& effect, const net::Args& args) {
    // Read at every action: the menu may have changed it since the last one.
    const std::string gameType = prefs::GameType.Get();
    if (gameType == "Offline") {
        if (effect) effect();
        return Outcome::RanLocally;
    }
    if (gameType != "Online") return Outcome::Nothing;
    if (form == Form::All)
        return Send(view, method, net::RpcTarget::AllBuffered, args) ? Outcome::Sent
                                                                     : Outcome::Nothing;
    if (effect) effect();
    const auto target =
        form == Form::Sound ? net::RpcTarget::Others : net::RpcTarget::OthersBuffered;
    return Send(view, method, target, args) ? Outcome::RanAndSent : Outcome::RanLocally;
}

Outcome RunAlwaysLocalArgs(net::NetworkView* view, std::string_view method,
                           const std::function<void()>& effect, const net::Args& args) {
    if (effect) effect();
    if (!prefs::IsOnline()) return Outcome::RanLocally;
    return Send(view, method, net::RpcTarget::OthersBuffered, args) ? Outcome::RanAndSent
                                                                    : Outcome::RanLocally;
}

bool IsStartupSync(const net::NetworkView* view) {
    return view && SceneManager::ActiveSceneName() == "Play" && prefs::IsOnline() && view->IsMine();
}

bool SyncArgs(net::NetworkView* view, std::string_view method, const net::Args& args) {
    return IsStartupSync(view) && Send(view, method, net::RpcTarget::OthersBuffered, args);
}

}  // namespace kemudi::EquipmentAction
