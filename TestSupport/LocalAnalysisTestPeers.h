#pragma once

// Stand-ins for the service at the other end of a call's connection: a thread that speaks the
// service's frames (with the script of a plain answer), and a forked process that never answers
// (to be killed or stopped by a test).

#include "Research/LocalAnalysisServiceLink.h"

#include "Service/LocalAnalysisFrame.h"
#include "Service/LocalAnalysisFrameReader.h"
#include "Service/LocalAnalysisFrameWriter.h"
#include "Service/LocalAnalysisXPCInput.h"

#include <csignal>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillbrae {

// The frames a scripted service received, in order, readable once its link is gone.
class ReceivedFrames {
public:
    void add(LocalAnalysisFrame frame)
    {
        std::lock_guard lock(mutex_);
        frames_.push_back(std::move(frame));
    }
    std::vector<LocalAnalysisFrame> frames() const
    {
        std::lock_guard lock(mutex_);
        return frames_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<LocalAnalysisFrame> frames_;
};

// The service's end of the connection as a script sees it.
class ScriptedServiceEnd {
public:
    ScriptedServiceEnd(int descriptor, ReceivedFrames& received)
        : reader_(descriptor), writer_(descriptor), received_(received)
    {
    }

    // The next frame from the app, recorded; absent once the app closed the connection.
    std::optional<LocalAnalysisFrame> receive()
    {
        auto frame = reader_.read();
        if (frame)
            received_.add(*frame);
        return frame;
    }
    void reply(std::string body) { writer_.write(LocalAnalysisFrame::reply(1, std::move(body))); }
    void progress(double fraction) { writer_.write(LocalAnalysisFrame::progress(fraction)); }
    // Records everything the app still sends, until it closes the connection.
    void receiveUntilClosed()
    {
        while (receive()) { }
    }

private:
    LocalAnalysisFrameReader reader_;
    LocalAnalysisFrameWriter writer_;
    ReceivedFrames& received_;
};

// A service played by a thread on the other end of a socket pair. The script runs once; the link
// waits for it when the call is over, after closing the app's end.
class ScriptedServiceLink final : public LocalAnalysisServiceLink {
public:
    using Script = std::function<void(ScriptedServiceEnd&)>;

    ScriptedServiceLink(Script script, std::shared_ptr<ReceivedFrames> received)
    {
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_) != 0)
            throw std::runtime_error("socketpair");
        thread_ = std::thread([script = std::move(script), received = std::move(received), end = ends_[1]] {
            ScriptedServiceEnd service(end, *received);
            try {
                script(service);
            } catch (const std::exception&) {
                // The app went away in the middle of the script; the test checks what the app saw.
            }
        });
    }
    ~ScriptedServiceLink() override
    {
        close(ends_[0]);
        thread_.join();
        close(ends_[1]);
    }

    int descriptor() const override { return ends_[0]; }

private:
    int ends_[2]{-1, -1};
    std::thread thread_;
};

// A script that answers one call with `reply` after the given progress, then records whatever
// the app still sends until it closes the connection.
inline ScriptedServiceLink::Script answering(std::string reply, std::vector<double> progress = {})
{
    return [reply = std::move(reply), progress = std::move(progress)](ScriptedServiceEnd& service) {
        service.receive();
        for (const double fraction : progress)
            service.progress(fraction);
        service.reply(reply);
        service.receiveUntilClosed();
    };
}

// A process that holds the service's end of the connection and never answers.
class SilentProcessLink final : public LocalAnalysisServiceLink {
public:
    SilentProcessLink()
    {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            throw std::runtime_error("socketpair");
        process_ = fork();
        if (process_ == 0) {
            close(ends[0]);
            for (;;)
                pause();
        }
        close(ends[1]);
        connection_ = ends[0];
    }
    ~SilentProcessLink() override
    {
        close(connection_);
        kill(process_, SIGKILL);
        waitpid(process_, nullptr, 0);
    }

    int descriptor() const override { return connection_; }
    pid_t processID() const { return process_; }

private:
    int connection_ = -1;
    pid_t process_ = 0;
};

// One small table, the input of calls whose data a test does not look at.
inline const std::vector<LocalAnalysisXPCInput> kOneInput{{.data = R"([{"value":1}])", .label = "fixture.json"}};

} // namespace quillbrae
