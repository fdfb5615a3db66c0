#pragma once
// One JPEG or gzip job at a time, on a worker thread (or at once, on the caller's
// thread, when asked). The job gets copies of what it reads, so nothing is shared; its
// result is taken on the main thread.
#include <functional>
#include <future>
#include <optional>
#include <utility>

namespace kemudi {

template <class Result> class LiveryJob {
public:
    bool Running() const { return future_.valid() || done_.has_value(); }

    void Start(std::function<Result()> job, bool onWorker) {
        if (onWorker)
            future_ = std::async(std::launch::async, std::move(job));
        else
            done_ = job();
    }
    // The result once the job has finished; nothing while it runs (or when none runs).
    std::optional<Result> Take() {
        if (done_) return std::exchange(done_, std::nullopt);
        if (!future_.valid() ||
            future_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return std::nullopt;
        return future_.get();
    }
    // Blocks until the running job has finished (tests, benchmarks, shutdown).
    void Wait() {
        if (future_.valid()) future_.wait();
    }

private:
    std::future<Result> future_;
    std::optional<Result> done_;
};

}  // namespace kemudi
