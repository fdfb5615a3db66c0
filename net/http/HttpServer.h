#pragma once
// A small HTTP/1.1 server for the services beside the room server (accounts, the operator's
// view). Event-driven on one thread of its own: a connection that sends nothing costs a
// socket and a few bytes, not a worker. Every connection has a cap per address and a
// deadline for a whole request (from the connection's start or the end of its previous
// answer until the request's last byte), so a client that trickles bytes is let go as
// surely as one that sends none; sending the answer has a longer deadline of its own.
// Handlers run on the server's thread, one at a time.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kemudi::net {

struct HttpLimits {
    unsigned perAddress = 64;     // open connections from one address
    unsigned connections = 8000;  // open connections in all
    double requestSeconds = 10;   // a whole request, from its first byte to its last
    double answerSeconds = 60;    // sending its answer (4 MiB on a slow mobile line)
    std::size_t maxBody = 4096;   // larger bodies are answered 413
    std::size_t maxHeaderBytes = 16 * 1024;
    // Copied answer bodies not yet sent, in all: a crowd that asks and never reads is
    // answered 503 past it instead of holding the memory.
    std::size_t maxQueuedBytes = 64u << 20;
};

struct HttpRequest {
    std::string method;
    std::string path;     // without the query
    std::string address;  // the peer's IP address, no port
    std::string body;
    std::string Header(const char* name) const;                // "" when absent
    std::optional<std::string> Query(const char* name) const;  // ?name=value
    void* connection = nullptr;                                // the library's handle
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/plain";
    std::string body;
    // A body shared by many answers (a picture, a rendered page): sent without a copy and
    // not counted against maxQueuedBytes. Used instead of `body` when set.
    std::shared_ptr<const std::string> shared;
    std::vector<std::pair<std::string, std::string>> headers;
};

class HttpServer {
public:
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;

    explicit HttpServer(HttpLimits limits = {});
    ~HttpServer();  // stops
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Routes are set before Start. An exact path, or (Prefix) every path that starts with it.
    void Route(const std::string& method, const std::string& path, Handler handler);
    void Prefix(const std::string& method, const std::string& prefix, Handler handler);

    // port 0: any free port. False (error set) when it cannot listen.
    bool Start(const std::string& bind, int port, std::string* error);
    void Stop();
    int Port() const;

    // Connections open now (for tests and the load tool's report).
    unsigned OpenConnections() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kemudi::net
