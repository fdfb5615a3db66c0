// The account service: device login with a session token, names, unlinking, statistics,
// hostile inputs; and the game's client against the real HTTP service on loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "RawHttp.h"
#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "net/accounts/AccountService.h"
#include "net/accounts/AccountStore.h"
#include "platform/AccountBackend.h"
#include "platform/RemoteConfig.h"
#include "platform/WebClient.h"

using namespace kemudi;
using net::AccountStore;
using Status = AccountStore::Status;

namespace {
// The title the logins below are accepted under. The flood test spells the same value out in its
// JSON body, so both must change together.
constexpr const char* kTitle = "A1B2C3";

// The framework makes a new fixture object for each test, so each one opens its own store and
// account counts start from zero.
struct Store : ::testing::Test {
    std::unique_ptr<AccountStore> store = AccountStore::Open(":memory:");
    // Logs in with no token and with creation allowed. The status is left to the caller, because
    // for a device that already has an account this is refused as Unauthorized.
    AccountStore::Result NewAccount(const std::string& device) {
        return store->Login(kTitle, device, "", true);
    }
};
}  // namespace

TEST_F(Store, FirstLoginMakesTheAccountAndOnlyItsSessionLogsInAgain) {
    // An assertion rather than an expectation: every later line dereferences the store.
    ASSERT_TRUE(store);
    const auto first = NewAccount("device-0001");
    // The rest depends on this account's token and player, so going on after a failure would only
    // add noise.
    ASSERT_EQ(first.status, Status::Created);
    EXPECT_EQ(first.token.size(), 64u);
    const auto again = store->Login(kTitle, "device-0001", first.token, true);
    EXPECT_EQ(again.status, Status::Ok);
    EXPECT_EQ(again.player, first.player);
    EXPECT_TRUE(again.token.empty()) << "a token is handed out once";
    // Knowing a device identifier is not enough: it is no password.
    EXPECT_EQ(store->Login(kTitle, "device-0001", "", true).status, Status::Unauthorized);
    // This token has the right length of 64 but the wrong content, so it gets past the format
    // check and fails as Unauthorized; a malformed one gives BadInput, as the hostile logins
    // further down show.
    EXPECT_EQ(store->Login(kTitle, "device-0001", std::string(64, 'a'), true).status,
              Status::Unauthorized);
    // With creation switched off, an unknown device is reported and no account is made for it.
    EXPECT_EQ(store->Login(kTitle, "device-0002", "", false).status, Status::NotFound);
    // The refused attempts above must not have disturbed the session that was already handed out.
    EXPECT_EQ(store->Account(first.token).player, first.player);
}

TEST_F(Store, NamesAreUniqueAsTheyLookAndFollowTheRules) {
    const auto a = NewAccount("device-000a"), b = NewAccount("device-000b");
    EXPECT_EQ(store->SetName(a.token, "Supir Bus").status, Status::Ok);
    EXPECT_EQ(store->SetName(b.token, "SUPIR bus").status, Status::NameTaken);
    EXPECT_EQ(store->SetName(a.token, "Supir Bus").status, Status::Ok);  // one's own name again
    EXPECT_EQ(store->SetName(b.token, "Supir Van").status, Status::Ok);
    EXPECT_EQ(store->Account(b.token).name, "Supir Van");
    EXPECT_EQ(store->SetName("", "Nobody Here").status, Status::Unauthorized);
    const std::string bad[] = {
        "abcd",           std::string(25, 'x'),   "tab\there",
        "<b>bold</b>",
        "  abc  ",  // four characters once trimmed
        "Supir\u200bBus", "Supir Bus\u202e",      "\ufeffSupir Bus",
        "Supir\u0085Bus", "\xff\xfe\xfd\xfc\xfb", "x'); DROP TABLE accounts; --"};
    for (const auto& name : bad)
        EXPECT_EQ(store->SetName(b.token, name).status, Status::BadInput) << name;
    EXPECT_EQ(store->Accounts(), 2);  // the SQL text above was a (refused) name, nothing more
    EXPECT_EQ(store->SetName(b.token, "Sopir Öjek").status, Status::Ok);  // code points, not bytes
    // Names that look like a taken one are taken; what is kept is the cleaned name.
    for (const char* alike :
         {"\u0405upir Bus", "\uff33upir Bus", "Supir Bus\u00a0", "SUPIR  BUS", "Supir Bu\u0455"})
        EXPECT_EQ(store->SetName(b.token, alike).status, Status::NameTaken) << alike;
    EXPECT_EQ(store->SetName(b.token, "  \uff2aalan Raya ").name, "Jalan Raya");
    EXPECT_EQ(store->Account(b.token).name, "Jalan Raya");
    EXPECT_EQ(store->SetName(a.token, "\u00c4rger Bus").status, Status::Ok);
    EXPECT_EQ(store->SetName(b.token, "A\u0308rger bus").status, Status::NameTaken);
}

// A store from before names were compared as they look: its names are keyed anew on
// opening, and two old names that now look alike both stay with their owners.
TEST(StoreFile, OldNamesAreKeyedAsTheyLookWhenTheStoreIsOpened) {
    namespace fs = std::filesystem;
    const fs::path file =
        fs::temp_directory_path() / ("kemudi-old-store-" + std::to_string(::getpid()) + ".db");
    fs::remove(file);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE accounts (player TEXT PRIMARY KEY, title TEXT NOT NULL,"
                           " device TEXT UNIQUE, token_hash TEXT UNIQUE, name TEXT, name_key TEXT"
                           " UNIQUE, created INTEGER NOT NULL);"
                           "INSERT INTO accounts VALUES ('p1', 'A1B2C3', 'dev-one-01', NULL,"
                           " 'Budi Bus', 'budi bus', 1);"
                           "INSERT INTO accounts VALUES ('p2', 'A1B2C3', 'dev-two-02', NULL,"
                           " '\u0412udi Bus', '\u0432udi bus', 2);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    for (int open = 0; open < 2; ++open) {  // the second opening finds it done
        std::string error;
        auto store = AccountStore::Open(file.string(), &error);
        ASSERT_TRUE(store) << error;
        const auto c = store->Login(kTitle, "dev-three-3", "", true);
        EXPECT_EQ(store->SetName(c.token, "BUDI BUS").status, Status::NameTaken);
        EXPECT_EQ(store->SetName(c.token, "\u0392udi Bus").status, Status::NameTaken);  // Greek
        EXPECT_EQ(store->Unlink(c.token, "dev-three-3").status, Status::Ok);
    }
    sqlite3* check = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &check), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(check,
                       "SELECT name FROM accounts WHERE player IN ('p1','p2') ORDER BY player", -1,
                       &q, nullptr);
    std::vector<std::string> names;
    while (sqlite3_step(q) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
    sqlite3_finalize(q);
    sqlite3_close(check);
    EXPECT_EQ(names, (std::vector<std::string>{"Budi Bus", "\u0412udi Bus"}));
    fs::remove(file);
}

TEST_F(Store, UnlinkRevokesTheSessionAndFreesTheDevice) {
    const auto a = NewAccount("device-00u1");
    // The session is valid but the device is not the one linked to it. This refusal must leave the
    // link alone, since the next line unlinks the real device with the same token.
    EXPECT_EQ(store->Unlink(a.token, "device-other").status, Status::NotFound);
    EXPECT_EQ(store->Unlink(a.token, "device-00u1").status, Status::Ok);
    EXPECT_EQ(store->Account(a.token).status, Status::Unauthorized);
    EXPECT_EQ(NewAccount("device-00u1").status, Status::Created);  // a new account for the device
}

TEST_F(Store, StatisticsAreKeptAndAnEmptyUpdateRemovesThem) {
    const auto a = NewAccount("device-00s1");
    EXPECT_EQ(store->SetStatistics(a.token, {{"km", 12}, {"trips", 3}}).status, Status::Ok);
    EXPECT_EQ(store->Statistics(a.player).size(), 2u);
    // An empty list is a valid update that replaces what was there with nothing, not a request
    // without effect.
    EXPECT_EQ(store->SetStatistics(a.token, {}).status, Status::Ok);
    EXPECT_TRUE(store->Statistics(a.player).empty());
    // One character over the longest name allowed.
    EXPECT_EQ(store->SetStatistics(a.token, {{std::string(33, 'n'), 1}}).status, Status::BadInput);
    // All 65 entries share one name, so the limit is on the entries passed in and not on distinct
    // names.
    std::vector<std::pair<std::string, long long>> many(65, {"x", 1});
    EXPECT_EQ(store->SetStatistics(a.token, many).status, Status::BadInput);
}

TEST_F(Store, HostileLoginsAreRefusedAndAThousandAccountsStayApart) {
    // Each entry spoils one field and leaves the others well formed: first the title, then devices
    // that are too short, too long, or hold a space or a quote, and one token of the wrong length.
    const struct {
        std::string title, device, token;
    } bad[] = {{"XYZ123", "device-0001", ""},      {kTitle, "dev", ""},
               {kTitle, std::string(65, 'd'), ""}, {kTitle, "device 0001", ""},
               {kTitle, "device-0001", "short"},   {kTitle, "dev'--0001", ""}};
    for (const auto& c : bad)
        EXPECT_EQ(store->Login(c.title, c.device, c.token, true).status, Status::BadInput)
            << c.device;
    // A set drops duplicates, so a size of 1000 means that no two accounts were given the same
    // player identifier.
    std::set<std::string> players;
    // Counting from 100000 gives every device the same length, 13 characters, well inside the
    // limits tried above.
    for (int i = 0; i < 1000; ++i)
        players.insert(NewAccount("device-" + std::to_string(100000 + i)).player);
    EXPECT_EQ(players.size(), 1000u);
    // Also shows that none of the refused logins left an account behind.
    EXPECT_EQ(store->Accounts(), 1000);
}

TEST(AccountService, TheGamesClientLogsInNamesItselfAndReadsTheConfigOverHttp) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running side by side out of each other's
    // folders.
    const fs::path dir =
        fs::temp_directory_path() / ("kemudi-accounts-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "server");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the service starts.
    std::ofstream(dir / "server" / "config.json")
        << R"({"version": "1.6", "banner": "http://x/b.png"})";
    // Port 0 lets the system choose a free port, so the address can be built only after Start,
    // from Port().
    net::AccountService service({"127.0.0.1", 0, (dir / "server").string()});
    std::string error;
    ASSERT_TRUE(service.Start(&error)) << error;
    const std::string url = "http://127.0.0.1:" + std::to_string(service.Port());

    Runtime rt;
    // The client's data goes to a folder apart from the server's; the session token is kept there
    // and found again by the second login below.
    Application::SetDataPath((dir / "game").string());
    auto& backend = platform::AccountBackend::Get();
    backend.SetServer(url);
    backend.SetTitleId(kTitle);
    // Real sockets: frames run until the answers arrive (a generous deadline, no fixed wait).
    auto until = [&](const bool& flag) {
        // The flag comes in by reference because a callback changes it while frames run. On a
        // timeout the flag is returned still false, so the assertion around the call fails and
        // prints the failure text.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!flag && std::chrono::steady_clock::now() < deadline) {
            rt.Frame(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return flag;
    };
    bool loggedIn = false, named = false, infoDone = false, configDone = false;
    std::string failure, shownName;
    backend.LoginWithDeviceId(
        "device-http-1", true, [&] { loggedIn = true; },
        [&](const std::string& e) { failure = e; });
    ASSERT_TRUE(until(loggedIn)) << failure;
    EXPECT_TRUE(fs::exists(dir / "game" / "account-token"));
    // Masks out everything but the read bit for other users, which must be clear because the file
    // holds the session token.
    EXPECT_EQ(fs::status(dir / "game" / "account-token").permissions() & fs::perms::others_read,
              fs::perms::none);
    backend.UpdateDisplayName(
        "Supir Malam", [&](const std::string& n) { shownName = n, named = true; },
        [&](const std::string& e) { failure = e; });
    ASSERT_TRUE(until(named)) << failure;
    EXPECT_EQ(shownName, "Supir Malam");
    platform::AccountBackend::Info info;
    backend.GetAccountInfo([&](const auto& i) { info = i, infoDone = true; },
                           [&](const std::string& e) { failure = e; });
    ASSERT_TRUE(until(infoDone)) << failure;
    EXPECT_EQ(info.displayName, "Supir Malam");
    EXPECT_EQ(info.playerId.size(), 16u);

    auto& config = platform::RemoteConfig::Get();
    config.SetSource(url + "/v1/config");
    // Activation is chained inside the fetch callback, so configDone is set only once both steps
    // have reported back. Their success flags are ignored; the two values read below show whether
    // the fetch worked.
    config.FetchAsync([&](bool) { config.ActivateAsync([&](bool) { configDone = true; }); });
    ASSERT_TRUE(until(configDone));
    EXPECT_EQ(config.GetString("version"), "1.6");
    EXPECT_EQ(config.GetString("banner"), "http://x/b.png");

    // A later run with the same data folder logs in with the kept session, on a server
    // that was restarted meanwhile.
    service.Stop();
    // Uses the same server folder, so accounts carry over, but again asks for any free port, which
    // is why a second address is needed.
    net::AccountService restarted({"127.0.0.1", 0, (dir / "server").string()});
    ASSERT_TRUE(restarted.Start(&error)) << error;
    const std::string url2 = "http://127.0.0.1:" + std::to_string(restarted.Port());
    // A separate object instead of the shared one, so the session has to come from the data folder
    // and not from the first client's memory.
    platform::AccountBackend again;
    again.SetServer(url2);
    again.SetTitleId(kTitle);
    // Cleared first, or the wait below would return at once on the result of the first login.
    loggedIn = false;
    again.LoginWithDeviceId(
        "device-http-1", true, [&] { loggedIn = true; },
        [&](const std::string& e) { failure = e; });
    ASSERT_TRUE(until(loggedIn)) << failure;
    infoDone = false;
    again.GetAccountInfo([&](const auto& i) { info = i, infoDone = true; },
                         [&](const std::string& e) { failure = e; });
    ASSERT_TRUE(until(infoDone)) << failure;
    EXPECT_EQ(info.displayName, "Supir Malam");
    restarted.Stop();
    fs::remove_all(dir);
}

// Sends twelve logins with twelve different devices, so each would make an account. The first ten
// are answered 201 and the last must get 429.
TEST(AccountService, OneAddressMakesAtMostTenAccountsAMinute) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("kemudi-accounts-flood-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    net::AccountService service({"127.0.0.1", 0, dir.string()});
    std::string error;
    ASSERT_TRUE(service.Start(&error)) << error;
    std::vector<int> statuses;
    for (int i = 0; i < 12; ++i) {
        platform::WebRequest r;
        r.method = "POST";
        r.url = "http://127.0.0.1:" + std::to_string(service.Port()) + "/v1/login";
        r.body = R"({"title": "A1B2C3", "device": "flood-device-)" + std::to_string(i) +
                 R"(", "create": true})";
        // Each answer is taken before the next request is sent, so the statuses stand in the order
        // of the logins.
        statuses.push_back(platform::Fetch(r).status);
    }
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 201), 10);
    EXPECT_EQ(statuses.back(), 429);
    service.Stop();
    fs::remove_all(dir);
}

// One client posting analytics as fast as it can fills no more than its share of the log;
// another client is not held back by it.
TEST(AccountService, OneAddressPostsAtMostSixtyEventsAMinute) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("kemudi-accounts-events-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    net::AccountService service({"127.0.0.1", 0, dir.string()});
    std::string error;
    ASSERT_TRUE(service.Start(&error)) << error;
    const std::string event = R"({"event": "StartGame"})";
    int kept = 0, refused = 0;
    for (int i = 0; i < 70; ++i) {
        const int status =
            net::testing::RawRequest(service.Port(), "POST", "/v1/events", event, "127.0.0.2")
                .status;
        kept += status == 200;
        refused += status == 429;
    }
    EXPECT_EQ(kept, 60);
    EXPECT_EQ(refused, 10);
    EXPECT_EQ(
        net::testing::RawRequest(service.Port(), "POST", "/v1/events", event, "127.0.0.3").status,
        200);
    service.Stop();
    // The addresses counted are bounded too: past them a new one waits for the minute.
    net::AccountSettings few{"127.0.0.1", 0, dir.string()};
    few.maxAddresses = 2;
    net::AccountService crowded(few);
    ASSERT_TRUE(crowded.Start(&error)) << error;
    std::vector<int> statuses;
    for (const char* from : {"127.0.0.4", "127.0.0.5", "127.0.0.6", "127.0.0.4"})
        statuses.push_back(
            net::testing::RawRequest(crowded.Port(), "POST", "/v1/events", event, from).status);
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 429, 200}));
    crowded.Stop();
    std::ifstream log(dir / "events.jsonl");
    EXPECT_EQ(
        std::count(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>(), '\n'),
        64);
    fs::remove_all(dir);
}

TEST(AccountService, IdleConnectionsDoNotKeepAnHonestPlayerWaiting) {
    net::AccountService service({"127.0.0.1", 0, ""});
    std::string error;
    ASSERT_TRUE(service.Start(&error)) << error;
    // A hostile client opens connections and sends nothing on them.
    std::vector<int> idle;
    // Far more connections than the service has workers, so they would all be occupied if an idle
    // connection held one.
    for (int i = 0; i < 40; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(service.Port()));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0)
            idle.push_back(fd);
    }
    // Allows up to four of the forty connections to fail and still leaves enough to make the case
    // meaningful.
    ASSERT_GE(idle.size(), 36u);
    platform::WebRequest r;
    r.url = "http://127.0.0.1:" + std::to_string(service.Port()) + "/v1/messages";
    r.timeoutMs = 10000;  // with five-second reads on eight workers it took about 25 s
    // The timeout is what does the checking: if the idle connections held the request up for ten
    // seconds, the status would not be 200.
    const auto answer = platform::Fetch(r);
    EXPECT_EQ(answer.status, 200) << answer.error;
    for (int fd : idle) ::close(fd);
    service.Stop();
}
