// kemudi-rooms: the room server. `--status HOST:PORT` asks a running one what it serves.
#include <CLI/CLI.hpp>
#include <spdlog/spdlog.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include <sys/resource.h>

#include "kemudi/Version.h"
#include "net/protocol/Batch.h"
#include "net/protocol/Messages.h"
#include "net/accounts/AccountService.h"
#include "net/server/OperatorHttp.h"
#include "net/registry/RegistryDirectory.h"
#include "net/server/RoomServer.h"
#include "net/transport/EnetTransport.h"

using namespace kemudi::net;

namespace {

// A signal only raises this flag; server.Run receives it, and the orderly shutdown happens in main
// once Run has returned.
std::atomic<bool> gStop{false};

void OnSignal(int) { gStop.store(true); }

// Names come from players: control characters are shown escaped, never sent to the
// operator's terminal.
std::string Printable(const std::string& s) {
    std::string out;
    // Read as unsigned char, since a signed one would make bytes from 0x80 up negative, below
    // 0x20, and so escape all non-ASCII UTF-8 text. As it is, a newline (0x0A) comes out as the
    // four characters \x0A and accented letters pass unchanged.
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The operator's view of a running server: rooms, players, buffers.
// With the operator's token a server on another machine shows hidden rooms and nicknames.
int PrintStatus(const std::string& address, const std::string& token) {
    std::string host;
    std::uint16_t port = 0;
    if (!ParseHostPort(address, 7777, host, port)) {
        std::fprintf(stderr, "kemudi-rooms: bad address %s (want HOST:PORT)\n", address.c_str());
        return 2;
    }
    // Drives the exchange from inside transport->Service: connecting sends the request, replies
    // add pages, and the flags tell the waiting loop when to stop. server and t must be set before
    // the first Service call, because OnConnected sends through them.
    struct Reader : TransportHandler {
        PeerId server = kNoPeer;
        Transport* t = nullptr;
        bool connected = false, done = false, gone = false;
        std::vector<msg::Status> pages;
        std::string token;
        void OnConnected(PeerId) override {
            connected = true;
            const Bytes b = Encode(ClientMessage{msg::StatusRequest{token, true}});
            t->Send(server, Channel::Reliable, b);
        }
        void OnDisconnected(PeerId, std::uint32_t, bool) override { gone = true; }
        void OnReceived(PeerId, Channel, std::span<const std::uint8_t> d) override {
            for (const auto& m : DecodeServerPacket(d)) {
                if (auto* s = std::get_if<msg::Status>(&m)) {
                    pages.push_back(*s);
                    // The page is stored before done can turn true, so once the wait ends with
                    // done set, pages holds at least one entry. A page not marked last keeps the
                    // loop waiting.
                    done = s->last;
                }
            }
        }
    } reader;
    auto transport = EnetTransport::CreateClient();
    if (!transport) {
        std::fprintf(stderr, "kemudi-rooms: cannot open a UDP socket\n");
        return 1;
    }
    reader.t = transport.get();
    reader.token = token;
    transport->SetDefaultTimeout(3.0);
    reader.server = transport->Connect(host, port);
    if (reader.server == kNoPeer) {
        std::fprintf(stderr, "kemudi-rooms: cannot resolve %s\n", host.c_str());
        return 1;
    }
    // One five-second limit covers connecting and all pages together, so a server that keeps
    // sending pages without a last one cannot hold the command forever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!reader.done && !reader.gone && std::chrono::steady_clock::now() < deadline)
        transport->Service(reader, 50);
    // Only done counts: a disconnect after the last page still gives a report, while one halfway
    // through the pages is treated as no answer and nothing partial is printed.
    if (!reader.done) {
        std::fprintf(stderr, "kemudi-rooms: no answer from %s\n", address.c_str());
        return 1;
    }
    transport->Disconnect(reader.server, 0);
    transport->Flush();

    const auto& head = reader.pages.front();
    std::printf("kemudi-rooms at %s: up %u s, %d players online, %d rooms\n", address.c_str(),
                head.uptimeSeconds, head.playersOnline, head.roomCount);
    for (const auto& page : reader.pages) {
        for (std::size_t i = 0; i < page.rooms.size(); ++i) {
            const auto& r = page.rooms[i];
            // Servers sharing a registry name the one that holds each room.
            const std::string server =
                i < page.servers.size() ? "  server " + Printable(page.servers[i]) : "";
            // The player count is the number of entries, including those with actor 0 that the
            // loop below skips, so a room can read 3/8 with no names under it.
            std::printf("room \"%s\"  %zu/%d  %s %s%s  master %d  buffered %u%s\n",
                        Printable(r.name).c_str(), r.players.size(), r.maxPlayers,
                        r.isOpen ? "open" : "closed", r.isVisible ? "visible" : "hidden",
                        r.hasPassword ? "  password" : "", r.master, r.buffered, server.c_str());
            for (const auto& p : r.players) {
                if (p.actor == 0) continue;  // a lobby view: counts only
                std::printf("  %3d  %s%s\n", p.actor, Printable(p.nickname).c_str(),
                            p.actor == r.master ? "  (master)" : "");
            }
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ServerSettings settings;
    CLI::App cli{"kemudi-rooms: room server for Kemudi's online play"};
    cli.set_version_flag("--version", std::string("kemudi-rooms ") + kemudi::kVersion +
                                          " (protocol " + std::to_string(kProtocolVersion) + ")");
    for (const auto& s : Describe(settings)) {
        const std::string flag = std::string("--") + s.name;
        std::visit(
            [&](auto* target) { cli.add_option(flag, *target, s.help)->capture_default_str(); },
            s.target);
    }
    // The packaged unit reads /etc/kemudi-rooms/kemudi-rooms.conf: "key = value" lines
    // named as the flags; a flag on the command line wins.
    cli.set_config("--config", "", "read settings from this file (key = value, as the flags)");
    // A misspelt key would otherwise be dropped without a word and its default used.
    cli.allow_config_extras(CLI::config_extras_mode::error);
    std::string status;
    cli.add_option("--status", status,
                   "print the rooms and players of the server at HOST:PORT and exit");
    bool verbose = false;
    cli.add_flag("--verbose", verbose, "log joins and other debug lines");
    int httpPort = -1;
    cli.add_option(
           "--http-port", httpPort,
           "TCP port of the accounts, remote config and messages service on --bind; -1: the room "
           "port + 1 (any free port when --port is 0); 0: none")
        ->check(CLI::Range(-1, 65535))
        ->capture_default_str();
    int operatorPort = 0;
    cli.add_option("--http", operatorPort,
                   "TCP port of the operator's view (/metrics, /healthz and a status page at /) "
                   "on --http-bind, apart from the account service; 0: none")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    std::string operatorBind = "127.0.0.1";
    cli.add_option("--http-bind", operatorBind,
                   "address of the operator's view; it has no login, so keep it on this machine "
                   "or a network you trust")
        ->capture_default_str();
    try {
        cli.parse(argc, argv);
    } catch (const CLI::Success& e) {  // --help, --version
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        // One line and exit 2 for every bad command line.
        std::fprintf(stderr, "kemudi-rooms: %s (see --help)\n", e.what());
        return 2;
    }

    if (cli.count("--status")) {
        if (status.empty()) {
            std::fprintf(stderr, "kemudi-rooms: --status needs HOST:PORT\n");
            return 2;
        }
        return PrintStatus(status, settings.statusToken);
    }

    if (const auto problem = Validate(settings); !problem.empty()) {
        std::fprintf(stderr, "kemudi-rooms: %s\n", problem.c_str());
        return 2;
    }
    if (!settings.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(settings.dataDir, ec);
        if (ec) {
            std::fprintf(stderr, "kemudi-rooms: cannot create %s: %s\n", settings.dataDir.c_str(),
                         ec.message().c_str());
            return 1;
        }
    }
    spdlog::set_pattern("%Y-%m-%d %H:%M:%S.%e %l %v");
    if (verbose) spdlog::set_level(spdlog::level::debug);

    std::string error;
    auto transport = EnetTransport::Listen(settings.bind, settings.port, TransportSlots(settings),
                                           settings.maxMessageBytes, &error);
    if (!transport) {
        spdlog::error("{}", error);
        return 1;
    }
    transport->SetDefaultTimeout(settings.timeoutSeconds);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    // Every HTTP connection is a descriptor: take all the system allows, not the shell's 1,024.
    if (rlimit lim{}; ::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &lim);
    }
    // Accounts and config live in the data folder (in memory only without one).
    if (httpPort < 0)
        httpPort = settings.port == 0 ? 0 : settings.port + 1;
    else if (httpPort == 0)
        httpPort = -1;
    AccountService accounts({settings.bind, httpPort, settings.dataDir});
    if (httpPort >= 0 && !accounts.Start(&error)) {
        spdlog::error("{}", error);
        return 1;
    }

    RoomServer server(*transport, settings);
    std::unique_ptr<RegistryDirectory> directory;
    if (!settings.registry.empty()) {
        RegistrySettings rs;
        const auto url = ParseRegistryUrl(settings.registry);  // Validate() read it
        rs.host = url->host;
        rs.port = url->port;
        rs.user = url->user;
        rs.password = url->password;
        rs.ttlSeconds = settings.registryTtl;
        if (!settings.registryPasswordFile.empty() &&
            !ReadSecretFile(settings.registryPasswordFile, rs.password, error)) {
            spdlog::error("registry password: {}", error);
            return 1;
        }
        if (!settings.registrySecretFile.empty()) {
            if (!ReadSecretFile(settings.registrySecretFile, rs.secret, error)) {
                spdlog::error("registry secret: {}", error);
                return 1;
            }
            if (rs.secret.size() < kMinRegistrySecret) {
                spdlog::error("registry secret: {} holds {} bytes, at least {} are needed",
                              settings.registrySecretFile, rs.secret.size(), kMinRegistrySecret);
                return 1;
            }
        } else {
            spdlog::warn(
                "registry records are not signed (no --registry-secret-file): anyone who can "
                "write to Redis can send this server's players elsewhere");
        }
        const std::string self = settings.publicAddress.empty()
                                     ? settings.bind + ":" + std::to_string(transport->Port())
                                     : settings.publicAddress;
        directory =
            std::make_unique<RegistryDirectory>(rs, ShownRegistryUrl(settings.registry), self);
        server.SetDirectory(directory.get());
    }
    // The operator's view reads copies the server's thread hands over twice a second.
    OperatorHttp operatorView;
    if (operatorPort > 0) {
        if (!operatorView.Start(operatorBind, operatorPort, &error)) {
            spdlog::error("{}", error);
            return 1;
        }
        operatorView.Publish(server.Snapshot());
        spdlog::info("kemudi-rooms operator's view on http://{}:{}/", operatorBind,
                     operatorView.Port());
    }
    spdlog::info("kemudi-rooms listening on {}:{} (protocol {}, max {} rooms of {})", settings.bind,
                 transport->Port(), kProtocolVersion, settings.maxRooms,
                 settings.maxPlayersPerRoom);
    auto nextPublish = std::chrono::steady_clock::now();
    server.Run(gStop, [&] {
        if (operatorPort <= 0 || std::chrono::steady_clock::now() < nextPublish) return;
        nextPublish = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        operatorView.Publish(server.Snapshot());
    });
    operatorView.Stop();
    const auto& n = server.Counters();
    spdlog::info(
        "kemudi-rooms shutting down, {} players online; since start {} connections, {} messages "
        "received, {} relayed, {} refused, {} malformed",
        server.PlayersOnline(), n.connections, n.received, n.relayed, n.refused, n.malformed);
    server.Shutdown();
    for (int i = 0; i < 20; ++i) server.Service(5);
    server.SetDirectory(nullptr);
    directory.reset();  // takes this server out of the registry
    accounts.Stop();
    return 0;
}
