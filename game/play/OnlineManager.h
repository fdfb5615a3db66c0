#pragma once
// The online play scene's room logic: connects to the room service, enters the lobby,
// creates or joins a room, and once in a room spawns the player's vehicle as a
// networked object at one of the ten online spawn points and hands it to the scene's
// systems. Also keeps the room's capacity flags, the hide-controls toggle, leaving and
// the way back to the menu. It sits in the online group, so it never runs offline.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "net/client/Reconnect.h"
#include "net/views/NetworkCallbacks.h"

namespace kemudi {

class ButtonManager;
class CameraController;
class Censor;
class LobbyManager;
class Image;
class InputField;
class SpeedoMeter;
class VehicleAudio;

class OnlineManager : public net::NetworkCallbacks {
public:
    static constexpr int kMaxPlayers = 16;
    static constexpr int kSpawnPoints = 10;
    static constexpr int kMinRoomName = 6;  // characters
    static constexpr int kPasswordLength = 6;
    static constexpr float kFadeSpeed = 0.5f;
    static constexpr const char* kShortNameText = "Nama room minimal 6 huruf";
    static constexpr const char* kNameTakenText = "Nama room sudah dipakai";

    Ref<Censor> censor;      // word filter of the same object
    Ref<GameObject> Player;  // the spawned vehicle
    Ref<GameObject> LoadingPanel, lobbyPanel, CreateRoomPanel;
    Ref<InputField> RoomNameInput, PasswordInput;
    Ref<GameObject> RoomNameWarning, PasswordWarning;
    int VehicleID = 0;                   // "VehicleID", read on creation and again at the spawn
    std::vector<Ref<GameObject>> spawn;  // spawn points; the first ten are used
    std::vector<std::string> Vehicle;    // vehicle templates by vehicle number
    int playerCounter = 0;               // last known number of players in the room
    Ref<CameraController> cameraController;
    Ref<SpeedoMeter> speedoMeter;
    // The online copy of the driving screen's hub; its object is kept inactive until the
    // vehicle exists, so its first frame finds the vehicle it is handed.
    Ref<ButtonManager> buttonManager;
    Ref<Image> screenFade;
    Ref<VehicleAudio> vehicleAudio;  // of the spawned vehicle
    bool isKontrol = false;          // control panels hidden by the hide button
    Ref<GameObject> PanelKontrol, RoomPanel;
    Ref<LobbyManager> lobbyManager;  // told when a connection cannot even start

    // Connects with the stored nickname and settings, behind the loading panel; a
    // connection that cannot start goes straight to the reconnect panel.
    void Connect();

    // Buttons.
    void ButtonCreateRoom();
    void ButtonRefresh();
    void ButtonLeaveRoom();
    void TombolMenu();
    void ButtonHideControl();

    // The nickname the room service gets: the stored "Username", or a made-up one when
    // there is none or it cannot travel; cut to what the service takes.
    static std::string NicknameFromPrefs();
    // The spawn point of an actor number: actors 1, 11 and 21 share point 1.
    static int SpawnIndex(int actor) {
        return ((actor % kSpawnPoints) + kSpawnPoints) % kSpawnPoints;
    }

    // Room-service events.
    void OnConnectedToMaster() override;
    void OnJoinedLobby() override;
    void OnJoinedRoom() override;
    void OnCreateRoomFailed(net::JoinError error, const std::string& text) override;
    void OnPlayerEnteredRoom(const net::Player& player) override;
    void OnPlayerLeftRoom(const net::Player& player) override;
    void OnDisconnected(net::CloseCause cause) override;

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ShowControls(bool on);
    void Spawn();
    void HandOver(GameObject& vehicle);
    Routine Fade(float speed);
    // A connection lost by itself is tried again, sooner first, then less often.
    net::Reconnect reconnect_;
    bool rejoin_ = false;  // the connection was lost by itself: back into its room
};

}  // namespace kemudi
