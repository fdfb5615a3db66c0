#include "game/online/ChatManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/StateWriter.h"
#include "engine/input/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/online/Censor.h"
#include "game/input/DialogKeys.h"
#include "net/views/NetworkService.h"
#include "net/views/NetworkView.h"
#include "net/views/Rpc.h"

namespace kemudi {

KEMUDI_RPC(ChatManager, sendChatMaster);
KEMUDI_RPC(ChatManager, SendMsg);
KEMUDI_RPC(ChatManager, SendMsgConnectionMaster);
KEMUDI_RPC(ChatManager, SendMsgConnectionAll);

namespace {
net::RoomClient& Client() { return net::NetworkService::Instance().Client(); }

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // An empty pattern is found at every position and would insert without end.
    if (from.empty()) return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The call came from the room's master client (as the server stamped it).
bool FromMaster(const net::RpcInfo& info) {
    const net::Player* master = Client().MasterClient();
    return master && info.senderActor == master->actor;
}

// This device is the master client and the nickname in the call is its sender's.
bool RelayAllowed(const std::string& pse, const net::RpcInfo& info) {
    // A sender that cannot be resolved has no nickname to compare, so its call is not relayed.
    return Client().IsMasterClient() && info.sender && info.sender->nickname == pse;
}
}  // namespace

void ChatManager::Awake() {
    networkView = GetComponent<net::NetworkView>();
    if (!censor) censor = GetComponent<Censor>();
}

void ChatManager::Start() {
    if (!TextSend) return;
    Ref<ChatManager> self(this);
    // The listener holds a Ref and tests it, since the field may still fire after this component
    // is gone.
    TextSend->onSubmit.AddListener([self](const std::string& typed) {
        if (self) self->Submit(typed);
    });
}

std::string ChatManager::Filtered(const std::string& text) const {
    return censor ? censor->CensorText(text) : text;
}

std::string ChatManager::FormatLine(const std::string& pse, const std::string& msg,
                                    const std::vector<std::string>& shortcuts) {
    // Typed text never becomes markup; the shortcut codes are looked for as they show.
    std::string shown = EscapeRichText(msg);
    // Codes are escaped like the message, or one containing a markup character would no longer
    // match. With the codes ":)" and ":D" in that order, ":D" becomes sprite 1.
    for (size_t i = 0; i < shortcuts.size(); ++i)
        ReplaceAll(shown, EscapeRichText(shortcuts[i]),
                   " <size=150%><sprite=" + std::to_string(i) + "><size=100%>");
    return "<color=#00FF00>" + EscapeRichText(pse) + " : </color><color=#ffffffff>" + shown +
           "</color>\n";
}

std::string ChatManager::FormatArrival(const std::string& pse) {
    return "<color=#00FF00>Sopir baru: </color><color=#ffffffff>" + EscapeRichText(pse) +
           "</color>\n";
}

// The name the room knows this player by, which the master checks the line against: the
// server may have trimmed the one asked for, or set a number after it.
std::string ChatManager::RoomNickName() {
    net::RoomClient& client = Client();
    const auto* me = client.LocalPlayer();
    return me ? me->nickname : client.NickName();
}

void ChatManager::sendChatOfMaster(const std::string& msg) {
    if (msg.empty()) return;
    net::RoomClient& client = Client();
    if (networkView)
        networkView->RPC("sendChatMaster", net::RpcTarget::MasterClient, client.IsMasterClient(),
                         msg, RoomNickName());
    if (TextSend) TextSend->SetText("");
}

void ChatManager::sendChatOfMasterViaBtn() {
    if (TextSend) sendChatOfMaster(Filtered(TextSend->GetText()));
}

void ChatManager::sendChatMaster(bool master, std::string msg, std::string pse,
                                 const net::RpcInfo& info) {
    if (!RelayAllowed(pse, info)) return;
    if (networkView) networkView->RPC("SendMsg", net::RpcTarget::All, master, msg, pse);
}

void ChatManager::SendMsg(bool, std::string msg, std::string pse, const net::RpcInfo& info) {
    if (!FromMaster(info)) return;
    // Filtered here, on every screen: the sender's own filter is only a courtesy, since a
    // modified client sends what it likes and the master relays it as it came.
    const std::string line = FormatLine(Filtered(pse), Filtered(msg), ShortcutSmileys);
    if (TextChat) {
        TextChat->text += line;
        TrimLog(TextChat->text, kMaxLogLines);
    }
    if (TextPlayer) TextPlayer->text = line;
    if (myScrollRect) myScrollRect->SetVerticalNormalizedPosition(0.0f);
}

// The log keeps its last lines only: a long evening in a room would otherwise grow it
// (and its layout) without end.
void ChatManager::TrimLog(std::string& log, int maxLines) {
    int lines = 0;
    for (std::size_t i = log.size(); i-- > 0;)
        if (log[i] == '\n' && ++lines > maxLines) {
            log.erase(0, i + 1);
            return;
        }
}

void ChatManager::SendMsgConnection(const std::string&) {
    if (networkView)
        networkView->RPC("SendMsgConnectionMaster", net::RpcTarget::MasterClient, RoomNickName());
}

void ChatManager::SendMsgConnectionMaster(std::string pse, const net::RpcInfo& info) {
    if (!RelayAllowed(pse, info)) return;
    if (networkView) networkView->RPC("SendMsgConnectionAll", net::RpcTarget::All, pse);
}

void ChatManager::SendMsgConnectionAll(std::string pse, const net::RpcInfo& info) {
    if (!FromMaster(info)) return;
    if (TextPlayer) TextPlayer->text = FormatArrival(Filtered(pse));
}

void ChatManager::ShowSmileys() {
    if (FrameSmiley) FrameSmiley->SetActive(!FrameSmiley->ActiveSelf());
}

// Appends the code as text; it turns into a sprite only when FormatLine builds the received line.
// An index outside the list leaves the input and the picker unchanged.
void ChatManager::AddSmiley(int idSmiley) {
    if (idSmiley < 0 || idSmiley >= static_cast<int>(ShortcutSmileys.size())) {
        Log::Warning("ChatManager: no emoji " + std::to_string(idSmiley));
        return;
    }
    if (TextSend)
        TextSend->SetText(TextSend->GetText() + " " +
                          ShortcutSmileys[static_cast<size_t>(idSmiley)]);
    if (FrameSmiley) FrameSmiley->SetActive(false);
}

void ChatManager::SelectInputByClick() { isSelect = true; }

// Reached only through the listener that Start adds to TextSend, so the field is used here without
// a null test.
void ChatManager::Submit(const std::string& typed) {
    isSelect = false;
    if (typed.empty())
        TextSend->SetText("");
    else
        sendChatOfMaster(Filtered(typed));
}

// Return opens the input; once it is open the field has the keys: Return there sends
// (Submit) and Escape closes it. A tap opens it too (the field takes the press).
void ChatManager::Update() {
    if (!TextSend) return;
    // A dialog in front keeps its Return (it presses the dialog's selection).
    if (!TextSend->IsFocused() && DialogKeys::Pressed("Return")) TextSend->ActivateInputField();
    isSelect = TextSend->IsFocused();
}

void ChatManager::Describe(StateWriter& w) const {
    w.Field("isSelect", isSelect);
    w.Field("TextPlayer", TextPlayer ? std::string_view(TextPlayer->text) : std::string_view());
    // FormatLine ends its line with a newline, so for single-line messages this count is the
    // number of lines in the log.
    w.Field("lines", TextChat ? static_cast<int>(
                                    std::count(TextChat->text.begin(), TextChat->text.end(), '\n'))
                              : 0);
}

}  // namespace kemudi
