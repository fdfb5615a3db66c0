#include "game/shell/AccountManager.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/StateWriter.h"
#include "engine/input/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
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
int CodePoints(const std::string& s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}
}  // namespace

void AccountManager::Start() {
    const bool named = Prefs::HasKey("Username");
    if (named) {
        if (PemainName) PemainName->text = Prefs::GetString("Username");
        if (PemainID) PemainID->text = Prefs::GetString("UserID");
    }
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
                    Prefs::SetString("UserID", info.playerId);
                    Prefs::SetString("Username", info.displayName);
                    if (!self) return;
                    if (self->PemainID) self->PemainID->text = info.playerId;
                    if (self->PemainName) self->PemainName->text = info.displayName;
                    if (info.displayName.empty()) {
                        Show(self->LoginPanel, true);
                        self->ShowOwnerButtons(false);
                    }
                },
                [](const std::string& error) { Log::Error("account info failed: " + error); });
        },
        [self](const std::string& error) {
            Log::Error("Login failed: " + error);
            if (!self) return;
            if (self->PemainID) self->PemainID->text = Prefs::GetString("UserID");
            Show(self->LoadingPanel, false);
            Show(self->NoInternetPannel, true);
        });
    // Without waiting for the answer: what the stored name says.
    if (Prefs::HasKey("Username")) {
        const std::string name = Prefs::GetString("Username");
        if (PemainName) PemainName->text = name;
        SetNickname(name);
        ShowOwnerButtons(true);
    } else {
        Show(LoginPanel, true);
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
        Show(ToShort, true);
        return;
    }
    Ref<AccountManager> self(*this);
    platform::AccountBackend::Get().UpdateDisplayName(
        name,
        [self](const std::string& stored) {
            Prefs::SetString("Username", stored);
            if (!self) return;
            Show(self->Sukses, true);
            self->SetNickname(stored);
            if (self->PemainName) self->PemainName->text = stored;
            self->ShowOwnerButtons(true);
        },
        [self](const std::string& error) {
            Log::Error(error);
            if (self) Show(self->Warning, true);
        });
}

void AccountManager::TombolUsername() {
    Show(InternetReachable() ? LoginPanel : NoInternetPannel, true);
}

void AccountManager::TombolMultiplayer() {
    if (!InternetReachable()) {
        Show(NoInternetPannel, true);
        return;
    }
    auto& net = net::NetworkService::Instance();
    if (net.Client().IsConnected()) {
        Log::Info("Already Connected");
    } else {
        if (Prefs::HasKey("Username")) net.Client().SetNickName(Prefs::GetString("Username"));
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
