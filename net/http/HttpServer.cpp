#include "net/http/HttpServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <thread>
#include <unordered_set>

namespace kemudi::net {

namespace {
using Clock = std::chrono::steady_clock;

// One open connection: its socket and when its current request began.
struct Conn {
    int fd = -1;
    Clock::time_point since;  // the request's start, or its answer's
    bool answering = false;
    bool cut = false;
};

Conn* ConnOf(MHD_Connection* c) {
    const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<Conn*>(info->socket_context) : nullptr;
}

// One request while its body arrives.
struct Pending {
    std::string body;
    bool tooLarge = false;
    std::size_t queued = 0;  // bytes of a copied answer, counted until the request ends
};

std::string AddressOf(MHD_Connection* c) {
    const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr) return {};
    char text[INET6_ADDRSTRLEN] = {};
    const sockaddr* sa = info->client_addr;
    if (sa->sa_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, text,
                    sizeof text);
    else if (sa->sa_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, text,
                    sizeof text);
    return text;
}
}  // namespace

std::string HttpRequest::Header(const char* name) const {
    const char* v = connection
                        ? MHD_lookup_connection_value(static_cast<MHD_Connection*>(connection),
                                                      MHD_HEADER_KIND, name)
                        : nullptr;
    return v ? v : "";
}

std::optional<std::string> HttpRequest::Query(const char* name) const {
    const char* v = connection
                        ? MHD_lookup_connection_value(static_cast<MHD_Connection*>(connection),
                                                      MHD_GET_ARGUMENT_KIND, name)
                        : nullptr;
    if (!v) return std::nullopt;
    return std::string(v);
}

struct HttpServer::Impl {
    HttpLimits limits;
    std::map<std::pair<std::string, std::string>, Handler> exact;
    std::vector<std::tuple<std::string, std::string, Handler>> prefixes;
    MHD_Daemon* daemon = nullptr;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<unsigned> open{0};
    std::size_t queuedBytes = 0;      // on the server's thread only
    std::unordered_set<Conn*> conns;  // touched on the server's thread only
    int port = -1;

    const Handler* Find(const std::string& method, const std::string& path) const {
        const std::string m = method == "HEAD" ? "GET" : method;
        if (auto it = exact.find({m, path}); it != exact.end()) return &it->second;
        for (const auto& [pm, prefix, h] : prefixes)
            if (pm == m && path.compare(0, prefix.size(), prefix) == 0) return &h;
        return nullptr;
    }

    MHD_Result Send(MHD_Connection* c, Pending& p, const HttpResponse& r) {
        MHD_Response* res = nullptr;
        if (r.shared) {
            auto* hold = new std::shared_ptr<const std::string>(r.shared);
            res = MHD_create_response_from_buffer_with_free_callback_cls(
                r.shared->size(), const_cast<char*>(r.shared->data()),
                [](void* cls) { delete static_cast<std::shared_ptr<const std::string>*>(cls); },
                hold);
            if (!res) delete hold;
        } else if (queuedBytes + r.body.size() > limits.maxQueuedBytes) {
            static const char kBusy[] = "busy\n";
            res = MHD_create_response_from_buffer(sizeof kBusy - 1, const_cast<char*>(kBusy),
                                                  MHD_RESPMEM_PERSISTENT);
            if (!res) return MHD_NO;
            MHD_add_response_header(res, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain");
            MHD_add_response_header(res, "Retry-After", "1");
            const MHD_Result ok = MHD_queue_response(c, 503, res);
            MHD_destroy_response(res);
            return ok;
        } else {
            res = MHD_create_response_from_buffer(r.body.size(), const_cast<char*>(r.body.data()),
                                                  MHD_RESPMEM_MUST_COPY);
            if (res) {
                p.queued = r.body.size();
                queuedBytes += p.queued;
            }
        }
        if (!res) return MHD_NO;
        MHD_add_response_header(res, MHD_HTTP_HEADER_CONTENT_TYPE, r.contentType.c_str());
        for (const auto& [k, v] : r.headers) MHD_add_response_header(res, k.c_str(), v.c_str());
        const MHD_Result ok = MHD_queue_response(c, static_cast<unsigned>(r.status), res);
        MHD_destroy_response(res);
        return ok;
    }

    static MHD_Result Access(void* cls, MHD_Connection* c, const char* url, const char* method,
                             const char*, const char* data, size_t* size, void** reqCls) {
        auto& m = *static_cast<Impl*>(cls);
        auto* pending = static_cast<Pending*>(*reqCls);
        if (!pending) {
            *reqCls = pending = new Pending;
            // A body announced too large is refused before a byte of it is read.
            const char* length =
                MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
            if (length && std::strtoull(length, nullptr, 10) > m.limits.maxBody)
                return m.Send(c, *pending, {413, "text/plain", "body too large\n", {}, {}});
            return MHD_YES;
        }
        if (*size > 0) {
            if (pending->body.size() + *size > m.limits.maxBody)
                pending->tooLarge = true;
            else
                pending->body.append(data, *size);
            *size = 0;
            return MHD_YES;
        }
        if (pending->tooLarge)
            return m.Send(c, *pending, {413, "text/plain", "body too large\n", {}, {}});
        // The request is whole: its answer has a deadline of its own, for slow lines.
        if (Conn* conn = ConnOf(c)) {
            conn->since = Clock::now();
            conn->answering = true;
        }
        HttpRequest req;
        req.method = method;
        req.path = url;
        req.address = AddressOf(c);
        req.body = std::move(pending->body);
        req.connection = c;
        HttpResponse res;
        const Handler* h = m.Find(req.method, req.path);
        if (!h) {
            res.status = 404;
            res.body = "not found\n";
        } else {
            try {
                (*h)(req, res);
            } catch (...) {
                res = {500, "text/plain", "internal error\n", {}, {}};
            }
        }
        return m.Send(c, *pending, res);
    }

    static void Completed(void* cls, MHD_Connection* c, void** reqCls, MHD_RequestTerminationCode) {
        auto& m = *static_cast<Impl*>(cls);
        if (auto* p = static_cast<Pending*>(*reqCls)) m.queuedBytes -= p->queued;
        delete static_cast<Pending*>(*reqCls);
        *reqCls = nullptr;
        // The next request on a kept connection gets a deadline of its own.
        if (Conn* conn = ConnOf(c)) {
            conn->since = Clock::now();
            conn->answering = false;
        }
    }

    static void Notify(void* cls, MHD_Connection* c, void** socketContext,
                       MHD_ConnectionNotificationCode code) {
        auto& m = *static_cast<Impl*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            auto* conn = new Conn;
            const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
            conn->fd = info ? info->connect_fd : -1;
            conn->since = Clock::now();
            m.conns.insert(conn);
            *socketContext = conn;
            ++m.open;
        } else {
            auto* conn = static_cast<Conn*>(*socketContext);
            if (conn && m.conns.erase(conn)) {
                delete conn;
                --m.open;
            }
            *socketContext = nullptr;
        }
    }

    // Connections past their deadline are shut down; the library then sees the socket end
    // and closes it like any other. The socket is still the connection's here: it is closed
    // only after the close notice, which runs on this same thread.
    void Sweep() {
        const auto request = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(limits.requestSeconds));
        const auto answer = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(limits.answerSeconds));
        const auto now = Clock::now();
        for (Conn* conn : conns)
            if (!conn->cut && conn->fd >= 0 &&
                now - conn->since > (conn->answering ? answer : request)) {
                ::shutdown(conn->fd, SHUT_RDWR);
                conn->cut = true;
            }
    }

    void Loop() {
        while (!stopping.load()) {
            MHD_run_wait(daemon, 20);
            Sweep();
        }
    }
};

HttpServer::HttpServer(HttpLimits limits) : impl_(std::make_unique<Impl>()) {
    impl_->limits = limits;
}

HttpServer::~HttpServer() { Stop(); }

void HttpServer::Route(const std::string& method, const std::string& path, Handler handler) {
    impl_->exact[{method, path}] = std::move(handler);
}

void HttpServer::Prefix(const std::string& method, const std::string& prefix, Handler handler) {
    impl_->prefixes.emplace_back(method, prefix, std::move(handler));
}

bool HttpServer::Start(const std::string& bind, int port, std::string* error) {
    Impl& m = *impl_;
    sockaddr_storage addr{};
    unsigned flags = MHD_USE_EPOLL;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&addr);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&addr);
    if (::inet_pton(AF_INET, bind.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
    } else if (::inet_pton(AF_INET6, bind.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(port));
        flags |= MHD_USE_IPv6;
    } else {
        if (error) *error = "cannot listen for HTTP on " + bind + ": not an IP address";
        return false;
    }
    const unsigned timeout =
        static_cast<unsigned>(std::max(1.0, std::ceil(m.limits.requestSeconds)));
    m.daemon =
        MHD_start_daemon(flags, static_cast<std::uint16_t>(port), nullptr, nullptr, &Impl::Access,
                         &m, MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&addr),  //
                         MHD_OPTION_CONNECTION_LIMIT, m.limits.connections,             //
                         MHD_OPTION_PER_IP_CONNECTION_LIMIT, m.limits.perAddress,       //
                         MHD_OPTION_CONNECTION_TIMEOUT, timeout,  // backstop for the sweep
                         MHD_OPTION_CONNECTION_MEMORY_LIMIT, m.limits.maxHeaderBytes,
                         MHD_OPTION_NOTIFY_COMPLETED, &Impl::Completed, &m,  //
                         MHD_OPTION_NOTIFY_CONNECTION, &Impl::Notify, &m,    //
                         MHD_OPTION_END);
    if (!m.daemon) {
        if (error) *error = "cannot listen for HTTP on " + bind + ":" + std::to_string(port);
        return false;
    }
    const auto* info = MHD_get_daemon_info(m.daemon, MHD_DAEMON_INFO_BIND_PORT);
    m.port = info ? info->port : port;
    m.stopping = false;
    m.thread = std::thread([&m] { m.Loop(); });
    return true;
}

void HttpServer::Stop() {
    Impl& m = *impl_;
    if (!m.daemon) return;
    m.stopping = true;
    if (m.thread.joinable()) m.thread.join();
    MHD_stop_daemon(m.daemon);
    m.daemon = nullptr;
}

int HttpServer::Port() const { return impl_->port; }

unsigned HttpServer::OpenConnections() const { return impl_->open.load(); }

}  // namespace kemudi::net
