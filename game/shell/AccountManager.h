#pragma once
// The player's account, from the main menu: one device login a run, the display name
// (asked for until the server accepts one; it is the room nickname and the plate text),
// the online start, and deleting the account with every local setting.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

class InputField;
class MenuManager;
class Text;

class AccountManager : public Behaviour {
public:
    Ref<MenuManager> menuManager;
    Ref<GameObject> LoadingPanel;
    Ref<GameObject> LoginPanel;
    Ref<GameObject> Warning;
    Ref<GameObject> ToShort;
    Ref<GameObject> Sukses;
    Ref<GameObject> Taken;  // the name belongs to another player
    Ref<GameObject> NoInternetPannel;
    Ref<GameObject> buttonCancel;
    Ref<GameObject> buttonDelete;
    Ref<Text> PemainName;
    Ref<Text> PemainID;
    Ref<InputField> NameInputField;
    static inline bool isInitialized = false;

    // The backend's title identifier (six hexadecimal digits) and its address
    // ("http://HOST:PORT"; empty: no account server, so no login this run).
    std::string titleId = "8F2A41";
    std::string accountServer;

    std::string ReturnMobileID() const;
    void ShowAccount(const std::string& name, const std::string& id);
    void ShowNote(const Ref<GameObject>& note);
    void RegisterDisplayName();
    void TombolUsername();
    void TombolMultiplayer();
    void DeleteAccount();
    void UnlinkAndroidDeviceId();
    void DeleteAllPlayerData();
    void Logout();

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
    void Update() override;

private:
    void Login();
    Routine HideLoadingLater();
    void ShowOwnerButtons(bool on);
    void SetNickname(const std::string& name);
};

}  // namespace kemudi
