#pragma once

#include <QString>

namespace quillbrae {

// Where the capture road stands. Two phases are equal when their cases and payloads are.
class DropShelfPhase {
public:
    enum class Kind {
        idle, // no batch and nothing running
        reading, // a capture of `count()` inputs is running
        stopping, // stop was asked for; the running capture is winding down
        ready, // a batch is there and nothing runs
        failed, // the last request failed; `message()` says why
    };

    static DropShelfPhase idle() { return DropShelfPhase(Kind::idle); }
    static DropShelfPhase reading(int count)
    {
        DropShelfPhase phase(Kind::reading);
        phase.count_ = count;
        return phase;
    }
    static DropShelfPhase stopping() { return DropShelfPhase(Kind::stopping); }
    static DropShelfPhase ready() { return DropShelfPhase(Kind::ready); }
    static DropShelfPhase failed(QString message)
    {
        DropShelfPhase phase(Kind::failed);
        phase.message_ = std::move(message);
        return phase;
    }

    Kind kind() const { return kind_; }
    // The number of inputs while reading; 0 otherwise.
    int count() const { return count_; }
    // The message to show when failed; empty otherwise.
    const QString& message() const { return message_; }

    friend bool operator==(const DropShelfPhase&, const DropShelfPhase&) = default;

private:
    explicit DropShelfPhase(Kind kind) : kind_(kind) { }

    Kind kind_;
    int count_ = 0;
    QString message_;
};

} // namespace quillbrae
