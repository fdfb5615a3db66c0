// The in-room chat relay through the master client, the shown lines, and the room
// panel's reactions to joining, failing to join and leaving.
#include <algorithm>
#include "OnlineFixture.h"
#include "engine/core/Resources.h"
#include "engine/input/Input.h"
#include "game/online/Censor.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/online/ChatManager.h"
#include "game/online/RoomManager.h"
#include "net/views/NetworkView.h"

namespace kemudi::test {
namespace {

using net::RpcTarget;
using net::Value;

// With no parent the new object stands on its own; otherwise it hangs under the given object's
// transform, which is how the panel's texts come to be hidden along with the panel.
GameObject& Make(const std::string& name, GameObject* parent = nullptr) {
    return GameObject::Create(name, parent ? &parent->transform() : nullptr);
}

TEST(ChatLine, TheLogKeepsOnlyItsLastLines) {
    struct Case {
        std::string log;
        int keep;
        std::string left;
    };
    const Case cases[] = {{"", 2, ""},
                          {"a\nb\n", 2, "a\nb\n"},
                          {"a\nb\nc\n", 2, "b\nc\n"},
                          {"a\nb\nc\nd\n", 1, "d\n"}};
    for (Case c : cases) {
        ChatManager::TrimLog(c.log, c.keep);
        EXPECT_EQ(c.log, c.left) << c.keep;
    }
    std::string log;
    for (int i = 0; i < 500; ++i) {
        log += "line " + std::to_string(i) + "\n";
        ChatManager::TrimLog(log, ChatManager::kMaxLogLines);
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), ChatManager::kMaxLogLines);
    EXPECT_EQ(log.rfind("line 499\n"), log.size() - 9);
}

TEST(ChatLine, NicknameInGreenMessageInWhiteShortcutsAsSprites) {
    const std::vector<std::string> smileys = {":)", "<3", ""};
    struct Case {
        const char* pse;
        const char* msg;
        const char* shown;  // between the two colour tags
    };
    const Case cases[] = {
        {"Andi", "hai", "hai"},
        {"Andi", "hai :)", "hai  <size=150%><sprite=0><size=100%>"},
        {"Andi", ":):)", " <size=150%><sprite=0><size=100%> <size=150%><sprite=0><size=100%>"},
        {"Andi", "aku <3 kamu", "aku  <size=150%><sprite=1><size=100%> kamu"},
        {"Andi", "   ", "   "},  // only blanks is still a line
        // Typed markup shows as typed.
        {"Andi", "<size=900>besar", "<noparse><</noparse>size=900>besar"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChatManager::FormatLine(c.pse, c.msg, smileys),
                  std::string("<color=#00FF00>") + c.pse + " : </color><color=#ffffffff>" +
                      c.shown + "</color>\n")
            << c.msg;
    EXPECT_EQ(ChatManager::FormatLine("<b>Cici", "x", {}),
              "<color=#00FF00><noparse><</noparse>b>Cici : </color><color=#ffffffff>x</color>\n");
    EXPECT_EQ(ChatManager::FormatArrival("Andi"),
              "<color=#00FF00>Sopir baru: </color><color=#ffffffff>Andi</color>\n");
}

// This frame's keys, given after the frame has cleared the last one's.
class KeyFeed : public Service {
public:
    // Keys queued here are reported once, on the next poll, and then dropped. A key therefore
    // stays held over later frames until the test queues its release.
    std::vector<std::string> down, up;
    void InputPoll() override {
        // Presses go in before releases, so a key queued in both lists for one frame is still
        // pressed first.
        for (auto& k : down) Runtime::Current().Input().KeyDown(k);
        for (auto& k : up) Runtime::Current().Input().KeyUp(k);
        down.clear();
        up.clear();
    }
};

class Chat : public OnlineTest {
protected:
    // The room panel: the chat with its scene view, and the room manager.
    void LoadPanel() {
        // One listed word is enough for the filter case: "dasar Bodoh" has to come out as "dasar
        // *****", which also shows that case is ignored and that five letters turn into five
        // asterisks.
        Resources::Add<TextAsset>("badword", std::make_shared<TextAsset>(TextAsset{"bodoh\n"}));
        LoadScene("Play", [this](Scene&) {
            auto& lobby = Make("LobbyPanel");
            auto& panel = Make("RoomPanel");
            // Switched off before the components are added, so that none of them wakes while its
            // fields are still unset. Joining a room is what switches the panel on.
            panel.SetActive(false);
            auto& view = panel.AddComponent<net::NetworkView>();
            // Fixed at 1 because the guest devices address their calls to view 1 and their logs
            // are searched for "rpc 1".
            view.viewID = 1;
            panel.AddComponent<Censor>();
            chat = &panel.AddComponent<ChatManager>();
            // With a single entry, 0 is the only valid index, which the picker test relies on when
            // it tries 5 and -1.
            chat->ShortcutSmileys = {":)"};
            chat->TextChat = &Make("TextChat", &panel).AddComponent<Text>();
            chat->TextPlayer = &Make("TextPlayer", &panel).AddComponent<Text>();
            chat->TextSend = &Make("TextSend", &panel).AddComponent<InputField>();
            chat->FrameSmiley = &Make("FrameSmiley", &panel);
            chat->FrameSmiley->SetActive(false);
            room = &Make("RoomManager").AddComponent<RoomManager>();
            room->RoomPanel = &panel;
            room->LobbyPanel = &lobby;
            room->chatManager = chat;
            room->TitleRoom = &Make("TitleRoom", &panel).AddComponent<Text>();
            room->playerNumber = &Make("playerNumber", &panel).AddComponent<Text>();
            room->playerName = &Make("playerName", &panel).AddComponent<Text>();
            // Made without the panel as parent, so hiding the panel on leaving does not take the
            // "Leave" text with it.
            room->ChatText = &Make("ChatText").AddComponent<Text>();
        });
        // Set before connecting, since the arrival line and the sender's name on the master's own
        // messages are both expected to read "Budi".
        Net().Client().SetNickName("Budi");
        ASSERT_TRUE(Net().ConnectUsingSettings());
        Frames(3);
    }
    // The game creates the room (so it is the master client); Andi joins.
    Device& MasterWithGuest() {
        // The order fixes the actor numbers: the game creates the room and is actor 1, which the
        // "from 1" in the guest's log stands for, and Andi joins second. The room name holds
        // markup on purpose, for the title check.
        LoadPanel();
        Net().Client().CreateRoom("Jalan<i>");
        Frames(3);
        Device& andi = DeviceInRoom("Andi", "Jalan<i>", false);
        Frames(2);
        return andi;
    }
    // Expected lines come from the same formatter that the ChatLine test checks literally, so the
    // relay tests fail over routing or content and not over colour tags.
    std::string Line(const std::string& pse, const std::string& msg) const {
        return ChatManager::FormatLine(pse, msg, chat->ShortcutSmileys);
    }

    // Both are null until LoadPanel has built the scene, and they point at components which the
    // scene's objects hold.
    ChatManager* chat = nullptr;
    RoomManager* room = nullptr;
};

TEST_F(Chat, JoiningShowsTheRoomPanelAndAnnouncesTheArrivalThroughTheMaster) {
    Device& andi = MasterWithGuest();
    EXPECT_TRUE(room->RoomPanel->ActiveSelf());
    EXPECT_FALSE(room->LobbyPanel->ActiveSelf());
    EXPECT_EQ(room->TitleRoom->text, "Jalan<noparse><</noparse>i>");
    EXPECT_EQ(room->playerName->text, "Budi");
    EXPECT_EQ(room->playerNumber->text, "2");  // Andi has come in since
    // The game's own arrival went to the master (itself) and back to all.
    EXPECT_EQ(chat->TextPlayer->text, ChatManager::FormatArrival("Budi"));
    // An arrival goes to the TextPlayer line only; the chat history stays empty.
    EXPECT_TRUE(chat->TextChat->text.empty());

    // A guest's arrival, relayed by the master to every player.
    andi.client.SendRpc(1, "SendMsgConnectionMaster", RpcTarget::MasterClient, {Value("Andi")});
    Frames(2);
    EXPECT_EQ(chat->TextPlayer->text, ChatManager::FormatArrival("Andi"));
    EXPECT_TRUE(andi.Saw("rpc 1 SendMsgConnectionAll(\"Andi\") from 1"));
    EXPECT_TRUE(chat->TextChat->text.empty());  // an arrival is not a chat line
}

// The master compares the name in the arguments with the nickname of the player who sent the call.
// The leading flag is false for a guest's line and true for one of the master's own.
TEST_F(Chat, MasterRelaysAGuestsLineToEveryoneOnlyUnderTheSendersOwnName) {
    Device& andi = MasterWithGuest();
    andi.client.SendRpc(1, "sendChatMaster", RpcTarget::MasterClient,
                        {Value(false), Value("halo"), Value("Andi")});
    Frames(2);
    EXPECT_EQ(chat->TextChat->text, Line("Andi", "halo"));
    EXPECT_EQ(chat->TextPlayer->text, Line("Andi", "halo"));
    EXPECT_TRUE(andi.Saw("rpc 1 SendMsg(false, \"halo\", \"Andi\") from 1"));

    // Under another player's name: dropped, not relayed.
    andi.client.SendRpc(1, "sendChatMaster", RpcTarget::MasterClient,
                        {Value(false), Value("palsu"), Value("Budi")});
    andi.client.SendRpc(1, "SendMsgConnectionMaster", RpcTarget::MasterClient, {Value("Budi")});
    // A line or arrival that does not come from the master client: not shown.
    andi.client.SendRpc(1, "SendMsg", RpcTarget::All,
                        {Value(true), Value("langsung"), Value("Andi")});
    // Andi uses his own name in both of these calls, so the only ground for ignoring them is that
    // they come from him and not from the master client.
    andi.client.SendRpc(1, "SendMsgConnectionAll", RpcTarget::All, {Value("Andi")});
    Frames(2);
    EXPECT_EQ(chat->TextChat->text, Line("Andi", "halo"));
    EXPECT_EQ(chat->TextPlayer->text, Line("Andi", "halo"));
    EXPECT_EQ(andi.Count("rpc 1 SendMsg("), 2);  // the relayed one and its own echo
}

// A modified client skips its own filter and the master relays the line as it came: the
// filter on each screen still stars it, however it is spelt.
TEST_F(Chat, ALineIsFilteredWhereItIsShownWhateverTheSenderDid) {
    Device& andi = MasterWithGuest();
    const std::pair<const char*, const char*> cases[] = {
        {"dasar b o d o h", "dasar * * * * *"},
        {"dasar b0d0h", "dasar *****"},
        {"dasar b\u200bodoh", "dasar *****"},
        {"dasar b.o.d.o.h", "dasar *********"},
    };
    for (const auto& [raw, shown] : cases) {
        andi.client.SendRpc(1, "sendChatMaster", RpcTarget::MasterClient,
                            {Value(false), Value(raw), Value("Andi")});
        Frames(2);
        EXPECT_EQ(chat->TextPlayer->text, Line("Andi", shown)) << raw;
    }
}

// The master checks a line against the name the room gave its sender; a player whose name
// the room numbered (or trimmed) sends that name, or none of its lines would be relayed.
TEST_F(Chat, ALineCarriesTheNameTheRoomGaveItsSender) {
    LoadPanel();
    Device& master = DeviceInRoom("budi", "Kamar", true);
    Net().Client().JoinRoom("Kamar");
    Frames(3);
    ASSERT_TRUE(Net().Client().InRoom());
    ASSERT_EQ(Net().Client().LocalPlayer()->nickname, "Budi (2)");
    EXPECT_TRUE(master.Saw("rpc 1 SendMsgConnectionMaster(\"Budi (2)\") from 2"));
    chat->sendChatOfMaster("halo");
    Frames(2);
    EXPECT_TRUE(master.Saw("rpc 1 sendChatMaster(false, \"halo\", \"Budi (2)\") from 2"));
}

TEST_F(Chat, MastersOwnLineGoesThroughTheSameRelayAndShowsOnce) {
    Device& andi = MasterWithGuest();
    chat->TextSend->SetText("hai :)");
    // Sending empties the field at once, but the line appears only when the relayed call returns.
    // Showing it here as well would print it twice.
    chat->sendChatOfMasterViaBtn();
    EXPECT_TRUE(chat->TextSend->GetText().empty());
    EXPECT_TRUE(chat->TextChat->text.empty());  // not until the relay comes back
    Frames(2);
    EXPECT_EQ(chat->TextChat->text, Line("Budi", "hai :)"));
    EXPECT_TRUE(andi.Saw("rpc 1 SendMsg(true, \"hai :)\", \"Budi\") from 1"));

    chat->sendChatOfMaster("");  // the empty line is not sent
    Frames(2);
    // Still the one call from the first line; an empty line that had been sent would make it two.
    EXPECT_EQ(andi.Count("rpc 1 SendMsg("), 1);
}

TEST_F(Chat, ReturnOpensTheInputKeepsTheTypingAndSendsTheFilteredLineEscapeCloses) {
    Device& andi = MasterWithGuest();
    auto& keys = rt.Get<KeyFeed>();
    // A press takes two frames: the key goes down and a frame sees it, then it is released and
    // another frame runs. Without the release the key would remain held, and the next press of it
    // would not be a new one.
    auto press = [&](const char* key, const char* typed = "") {
        keys.down.push_back(key);
        Frames(1);
        if (*typed) chat->TextSend->SetText(chat->TextSend->GetText() + typed);
        keys.up.push_back(key);
        Frames(1);
    };
    press("Return");
    EXPECT_TRUE(chat->TextSend->IsFocused());
    EXPECT_TRUE(chat->isSelect);
    // Queued by hand and not through press, because GetKey has to be read while the key is still
    // down.
    keys.down.push_back("W");  // typing a W
    Frames(1);
    EXPECT_FALSE(Input::GetKey("W")) << "the field has the keys; nothing drives off";
    keys.up.push_back("W");
    // Replaces the whole text, so the result does not depend on what the W may have left in the
    // field.
    chat->TextSend->SetText("dasar Bodoh");
    Frames(1);
    press("Return");
    EXPECT_FALSE(chat->TextSend->IsFocused());
    EXPECT_FALSE(chat->isSelect);
    EXPECT_TRUE(chat->TextSend->GetText().empty());
    Frames(2);
    EXPECT_EQ(chat->TextChat->text, Line("Budi", "dasar *****"));
    // The guest's log already holds the asterisks, so the filter ran before the line was sent and
    // not merely when it was shown.
    EXPECT_TRUE(andi.Saw("rpc 1 SendMsg(true, \"dasar *****\", \"Budi\") from 1"));

    // Escape closes the input without sending; Return opens it again at once.
    press("Return");
    ASSERT_TRUE(chat->TextSend->IsFocused());
    press("Escape");
    EXPECT_FALSE(chat->TextSend->IsFocused());
    EXPECT_FALSE(chat->isSelect);
    press("Return");
    EXPECT_TRUE(chat->TextSend->IsFocused());
    // Still one: neither closing with Escape nor opening again sent anything.
    EXPECT_EQ(andi.Count("rpc 1 SendMsg("), 1);
}

TEST_F(Chat, SmileyPickerAddsTheCodeAndABadIndexFailsOnlyThatCall) {
    LoadPanel();
    chat->ShowSmileys();
    EXPECT_TRUE(chat->FrameSmiley->ActiveSelf());
    chat->TextSend->SetText("hai");
    // Picking a smiley puts a space before its code, so "hai" becomes "hai :)", and closes the
    // picker. No room is needed for this.
    chat->AddSmiley(0);
    EXPECT_EQ(chat->TextSend->GetText(), "hai :)");
    EXPECT_FALSE(chat->FrameSmiley->ActiveSelf());
    chat->AddSmiley(5);
    chat->AddSmiley(-1);
    EXPECT_EQ(chat->TextSend->GetText(), "hai :)");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "ChatManager: no emoji 5"));
}

TEST_F(Chat, RefusedJoinAndLeavingGoBackToTheLobby) {
    LoadPanel();
    // This scene has no OnlineManager, so the test enters the lobby itself.
    Net().Client().JoinLobby();
    Frames(2);
    Net().Client().JoinRoom("Tidak Ada");
    Frames(3);
    EXPECT_TRUE(log.Contains("gagal joint room"));
    EXPECT_TRUE(Net().Client().InLobby());

    Net().Client().CreateRoom("Kamar Satu");
    Frames(3);
    ASSERT_TRUE(Net().Client().InRoom());
    Net().Client().LeaveRoom();
    Frames(3);
    EXPECT_FALSE(room->RoomPanel->ActiveSelf());
    EXPECT_TRUE(room->LobbyPanel->ActiveSelf());
    EXPECT_EQ(room->ChatText->text, "Leave");
    // The test does not call JoinLobby again: leaving a room has to lead back to the lobby without
    // it.
    EXPECT_TRUE(Net().Client().InLobby());
}

}  // namespace
}  // namespace kemudi::test
