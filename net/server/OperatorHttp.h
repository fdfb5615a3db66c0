#pragma once
// The operator's HTTP listener: /metrics, /healthz and a status page at /. It runs on
// its own thread and only ever reads the last snapshot the server's thread handed it.
#include <memory>
#include <string>

#include "net/server/OperatorView.h"

namespace kemudi::net {

class OperatorHttp {
public:
    OperatorHttp();
    ~OperatorHttp();  // stops the listener
    // port 0: any free port. False (and error set) when it cannot listen.
    bool Start(const std::string& bind, int port, std::string* error);
    void Stop();
    int Port() const;
    // Called on the server's thread. /healthz fails once the last snapshot is older than
    // kStaleSeconds: the server's loop has stalled.
    void Publish(OperatorSnapshot snapshot);
    static constexpr double kStaleSeconds = 5;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kemudi::net
