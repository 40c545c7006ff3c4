#pragma once

#include <QObject>

class QSocketNotifier;

namespace quillbrae {

// Turns the signals that ask a process to end (SIGTERM from a session ending or `kill`, SIGINT
// from the terminal, SIGHUP when it closes) into a Qt signal on the main thread, so that the app
// ends as File > Quit ends it, with its changes saved, instead of being cut off. The handler only
// writes a byte to a socket; everything else happens in the event loop. One per process.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    // Gives the signals their default action back.
    ~TerminationSignals() override;

signals:
    void received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace quillbrae
