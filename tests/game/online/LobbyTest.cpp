// The lobby and the in-room player list: room rows (players, full, lock), the password
// dialog answered by the server, kicking by the master client, and the reconnect panel
// when the connection fails or ends.
#include "OnlineFixture.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/play/LobbyManager.h"
#include "game/play/OnlineManager.h"
#include "game/online/PlayerListEntry.h"
#include "game/play/RoomListEntry.h"
#include "game/online/RoomManager.h"
#include "tests/net/FixedDirectory.h"

namespace kemudi::test {
namespace {

GameObject& Make(const std::string& name, GameObject* parent = nullptr) {
    return GameObject::Create(name, parent ? &parent->transform() : nullptr);
}

// Serves as the lobby's row factory, called with the list's transform for each row it needs. The
// buttons and the lock are bare objects because the tests read only whether they are active.
RoomListEntry* RoomRow(Transform& parent) {
    auto& row = GameObject::Create("RoomListEntry", &parent);
    auto& e = row.AddComponent<RoomListEntry>();
    e.RoomNameText = &Make("RoomNameText", &row).AddComponent<Text>();
    e.RoomPlayersText = &Make("RoomPlayersText", &row).AddComponent<Text>();
    e.JoinRoomButton = &Make("JoinRoomButton", &row);
    e.JoinRoomPasswordButton = &Make("JoinRoomPasswordButton", &row);
    e.LockIcon = &Make("LockIcon", &row);
    return &e;
}

// The same kind of factory for the list of players in a room, given to RoomManager as playerRow.
PlayerListEntry* PlayerRow(Transform& parent) {
    auto& row = GameObject::Create("PlayerListEntry", &parent);
    auto& e = row.AddComponent<PlayerListEntry>();
    e.playerNameText = &Make("playerNameText", &row).AddComponent<Text>();
    e.KickButton = &Make("KickButton", &row);
    return &e;
}

class Lobby : public OnlineTest {
protected:
    // Stored before any scene is loaded, so the name is there when the managers wake.
    Lobby() { Prefs::SetString("Username", "Budi"); }

    // Nothing in here connects. The tests just run frames afterwards and find the client in the
    // lobby, so the connecting is left to the managers.
    void LoadPlay() {
        LoadScene("Play", [this](Scene&) {
            auto& online = Make("Online");
            manager = &Make("OnlineManager", &online).AddComponent<OnlineManager>();
            manager->LoadingPanel = &Make("LoadingPanel");
            manager->lobbyPanel = &Make("LobbyPanel");
            lobby = &Make("LobbyManager", &online).AddComponent<LobbyManager>();
            lobby->RoomList = &Make("RoomList");
            lobby->roomRow = RoomRow;
            // The reconnect panel, the password dialog and its "wrong" mark start hidden, so
            // finding one active means that the lobby code has shown it.
            lobby->ReconnectPanel = &Hidden(Make("ReconnectPanel"));
            lobby->ReconnectText = &Make("ReconnectText").AddComponent<Text>();
            lobby->PasswordPanel = &Hidden(Make("PasswordPanel"));
            lobby->PasswordInput = &Make("PasswordInput").AddComponent<InputField>();
            lobby->PasswordWrong = &Hidden(Make("PasswordWrong"));
            lobby->onlineManager = manager;
            // The two managers refer to each other, so this half of the link has to wait until the
            // lobby manager exists.
            manager->lobbyManager = lobby;
            room = &Make("RoomManager", &online).AddComponent<RoomManager>();
            room->InsideRoomPanel = &Make("InsideRoomPanel");
            room->playerRow = PlayerRow;
        });
    }
    // Hands back the object it was given, so it can be wrapped around Make in a single expression.
    static GameObject& Hidden(GameObject& go) {
        go.SetActive(false);
        return go;
    }

    // Null when the list has no such room and also when its entry no longer holds an object, so a
    // test can check that a room is gone with EXPECT_FALSE. The tests look a row up again after an
    // update, so it does not matter whether the same row object was kept.
    RoomListEntry* Row(const std::string& name) {
        auto it = lobby->roomListEntries.find(name);
        return it == lobby->roomListEntries.end() || !it->second
                   ? nullptr
                   : it->second->GetComponent<RoomListEntry>();
    }
    // Keyed by actor number, which counts within a room: 1 is the player who created it, 2 the
    // next to come in.
    PlayerListEntry* PlayerRowOf(std::int32_t actor) {
        auto it = room->playerListEntries.find(actor);
        return it == room->playerListEntries.end() || !it->second
                   ? nullptr
                   : it->second->GetComponent<PlayerListEntry>();
    }
    // The room's creator stays inside, so the room remains listed as "1 / 16" with a lock.
    Device& ProtectedRoom(const std::string& nick, const std::string& name,
                          const std::string& password) {
        Device& d = AddDevice(nick);
        net::RoomOptions o;
        o.password = password;
        d.client.CreateRoom(name, o);
        Frames(3);
        EXPECT_TRUE(d.client.InRoom());
        return d;
    }

    OnlineManager* manager = nullptr;
    LobbyManager* lobby = nullptr;
    RoomManager* room = nullptr;
};

TEST_F(Lobby, RowsShowPlayersTheLockAndFullRoomsAndEmptiedRoomsGo) {
    DeviceInRoom("Andi", "Kamar Terbuka", true);
    DeviceInRoom("Cici", "Kamar Terbuka", false);
    ProtectedRoom("Dedi", "Kamar Kunci", "rahas1");
    // Only the first device creates the room; the other fifteen join it, which makes the sixteen
    // that fill it.
    for (int i = 1; i <= 16; ++i) DeviceInRoom("P" + std::to_string(i), "Kamar Penuh", i == 1);
    LoadPlay();
    Frames(8);
    ASSERT_TRUE(Net().Client().InLobby());
    ASSERT_EQ(lobby->roomListEntries.size(), 3u);
    EXPECT_EQ(lobby->RoomList->transform().ChildCount(), 3);

    struct Case {
        const char* room;
        const char* players;
        bool join, passwordJoin, lock;
    };
    // At most one of the two join buttons is active: the plain one for an open room, the password
    // one for a locked room, and neither when the room is full. The "full" text then takes the
    // place of "16 / 16".
    const Case cases[] = {
        {"Kamar Terbuka", "2 / 16", true, false, false},
        {"Kamar Kunci", "1 / 16", false, true, true},
        {"Kamar Penuh", "full", false, false, false},
    };
    for (const Case& c : cases) {
        RoomListEntry* row = Row(c.room);
        ASSERT_TRUE(row) << c.room;
        EXPECT_EQ(row->RoomNameText->text, c.room);
        EXPECT_EQ(row->RoomPlayersText->text, c.players) << c.room;
        EXPECT_EQ(row->JoinRoomButton->ActiveSelf(), c.join) << c.room;
        EXPECT_EQ(row->JoinRoomPasswordButton->ActiveSelf(), c.passwordJoin) << c.room;
        EXPECT_EQ(row->LockIcon->ActiveSelf(), c.lock) << c.room;
    }

    // One leaves the full room: the next update lists it as 15 / 16 with its join button.
    devices.back()->client.LeaveRoom();
    Frames(4);
    ASSERT_TRUE(Row("Kamar Penuh"));
    EXPECT_EQ(Row("Kamar Penuh")->RoomPlayersText->text, "15 / 16");
    EXPECT_TRUE(Row("Kamar Penuh")->JoinRoomButton->ActiveSelf());
    // The open room empties and goes from the list.
    devices[0]->client.LeaveRoom();
    // Both have to go. With only Cici left the room would still be listed, as "1 / 16".
    devices[1]->client.LeaveRoom();
    Frames(4);
    EXPECT_FALSE(Row("Kamar Terbuka"));
    EXPECT_EQ(lobby->roomListEntries.size(), 2u);

    // The plain join button takes the player in.
    Row("Kamar Penuh")->TombolJointRoom();
    Frames(4);
    ASSERT_TRUE(Net().Client().InRoom());
    EXPECT_EQ(Net().Client().CurrentRoom()->name, "Kamar Penuh");
}

// Checks the row by itself, with no server or lobby, so it needs a runtime of its own for the
// objects to live in.
TEST(RoomRow, SixteenPlayersAreFullAndNamesShowAsTyped) {
    Runtime rt;
    auto& parent = GameObject::Create("RoomList");
    RoomListEntry& row = *RoomRow(parent.transform());
    // The arguments are the name, whether there is a password, the players inside and the room's
    // maximum. Sixteen players count as full even though this room allows 20, so the limit does
    // not come from the room alone.
    row.Initialize("Kamar", false, 16, 20);
    EXPECT_EQ(row.RoomPlayersText->text, "full");
    EXPECT_FALSE(row.JoinRoomButton->ActiveSelf());
    // Fills the same row again: with 3 of 16 the join button, hidden by the call before, has to
    // come back.
    row.Initialize("<b>Kamar", false, 3, 16);
    EXPECT_EQ(row.RoomPlayersText->text, "3 / 16");
    EXPECT_EQ(row.RoomNameText->text, "<noparse><</noparse>b>Kamar");  // shown as typed
    EXPECT_TRUE(row.JoinRoomButton->ActiveSelf());
    EXPECT_FALSE(row.LockIcon->ActiveSelf());
}

TEST_F(Lobby, ThePasswordDialogJoinsTheRowThatOpenedItWhenTheServerTakesThePassword) {
    // Two locked rooms with different passwords, both six characters long, let the test tell a
    // password that is wrong for this room from one of the wrong length.
    ProtectedRoom("Andi", "Kamar Satu", "satu11");
    ProtectedRoom("Cici", "Kamar Dua", "dua222");
    LoadPlay();
    Frames(8);
    ASSERT_TRUE(Row("Kamar Dua"));
    // The dialog has to remember which row opened it, since the password typed later carries no
    // room name.
    Row("Kamar Dua")->TombolJointRoomPassword();
    EXPECT_TRUE(lobby->PasswordPanel->ActiveSelf());
    EXPECT_FALSE(lobby->PasswordWrong->ActiveSelf());

    // Five characters: wrong without asking the server.
    lobby->PasswordInput->SetText("dua22");
    lobby->ButtonValidationClicked();
    EXPECT_TRUE(lobby->PasswordWrong->ActiveSelf());
    // Checked with no frame in between: a join that had been started would already have moved the
    // client out of this state.
    EXPECT_EQ(Net().Client().State(), net::ClientState::JoinedLobby);
    // Six, but another room's: the server says no.
    lobby->PasswordInput->SetText("satu11");
    lobby->ButtonValidationClicked();
    // A new attempt clears the mark from the last one. It comes back only after the frames that
    // bring the server's refusal, so the mark always belongs to the latest answer.
    EXPECT_FALSE(lobby->PasswordWrong->ActiveSelf());
    Frames(4);
    EXPECT_TRUE(lobby->PasswordWrong->ActiveSelf());
    EXPECT_TRUE(lobby->PasswordPanel->ActiveSelf());
    // A refused password leaves the client in the lobby with the dialog open, so the next try
    // needs no new connection.
    EXPECT_TRUE(Net().Client().InLobby());
    // Its own: in, and the dialog closes.
    lobby->PasswordInput->SetText("dua222");
    lobby->ButtonValidationClicked();
    Frames(4);
    ASSERT_TRUE(Net().Client().InRoom());
    EXPECT_EQ(Net().Client().CurrentRoom()->name, "Kamar Dua");
    EXPECT_FALSE(lobby->PasswordPanel->ActiveSelf());
}

TEST_F(Lobby, OnlyTheMasterClientIsOfferedAndGrantedTheKick) {
    LoadPlay();
    Frames(6);
    // Creating the room makes the game actor 1 and master client, and Andi becomes actor 2. The
    // rows below are looked up by those numbers.
    Net().Client().CreateRoom("Kamar Budi");
    Frames(3);
    Device& andi = DeviceInRoom("Andi", "Kamar Budi", false);
    Frames(2);
    ASSERT_EQ(room->playerListEntries.size(), 2u);
    ASSERT_TRUE(PlayerRowOf(1) && PlayerRowOf(2));
    EXPECT_EQ(PlayerRowOf(2)->playerNameText->text, "Andi");
    EXPECT_FALSE(PlayerRowOf(1)->KickButton->ActiveSelf()) << "not oneself";
    EXPECT_TRUE(PlayerRowOf(2)->KickButton->ActiveSelf());
    PlayerRowOf(2)->TombolKick();
    Frames(4);
    EXPECT_TRUE(log.Contains("Kick Andi"));
    // A kick ends the whole connection and does not just put the player back in the lobby. The
    // close cause is what later lets the kicked player's game say why.
    EXPECT_EQ(andi.client.State(), net::ClientState::Disconnected);
    EXPECT_EQ(andi.client.LastCloseCause(), net::CloseCause::Kicked);
    EXPECT_EQ(room->playerListEntries.size(), 1u);

    // In someone else's room the buttons stay hidden, and the server refuses the kick.
    Net().Client().LeaveRoom();
    Frames(4);
    // Cici creates this room, so here she is actor 1 and the game is only a guest.
    Device& cici = DeviceInRoom("Cici", "Kamar Cici", true);
    Net().Client().JoinRoom("Kamar Cici");
    Frames(4);
    ASSERT_TRUE(Net().Client().InRoom());
    ASSERT_TRUE(PlayerRowOf(1));
    EXPECT_FALSE(PlayerRowOf(1)->KickButton->ActiveSelf());
    // Called directly, since the hidden button could not be clicked. Cici still being in the room
    // afterwards shows that the refusal does not rest on hiding the button.
    PlayerRowOf(1)->TombolKick();
    Frames(4);
    EXPECT_TRUE(cici.client.InRoom());
}

TEST_F(Lobby, AKickedPlayerSeesWhyAndReconnectsToTheLobby) {
    Device& andi = DeviceInRoom("Andi", "Kamar Andi", true);
    LoadPlay();
    Frames(6);
    Net().Client().JoinRoom("Kamar Andi");
    Frames(4);
    ASSERT_TRUE(Net().Client().InRoom());
    Frames(2);
    // Andi, as master client, kicks the game itself: the player is taken from his own list of the
    // room under the actor number the game was given.
    andi.client.CloseConnection(andi.client.CurrentRoom()->players.at(Net().LocalActor()));
    Frames(4);
    EXPECT_EQ(Net().Client().State(), net::ClientState::Disconnected);
    EXPECT_TRUE(lobby->ReconnectPanel->ActiveSelf());
    EXPECT_EQ(lobby->ReconnectText->text, LobbyManager::DisconnectText(net::CloseCause::Kicked));
    EXPECT_FALSE(manager->LoadingPanel->ActiveSelf());
    EXPECT_TRUE(log.Contains("Player disconnected"));

    // The panels change over at once, before any frame has run: the reconnect panel closes and the
    // loading panel covers the wait. The frames after it carry out the connection.
    lobby->TombolJoinLobby();
    EXPECT_FALSE(lobby->ReconnectPanel->ActiveSelf());
    EXPECT_TRUE(manager->LoadingPanel->ActiveSelf());
    Frames(6);
    EXPECT_TRUE(Net().Client().InLobby());
    EXPECT_FALSE(manager->LoadingPanel->ActiveSelf());
    EXPECT_TRUE(manager->lobbyPanel->ActiveSelf());
}

TEST_F(Lobby, AConnectionThatFailsShowsTheReconnectPanelNotAnEndlessLoadingScreen) {
    net::ClientSettings nowhere;
    nowhere.host = "nowhere";  // no such endpoint on the loopback
    // Replaced before LoadPlay, because the managers connect as soon as the scene runs and would
    // otherwise reach the fixture's own server.
    Net().SetTransportFactory(
        [this] { return std::unique_ptr<net::Transport>(hub.CreateEndpoint("game")); }, nowhere);
    LoadPlay();
    Frames(4);
    EXPECT_EQ(Net().Client().State(), net::ClientState::Disconnected);
    EXPECT_FALSE(manager->LoadingPanel->ActiveSelf());
    EXPECT_FALSE(manager->lobbyPanel->ActiveSelf());
    EXPECT_TRUE(lobby->ReconnectPanel->ActiveSelf());
    EXPECT_EQ(lobby->ReconnectText->text,
              LobbyManager::DisconnectText(net::CloseCause::ConnectFailed));
    // Trying again fails the same way and comes back to the panel.
    lobby->TombolJoinLobby();
    // The second attempt goes through TombolJoinLobby, which closes the panel, so finding it open
    // again means that the new failure was reported too.
    Frames(4);
    EXPECT_TRUE(lobby->ReconnectPanel->ActiveSelf());
}

TEST_F(Lobby, ALostConnectionIsTriedAgainByItselfBackIntoItsRoom) {
    net::LoopbackTransport* line = nullptr;  // the game's link of the moment
    net::ClientSettings cs;
    cs.host = "server";
    Net().SetTransportFactory(
        [&] {
            auto t = hub.CreateEndpoint("game");
            line = t.get();
            return std::unique_ptr<net::Transport>(std::move(t));
        },
        cs);
    Device& andi = DeviceInRoom("Andi", "Kamar Andi", true);
    LoadPlay();
    Frames(6);
    Net().Client().JoinRoom("Kamar Andi");
    Frames(4);
    ASSERT_TRUE(Net().Client().InRoom());

    // The line goes dead: noticed after the client's timeout, the panel shows, and a
    // second later the game is back in the room without a press.
    hub.Sever(*line);
    hub.Advance(cs.timeoutSeconds + 0.1);
    Frames(2);
    ASSERT_EQ(Net().Client().State(), net::ClientState::Disconnected);
    EXPECT_TRUE(lobby->ReconnectPanel->ActiveSelf());
    Frames(40);  // 0.8 s
    EXPECT_EQ(Net().Client().State(), net::ClientState::Disconnected) << "not before 1 s";
    Frames(20);
    ASSERT_TRUE(Net().Client().InRoom());
    EXPECT_EQ(Net().Client().CurrentRoom()->name, "Kamar Andi");
    EXPECT_FALSE(lobby->ReconnectPanel->ActiveSelf());
    EXPECT_TRUE(andi.Saw("entered Budi") || andi.client.CurrentRoom()->PlayerCount() >= 2);

    // Lost again and the room is gone meanwhile (everyone else left): the next try comes
    // a little later (the delay starts over once connected) and ends in the lobby.
    andi.client.LeaveRoom();
    hub.Sever(*line);
    hub.Advance(20);  // the server lets the game's old connections go too
    Frames(2);
    ASSERT_EQ(Net().Client().State(), net::ClientState::Disconnected);
    Frames(60);
    EXPECT_TRUE(Net().Client().InLobby()) << Net().Client().StateName();
    EXPECT_TRUE(log.Contains("gagal joint room"));

    // A player who leaves by himself is not brought back.
    Net().Client().Disconnect();
    Frames(200);
    EXPECT_EQ(Net().Client().State(), net::ClientState::Disconnected);
}

}  // namespace

// A room another server holds: listed like any other, and the password dialog takes the
// player into it there, with nothing more to do than for a room of this server.
TEST_F(Lobby, ARoomOfAnotherServerIsJoinedThereFromTheSameDialog) {
    auto bEnd = hub.CreateEndpoint("b");
    // A second server on the same loopback, sharing its clock but not run by the fixture's frames.
    net::RoomServer b(
        *bEnd, Settings(), [this] { return hub.Now(); }, [](net::LogLevel, const std::string&) {});
    // Built by hand so that it can be connected to b and not to the fixture's server.
    devices.push_back(std::make_unique<Device>(
        [this] { return std::unique_ptr<net::Transport>(hub.CreateEndpoint("host")); }));
    Device& host = *devices.back();
    host.client.SetNickName("Bayu");
    net::ClientSettings toB;
    toB.host = "b";
    ASSERT_TRUE(host.client.Connect(toB));
    // Use this in place of Frames throughout the test: b handles its messages only when Service is
    // called, so with plain frames nobody would answer Bayu or, later, the joining player.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            b.Service(0);
            Frames(1);
        }
    };
    frames(3);
    net::RoomOptions locked;
    locked.password = "kunci1";
    host.client.CreateRoom("Kamar B", locked);
    frames(3);
    ASSERT_TRUE(host.client.InRoom());

    net::testing::FixedDirectory directory;
    // The directory is told about the room twice. This entry answers which server holds "Kamar B",
    // and the one in rooms is what appears in the lobby's list.
    directory.held["Kamar B"] = "b:7777";
    net::RoomInfo info;
    info.name = "Kamar B";
    // Filled in by hand to match what b really holds: Bayu alone in a locked room for sixteen.
    info.playerCount = 1;
    info.maxPlayers = 16;
    info.hasPassword = true;
    directory.rooms.push_back({info, "b:7777"});
    // Set before the scene is loaded, so the first room list the lobby receives can already
    // contain the other server's room.
    server.SetDirectory(&directory);

    LoadPlay();
    frames(8);
    ASSERT_TRUE(Row("Kamar B"));
    EXPECT_TRUE(Row("Kamar B")->LockIcon->ActiveSelf());
    Row("Kamar B")->TombolJointRoomPassword();
    lobby->PasswordInput->SetText("kunci1");
    lobby->ButtonValidationClicked();
    frames(8);
    ASSERT_TRUE(Net().Client().InRoom());
    // Joining moved the client from the first server to the address in the directory, with no
    // further step by the player.
    EXPECT_EQ(Net().Client().ServerAddress(), "b:7777");
    // Bayu and the player; b counts the same two below.
    EXPECT_EQ(Net().Client().CurrentRoom()->PlayerCount(), 2);
    EXPECT_FALSE(lobby->ReconnectPanel->ActiveSelf());
    EXPECT_EQ(b.PlayersOnline(), 2);
    EXPECT_EQ(server.PlayersOnline(), 0) << "the first server heard a goodbye";
    // The directory is a local of this test while the server belongs to the fixture and outlives
    // it, so the pointer is taken back before the directory goes.
    server.SetDirectory(nullptr);
}

}  // namespace kemudi::test
