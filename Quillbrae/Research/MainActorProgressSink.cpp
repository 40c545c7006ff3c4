#include "Research/MainActorProgressSink.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace quillbrae {

void MainActorProgressSink::receive(const TalvikProgressEvent& event)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [sink = shared_from_this(), event] { sink->handler_(event); },
        Qt::QueuedConnection);
}

} // namespace quillbrae
