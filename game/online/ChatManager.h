#pragma once
// The in-room chat of the room panel: a line goes to the master client, which checks
// that the nickname it carries is its sender's and sends it on, unbuffered, to every
// player (itself and the author included); players show only lines that come from the
// master client. Arrivals are announced the same way. The panel's own network view
// (a scene view) carries the calls.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

namespace net {
class NetworkView;
struct RpcInfo;
}  // namespace net
class Censor;
class InputField;
class ScrollRect;
class Text;

class ChatManager : public Behaviour {
public:
    Ref<Censor> censor;            // word filter of the same object
    Ref<ScrollRect> myScrollRect;  // the scrolling chat log
    Ref<InputField> TextSend;      // where the player types a line
    Ref<Text> TextChat;            // the log; lines are appended
    Ref<Text> TextPlayer;          // only the latest line or arrival
    Ref<GameObject> FrameSmiley;   // the emoji picker
    // Emoji shortcut codes: code i stands for sprite i of the text's sprite set.
    std::vector<std::string> ShortcutSmileys;
    bool isSelect = false;  // the input is in focus for typing
    Ref<net::NetworkView> networkView;

    // Local operations.
    void sendChatOfMaster(const std::string& msg);
    void sendChatOfMasterViaBtn();
    void SendMsgConnection(const std::string& pse);
    void ShowSmileys();
    void AddSmiley(int idSmiley);
    void SelectInputByClick();

    // Calls between players.
    void sendChatMaster(bool master, std::string msg, std::string pse, const net::RpcInfo& info);
    void SendMsg(bool master, std::string msg, std::string pse, const net::RpcInfo& info);
    void SendMsgConnectionMaster(std::string pse, const net::RpcInfo& info);
    void SendMsgConnectionAll(std::string pse, const net::RpcInfo& info);

    // A received line as it is shown: nickname in green, message in white, shortcut
    // codes as sprites. Both texts are other players' and are shown as typed.
    static std::string FormatLine(const std::string& pse, const std::string& msg,
                                  const std::vector<std::string>& shortcuts);
    static std::string FormatArrival(const std::string& pse);
    static constexpr int kMaxLogLines = 100;
    // Drops the oldest lines of a log of newline-ended lines beyond maxLines.
    static void TrimLog(std::string& log, int maxLines);

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // Return in the focused input: the field ends its edit and hands the line over.
    void Submit(const std::string& typed);
    std::string Filtered(const std::string& text) const;
    static std::string RoomNickName();
};

}  // namespace kemudi
