#include "game/shell/AccountManager.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/StateWriter.h"
#include "engine/input/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/services/DialogQueue.h"
#include "game/shell/MenuManager.h"
#include "net/views/NetworkService.h"
#include "platform/AccountBackend.h"
#include "platform/DeviceIdentity.h"

namespace kemudi {

namespace {
void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
bool InternetReachable() {
    return Application::InternetReachability() != Application::Reachability::NotReachable;
}
void Open(const Ref<GameObject>& go, DialogQueue::Order order) {
    if (go) DialogQueue::Open(*go, order);
}
int CodePoints(const std::string& s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}
}  // namespace

void AccountManager::Start() {
    const bool named = !prefs::Username.Get().empty();
    ShowAccount(named ? prefs::Username.Get() : std::string(), prefs::UserID.Get());
    ShowOwnerButtons(named);
    if (isInitialized) return;  // one login a run, however often the menu opens
    isInitialized = true;
    Login();
    Log::Info("Login started");
}

void AccountManager::Update() {
    if (Input::GetKeyDown("Return") && LoginPanel && LoginPanel->ActiveInHierarchy())
        RegisterDisplayName();
}

// Before a name is chosen the box says "Tamu"; the account number belongs to a name.
void AccountManager::ShowAccount(const std::string& name, const std::string& id) {
    if (PemainName) PemainName->text = name.empty() ? "Tamu" : name;
    if (PemainID) PemainID->text = name.empty() ? std::string() : id;
}

// The notes share one line of the dialog: one at a time.
void AccountManager::ShowNote(const Ref<GameObject>& note) {
    for (const Ref<GameObject>* n : {&ToShort, &Warning, &Taken, &Sukses})
        Show(*n, n->Get() == note.Get());
}

std::string AccountManager::ReturnMobileID() const { return platform::DeviceIdentifier(); }

void AccountManager::ShowOwnerButtons(bool on) {
    Show(buttonCancel, on);
    Show(buttonDelete, on);
}

void AccountManager::SetNickname(const std::string& name) {
    net::NetworkService::Instance().Client().SetNickName(name);
}

void AccountManager::Login() {
    auto& backend = platform::AccountBackend::Get();
    backend.SetTitleId(titleId);
    if (!InternetReachable()) {
        Log::Error("Error. Check internet connection!");
        Show(LoadingPanel, false);
        return;
    }
    if (net::NetworkService::Instance().Client().IsConnected()) {
        Log::Info("Already Connected");
        return;
    }
    if (accountServer.empty()) {
        // No account server is configured: the game is played without an account.
        Log::Info("no account server set; playing without an account");
        return;
    }
    backend.SetServer(accountServer);
    Show(LoadingPanel, true);
    Ref<AccountManager> self(*this);
    backend.LoginWithDeviceId(
        ReturnMobileID(), true,
        [self] {
            Log::Info("Login Successful");
            if (!self) return;
            Show(self->LoadingPanel, false);
            self->ShowOwnerButtons(true);
            platform::AccountBackend::Get().GetAccountInfo(
                [self](const platform::AccountBackend::Info& info) {
                    prefs::UserID.Set(info.playerId);
                    // An account without a name stores none: the next start asks again.
                    if (!info.displayName.empty()) prefs::Username.Set(info.displayName);
                    if (!self) return;
                    self->ShowAccount(info.displayName, info.playerId);
                    if (info.displayName.empty()) {
                        Open(self->LoginPanel, DialogQueue::PlayerName);
                        self->ShowOwnerButtons(false);
                    }
                },
                [](const std::string& error) { Log::Error("account info failed: " + error); });
        },
        [self](const std::string& error) {
            Log::Error("Login failed: " + error);
            if (!self) return;
            Show(self->LoadingPanel, false);
            Open(self->NoInternetPannel, DialogQueue::PlayerName);
        });
    // Without waiting for the answer: what the stored name says.
    if (const std::string name = prefs::Username.Get(); !name.empty()) {
        if (PemainName) PemainName->text = name;
        SetNickname(name);
        ShowOwnerButtons(true);
    } else {
        Open(LoginPanel, DialogQueue::PlayerName);
        ShowOwnerButtons(false);
    }
    StartRoutine(HideLoadingLater());
}

Routine AccountManager::HideLoadingLater() {
    co_await Seconds{5.0f};
    Show(LoadingPanel, false);
}

void AccountManager::RegisterDisplayName() {
    const std::string name = NameInputField ? NameInputField->GetText() : std::string();
    if (CodePoints(name) < 5) {
        ShowNote(ToShort);
        return;
    }
    Ref<AccountManager> self(*this);
    platform::AccountBackend::Get().UpdateDisplayName(
        name,
        [self](const std::string& stored) {
            prefs::Username.Set(stored);
            if (!self) return;
            self->ShowNote(self->Sukses);
            self->SetNickname(stored);
            self->ShowAccount(stored, prefs::UserID.Get());
            self->ShowOwnerButtons(true);
        },
        [self](const std::string& error) {
            Log::Error(error);
            if (!self) return;
            const bool taken = platform::AccountBackend::IsNameTaken(error) && self->Taken;
            self->ShowNote(taken ? self->Taken : self->Warning);
        });
}

void AccountManager::TombolUsername() {
    Open(InternetReachable() ? LoginPanel : NoInternetPannel, DialogQueue::Player);
}

void AccountManager::TombolMultiplayer() {
    if (!InternetReachable()) {
        Open(NoInternetPannel, DialogQueue::Player);
        return;
    }
    auto& net = net::NetworkService::Instance();
    if (net.Client().IsConnected()) {
        Log::Info("Already Connected");
    } else {
        if (!prefs::Username.Get().empty()) net.Client().SetNickName(prefs::Username.Get());
        net.ConnectUsingSettings();
        Log::Info("Connected to master");
    }
    if (menuManager) menuManager->TombolPlayMultiplayer();
}

void AccountManager::DeleteAccount() {
    // The statistics go first: unlinking revokes the session the update needs.
    DeleteAllPlayerData();
    UnlinkAndroidDeviceId();
    Prefs::DeleteAll();
}

void AccountManager::UnlinkAndroidDeviceId() {
    platform::AccountBackend::Get().UnlinkDeviceId(
        ReturnMobileID(), [] { Log::Info("Android device ID unlinked successfully."); },
        [](const std::string& error) {
            Log::Error("Error unlinking Android device ID: " + error);
        });
}

void AccountManager::DeleteAllPlayerData() {
    Ref<AccountManager> self(*this);
    platform::AccountBackend::Get().UpdatePlayerStatistics(
        {},
        [self] {
            Log::Info("Player statistics deleted successfully.");
            if (self) self->Logout();
            Application::Quit();
        },
        [](const std::string& error) { Log::Error("Error deleting player statistics: " + error); });
}

void AccountManager::Logout() {
    platform::AccountBackend::Get().ForgetAllCredentials();
    Log::Info("User logged out.");
}

void AccountManager::Describe(StateWriter& w) const {
    w.Field("isInitialized", isInitialized);
    w.Field("loginPanel", LoginPanel && LoginPanel->ActiveSelf());
    w.Field("noInternet", NoInternetPannel && NoInternetPannel->ActiveSelf());
    w.Field("PemainName", PemainName ? std::string_view(PemainName->text) : std::string_view());
    w.Field("PemainID", PemainID ? std::string_view(PemainID->text) : std::string_view());
}

}  // namespace kemudi
