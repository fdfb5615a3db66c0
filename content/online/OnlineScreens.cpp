#include "content/online/OnlineScreens.h"

#include <memory>

#include "content/generate/UiArt.h"
#include "content/kit/Kit.h"
#include "content/shell/ShellUi.h"
#include "engine/core/Resources.h"
#include "engine/ui/UiBuilder.h"
#include "game/driving/VehicleAudio.h"
#include "game/online/Censor.h"
#include "game/online/CharacterNetwork.h"
#include "game/online/ChatManager.h"
#include "game/online/OnlineWeather.h"
#include "game/play/LobbyManager.h"
#include "game/online/OnlineCounters.h"
#include "game/play/OnlineManager.h"
#include "game/online/PlayerCulling.h"
#include "game/online/PlayerListEntry.h"
#include "game/play/RoomListEntry.h"
#include "game/online/RoomManager.h"
#include "game/online/UIBillboard.h"
#include "game/online/NamePlate.h"
#include "engine/physics/Rigidbody.h"
#include "game/online/VehicleNetwork.h"
#include "net/views/NetworkView.h"

namespace kemudi::content {

namespace {
using Ui::Place;

const Color kWarning{1, 0.35f, 0.25f, 1};  // a refusal reads red whatever the theme

// Secondary labels: the theme's text, a little quieter.
Color Dim() { return Ui::WithAlpha(Ui::DefaultTheme().text, 0.75f); }

// A handler of a component that may be gone by the time of the click.
template <class T, class F> std::function<void()> On(T& target, F f) {
    // The Ref is copied into the closure and tested on each click; capturing the plain reference
    // would leave it dangling once the component is destroyed. f is a member function called
    // without arguments.
    Ref<T> ref(target);
    return [ref, f] {
        if (ref) (ref.Get()->*f)();
    };
}

// The chat's emoji: the code a player types and its picture (sprite i of the chat's set).
struct Emoji {
    const char* code;
    const char* name;
};
// The position in this table is the emoji's identity: Face takes it as kind, EmojiSprites as the
// sprite number, the picker as the argument of AddSmiley. Reordering it means reordering the cases
// in Face too.
const Emoji kEmoji[] = {{":)", "Senyum"}, {":(", "Sedih"}, {":D", "Tawa"}, {"<3", "Hati"}};

// Colours one point of an emoji, with u and v measured from the centre and v upward. The first
// test that hits wins: outside the disc, then the eyes, then the mouth, and yellow for the rest.
// The heart is settled before any of them.
Color Face(float u, float v, int kind) {
    const Color none{0, 0, 0, 0}, yellow{1.0f, 0.82f, 0.2f, 1}, dark{0.25f, 0.15f, 0.05f, 1};
    if (kind == 3) {
        // A heart: (x² + y² - 1)³ - x² y³ < 0, a little enlarged.
        const float x = u * 1.25f, y = v * 1.25f + 0.2f;
        // At u = 0 the second term vanishes, so the heart spans y between -1 and 1, which is v
        // from -0.96 to 0.64. The centre gives a = -0.96 and a negative cube, hence red.
        const float a = x * x + y * y - 1.0f;
        return a * a * a - x * x * y * y * y < 0 ? Color{0.9f, 0.15f, 0.25f, 1} : none;
    }
    if (u * u + v * v > 0.9f) return none;
    if ((u - 0.33f) * (u - 0.33f) + (v - 0.3f) * (v - 0.3f) < 0.014f) return dark;
    if ((u + 0.33f) * (u + 0.33f) + (v - 0.3f) * (v - 0.3f) < 0.014f) return dark;
    // The laughing mouth is the lower half of a disc of radius 0.55 around (0, -0.05), cut flat
    // along its diameter.
    if (kind == 2) return v < -0.05f && u * u + (v + 0.05f) * (v + 0.05f) < 0.3f ? dark : yellow;
    const float cy = kind == 0 ? 0.1f : -0.85f;  // a smile bends up, a frown down
    // Both mouths are pieces of a ring between radii 0.48 and 0.6. At u = 0 the smile is dark from
    // v = -0.5 to -0.38, below its centre, and the frown from -0.37 to -0.25, above its centre;
    // the limit on v trims the ends of the ring.
    const float d = std::sqrt(u * u + (v - cy) * (v - cy));
    const bool onArc = d > 0.48f && d < 0.6f && (kind == 0 ? v < -0.1f : v > -0.45f);
    return onArc ? dark : yellow;
}

std::shared_ptr<SpriteAsset> EmojiSprites() {
    // The static is filled on the first call, so the faces are painted once and all callers share
    // the same set. The loop's count must match kEmoji.
    static std::shared_ptr<SpriteAsset> set = [] {
        auto s = std::make_shared<SpriteAsset>();
        for (int i = 0; i < 4; ++i)
            s->sprites.push_back(
                PaintSprite(48, kEmoji[i].name, [i](float u, float v) { return Face(u, v, i); }));
        return s;
    }();
    return set;
}

GameObject& Hidden(GameObject& go) {
    go.SetActive(false);
    return go;
}

// A full-screen backdrop with a centred box, for the dialogs.
RectTransform& Dialog(Transform& canvas, const char* name, Vec2 size) {
    // The caller gets back the box, to fill it, but showing or hiding the dialog has to act on the
    // backdrop, which is the box's parent. Switching only the box would leave the shade over the
    // screen.
    auto& shade = Ui::MakePanel(canvas, name, Place::Fill(), Ui::DefaultTheme().shade);
    auto& box = Ui::MakePanel(shade.transform(), "Box", Place::Center(size));
    Hidden(shade.gameObject());
    return box.rectTransform();
}

void AddRowHeight(GameObject& row, float height) {
    row.AddComponent<LayoutElement>().preferredHeight = height;
}

// One row of the room list, made for each listed room.
RoomListEntry* RoomRow(Transform& parent) {
    auto& row = Ui::MakePanel(parent, "RoomListEntry", Place::TopBar(64),
                              Ui::WithAlpha(Ui::DefaultTheme().text, 0.08f));
    AddRowHeight(row.gameObject(), 64);
    Transform& r = row.transform();
    // The component is added before the buttons because their handlers bind to it. The name and
    // player count stay empty until the row is filled in.
    auto& entry = row.gameObject().AddComponent<RoomListEntry>();
    entry.RoomNameText = &Ui::MakeText(r, "RoomNameText", "", Place::Stretch(20, 0, 520, 0), 26);
    entry.RoomPlayersText =
        &Ui::MakeText(r, "RoomPlayersText", "", Place::At({1, 0.5f}, {-230, 0}, {150, 50}), 24,
                      TextAnchor::MiddleRight, Dim());
    auto& lock = Ui::MakePanel(r, "LockIcon", Place::At({1, 0.5f}, {-390, 0}, {110, 40}),
                               Ui::DefaultTheme().accent);
    Ui::MakeText(lock.transform(), "Text", "Bersandi", Place::Fill(), 20, TextAnchor::MiddleCenter,
                 Ui::DefaultTheme().fieldText);
    entry.LockIcon = &lock.gameObject();
    entry.JoinRoomButton =
        &Ui::MakeButton(r, "JoinRoomButton", "Masuk", Place::At({1, 0.5f}, {-10, 0}, {200, 50}),
                        On(entry, &RoomListEntry::TombolJointRoom))
             .gameObject();
    entry.JoinRoomPasswordButton =
        &Ui::MakeButton(r, "JoinRoomPasswordButton", "Masuk (sandi)",
                        Place::At({1, 0.5f}, {-10, 0}, {200, 50}),
                        On(entry, &RoomListEntry::TombolJointRoomPassword))
             .gameObject();
    return &entry;
}

// One row of the in-room player list.
PlayerListEntry* PlayerRow(Transform& parent) {
    auto& row = Ui::MakePanel(parent, "PlayerListEntry", Place::TopBar(40),
                              Ui::WithAlpha(Ui::DefaultTheme().text, 0.08f));
    AddRowHeight(row.gameObject(), 40);
    auto& entry = row.gameObject().AddComponent<PlayerListEntry>();
    entry.playerNameText =
        &Ui::MakeText(row.transform(), "playerNameText", "", Place::Stretch(10, 0, 140, 0), 20);
    entry.KickButton = &Ui::MakeButton(row.transform(), "KickButton", "Keluarkan",
                                       Place::At({1, 0.5f}, {-4, 0}, {130, 34}),
                                       On(entry, &PlayerListEntry::TombolKick))
                            .gameObject();
    return &entry;
}

// Puts three siblings on c: the lobby, the room creation dialog and the password dialog. The
// dialogs are not children of the lobby panel, so its active state does not carry over to them. om
// receives the creation fields, lm the room list and the password fields.
void BuildLobby(Transform& c, OnlineManager& om, LobbyManager& lm) {
    auto& lobby = Ui::MakePanel(c, "LobbyPanel", Place::Fill(),
                                Ui::WithAlpha(Ui::DefaultTheme().panel, 0.92f));
    Transform& l = lobby.transform();
    Ui::MakeText(l, "Title", "Lobby", Place::At({0.5f, 1}, {0, -20}, {400, 60}), 40,
                 TextAnchor::MiddleCenter);
    Ui::MakeText(l, "OnlineLabel", "Pemain online", Place::At({1, 1}, {-110, -30}, {260, 40}), 24,
                 TextAnchor::MiddleRight, Dim());
    auto& online =
        Ui::MakeText(l, "NumberPlayerOnline", "00", Place::At({1, 1}, {-40, -30}, {70, 40}), 28,
                     TextAnchor::MiddleRight);
    lobby.gameObject().AddComponent<NumberPlayerOnline>().text = &online;
    auto& rooms = Ui::MakeText(l, "RoomCount", "0", Place::At({1, 1}, {-40, -70}, {70, 30}), 22,
                               TextAnchor::MiddleRight);
    Ui::MakeText(l, "RoomLabel", "Room", Place::At({1, 1}, {-110, -70}, {260, 30}), 22,
                 TextAnchor::MiddleRight, Dim());

    auto& list = Ui::MakeScrollView(l, "RoomListScroll", Place::Stretch(40, 110, 40, 110), 6);
    GameObject& rows = list.content->gameObject();
    // Renamed afterwards because the scroll view makes its own content object; room rows go under
    // it through lm.RoomList.
    rows.name = "RoomList";
    rows.AddComponent<RoomNumber>().text = &rooms;
    auto& none = Ui::MakeText(list.transform(), "NoRoomText", "Belum ada room. Buat room baru!",
                              Place::Center({700, 40}), 24, TextAnchor::MiddleCenter, Dim());
    none.raycastTarget = false;
    lm.NoRoomText = &none.gameObject();

    auto& status = Ui::MakeText(l, "ConnectionStatus", "", Place::At({0, 0}, {40, 20}, {400, 30}),
                                18, TextAnchor::MiddleLeft, Dim());
    lobby.gameObject().AddComponent<ConnectionStatus>().text = &status;
    Ref<GameObject> createPanel;  // set below
    auto& bar = Ui::MakeRect(l, "Buttons", Place::At({1, 0}, {-40, 30}, {700, 60}));
    Ui::MakeButton(bar.transform(), "TombolMenu", "Menu", Place::At({0, 0.5f}, {0, 0}, {160, 56}),
                   On(om, &OnlineManager::TombolMenu));
    Ui::MakeButton(bar.transform(), "ButtonRefresh", "Segarkan",
                   Place::At({0, 0.5f}, {180, 0}, {220, 56}),
                   On(om, &OnlineManager::ButtonRefresh));
    // Made without a handler: the dialog it opens does not exist yet, so the listener is added
    // once createRef and the warnings are there.
    auto& open = Ui::MakeButton(bar.transform(), "OpenCreateRoom", "Buat Room",
                                Place::At({1, 0.5f}, {0, 0}, {260, 56}));

    lm.RoomList = &rows;
    // Rows are made after this builder has returned. KeepTheme() is evaluated now, as the closure
    // is created, and InTheme applies that theme around RoomRow. The row comes out through the
    // captured pointer, so InTheme has to run its callback before it returns.
    lm.roomRow = [theme = KeepTheme()](Transform& parent) {
        RoomListEntry* row = nullptr;
        InTheme(theme, [&] { row = RoomRow(parent); });
        return row;
    };
    om.lobbyPanel = &lobby.gameObject();
    Hidden(lobby.gameObject());

    // Room creation.
    RectTransform& create = Dialog(c, "CreateRoomPanel", {620, 420});
    Transform& cr = create.transform();
    Ui::MakeText(cr, "Title", "Buat Room", Place::At({0.5f, 1}, {0, -20}, {560, 50}), 32,
                 TextAnchor::MiddleCenter);
    auto& name = Ui::MakeInputField(cr, "RoomNameInput", Place::At({0.5f, 1}, {0, -90}, {540, 56}),
                                    "Nama room (min. 6 huruf)", 30);
    auto& nameWarning = Ui::MakeText(cr, "RoomNameWarning", OnlineManager::kShortNameText,
                                     Place::At({0.5f, 1}, {0, -150}, {540, 30}), 20,
                                     TextAnchor::MiddleLeft, kWarning);
    // Six characters or none: the field takes no more, so no one types a seventh and
    // thinks the room is locked.
    auto& password =
        Ui::MakeInputField(cr, "PasswordInput", Place::At({0.5f, 1}, {0, -190}, {540, 56}),
                           "Sandi 6 karakter (boleh kosong)", OnlineManager::kPasswordLength);
    password.contentType = InputField::ContentType::Password;
    auto& passwordWarning = Ui::MakeText(cr, "PasswordWarning", "Sandi harus 6 karakter",
                                         Place::At({0.5f, 1}, {0, -250}, {540, 30}), 20,
                                         TextAnchor::MiddleLeft, kWarning);
    Ui::MakeButton(cr, "ButtonCreateRoom", "Buat", Place::At({1, 0}, {-40, 30}, {220, 60}),
                   On(om, &OnlineManager::ButtonCreateRoom));
    // Dialog returned the inner box; its parent is the backdrop, the object that is switched on
    // and off.
    GameObject& createRoot = create.transform().Parent()->gameObject();
    Ref<GameObject> createRef(createRoot);
    Ui::MakeButton(cr, "CloseCreateRoom", "Batal", Place::At({0, 0}, {40, 30}, {220, 60}),
                   [createRef] {
                       if (createRef) createRef->SetActive(false);
                   });
    Hidden(nameWarning.gameObject());
    Hidden(passwordWarning.gameObject());
    Ref<GameObject> nameWarningRef(nameWarning.gameObject()),
        passwordWarningRef(passwordWarning.gameObject());
    // Both warnings are cleared before the dialog appears, so a refusal from an earlier attempt
    // does not show on reopening. Text typed earlier is left alone by this handler.
    open.onClick.AddListener([createRef, nameWarningRef, passwordWarningRef] {
        if (nameWarningRef) nameWarningRef->SetActive(false);
        if (passwordWarningRef) passwordWarningRef->SetActive(false);
        if (createRef) createRef->SetActive(true);
    });
    om.CreateRoomPanel = &createRoot;
    om.RoomNameInput = &name;
    om.PasswordInput = &password;
    om.RoomNameWarning = &nameWarning.gameObject();
    om.PasswordWarning = &passwordWarning.gameObject();

    // The shared password dialog of the protected rooms.
    RectTransform& dialog = Dialog(c, "PasswordPanel", {560, 320});
    Transform& d = dialog.transform();
    Ui::MakeText(d, "Title", "Masukkan sandi room", Place::At({0.5f, 1}, {0, -20}, {500, 50}), 30,
                 TextAnchor::MiddleCenter);
    auto& entered =
        Ui::MakeInputField(d, "PasswordInput", Place::At({0.5f, 1}, {0, -90}, {480, 56}), "Sandi",
                           RoomListEntry::kPasswordLength);
    entered.contentType = InputField::ContentType::Password;
    auto& wrong =
        Ui::MakeText(d, "PasswordWrong", "Sandi salah", Place::At({0.5f, 1}, {0, -155}, {480, 30}),
                     22, TextAnchor::MiddleLeft, kWarning);
    Hidden(wrong.gameObject());
    auto& validate =
        Ui::MakeButton(d, "ButtonValidation", "Masuk", Place::At({1, 0}, {-40, 30}, {200, 60}),
                       On(lm, &LobbyManager::ButtonValidationClicked));
    Ui::MakeButton(d, "ClosePassword", "Batal", Place::At({0, 0}, {40, 30}, {200, 60}),
                   On(lm, &LobbyManager::ClosePasswordDialog));
    lm.PasswordPanel = &dialog.transform().Parent()->gameObject();
    lm.PasswordInput = &entered;
    lm.PasswordWrong = &wrong.gameObject();
    lm.ButtonValidation = &validate.gameObject();
}

void BuildReconnect(Transform& c, OnlineManager& om, LobbyManager& lm) {
    auto& panel = Ui::MakePanel(c, "ReconnectPanel", Place::Fill(),
                                Ui::WithAlpha(Ui::DefaultTheme().panel, 0.95f));
    Transform& p = panel.transform();
    // Created empty and handed to lm as ReconnectText, so the message can be set later.
    auto& why = Ui::MakeText(p, "ReconnectText", "", Place::Center({900, 60}, {0, 80}), 30,
                             TextAnchor::MiddleCenter);
    Ui::MakeButton(p, "TombolJoinLobby", "Sambung Lagi", Place::Center({300, 70}, {-170, -40}),
                   On(lm, &LobbyManager::TombolJoinLobby));
    Ui::MakeButton(p, "TombolMenu", "Menu", Place::Center({300, 70}, {170, -40}),
                   On(om, &OnlineManager::TombolMenu));
    lm.ReconnectPanel = &panel.gameObject();
    lm.ReconnectText = &why;
    Hidden(panel.gameObject());
}

GameObject& BuildRoomPanel(Transform& c, GameObject& online, RoomManager& rm) {
    // Top left, between the door buttons and the minimap, and narrow enough to leave the
    // road ahead in the middle of the view clear.
    auto& room = Ui::MakePanel(c, "RoomPanel", Place::At({0, 1}, {195, -80}, {340, 260}),
                               Ui::WithAlpha(Ui::DefaultTheme().shade, 0.45f));
    room.gameObject().AddComponent<CanvasGroup>();
    Transform& r = room.transform();
    auto& title = Ui::MakeText(r, "TitleRoom", "", Place::At({1, 1}, {-10, -2}, {320, 32}), 24,
                               TextAnchor::MiddleRight);
    auto& count = Ui::MakeText(r, "playerNumber", "", Place::At({1, 1}, {-10, -34}, {70, 28}), 20,
                               TextAnchor::MiddleRight);
    auto& nick = Ui::MakeText(r, "playerName", "", Place::At({1, 1}, {-90, -34}, {240, 28}), 20,
                              TextAnchor::MiddleRight, Dim());
    auto& latest = Ui::MakeText(r, "TextPlayer", "", Place::At({1, 1}, {-10, -62}, {320, 28}), 18,
                                TextAnchor::MiddleRight);
    auto& tabChat =
        Ui::MakeButton(r, "TombolChat", "Chat", Place::At({0, 1}, {10, -94}, {130, 34}));
    auto& tabPlayers =
        Ui::MakeButton(r, "TombolListPlayer", "Pemain", Place::At({0, 1}, {150, -94}, {130, 34}));

    auto& chatPanel = Ui::MakeRect(r, "chatPanel", Place::Stretch(0, 0, 0, 134));
    auto& log =
        Ui::MakeScrollView(chatPanel.transform(), "ChatScroll", Place::Stretch(8, 52, 8, 4));
    auto& chatText = Ui::MakeText(log.content->transform(), "TextChat", "", Place::TopBar(40), 18,
                                  TextAnchor::LowerLeft);
    auto& input =
        Ui::MakeInputField(chatPanel.transform(), "TextSend", Place::At({0, 0}, {8, 6}, {190, 40}),
                           "Tulis pesan", 120);
    auto& chatNet = room.gameObject().AddComponent<net::NetworkView>();
    chatNet.viewID = 1;  // the chat's scene view, the same on every device
    room.gameObject().AddComponent<Censor>();
    auto& chat = room.gameObject().AddComponent<ChatManager>();
    chat.myScrollRect = &log;
    chat.TextSend = &input;
    chat.TextChat = &chatText;
    chat.TextPlayer = &latest;
    Ui::MakeButton(chatPanel.transform(), "sendChatOfMasterViaBtn", "Kirim",
                   Place::At({1, 0}, {-8, 6}, {80, 40}),
                   On(chat, &ChatManager::sendChatOfMasterViaBtn));
    // The emoji picker: a button beside the line opens it; each face adds its code.
    for (Text* t : {&chatText, &latest}) t->spriteAsset = EmojiSprites();
    auto& smileys =
        Ui::MakeButton(chatPanel.transform(), "ShowSmileys", "",
                       Place::At({0, 0}, {204, 6}, {42, 40}), On(chat, &ChatManager::ShowSmileys));
    Ui::MakeImage(smileys.transform(), "Face", Place::Fill(4), EmojiSprites()->sprites[0])
        .raycastTarget = false;
    auto& picker = Ui::MakePanel(chatPanel.transform(), "FrameSmiley",
                                 Place::At({0, 0}, {8, 50}, {4 * 48 + 40, 56}));
    for (int i = 0; i < 4; ++i) {
        chat.ShortcutSmileys.push_back(kEmoji[i].code);
        auto& face = Ui::MakeImage(picker.transform(), std::string("Smiley") + std::to_string(i),
                                   Place::At({0, 0.5f}, {8.0f + i * 56.0f, 0}, {44, 44}),
                                   EmojiSprites()->sprites[i]);
        Ref<ChatManager> c(chat);
        Ui::Trigger(face.gameObject())
            .AddListener(EventTriggerType::PointerClick, [c, i](PointerEventData&) {
                if (c) c->AddSmiley(i);
            });
    }
    chat.FrameSmiley = &Hidden(picker.gameObject());

    auto& players = Ui::MakeScrollView(r, "listPlayerPanel", Place::Stretch(8, 6, 8, 134), 4);
    players.content->gameObject().name = "InsideRoomPanel";
    Hidden(players.gameObject());

    rm.RoomPanel = &room.gameObject();
    rm.TitleRoom = &title;
    rm.playerNumber = &count;
    rm.playerName = &nick;
    rm.chatManager = &chat;
    rm.ChatText = &chatText;
    rm.chatPanel = &chatPanel.gameObject();
    rm.listPlayerPanel = &players.gameObject();
    rm.InsideRoomPanel = &players.content->gameObject();
    rm.playerRow = [theme = KeepTheme()](Transform& parent) {
        PlayerListEntry* row = nullptr;
        InTheme(theme, [&] { row = PlayerRow(parent); });
        return row;
    };
    tabChat.onClick.AddListener(On(rm, &RoomManager::TombolChat));
    tabPlayers.onClick.AddListener(On(rm, &RoomManager::TombolListPlayer));
    (void)online;
    Hidden(room.gameObject());  // shown in a room
    return room.gameObject();
}
}  // namespace

// Wraps the word list in a text asset under the key that Censor itself names, so the two cannot
// drift apart.
void RegisterOnlineContent() {
    Resources::Add<TextAsset>(Censor::kResource,
                              std::make_shared<TextAsset>(TextAsset{BadWordList()}));
}

GameObject& BuildOnlineScreens(Transform& canvas, GameObject& online, OnlineManager& om) {
    om.gameObject().AddComponent<Censor>();
    auto& lm = Child(online, "LobbyManager").AddComponent<LobbyManager>();
    auto& rmObject = Child(online, "RoomManager");
    rmObject.AddComponent<Censor>();
    auto& rm = rmObject.AddComponent<RoomManager>();
    lm.onlineManager = &om;
    om.lobbyManager = &lm;

    // Connecting, the lobby, its dialogs and the reconnect panel cover the whole screen,
    // the play scene's other overlays (minimap, teleport) included; everything on it
    // starts hidden, so offline it shows nothing.
    Transform& screens = Ui::MakeCanvas("CanvasLobby", 20).transform();
    auto& loading = Ui::MakePanel(screens, "LoadingPanel", Place::Fill());
    Ui::MakeText(loading.transform(), "Label", "Menghubungkan...", Place::Center({600, 60}), 32,
                 TextAnchor::MiddleCenter);
    om.LoadingPanel = &loading.gameObject();
    Hidden(loading.gameObject());

    BuildLobby(screens, om, lm);
    rm.LobbyPanel = om.lobbyPanel;
    GameObject& room = BuildRoomPanel(canvas, online, rm);
    om.RoomPanel = &room;
    BuildReconnect(screens, om, lm);

    // The room's time of day and rain follow its master client.
    auto& weather = Child(online, "RoomWeather");
    weather.AddComponent<net::NetworkView>().viewID = OnlineWeather::kViewId;
    weather.AddComponent<OnlineWeather>();
    return room;
}

void BuildOnlineVehicleParts(GameObject& root, GameObject& online, VehicleNetwork& stream,
                             float height) {
    // The owner's nickname above the vehicle, turned to the camera, kept at one size on the
    // screen near by and shrinking with distance beyond; hidden while culled or behind
    // something.
    auto& plate = Child(online, "NamePlate");
    plate.AddComponent<RectTransform>();
    plate.transform().SetLocalPosition({0, height + 0.9f, 0});
    auto& canvas = plate.AddComponent<Canvas>();
    canvas.renderMode = Canvas::RenderMode::WorldSpace;
    canvas.rectTransform().SetSizeDelta({300, 60});
    auto& label =
        Ui::MakeText(plate.transform(), "nama", "", Place::Fill(), 40, TextAnchor::MiddleCenter);
    label.richText = false;  // a nickname is shown as typed
    auto& billboard = plate.AddComponent<UIBillboard>();
    billboard.scaleWithDistance = true;
    billboard.scaleMultiplier = 0.07f;  // 300 units across are about a fifth of the screen's height
    billboard.growUntil = 30.0f;
    stream.nama = &label;
    auto& culling = root.AddComponent<PlayerCulling>();
    auto& seen = plate.AddComponent<NamePlate>();
    seen.label = &label.gameObject();
    seen.culling = &culling;
    seen.vehicleBody = root.GetComponent<Rigidbody>();
    seen.view = root.GetComponent<net::NetworkView>();
    // The walker's label hides over the player's own character as the plate does.
    if (Transform* walker = root.transform().Find("Driver/NamePlayer"))
        if (auto* own = walker->gameObject().GetComponent<NamePlate>()) own->view = seen.view;
    // The driver's stream rides on the vehicle's view, after the vehicle's own values.
    if (auto* audio = root.GetComponent<VehicleAudio>(); audio && audio->Driver)
        audio->Driver->AddComponent<CharacterNetwork>();
}

}  // namespace kemudi::content
