#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace quillbrae {

class ObjectStoreError;
class StoreContext;

// Saves a context soon after it takes changes, so that an edit a screen shows is stored although
// nothing else saves after it (a form closed without a decision, a field edited in place). It
// waits for a quiet moment after the last change, but never longer than a bound after the first
// unsaved one. Main thread only; the context must outlive it.
class StoreAutosave : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultQuietPeriod{1000};
    static constexpr std::chrono::milliseconds defaultLongestWait{5000};

    explicit StoreAutosave(StoreContext& context, std::chrono::milliseconds quietPeriod = defaultQuietPeriod,
                           std::chrono::milliseconds longestWait = defaultLongestWait, QObject* parent = nullptr);
    ~StoreAutosave() override;

    // Whether a save is waiting for its moment.
    bool isPending() const { return quiet_.isActive(); }

    // Saves whatever the context holds now, at once. Gives false when the save failed; the
    // context has then rolled back and saveFailed has told why.
    bool saveNow();

signals:
    // A save of this autosave failed: the changes it held are gone from the context.
    void saveFailed(const ObjectStoreError& failure);

private:
    void contextChanged();

    StoreContext& context_;
    QTimer quiet_;
    QTimer deadline_;
};

} // namespace quillbrae
