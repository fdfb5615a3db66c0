#include "net/server/OperatorHttp.h"

#include <chrono>
#include <mutex>

#include "net/http/HttpServer.h"

namespace kemudi::net {

namespace {
double SteadyNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

struct OperatorHttp::Impl {
    std::unique_ptr<HttpServer> http;
    int port = -1;
    std::mutex mutex;
    std::shared_ptr<const OperatorSnapshot> snapshot;  // guarded by mutex
    double publishedAt = 0;                            // steady seconds, guarded by mutex

    std::shared_ptr<const OperatorSnapshot> Current(double* age) {
        std::lock_guard lock(mutex);
        if (age) *age = SteadyNow() - publishedAt;
        return snapshot;
    }
};

OperatorHttp::OperatorHttp() : impl_(std::make_unique<Impl>()) {}

OperatorHttp::~OperatorHttp() { Stop(); }

bool OperatorHttp::Start(const std::string& bind, int port, std::string* error) {
    Impl& m = *impl_;
    // Each page is rendered once a snapshot and the text shared by every answer, so a
    // crowd of slow readers holds one copy.
    auto serve = [&m](const char* type, std::string (*render)(const OperatorSnapshot&)) {
        struct Rendered {
            std::shared_ptr<const OperatorSnapshot> of;
            std::shared_ptr<const std::string> text;
        };
        auto last = std::make_shared<Rendered>();  // on the HTTP thread only
        return [&m, type, render, last](const HttpRequest&, HttpResponse& res) {
            const auto s = m.Current(nullptr);
            if (!s) {
                res.status = 503;
                res.body = "starting\n";
                return;
            }
            if (last->of != s) *last = {s, std::make_shared<const std::string>(render(*s))};
            res.headers.emplace_back("Cache-Control", "no-store");
            res.contentType = type;
            res.shared = last->text;
        };
    };
    // Scrapers and a person at the page: connections from one address are capped and none
    // is kept beyond a short deadline, so stalled clients cannot crowd them out.
    HttpLimits limits;
    limits.connections = 4000;
    limits.requestSeconds = 5;
    m.http = std::make_unique<HttpServer>(limits);
    m.http->Route("GET", "/metrics",
                  serve("text/plain; version=0.0.4; charset=utf-8", MetricsText));
    m.http->Route("GET", "/", serve("text/html; charset=utf-8", StatusPage));
    m.http->Route("GET", "/healthz", [&m](const HttpRequest&, HttpResponse& res) {
        double age = 0;
        const auto s = m.Current(&age);
        const bool ok = s && age <= kStaleSeconds;
        res.status = ok ? 200 : 503;
        res.headers.emplace_back("Cache-Control", "no-store");
        res.body = ok ? "ok\n" : (s ? "stalled\n" : "starting\n");
    });
    if (!m.http->Start(bind, port, error)) return false;
    m.port = m.http->Port();
    return true;
}

void OperatorHttp::Stop() {
    if (impl_->http) impl_->http->Stop();
}

int OperatorHttp::Port() const { return impl_->port; }

void OperatorHttp::Publish(OperatorSnapshot snapshot) {
    auto s = std::make_shared<const OperatorSnapshot>(std::move(snapshot));
    std::lock_guard lock(impl_->mutex);
    impl_->snapshot = std::move(s);
    impl_->publishedAt = SteadyNow();
}

}  // namespace kemudi::net
