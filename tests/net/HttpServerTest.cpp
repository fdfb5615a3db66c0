// The services' HTTP server under hostile clients on loopback: silent and trickling
// connections, too many from one address, oversized bodies; and its routing.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "RawHttp.h"
#include "net/http/HttpServer.h"

using namespace kemudi::net;
using namespace kemudi::net::testing;

namespace {

struct Served : ::testing::Test {
    HttpLimits limits;
    std::unique_ptr<HttpServer> http;
    std::vector<int> fds;

    void Start() {
        http = std::make_unique<HttpServer>(limits);
        http->Route("GET", "/hello", [](const HttpRequest& req, HttpResponse& res) {
            res.body = "hello " + req.Query("who").value_or("nobody") + " from " + req.address;
        });
        http->Route("POST", "/echo", [](const HttpRequest& req, HttpResponse& res) {
            res.contentType = "application/json";
            res.body = req.body;
        });
        http->Prefix("GET", "/files/", [](const HttpRequest& req, HttpResponse& res) {
            res.body = req.path.substr(7);
        });
        http->Route("GET", "/big",
                    [](const HttpRequest&, HttpResponse& res) { res.body.assign(4u << 20, 'b'); });
        auto shared = std::make_shared<const std::string>(4u << 20, 's');
        http->Route("GET", "/shared",
                    [shared](const HttpRequest&, HttpResponse& res) { res.shared = shared; });
        auto huge = std::make_shared<const std::string>(24u << 20, 'h');
        http->Route("GET", "/huge",
                    [huge](const HttpRequest&, HttpResponse& res) { res.shared = huge; });
        http->Route("GET", "/throws", [](const HttpRequest&, HttpResponse&) {
            throw std::runtime_error("handler fault");
        });
        std::string error;
        ASSERT_TRUE(http->Start("127.0.0.1", 0, &error)) << error;
    }
    ~Served() override {
        for (int fd : fds) ::close(fd);
    }
    // The server counts a connection gone once its own thread has seen it close.
    unsigned OpenSettled(unsigned expected) {
        for (int i = 0; i < 3000 && http->OpenConnections() != expected; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return http->OpenConnections();
    }
    int Open(const char* from) {
        const int fd = ConnectFrom(from, http->Port());
        if (fd >= 0) fds.push_back(fd);
        return fd;
    }
};

}  // namespace

TEST_F(Served, RoutesQueriesHeadersAndBodies) {
    limits.maxBody = 64;
    Start();
    const int port = http->Port();
    struct Case {
        std::string method, path, body;
        int status;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"GET", "/hello?who=Budi", "", 200, "hello Budi from 127.0.0.1"},
        {"GET", "/hello", "", 200, "hello nobody from 127.0.0.1"},
        {"POST", "/echo", R"({"a":1})", 200, R"({"a":1})"},
        {"POST", "/echo", std::string(65, 'x'), 413, "body too large\n"},
        {"GET", "/echo", "", 404, "not found\n"},  // a route is for its method only
        {"GET", "/files/a/b.png", "", 200, "a/b.png"},
        {"GET", "/filesx", "", 404, "not found\n"},
        {"GET", "/throws", "", 500, "internal error\n"},
    };
    for (const auto& c : cases) {
        const auto a = RawRequest(port, c.method, c.path, c.body);
        EXPECT_EQ(a.status, c.status) << c.method << " " << c.path;
        EXPECT_EQ(a.body, c.answer) << c.method << " " << c.path;
    }
    // A body sent in pieces arrives whole.
    const int fd = Open("127.0.0.1");
    const std::string head =
        "POST /echo HTTP/1.1\r\nHost: t\r\nConnection: close\r\nContent-Length: 10\r\n\r\n";
    ASSERT_GT(::send(fd, head.data(), head.size(), MSG_NOSIGNAL), 0);
    ASSERT_GT(::send(fd, "01234", 5, MSG_NOSIGNAL), 0);
    ASSERT_GT(::send(fd, "56789", 5, MSG_NOSIGNAL), 0);
    std::string in;
    char buf[1024];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) in.append(buf, n);
    EXPECT_EQ(in.substr(in.size() - 10), "0123456789");
}

// Connections beyond the cap of one address are closed at once; others are still served.
TEST_F(Served, OneAddressHoldsAtMostItsShare) {
    limits.perAddress = 4;
    limits.requestSeconds = 60;  // the kept ones must outlast a loaded machine's wait below
    Start();
    for (int i = 0; i < 4; ++i) ASSERT_GE(Open("127.0.0.2"), 0);
    const int extra = Open("127.0.0.2");
    ASSERT_GE(extra, 0);  // the kernel accepts; the server lets it go
    EXPECT_TRUE(ClosedByPeer(extra, 5000));
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(ClosedByPeer(fds[i], 0));
    EXPECT_EQ(RawRequest(http->Port(), "GET", "/hello", "", "127.0.0.3").status, 200);
    EXPECT_EQ(OpenSettled(4), 4u);
}

// The deadline is for the whole request: a client that sends a header byte every 50 ms
// is let go as surely as one that sends nothing, and a kept connection gets a fresh
// deadline after each answer.
TEST_F(Served, SilentAndTricklingConnectionsEndAtTheDeadline) {
    limits.requestSeconds = 1;
    Start();
    const int silent = Open("127.0.0.4");
    const int trickle = Open("127.0.0.5");
    ASSERT_GE(silent, 0);
    ASSERT_GE(trickle, 0);
    const std::string header = "GET /hello HTTP/1.1\r\nHost: t\r\nX-Pad: ";
    bool trickleClosed = false;
    for (int i = 0; i < 100 && !trickleClosed; ++i) {  // at most 5 s
        const char byte = i < static_cast<int>(header.size()) ? header[i] : 'a';
        if (::send(trickle, &byte, 1, MSG_NOSIGNAL) != 1) break;
        trickleClosed = ClosedByPeer(trickle, 50);
    }
    EXPECT_TRUE(trickleClosed);
    EXPECT_TRUE(ClosedByPeer(silent, 5000));

    // Two requests on one kept connection, together longer than one deadline.
    const int kept = Open("127.0.0.6");
    const std::string get = "GET /hello HTTP/1.1\r\nHost: t\r\n\r\n";
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(::send(kept, get.data(), get.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(get.size()));
        std::string in;
        char buf[1024];
        while (in.find("127.0.0.6") == std::string::npos) {
            const ssize_t n = ::recv(kept, buf, sizeof buf, 0);
            ASSERT_GT(n, 0) << "request " << i;
            in.append(buf, n);
        }
        EXPECT_EQ(in.rfind("HTTP/1.1 200", 0), 0u);
        ClosedByPeer(kept, 600);  // more than half a deadline passes before the next request
    }
    EXPECT_TRUE(ClosedByPeer(kept, 5000));  // and then it is let go
}

// Hundreds of silent connections from other addresses cost the honest client nothing: it
// is answered while they are all still open (32 workers used to be held by 32 of them).
TEST_F(Served, ManyIdleConnectionsLeaveTheHonestClientServed) {
    limits.requestSeconds = 60;  // a loaded machine takes a while to open them all
    Start();
    constexpr int kIdle = 400;  // with its server side, within a 1,024 descriptor limit
    char from[32];
    for (int i = 0; i < kIdle; ++i) {
        std::snprintf(from, sizeof from, "127.0.1.%d", 1 + i / 20);
        ASSERT_GE(Open(from), 0) << i;
    }
    const auto a = RawRequest(http->Port(), "GET", "/hello?who=Sari", "", "127.0.0.1", 5000);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, "hello Sari from 127.0.0.1");
    // Every silent one is still open; the honest one may not be counted gone yet.
    EXPECT_GE(http->OpenConnections(), static_cast<unsigned>(kIdle));
}

// Clients that ask for a large answer and never read it hold its copy; past the bound in
// all, others are told to come back instead of the server holding more. A shared body
// costs nothing per answer and is still served.
TEST_F(Served, AnswersNobodyReadsAreBoundedInAll) {
    limits.maxQueuedBytes = 6u << 20;
    Start();
    const int reader = ::socket(AF_INET, SOCK_STREAM, 0);
    const int small = 4096;
    ::setsockopt(reader, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(http->Port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(reader, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    fds.push_back(reader);
    const std::string get = "GET /big HTTP/1.1\r\nHost: t\r\n\r\n";
    ASSERT_GT(::send(reader, get.data(), get.size(), MSG_NOSIGNAL), 0);
    pollfd p{reader, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);  // its answer has started, and waits

    const auto busy = RawRequest(http->Port(), "GET", "/big", "", "127.0.0.7");
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.Header("Retry-After"), "1");
    const auto shared = RawRequest(http->Port(), "GET", "/shared", "", "127.0.0.7");
    EXPECT_EQ(shared.status, 200);
    EXPECT_EQ(shared.body.size(), 4u << 20);

    ::close(reader);
    fds.pop_back();
    int status = 0;
    for (int i = 0; i < 50 && status != 200; ++i)  // once the server has seen it go
        status = RawRequest(http->Port(), "GET", "/big", "", "127.0.0.7").status;
    EXPECT_EQ(status, 200);
}

// A slow line takes longer than a request's deadline to carry a large answer: the answer
// has its own, longer one.
TEST_F(Served, ASlowReaderGetsAllOfALargeAnswer) {
    limits.requestSeconds = 0.5;
    Start();
    const int fd = Open("127.0.0.8");
    const int small = 64 * 1024;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    const std::string get = "GET /huge HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n";
    ASSERT_GT(::send(fd, get.data(), get.size(), MSG_NOSIGNAL), 0);
    const auto start = std::chrono::steady_clock::now();
    std::size_t got = 0;
    std::vector<char> buf(256 * 1024);
    for (ssize_t n; (n = ::recv(fd, buf.data(), buf.size(), 0)) > 0;) {
        got += static_cast<std::size_t>(n);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // a slow line
    }
    EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_GT(got, 24u << 20);  // headers and the whole body
}
