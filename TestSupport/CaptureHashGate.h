#pragma once
// Test-only: the system's file access for a capture, with hashing that can be held.

#include "Capture/CaptureURL.h"
#include "Capture/DropShelfFileAccess.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

namespace quillbrae::testing {

// The system's file access, except that hashing a held file waits until the test lets it go. A
// hold either gives way to a stop like a real hash (which then ends cancelled), or ignores it, so
// that the capture finishes just as it was stopped or replaced.
class HashGate {
public:
    enum class OnStop { cancel, ignore };

    DropShelfFileAccess access()
    {
        const DropShelfFileAccess system = DropShelfFileAccess::system();
        return {system.metadata, [this, system](const QUrl& url, std::stop_token stopToken) {
                    const QString name = lastPathComponent(url);
                    std::unique_lock lock(mutex_);
                    if (const auto held = held_.find(name); held != held_.end()) {
                        waiting_.insert(name);
                        const auto released = [&] { return !held_.contains(name); };
                        if (held->second == OnStop::cancel) {
                            changed_.wait(lock, stopToken, released);
                        } else {
                            changed_.wait(lock, released);
                            stopToken = {};
                        }
                        waiting_.erase(name);
                    }
                    lock.unlock();
                    return system.hash(url, stopToken);
                }};
    }

    void hold(const QString& name, OnStop onStop)
    {
        const std::lock_guard guard(mutex_);
        held_[name] = onStop;
    }
    bool isWaiting(const QString& name)
    {
        const std::lock_guard guard(mutex_);
        return waiting_.contains(name);
    }
    void letGo(const QString& name)
    {
        const std::lock_guard guard(mutex_);
        held_.erase(name);
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::map<QString, OnStop> held_;
    std::set<QString> waiting_;
};

} // namespace quillbrae::testing
