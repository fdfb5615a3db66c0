#include "net/server/OperatorHttp.h"

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace kemudi::net {

namespace {
double SteadyNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

struct OperatorHttp::Impl {
    httplib::Server http;
    std::thread thread;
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
    auto serve = [&m](const char* type, std::string (*render)(const OperatorSnapshot&)) {
        return [&m, type, render](const httplib::Request&, httplib::Response& res) {
            const auto s = m.Current(nullptr);
            if (!s) {
                res.status = 503;
                res.set_content("starting\n", "text/plain");
                return;
            }
            res.set_header("Cache-Control", "no-store");
            res.set_content(render(*s), type);
        };
    };
    m.http.Get("/metrics", serve("text/plain; version=0.0.4; charset=utf-8", MetricsText));
    m.http.Get("/", serve("text/html; charset=utf-8", StatusPage));
    m.http.Get("/healthz", [&m](const httplib::Request&, httplib::Response& res) {
        double age = 0;
        const auto s = m.Current(&age);
        const bool ok = s && age <= kStaleSeconds;
        res.status = ok ? 200 : 503;
        res.set_header("Cache-Control", "no-store");
        res.set_content(ok ? "ok\n" : (s ? "stalled\n" : "starting\n"), "text/plain");
    });
    // A scraper and a person at the page need a worker or two; the rest are there so that
    // clients which open connections and stall cannot keep them all: each is let go after
    // a second without a byte, and a connection is kept for a few requests at most.
    m.http.new_task_queue = [] { return new httplib::ThreadPool(32); };
    m.http.set_read_timeout(1, 0);
    m.http.set_write_timeout(2, 0);
    m.http.set_keep_alive_max_count(8);
    m.http.set_keep_alive_timeout(1);
    m.http.set_payload_max_length(4096);
    m.port =
        port == 0 ? m.http.bind_to_any_port(bind) : (m.http.bind_to_port(bind, port) ? port : -1);
    if (m.port <= 0) {
        if (error) *error = "cannot listen for HTTP on " + bind + ":" + std::to_string(port);
        return false;
    }
    m.thread = std::thread([&m] { m.http.listen_after_bind(); });
    return true;
}

void OperatorHttp::Stop() {
    if (!impl_->thread.joinable()) return;
    impl_->http.stop();
    impl_->thread.join();
}

int OperatorHttp::Port() const { return impl_->port; }

void OperatorHttp::Publish(OperatorSnapshot snapshot) {
    auto s = std::make_shared<const OperatorSnapshot>(std::move(snapshot));
    std::lock_guard lock(impl_->mutex);
    impl_->snapshot = std::move(s);
    impl_->publishedAt = SteadyNow();
}

}  // namespace kemudi::net
