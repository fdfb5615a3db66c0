#pragma once
// Web requests on a worker thread; each answer is handed back on the main thread, at the
// start of a frame. Answers are bounded in bytes and time. Tests replace the transport
// with one that answers at once, so which frame sees an answer is exact.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"

namespace kemudi::platform {

struct WebRequest {
    std::string method = "GET";
    std::string url;
    std::string body;
    std::vector<std::string> headers;  // "Name: value"
    std::size_t maxBytes = 1 << 20;    // a longer answer fails
    long timeoutMs = 10000;
};

struct WebResponse {
    int status = 0;  // HTTP status; 0 when no answer came
    std::string body;
    std::string error;  // empty on a transfer that completed (whatever its status)
    bool Ok() const { return error.empty() && status >= 200 && status < 300; }
};

class WebClient : public Service {
public:
    using Transport = std::function<WebResponse(const WebRequest&)>;
    using Done = std::function<void(const WebResponse&)>;

    WebClient();
    ~WebClient() override;

    // The current runtime's client.
    static WebClient& Get() { return Runtime::Current().Get<WebClient>(); }

    void Send(WebRequest request, Done done);
    // Tests: answers come from `transport`, called at once on the main thread; their
    // callbacks still run at the start of the next frame. Empty: the real network.
    void SetTransport(Transport transport);
    std::size_t Pending() const;

    void InputPoll() override;

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
    Transport transport_;
    std::vector<std::pair<WebResponse, Done>> ready_;  // answered by a test transport
};

// The blocking transfer the worker runs (libcurl); exposed for tools and tests.
WebResponse Fetch(const WebRequest& request, const std::function<bool()>& cancelled = {});

}  // namespace kemudi::platform
