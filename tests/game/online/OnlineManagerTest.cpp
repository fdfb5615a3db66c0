// The room logic of an online play scene: connecting, joining or creating the room,
// spawning the networked vehicle at the actor's spawn point and handing it over, the
// room's capacity flags, room creation from the panel and the hide toggle.
#include "OnlineFixture.h"
#include "engine/core/Templates.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "game/play/ButtonManager.h"
#include "game/driving/SpeedoMeter.h"
#include "game/driving/VehicleInput.h"
#include "game/play/OnlineManager.h"
#include "game/online/VehicleNetwork.h"
#include "net/views/NetworkView.h"

namespace kemudi::test {
namespace {

GameObject& Make(const std::string& name, GameObject* parent = nullptr) {
    return GameObject::Create(name, parent ? &parent->transform() : nullptr);
}

class Rooms : public OnlineTest {
protected:
    Rooms() {
        // Set before any scene loads, so that the manager finds the online mode and the player's
        // name when it starts.
        Prefs::SetString("GameType", "Online");
        Prefs::SetString("Username", "Budi");
        // Both vehicles get the same parts and differ by name alone, which is how a test tells
        // which one was spawned. The tag is what OwnVehicle searches for.
        for (const char* name : {"Van", "Bus"})
            rt.templateFactories[name] = [](GameObject& root) {
                root.tag = "Player";
                root.AddComponent<net::NetworkView>();
                root.AddComponent<VehicleInput>();
                root.AddComponent<VehicleNetwork>();
            };
    }

    // The online group of a play scene, as the content builds it.
    void LoadPlay() {
        // Each load builds new objects and points the fixture's members at them; pointers from an
        // earlier load are then replaced.
        LoadScene("Play", [this](Scene&) {
            auto& points = Make("OnlineSpawnPoints");
            std::vector<Ref<GameObject>> spawn;
            for (int i = 0; i < 10; ++i) {
                auto& p = Make("SpawnPoint_" + std::to_string(i), &points);
                // Points lie 10 m apart along x, so a position gives away its index: x = 20 is
                // point 2.
                p.transform().SetPosition(Vec3(10.0f * i, 0, 0));
                spawn.emplace_back(&p);
            }
            auto& controls = Make("Controls");
            speedo = &controls.AddComponent<SpeedoMeter>();
            auto& panel = Make("PanelKontrol");
            panelGroup = &panel.AddComponent<CanvasGroup>();
            auto& roomPanel = Make("RoomPanel");
            roomGroup = &roomPanel.AddComponent<CanvasGroup>();
            auto& fade = Make("ScreenFade").AddComponent<Image>();
            // Starts transparent, so an opaque screen after the spawn can come from nothing but
            // the fade being started.
            fade.color = {0, 0, 0, 0};
            auto& online = Make("Online");
            auto& hubObject = Make("ButtonManager", &online);
            // Switched off before the component is added, so that ButtonManager does not wake with
            // the scene but when the object is activated, by which time there is a vehicle to hand
            // on.
            hubObject.SetActive(false);
            hub = &hubObject.AddComponent<ButtonManager>();
            manager = &Make("OnlineManager", &online).AddComponent<OnlineManager>();
            // The names must match the template factories, and their order gives VehicleID its
            // meaning: 0 is the van, 1 the bus.
            manager->Vehicle = {"Van", "Bus"};
            manager->spawn = spawn;
            manager->speedoMeter = speedo;
            manager->buttonManager = hub;
            manager->PanelKontrol = &panel;
            manager->RoomPanel = &roomPanel;
            manager->screenFade = &fade;
            // Every panel starts hidden, so one that is active later was opened by the manager or
            // by the test itself. The chain below stores each object in the field of the same
            // name; a further name needs its own branch, or it would land in PasswordWarning.
            for (auto* name : {"LoadingPanel", "lobbyPanel", "CreateRoomPanel", "RoomNameWarning",
                               "PasswordWarning"}) {
                auto& go = Make(name);
                go.SetActive(false);
                (std::string(name) == "LoadingPanel"      ? manager->LoadingPanel
                 : std::string(name) == "lobbyPanel"      ? manager->lobbyPanel
                 : std::string(name) == "CreateRoomPanel" ? manager->CreateRoomPanel
                 : std::string(name) == "RoomNameWarning" ? manager->RoomNameWarning
                                                          : manager->PasswordWarning) = &go;
            }
            manager->RoomNameInput = &Make("RoomNameInput").AddComponent<InputField>();
            manager->PasswordInput = &Make("PasswordInput").AddComponent<InputField>();
        });
    }

    // From the lobby, as the player does it: the create panel, or a row's join.
    void CreateRoom(const std::string& name = "Kemudi Online", const std::string& password = "") {
        // Leaves time to connect and reach the lobby, since a room can't be created before that.
        Frames(6);
        ASSERT_TRUE(Net().Client().InLobby());
        manager->RoomNameInput->SetText(name);
        manager->PasswordInput->SetText(password);
        manager->ButtonCreateRoom();
        Frames(4);
    }
    // Joins through the client directly instead of through a panel, so no name or password check
    // of the manager is involved.
    void JoinRoom(const std::string& name = "Kemudi Online") {
        Frames(6);
        ASSERT_TRUE(Net().Client().InLobby());
        Net().Client().JoinRoom(name);
        Frames(4);
    }

    // Copies of other players' vehicles carry the same tag, so ownership of the view decides. Get
    // returns a reference, hence everything tagged "Player" in these scenes needs a NetworkView.
    GameObject* OwnVehicle() {
        for (auto* go : GameObject::FindGameObjectsWithTag("Player"))
            if (go->Get<net::NetworkView>().IsMine()) return go;
        return nullptr;
    }

    OnlineManager* manager = nullptr;
    ButtonManager* hub = nullptr;
    SpeedoMeter* speedo = nullptr;
    CanvasGroup* panelGroup = nullptr;
    CanvasGroup* roomGroup = nullptr;
};

// A room takes sixteen players but the scene has ten points, so actors 1 and 11 share point 1, and
// actor 10 gets point 0 instead of running past the end.
TEST(OnlineSpawnIndex, ActorsShareTheirLastDigitsPoint) {
    const std::pair<int, int> cases[] = {{1, 1}, {11, 1}, {21, 1}, {10, 0},
                                         {2, 2}, {19, 9}, {20, 0}};
    for (auto [actor, point] : cases) EXPECT_EQ(OnlineManager::SpawnIndex(actor), point) << actor;
}

TEST_F(Rooms, FirstPlayerCreatesTheRoomAndSpawnsAtPointOneWithEverythingHandedOver) {
    LoadPlay();
    // LoadPlay has pumped a single frame so far, too few to reach the lobby, which is why the
    // loading panel is still up.
    EXPECT_TRUE(manager->LoadingPanel->ActiveSelf());  // connecting
    EXPECT_FALSE(manager->PanelKontrol->ActiveSelf());
    Frames(6);
    EXPECT_FALSE(manager->LoadingPanel->ActiveSelf());
    EXPECT_TRUE(manager->lobbyPanel->ActiveSelf());
    // Reaching the lobby must not put the player into a room by itself.
    EXPECT_FALSE(Net().Client().InRoom()) << "the player chooses the room";
    CreateRoom();
    ASSERT_TRUE(Net().Client().InRoom());
    EXPECT_EQ(Net().Client().NickName(), "Budi");
    EXPECT_EQ(Net().Client().CurrentRoom()->name, "Kemudi Online");
    EXPECT_EQ(Net().Client().CurrentRoom()->maxPlayers, 16);
    EXPECT_EQ(Net().LocalActor(), 1);
    EXPECT_FALSE(manager->lobbyPanel->ActiveSelf());

    GameObject* vehicle = OwnVehicle();
    ASSERT_TRUE(vehicle);
    EXPECT_EQ(manager->Player.Get(), vehicle);
    EXPECT_EQ(vehicle->name, "Van(Clone)");                      // no VehicleID: the first vehicle
    EXPECT_EQ(vehicle->transform().Position(), Vec3(10, 0, 0));  // actor 1: point 1
    EXPECT_EQ(speedo->player.Get(), vehicle);
    // The same vehicle has to reach the manager, the speedometer, the button manager and the local
    // player's tagObject; comparing each with OwnVehicle catches one that was left with an old or
    // empty reference.
    EXPECT_EQ(hub->Player.Get(), vehicle);
    EXPECT_TRUE(hub->gameObject().ActiveSelf());  // woke with the vehicle to hand on
    EXPECT_TRUE(manager->PanelKontrol->ActiveSelf());
    // any_cast throws unless tagObject holds exactly a Ref<GameObject>, so this also pins the type
    // that other code has to store and read there.
    EXPECT_EQ(std::any_cast<Ref<GameObject>>(Net().Client().LocalPlayer()->tagObject).Get(),
              vehicle);
}

TEST_F(Rooms, ScreenFadesFromOpaqueOverTwoSeconds) {
    LoadPlay();
    CreateRoom();
    ASSERT_TRUE(manager->Player);
    // The fade has already run for a few frames by now, so the later value is measured from here
    // and not from 1.
    const float a0 = manager->screenFade->color.a;
    EXPECT_GT(a0, 0.9f);
    Frames(50);  // one second at 0.5 per second
    EXPECT_NEAR(manager->screenFade->color.a, a0 - 0.5f, 0.02f);
    // At most 0.5 is left, and 60 frames of 0.02 s take 0.6, so the fade would go below zero if it
    // did not stop there. The comparison is therefore exact.
    Frames(60);
    EXPECT_EQ(manager->screenFade->color.a, 0.0f);
}

TEST_F(Rooms, LaterPlayerJoinsTheExistingRoomAndSpawnsAtItsActorsPoint) {
    // Andi creates the room and becomes actor 1, which makes the game actor 2 and moves its spawn
    // to x = 20.
    Device& andi = DeviceInRoom("Andi", "Kemudi Online", true);
    // Has to be stored before the scene loads and the vehicle is spawned.
    Prefs::SetInt("VehicleID", 1);
    LoadPlay();
    JoinRoom();
    ASSERT_TRUE(Net().Client().InRoom());
    EXPECT_EQ(Net().LocalActor(), 2);
    GameObject* vehicle = OwnVehicle();
    ASSERT_TRUE(vehicle);
    EXPECT_EQ(vehicle->name, "Bus(Clone)");
    EXPECT_EQ(vehicle->transform().Position(), Vec3(20, 0, 0));
    // The other device must be told the template that was really chosen, along with the owner's
    // actor number.
    EXPECT_TRUE(andi.Saw("instantiate Bus of 2"));
}

// The name is long enough to pass the length check, so the warning has to come from the clash with
// Andi's room. The player stays in the lobby and can try another name.
TEST_F(Rooms, ANameAnotherRoomHasKeepsTheCreatePanelOpenWithTheWarning) {
    DeviceInRoom("Andi", "Kemudi Online", true);
    LoadPlay();
    // Opened by hand, as the player would have it open while typing; otherwise the check below
    // could not tell a panel kept open from one that was never shown.
    manager->CreateRoomPanel->SetActive(true);
    CreateRoom();
    EXPECT_FALSE(Net().Client().InRoom());
    EXPECT_TRUE(Net().Client().InLobby());
    EXPECT_TRUE(manager->CreateRoomPanel->ActiveSelf());
    EXPECT_TRUE(manager->RoomNameWarning->ActiveSelf());
}

TEST_F(Rooms, AnUnknownVehicleNumberSpawnsTheFirstVehicle) {
    // The list has two entries, so index 7 lies outside it. The spawn falls back to entry 0 and
    // logs a warning instead of failing.
    Prefs::SetInt("VehicleID", 7);
    LoadPlay();
    CreateRoom();
    ASSERT_TRUE(OwnVehicle());
    EXPECT_EQ(OwnVehicle()->name, "Van(Clone)");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "VehicleID 7 is not in the vehicle list"));
}

TEST_F(Rooms, ArrivalsPublishTheVehicleAndTheSixteenthPlayerClosesTheRoom) {
    Prefs::SetInt("VehicleID", 1);
    LoadPlay();
    CreateRoom();
    ASSERT_TRUE(Net().Client().InRoom());
    // P2 arrives after the vehicle was spawned, so seeing it here shows that earlier spawns are
    // replayed to those who come late.
    Device& first = DeviceInRoom("P2", "Kemudi Online", false);
    EXPECT_TRUE(first.Saw("instantiate Bus of 1"));
    // Players are keyed by actor number, and the game created the room, so it is actor 1.
    const auto& me = Net().Client().CurrentRoom()->players.at(1);
    ASSERT_TRUE(me.props.count("VehicleID"));
    EXPECT_EQ(me.props.at("VehicleID"), net::Value(1));

    // The game and P2 are two players; P3 to P16 add fourteen and bring the room to its limit of
    // sixteen.
    for (int i = 3; i <= 16; ++i) DeviceInRoom("P" + std::to_string(i), "Kemudi Online", false);
    // Gives the game time to count the last arrival and its change of the room's flags time to
    // reach the server, whose status is read below.
    Frames(2);
    EXPECT_EQ(manager->playerCounter, 16);
    const auto* room = RoomNamed("Kemudi Online");
    ASSERT_TRUE(room);
    EXPECT_FALSE(room->isOpen);
    EXPECT_FALSE(room->isVisible);

    // The last device is P16. One free place is enough to open the room and list it again.
    devices.back()->client.LeaveRoom();
    Frames(3);
    EXPECT_EQ(manager->playerCounter, 15);
    // Fetched anew, because the earlier pointer shows the state from before the departure and does
    // not survive the second call.
    room = RoomNamed("Kemudi Online");
    EXPECT_TRUE(room->isOpen);
    EXPECT_TRUE(room->isVisible);
}

// Drives the create button through a table of names and passwords, checking both the panel's
// warnings and the room as the server knows it. A warned case must leave the player outside a
// room.
TEST_F(Rooms, CreateRoomButtonChecksNameAndPassword) {
    struct Case {
        const char* name;
        const char* password;
        bool created, hasPassword, nameWarning, passwordWarning;
    };
    const Case cases[] = {
        {"Kamar", "", false, false, true, false},          // 5 characters
        {"Kamar1", "", true, false, false, false},         // exactly 6
        {"Jalan Raya", "abc", false, false, false, true},  // 1 to 5: warned
        {"Jalan Raya", "rahas1", true, true, false, false},
        {"Jalan Raya", "rahasia", true, false, false, false},  // 7: no password
        {"Kámárü", "", true, false, false, false},             // characters, not bytes
    };
    for (const Case& c : cases) {
        // A new scene for each case brings new panels with both warnings off, so a warning can't
        // carry over from the case before.
        LoadPlay();
        Frames(6);
        ASSERT_TRUE(Net().Client().InLobby()) << c.name;
        manager->RoomNameInput->SetText(c.name);
        manager->PasswordInput->SetText(c.password);
        // Open before the button is pressed, so that finding it closed after a success means
        // something.
        manager->CreateRoomPanel->SetActive(true);
        manager->ButtonCreateRoom();
        Frames(4);
        EXPECT_EQ(Net().Client().InRoom(), c.created) << c.name << "/" << c.password;
        EXPECT_EQ(manager->RoomNameWarning->ActiveSelf(), c.nameWarning) << c.name;
        EXPECT_EQ(manager->PasswordWarning->ActiveSelf(), c.passwordWarning) << c.password;
        if (c.created) {
            const auto* room = RoomNamed(c.name);
            ASSERT_TRUE(room) << c.name;
            EXPECT_EQ(room->hasPassword, c.hasPassword) << c.password;
            EXPECT_EQ(room->maxPlayers, 16);
            EXPECT_FALSE(manager->CreateRoomPanel->ActiveSelf());
            // The table uses "Jalan Raya" for two rooms in a row. Leaving and pumping frees the
            // name; without it the second creation would meet the first room.
            Net().Client().LeaveRoom();
            Frames(3);
        }
    }
}

// Needs neither a room nor further frames, as the button changes the alphas at once.
TEST_F(Rooms, HideToggleFadesBothPanelsAndStaysWithinZeroAndOne) {
    LoadPlay();
    manager->ButtonHideControl();
    // The flag is true while the controls are hidden, not while they are shown.
    EXPECT_TRUE(manager->isKontrol);
    EXPECT_EQ(panelGroup->alpha, 0.0f);
    EXPECT_EQ(roomGroup->alpha, 0.0f);
    manager->ButtonHideControl();
    EXPECT_EQ(panelGroup->alpha, 1.0f);
    // A value between the ends shows the clamping: from 0 or 1 alone, a toggle that simply set the
    // alpha would look the same.
    roomGroup->alpha = 0.6f;
    manager->ButtonHideControl();
    manager->ButtonHideControl();
    EXPECT_EQ(roomGroup->alpha, 1.0f);  // 0.6 - 1 stops at 0, + 1 gives 1
}

TEST_F(Rooms, LeavingTheRoomTakesTheVehicleAndHidesTheControls) {
    LoadPlay();
    CreateRoom();
    ASSERT_TRUE(manager->Player);
    manager->ButtonLeaveRoom();
    // Checked before any frame is pumped: the controls must vanish with the press and not wait for
    // the server's answer.
    EXPECT_FALSE(manager->PanelKontrol->ActiveSelf());
    Frames(3);
    EXPECT_FALSE(Net().Client().InRoom());
    // Both references must read as empty once the vehicle is gone, so that neither the manager nor
    // the speedometer goes on using a destroyed object.
    EXPECT_FALSE(manager->Player);
    EXPECT_FALSE(speedo->player);
}

TEST_F(Rooms, LeavingThePlaySceneLeavesTheRoomAndComingBackSpawnsAgain) {
    Device& andi = DeviceInRoom("Andi", "Kemudi Online", true);
    LoadPlay();
    JoinRoom();
    ASSERT_TRUE(OwnVehicle());
    // Andi spawned nothing, so the one object is the copy of the game's vehicle.
    ASSERT_EQ(andi.objects.size(), 1u);
    // Back to the menu some other way than the menu button (Escape): no copy stays behind.
    LoadScene("Menu", [](Scene&) {});
    // The manager was destroyed with its scene, so leaving the room has to be set off by that,
    // with no button involved. These frames let the departure reach Andi.
    Frames(4);
    EXPECT_FALSE(Net().Client().InRoom());
    // Andi stays in the room throughout, which keeps it alive for the second join by the same
    // name.
    EXPECT_TRUE(andi.objects.empty());
    // And the next play scene finds its way into the room again.
    LoadPlay();
    JoinRoom();
    ASSERT_TRUE(Net().Client().InRoom());
    EXPECT_TRUE(OwnVehicle());
    // One again and not two: the first vehicle's copy was removed and the new one took its place.
    EXPECT_EQ(andi.objects.size(), 1u);
}

TEST(OnlineNickname, StoredNameOrAMadeUpOneThatTheServiceTakes) {
    // A runtime of its own without the room fixture, because no network is needed. The first check
    // relies on no Username being stored yet.
    Runtime rt;
    Log::SetConsole(false);
    EXPECT_EQ(OnlineManager::NicknameFromPrefs().rfind("Sopir", 0), 0u);
    Prefs::SetString("Username", "Budi");
    EXPECT_EQ(OnlineManager::NicknameFromPrefs(), "Budi");
    // The literal is split because a hex escape takes in all hex digits that follow, and the "d"
    // of "di" is one. The byte 0xff can't occur in UTF-8, so the stored name is rejected as a
    // whole and a made-up one takes its place.
    Prefs::SetString("Username", std::string("Bu\xff"
                                             "di"));
    EXPECT_EQ(OnlineManager::NicknameFromPrefs().rfind("Sopir", 0), 0u);
    std::string longName;
    // Makes 80 bytes. The limit of 64 bytes falls after the 32nd character, so the cut name still
    // ends on a whole character.
    for (int i = 0; i < 40; ++i) longName += "\xc3\xa9";  // 40 two-byte characters
    Prefs::SetString("Username", longName);
    const std::string cut = OnlineManager::NicknameFromPrefs();
    EXPECT_EQ(cut.size(), 64u);
    EXPECT_EQ(cut, longName.substr(0, 64));
}

}  // namespace
}  // namespace kemudi::test
