/*
 * Runs web transfers through libcurl on one background thread and hands the answers to the main
 * thread. Send queues a request, the worker takes it and calls Fetch, and InputPoll collects what
 * is finished and runs the callbacks. The queue, the finished list and the busy count are shared
 * under the worker's mutex, which is released during a transfer and before callbacks run. With a
 * test transport set, Send gets the answer directly and only the callback waits for InputPoll.
 */
#include "platform/WebClient.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <type_traits>

namespace kemudi::platform {

namespace {
// What both libcurl callbacks see of one transfer. The pointers refer to Fetch's result and
// argument, so it must not outlive that call.
struct Transfer {
    std::string* body;
    std::size_t maxBytes;
    bool tooLarge = false;
    const std::function<bool()>* cancelled;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    // An answer of exactly maxBytes still passes: with a limit of 10 and 8 bytes held, a piece of
    // 2 is kept and a piece of 3 is refused whole.
    if (t.body->size() + n > t.maxBytes) {
        t.tooLarge = true;
        return 0;  // stops the transfer
    }
    t.body->append(data, n);
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    // A non-zero result makes libcurl abort. A null pointer or an empty function means the
    // transfer cannot be cancelled.
    return t.cancelled && *t.cancelled && (*t.cancelled)() ? 1 : 0;
}

// libcurl and the two dozen libraries it pulls in are opened with the first request, not
// at every start of the game: most runs never make one, and loading them took longer
// than building the menu.
struct Curl {
    // decltype takes only the type from the header, so these pointers need no link against
    // libcurl.
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    bool ok = false;

    Curl() {
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return;
        auto get = [lib](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            return fn != nullptr;
        };
        // The chain stops at the first missing symbol, and global_init is called only after all
        // the pointers are filled. Anything short of that leaves ok false.
        ok = get(global_init, "curl_global_init") && get(easy_init, "curl_easy_init") &&
             get(easy_setopt, "curl_easy_setopt") && get(easy_perform, "curl_easy_perform") &&
             get(easy_getinfo, "curl_easy_getinfo") && get(easy_strerror, "curl_easy_strerror") &&
             get(easy_cleanup, "curl_easy_cleanup") && get(slist_append, "curl_slist_append") &&
             get(slist_free_all, "curl_slist_free_all") &&
             global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    }
};
}  // namespace

WebResponse Fetch(const WebRequest& request, const std::function<bool()>& cancelled) {
    // Built once, by the first call, even if several threads arrive together. A failed load is
    // remembered too, so later calls report "no web client" without another try.
    static const Curl lib;
    WebResponse r;
    CURL* curl = lib.ok ? lib.easy_init() : nullptr;
    if (!curl) {
        r.error = "no web client";
        return r;
    }
    // Takes the name of libcurl's own function, so the calls below go through the loaded library.
    const auto curl_easy_setopt = lib.easy_setopt;
    Transfer t{&r.body, request.maxBytes, false, &cancelled};
    curl_slist* headers = nullptr;
    for (const auto& h : request.headers) headers = lib.slist_append(headers, h.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // Only web addresses: no file://, no other protocol, not even through a redirect.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    // Keeps libcurl from using signals for its timeouts, which is needed when transfers run
    // outside the main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    // Connecting gets at most 5 seconds of the whole: a timeout of 10000 gives 5000 here, one of
    // 2000 gives 2000.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(request.timeoutMs, 5000L));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    // libcurl calls OnProgress only with this switched off, so cancelling depends on it.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl does not copy the body, so request must stay alive until the transfer ends. The
        // explicit size lets the body hold zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
    } else if (request.method != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    const CURLcode code = lib.easy_perform(curl);
    long status = 0;
    lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    r.status = static_cast<int>(status);
    // Checked before code, because the stop made by OnData would otherwise show up as a plain
    // write error.
    if (t.tooLarge)
        r.error = "answer larger than " + std::to_string(request.maxBytes) + " bytes";
    else if (code != CURLE_OK)
        r.error = lib.easy_strerror(code);
    // A failed transfer leaves no partial body. A 404 that arrived whole is no transfer error and
    // keeps its body.
    if (!r.error.empty()) r.body.clear();
    lib.slist_free_all(headers);
    lib.easy_cleanup(curl);
    return r;
}

// One thread does the transfers in order; finished ones wait for the main thread.
struct WebClient::Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<WebRequest, Done>> queue;
    std::vector<std::pair<WebResponse, Done>> done;
    // Requests sent but not yet collected by InputPoll, including the one in transfer, which is in
    // neither list.
    std::size_t busy = 0;
    // Atomic because the cancel check reads it during a transfer, when the mutex is not held.
    std::atomic<bool> stop{false};
    std::thread thread;

    Worker() {
        thread = std::thread([this] {
            const std::function<bool()> cancelled = [this] { return stop.load(); };
            std::unique_lock lock(mutex);
            while (true) {
                // stop is tested before the queue, so requests still waiting at shutdown are
                // dropped and their callbacks do not run.
                wake.wait(lock, [this] { return stop || !queue.empty(); });
                if (stop) return;
                auto job = std::move(queue.front());
                queue.pop_front();
                // Released for the whole transfer, so Send, Pending and InputPoll do not wait for
                // the network.
                lock.unlock();
                WebResponse r = Fetch(job.first, cancelled);
                lock.lock();
                done.emplace_back(std::move(r), std::move(job.second));
            }
        });
    }
    ~Worker() {
        {
            // Setting stop under the mutex keeps it from slipping in between the worker's test and
            // its sleep, where the wake-up would be lost and join would hang.
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }
};

// Defined here because unique_ptr needs the complete Worker to destroy it, and the header only
// declares it.
WebClient::WebClient() = default;
WebClient::~WebClient() = default;

void WebClient::Send(WebRequest request, Done done) {
    if (transport_) {
        ready_.emplace_back(transport_(request), std::move(done));
        return;
    }
    // The thread starts with the first real request, so a run without any has none.
    if (!worker_) worker_ = std::make_unique<Worker>();
    {
        std::lock_guard lock(worker_->mutex);
        worker_->queue.emplace_back(std::move(request), std::move(done));
        ++worker_->busy;
    }
    worker_->wake.notify_one();
}

void WebClient::SetTransport(Transport transport) { transport_ = std::move(transport); }

std::size_t WebClient::Pending() const {
    std::size_t n = ready_.size();
    if (worker_) {
        std::lock_guard lock(worker_->mutex);
        n += worker_->busy;
    }
    return n;
}

void WebClient::InputPoll() {
    std::vector<std::pair<WebResponse, Done>> answers;
    // Swapped out so that a Send made inside a callback lands in ready_ for the next poll.
    answers.swap(ready_);
    if (worker_) {
        std::lock_guard lock(worker_->mutex);
        for (auto& a : worker_->done) answers.push_back(std::move(a));
        // Only collected answers are subtracted: with three sent and two finished, busy goes from
        // 3 to 1.
        worker_->busy -= worker_->done.size();
        worker_->done.clear();
    }
    // The mutex is free by now; a callback that calls Send would otherwise lock it twice on the
    // same thread and hang.
    for (auto& [response, done] : answers)
        if (done) done(response);
}

}  // namespace kemudi::platform
