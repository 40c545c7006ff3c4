/*
 * Posts each event to the main thread, keeping the sink alive until its handler has run.
 */
#include "Research/MainActorProgressSink.h"

#include "Foundation/MainThreadQueue.h"

namespace quillbrae {

void MainActorProgressSink::receive(const TalvikProgressEvent& event)
{
    postToMainThread([sink = shared_from_this(), event] { sink->handler_(event); });
}

} // namespace quillbrae
