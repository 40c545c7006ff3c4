#pragma once

#include "Research/TalvikProgressEvent.h"

#include <functional>
#include <memory>

namespace quillbrae {

// Carries progress reported on any thread (the service client's, or a caller's own executor's) to
// the main thread, where its handler applies it; every controller that runs the service hands its
// progress through one. Needs a running QCoreApplication.
class MainActorProgressSink : public std::enable_shared_from_this<MainActorProgressSink> {
public:
    using Handler = std::function<void(const TalvikProgressEvent&)>;

    // The handler runs on the main thread only.
    explicit MainActorProgressSink(Handler handler) : handler_(std::move(handler)) { }

    // Never waits: the event is queued behind whatever the main thread has to do already, each
    // event on its own. The sink lives until its queued events have been handled.
    void receive(const TalvikProgressEvent& event);

private:
    Handler handler_;
};

} // namespace quillbrae
