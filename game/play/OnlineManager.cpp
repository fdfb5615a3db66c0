#include "game/play/OnlineManager.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/vehicle/VehicleController.h"
#include "game/cameras/CameraController.h"
#include "game/play/ButtonManager.h"
#include "game/play/GameManager.h"
#include "game/driving/SpeedoMeter.h"
#include "game/driving/VehicleAudio.h"
#include "game/online/Censor.h"
#include "game/play/LobbyManager.h"
#include "engine/ui/RichText.h"
#include "net/protocol/Wire.h"
#include "net/views/NetworkService.h"

namespace kemudi {

namespace {
net::NetworkService& Rooms() { return net::NetworkService::Instance(); }
net::RoomClient& Client() { return Rooms().Client(); }

void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

// A warning shown with its words (when the warning is a label).
void Warn(const Ref<GameObject>& go, const char* text) {
    if (!go) return;
    if (auto* label = go->GetComponent<Text>()) label->text = text;
    go->SetActive(true);
}

// At most maxBytes of UTF-8, never splitting a character.
std::string CutToBytes(std::string_view text, size_t maxBytes) {
    std::string out;
    for (char32_t cp : Utf8::Decode(text)) {
        std::string next = out;
        Utf8::Append(next, cp);
        if (next.size() > maxBytes) break;
        out = std::move(next);
    }
    return out;
}

void AddAlpha(const Ref<GameObject>& panel, float delta) {
    if (!panel) return;
    if (auto* group = panel->GetComponent<CanvasGroup>())
        group->alpha = Mathf::Clamp01(group->alpha + delta);
}
}  // namespace

std::string OnlineManager::NicknameFromPrefs() {
    std::string name = prefs::Username.Get();
    if (!name.empty() && !net::IsValidUtf8(name)) {
        Log::Warning(
            "OnlineManager: the stored Username is not text; playing under a made-up name");
        name.clear();
    }
    if (name.empty()) return "Sopir" + std::to_string(Random::Range(1000, 10000));
    return CutToBytes(name, net::kMaxNickname);
}

void OnlineManager::ShowControls(bool on) {
    Show(PanelKontrol, on);
    // The hide button sits beside the panel (so it can bring a hidden panel back); outside
    // a room it has nothing to hide.
    if (!PanelKontrol) return;
    if (Transform* parent = PanelKontrol->transform().Parent())
        if (Transform* button = parent->Find("ButtonHideControl"))
            button->gameObject().SetActive(on);
}

void OnlineManager::Awake() {
    VehicleID = prefs::VehicleID.Get();
    if (!censor) censor = GetComponent<Censor>();
    ShowControls(false);
}

void OnlineManager::Start() {
    net::RoomClient& client = Client();
    if (client.IsConnectedAndReady()) {
        // Connected already (the menu connects when the player picks multiplayer).
        Show(lobbyPanel, true);
        if (client.InLobby())
            OnJoinedLobby();
        else
            client.JoinLobby();
        return;
    }
    Show(lobbyPanel, false);
    if (client.State() != net::ClientState::Disconnected) {
        // A connection or a leave still under way: its events carry on from here.
        Show(LoadingPanel, true);
        return;
    }
    Connect();
}

void OnlineManager::Update() {
    if (!reconnect_.Due(Time::RealTime())) return;
    if (Client().State() != net::ClientState::Disconnected) return;  // the player was faster
    Log::Info("OnlineManager: connecting again (try " + std::to_string(reconnect_.Tries()) + ")");
    Connect();
}

void OnlineManager::Connect() {
    Client().SetNickName(NicknameFromPrefs());
    if (!Rooms().ConnectUsingSettings()) {
        reconnect_.Ended(net::CloseCause::ConnectFailed, Time::RealTime());
        // An address that does not resolve fails here, before any event could follow.
        Log::Error("OnlineManager: cannot connect to the room service");
        Show(LoadingPanel, false);
        if (lobbyManager)
            lobbyManager->ShowReconnect(
                LobbyManager::DisconnectText(net::CloseCause::ConnectFailed));
        return;
    }
    Show(LoadingPanel, true);
}

void OnlineManager::OnDestroy() {
    // Leaving the play scene by any way (the menu button, Escape, quitting) leaves the
    // room too: the vehicle goes with the scene, and a copy left behind on the other
    // players' screens, or a room still held on returning, would be wrong.
    if (!Runtime::Exists()) return;
    if (auto* service = Runtime::Current().Find<net::NetworkService>())
        if (service->Client().InRoom()) service->Client().LeaveRoom();
}

void OnlineManager::OnConnectedToMaster() {
    reconnect_.Connected();
    if (lobbyManager) Show(lobbyManager->ReconnectPanel, false);
    Show(LoadingPanel, false);
    Show(lobbyPanel, true);
    // Back into the room the lost connection was in; when it is gone, the failed join
    // leads to the lobby.
    const bool rejoin = std::exchange(rejoin_, false);
    if (rejoin && !Client().LostRoom().empty() && Client().RejoinLostRoom()) return;
    Client().JoinLobby();
}

void OnlineManager::OnJoinedLobby() {
    Show(LoadingPanel, false);
    Show(lobbyPanel, true);
}

void OnlineManager::OnCreateRoomFailed(net::JoinError error, const std::string& text) {
    Log::Warning("OnlineManager: room not created: " + std::string(net::JoinErrorName(error)) +
                 (text.empty() ? "" : " (" + text + ")"));
    // Another room has that name (or the server would not take it): the player picks another.
    Show(CreateRoomPanel, true);
    Warn(RoomNameWarning,
         error == net::JoinError::NameTaken ? kNameTakenText : "Room tidak dapat dibuat");
}

void OnlineManager::ButtonCreateRoom() {
    const std::string typed = RoomNameInput ? RoomNameInput->GetText() : std::string();
    const std::string name = censor ? censor->CensorText(typed) : typed;
    if (Utf8::Length(name) < kMinRoomName) {
        Warn(RoomNameWarning, kShortNameText);
        return;
    }
    Show(RoomNameWarning, false);
    net::RoomOptions options;
    options.maxPlayers = kMaxPlayers;
    const std::string password = PasswordInput ? PasswordInput->GetText() : std::string();
    const size_t length = Utf8::Length(password);
    if (length >= 1 && length < kPasswordLength) {
        Show(PasswordWarning, true);
        return;
    }
    Show(PasswordWarning, false);
    // The server checks the password on join and never lists it.
    if (length == kPasswordLength) options.password = password;
    if (!Client().CreateRoom(CutToBytes(name, net::kMaxRoomName), options))
        Log::Warning("OnlineManager: cannot create a room now (" +
                     std::string(Client().StateName()) + ")");
    Show(CreateRoomPanel, false);
}

void OnlineManager::ButtonRefresh() {
    net::RoomClient& client = Client();
    client.LeaveLobby();
    client.JoinLobby();
}

void OnlineManager::ButtonLeaveRoom() {
    ShowControls(false);
    Client().LeaveRoom();
}

void OnlineManager::TombolMenu() {
    if (Client().InRoom()) Client().LeaveRoom();
    if (GameManager::LoadMenu)
        GameManager::LoadMenu();
    else
        SceneManager::LoadAsync("Menu");
}

void OnlineManager::ButtonHideControl() {
    isKontrol = !isKontrol;
    const float delta = isKontrol ? -1.0f : 1.0f;
    AddAlpha(PanelKontrol, delta);
    AddAlpha(RoomPanel, delta);
}

void OnlineManager::OnJoinedRoom() {
    Show(lobbyPanel, false);
    Show(CreateRoomPanel, false);
    Spawn();
}

void OnlineManager::Spawn() {
    VehicleID = prefs::VehicleID.Get();
    if (Vehicle.empty()) {
        Log::Error("OnlineManager: no vehicle templates to spawn");
        return;
    }
    int id = VehicleID;
    // A stored number can outlive its vehicle: the first vehicle is always there.
    if (id < 0 || id >= static_cast<int>(Vehicle.size())) {
        Log::Warning("VehicleID " + std::to_string(id) + " is not in the vehicle list (" +
                     std::to_string(Vehicle.size()) + " vehicles); spawning vehicle 0");
        id = 0;
    }
    const int index = SpawnIndex(Rooms().LocalActor());
    Vec3 position(0.0f);
    Quat rotation(1, 0, 0, 0);
    if (index < static_cast<int>(spawn.size()) && spawn[static_cast<size_t>(index)]) {
        const Transform& point = spawn[static_cast<size_t>(index)]->transform();
        position = point.Position();
        rotation = point.Rotation();
    } else {
        Log::Error("OnlineManager: no spawn point " + std::to_string(index) +
                   "; spawning at the origin");
    }
    GameObject* vehicle = Rooms().Instantiate(Vehicle[static_cast<size_t>(id)], position, rotation);
    if (!vehicle) return;  // the service has said why
    Player = vehicle;
    HandOver(*vehicle);
    ShowControls(true);
    StartRoutine(Fade(kFadeSpeed));
}

void OnlineManager::HandOver(GameObject& vehicle) {
    if (cameraController) cameraController->Player = &vehicle;
    auto* controller = vehicle.GetComponent<VehicleController>();
    if (speedoMeter) {
        speedoMeter->player = &vehicle;
        speedoMeter->vehicleController = controller;
    }
    if (buttonManager) {
        buttonManager->Player = &vehicle;
        buttonManager->gameObject().SetActive(true);
    }
    vehicleAudio = vehicle.GetComponent<VehicleAudio>();
    // What the distance culling of other players' vehicles measures from.
    if (net::Player* me = Client().LocalPlayer()) me->tagObject = Ref<GameObject>(&vehicle);
}

Routine OnlineManager::Fade(float speed) {
    if (!screenFade) co_return;
    screenFade->color.a = 1.0f;
    while (screenFade && screenFade->color.a > 0.0f) {
        screenFade->color.a = std::max(0.0f, screenFade->color.a - Time::DeltaTime() * speed);
        co_await NextFrame{};
    }
}

void OnlineManager::OnPlayerEnteredRoom(const net::Player&) {
    net::RoomClient& client = Client();
    client.SetLocalPlayerProperties(
        {{"VehicleID", net::Value(static_cast<std::int32_t>(VehicleID))}});
    const net::Room* room = client.CurrentRoom();
    if (!room) return;
    playerCounter = room->PlayerCount();
    if (playerCounter >= kMaxPlayers) {
        client.SetRoomVisible(false);
        client.SetRoomOpen(false);
    }
}

void OnlineManager::OnPlayerLeftRoom(const net::Player&) {
    net::RoomClient& client = Client();
    const net::Room* room = client.CurrentRoom();
    if (!room) return;
    playerCounter = room->PlayerCount();
    if (playerCounter <= kMaxPlayers - 1) {
        client.SetRoomVisible(true);
        client.SetRoomOpen(true);
    }
}

void OnlineManager::OnDisconnected(net::CloseCause cause) {
    ShowControls(false);
    // Never an endless "connecting": the reconnect panel says what happened.
    Show(LoadingPanel, false);
    Show(lobbyPanel, false);
    Show(CreateRoomPanel, false);
    Log::Warning("OnlineManager: disconnected from the room service (" +
                 std::string(net::CloseCauseName(cause)) + ")");
    rejoin_ = net::Reconnect::WorthRetrying(cause);
    if (reconnect_.Ended(cause, Time::RealTime()))
        Log::Info("OnlineManager: trying again in " +
                  std::to_string(static_cast<int>(reconnect_.NextAt() - Time::RealTime() + 0.5)) +
                  " s");
}

void OnlineManager::Describe(StateWriter& w) const {
    w.Field("Player", Player ? std::string_view(Player->name) : std::string_view());
    w.Field("VehicleID", VehicleID);
    w.Field("playerCounter", playerCounter);
    w.Field("isKontrol", isKontrol);
}

}  // namespace kemudi
