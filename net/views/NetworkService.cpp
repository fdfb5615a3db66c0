/*
 * Ties the room client to the engine's objects. Events from the client arrive in the On...
 * handlers, which look up the target by view id and build, destroy, call or update it; StreamsOut
 * carries state the other way for the views owned here. Two maps are shared by all of this: views_
 * routes by id, and instantiated_ holds the root objects made by Build. Both hold Refs, so an
 * entry can outlast its object and lookups must allow for null. An instantiated object gets its id
 * through claim_, which Build sets and Register reads.
 */
#include "net/views/NetworkService.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StateDump.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "net/transport/EnetTransport.h"
#include "net/views/NetStream.h"

namespace kemudi::net {

namespace {
constexpr std::uint16_t kDefaultPort = 7777;
// The engine's clock, so that streams follow time stepped by hand too.
double EngineSeconds() { return static_cast<double>(Time::RealTime()); }
}  // namespace

NetworkService::NetworkService()
    : client_(std::make_unique<RoomClient>(RoomClient::TransportFactory{}, EngineSeconds)) {
    client_->AddListener(this);
    client_->SetObjectHandler(this);
    // The section captures this and reads client_ on each dump, so it must be removed before the
    // client goes.
    StateDump::AddSection("net", [this] {
        nlohmann::json j;
        j["state"] = std::string(client_->StateName());
        const Room* room = client_->CurrentRoom();
        j["room"] = room ? room->name : "";
        j["actor"] = LocalActor();
        j["players"] = room ? room->PlayerCount() : 0;
        const auto clock = client_->RoomTime();
        // Written as JSON null while the client has no room time to give.
        j["roomClock"] = clock ? nlohmann::json(*clock) : nlohmann::json();
        return j.dump();
    });
}

NetworkService::~NetworkService() {
    // The order matters: first the dump section that reads client_, then the object handler, so
    // that closing the client cannot call back into a service that is being torn down.
    StateDump::RemoveSection("net");
    client_->SetObjectHandler(nullptr);
    client_.reset();  // says goodbye to the server
}

NetworkService& NetworkService::Instance() { return Runtime::Current().Get<NetworkService>(); }

bool NetworkService::SetServerAddress(const std::string& hostPort) {
    // Parsed here only to reject bad text early; the results are dropped and ConnectUsingSettings
    // parses again. A bad address leaves the previous one in place, and an empty one is accepted
    // as the choice of the local server.
    if (!hostPort.empty()) {
        std::string host;
        std::uint16_t port;
        if (!ParseHostPort(hostPort, kDefaultPort, host, port)) {
            Log::Error("bad room server address: " + hostPort);
            return false;
        }
    }
    serverAddress_ = hostPort;
    return true;
}

void NetworkService::SetTransportFactory(RoomClient::TransportFactory factory,
                                         ClientSettings settings) {
    // In any other state the call is ignored without a message. The client is replaced as a whole,
    // so the nickname and this service's two registrations have to be put onto the new one.
    if (client_->State() != ClientState::Disconnected) return;
    const std::string nick = client_->NickName();
    client_ = std::make_unique<RoomClient>(std::move(factory), EngineSeconds);
    client_->SetNickName(nick);
    client_->AddListener(this);
    client_->SetObjectHandler(this);
    settings_ = std::move(settings);
    customTransport_ = true;
}

bool NetworkService::ConnectUsingSettings() {
    // Settings given with a custom transport are used as they are. Otherwise they are rebuilt on
    // each connect, so a changed server address takes effect the next time.
    if (!customTransport_) {
        settings_ = ClientSettings{};
        if (serverAddress_.empty()) {
            settings_.host = "127.0.0.1";
            settings_.port = kDefaultPort;
            // A server that started is not asked for again. After a failed start the flag stays
            // false, so the next connect tries once more.
            if (!localServerStarted_ && localServerStart_) {
                std::string why;
                localServerStarted_ = localServerStart_(kDefaultPort, why);
                // The port is taken: most likely by a room server already running here
                // (another game or ./dev server); use that one.
                if (!localServerStarted_)
                    Log::Info("in-process room server not started (" + why +
                              "); using 127.0.0.1:7777");
            }
        } else {
            // The result needs no check: SetServerAddress stored this text only after it parsed
            // with the same default port.
            ParseHostPort(serverAddress_, kDefaultPort, settings_.host, settings_.port);
        }
    }
    return client_->Connect(settings_);
}

std::int32_t NetworkService::LocalActor() const {
    // Actor 0 means nobody; NetworkView also reads an owner of 0 as having no owner.
    if (!client_->InRoom()) return 0;
    auto* me = client_->LocalPlayer();
    return me ? me->actor : 0;
}

NetworkView* NetworkService::Find(std::int32_t viewId) const {
    auto it = views_.find(viewId);
    return it == views_.end() ? nullptr : it->second.Get();
}

void NetworkService::Register(NetworkView& view) {
    // The first view to register during a Build takes the claimed id and owner. The taken flag
    // sends further views of the same template on to the scene check, so two views never share one
    // claim. It also tells Build whether the template had a view at all.
    if (claim_ && !claim_->taken) {
        view.viewID = claim_->viewId;
        view.ownerActor_ = claim_->owner;
        claim_->taken = true;
    } else if (!IsSceneView(view.viewID)) {
        return;  // an object that is not networked (offline, or a prototype)
    }
    // On a clash the newer view takes over the id, and the older one can no longer be reached
    // through Find.
    if (auto* other = Find(view.viewID); other && other != &view)
        Log::Warning("two network views with id " + std::to_string(view.viewID));
    views_[view.viewID] = Ref<NetworkView>(&view);
    view.registered_ = true;
}

void NetworkService::Unregister(NetworkView& view) {
    auto it = views_.find(view.viewID);
    // The entry goes only if it points at this view or at nothing. After a clash the older view's
    // destructor therefore leaves the newer view's entry alone.
    if (it != views_.end() && (it->second.Get() == &view || !it->second)) views_.erase(it);
    view.registered_ = false;
}

GameObject* NetworkService::Build(std::string_view templ, const Vec3& pos, const Quat& rot,
                                  std::int32_t viewId, std::int32_t owner) {
    // The claim lives on this stack frame and is visible through claim_ just while the template is
    // built. claim_ must be cleared before returning, or a view constructed later would read a
    // dead pointer.
    Claim claim{viewId, owner, false};
    claim_ = &claim;
    GameObject* go = kemudi::Instantiate(templ, pos, rot);
    claim_ = nullptr;
    if (!go) return nullptr;
    // Without a view no id leads to the object, so it is removed again rather than left as a copy
    // that the room cannot address.
    if (!claim.taken) {
        Log::Error("template " + std::string(templ) +
                   " has no NetworkView; it cannot be networked");
        kemudi::Destroy(*go);
        return nullptr;
    }
    instantiated_[viewId] = Ref<GameObject>(go);
    return go;
}

GameObject* NetworkService::Instantiate(std::string_view templateName, const Vec3& position,
                                        const Quat& rotation) {
    if (!client_->InRoom()) {
        Log::Warning("networked " + std::string(templateName) + " not instantiated: not in a room");
        return nullptr;
    }
    const std::int32_t viewId = client_->AllocateViewId();
    if (viewId == 0) {
        Log::Error("no free view id for " + std::string(templateName));
        return nullptr;
    }
    // Built here before it is announced, so a template that fails to build is never sent to the
    // room. If the announcement fails, the local object stays and is still returned.
    GameObject* go = Build(templateName, position, rotation, viewId, LocalActor());
    if (!go) return nullptr;
    if (!client_->SendInstantiate(viewId, std::string(templateName), ToNet(position),
                                  ToNet(rotation)))
        Log::Warning("networked " + std::string(templateName) +
                     " could not be announced to the room");
    return go;
}

bool NetworkService::Destroy(GameObject& object) {
    // The map is keyed by view id, so finding an object means a walk over the entries. Only the
    // root made by Build matches; for any other object the result is false without a warning.
    for (auto it = instantiated_.begin(); it != instantiated_.end(); ++it) {
        if (it->second.Get() != &object) continue;
        const std::int32_t id = it->first;
        auto* view = Find(id);
        if (!view || !view->IsMine()) {
            Log::Warning("only the owner destroys a networked object: " + object.name);
            return false;
        }
        // The id was copied because erasing ends the iterator. Both entries are gone before the
        // object is destroyed, so its view's destructor finds nothing left to remove.
        client_->SendDestroy(id);
        instantiated_.erase(it);
        views_.erase(id);
        kemudi::Destroy(object);
        return true;
    }
    return false;
}

void NetworkService::NetworkDispatch() { client_->Service(0); }

void NetworkService::StreamsOut() {
    if (!client_->StreamsDue()) return;

    // The ids are copied first because an OnStreamWrite may create or destroy views, which would
    // upset a loop over views_. Each id is looked up again below for the same reason. Sorting
    // makes the sending order independent of the hash map.
    std::vector<std::int32_t> ids;
    for (const auto& [id, view] : views_)
        if (view && !view->observed.empty()) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    for (auto id : ids) {
        NetworkView* view = Find(id);
        if (!view || !view->IsMine()) continue;
        NetStream stream = NetStream::ForWriting();
        // All observed components write into one stream in list order, with nothing between them.
        // Components that are not StreamObservers are passed over.
        for (const auto& c : view->observed)
            if (auto* o = dynamic_cast<StreamObserver*>(c.Get())) o->OnStreamWrite(stream);
        if (stream.Count() == 0) continue;
        // One bad value holds back this view's whole stream for this round; the other views are
        // still sent.
        if (!stream.Sendable()) {
            Log::Warning("stream of view " + std::to_string(id) +
                         " not sent: a value cannot travel");
            continue;
        }
        client_->SendStream(id, stream.Values());
    }
    client_->Flush();
}

void NetworkService::OnServerError(ErrorCode, const std::string& text) {
    Log::Warning("room service refused: " + text);
}

void NetworkService::OnInstantiate(std::int32_t owner, std::int32_t viewId,
                                   const std::string& templ, const NetVec3& position,
                                   const NetQuat& rotation) {
    // A view already living under this id is kept, so a repeated announcement builds no second
    // object.
    if (Find(viewId)) return;  // already here
    if (!Build(templ, FromNet(position), FromNet(rotation), viewId, owner))
        Log::Warning("networked " + templ + " of player " + std::to_string(owner) +
                     " could not be built");
}

void NetworkService::OnDestroy(std::int32_t viewId) {
    // The id is released first, even when no instantiated object belongs to it. The Ref may be
    // empty if the object was destroyed locally before the message came.
    views_.erase(viewId);
    auto it = instantiated_.find(viewId);
    if (it == instantiated_.end()) return;
    if (GameObject* go = it->second.Get()) kemudi::Destroy(*go);
    instantiated_.erase(it);
}

void NetworkService::OnRpc(std::int32_t sender, std::int32_t viewId, const std::string& method,
                           const Args& args) {
    NetworkView* view = Find(viewId);
    if (!view) {
        Log::Warning("RPC " + method + " for unknown view " + std::to_string(viewId));
        return;
    }
    // The sender's number is kept even when the player is no longer in the room; just the pointer
    // to the player entry stays null then.
    RpcInfo info{sender, nullptr, viewId};
    if (const Room* room = client_->CurrentRoom())
        if (auto it = room->players.find(sender); it != room->players.end())
            info.sender = &it->second;
    int mismatched = 0;
    const int ran = RpcRegistry::Dispatch(view->gameObject(), method, args, info, &mismatched);
    // One component that ran the call is enough: if another refused the arguments, no warning is
    // logged. The two warnings below tell wrong arguments from an unknown method.
    if (ran > 0) return;
    if (mismatched > 0) {
        std::string types;
        for (const auto& a : args)
            types += (types.empty() ? "" : ", ") + std::string(ValueTypeName(a.Type()));
        Log::Warning("RPC " + method + "(" + types + ") does not match the method on " +
                     view->gameObject().name);
    } else {
        Log::Warning("RPC " + method + " has no method on " + view->gameObject().name);
    }
}

void NetworkService::OnStream(std::int32_t sender, std::int32_t viewId, const Args& values) {
    NetworkView* view = Find(viewId);
    if (!view || view->IsMine()) return;
    // An instantiated object takes state from its owner alone: with owner 3, a stream from actor 4
    // is dropped.
    if (!view->IsSceneView() && sender != view->OwnerActor()) return;
    NetStream stream = NetStream::ForReading(values);
    // Each component reads on from where the one before it stopped, so the observed list must have
    // the same order here as on the sender's copy.
    for (const auto& c : view->observed)
        if (auto* o = dynamic_cast<StreamObserver*>(c.Get())) o->OnStreamRead(stream);
}

}  // namespace kemudi::net
