#pragma once

#include "Settings/KeyringCalls.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;

namespace quillbrae {

// The rows shown while the hosted gateway resolves what remains: its optional key, the daily
// allowance of keyless lookups, and the installation identifier the allowance is counted against,
// which these rows only show and copy, never create. The keyring is asked on a pool thread; while
// it has not answered the rows say what they wait for, and Save and Remove wait too.
class HostedServiceRows : public QWidget {
    Q_OBJECT

public:
    // `defaults` holds the identifier and must outlive the rows.
    HostedServiceRows(KeyringCalls keyring, QSettings& defaults, QWidget* parent = nullptr);

    // Asks the keyring again whether a key is stored, and reads the identifier again.
    void refresh();
    // Drops what is typed, as every change of resolver does.
    void clearDraft();

signals:
    // A key save or removal ended with this message.
    void credentialChanged(bool success, const QString& message);
    // The keyring answered and the rows show whether a key is stored.
    void keyStateShown();

private:
    using Waiting = KeyringWait;

    static QCoro::Task<> check(QPointer<HostedServiceRows> rows, KeyringCalls keyring, int request);
    static QCoro::Task<> change(QPointer<HostedServiceRows> rows, KeyringCalls keyring, std::optional<QString> key,
                                int request);
    // Starts a new request to the keyring; answers to earlier ones are dropped.
    int ask(Waiting waiting);
    void showQuotaID();
    void showKeyState();

    KeyringCalls keyring_;
    QSettings& defaults_;
    int request_ = 0;
    Waiting waiting_ = Waiting::none;
    // Unknown until the keyring first answers.
    std::optional<bool> hasKey_;
    QLineEdit* keyDraft_ = nullptr;
    QPushButton* saveKey_ = nullptr;
    QPushButton* removeKey_ = nullptr;
    QLabel* keyStatusSymbol_ = nullptr;
    QLabel* keyStatus_ = nullptr;
    QLabel* quotaID_ = nullptr;
    QPushButton* copy_ = nullptr;
};

} // namespace quillbrae
