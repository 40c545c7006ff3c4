#pragma once

#include "Foundation/APIKeyStore.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;

namespace quillbrae {

// The rows shown while the hosted gateway resolves what remains: its optional key, the daily
// allowance of keyless lookups, and the installation identifier the allowance is counted against,
// which these rows only show and copy, never create.
class HostedServiceRows : public QWidget {
    Q_OBJECT

public:
    // `defaults` holds the identifier and must outlive the rows.
    HostedServiceRows(APIKeyStore keyStore, QSettings& defaults, QWidget* parent = nullptr);

    // Reads the key's presence and the identifier again.
    void refresh();
    // Drops what is typed, as every change of resolver does.
    void clearDraft();

signals:
    // A key save or removal ended with this message.
    void credentialChanged(bool success, const QString& message);

private:
    void saveKey();
    void removeKey();

    APIKeyStore keyStore_;
    QSettings& defaults_;
    QLineEdit* keyDraft_ = nullptr;
    QPushButton* saveKey_ = nullptr;
    QPushButton* removeKey_ = nullptr;
    QLabel* keyStatusSymbol_ = nullptr;
    QLabel* keyStatus_ = nullptr;
    QLabel* quotaID_ = nullptr;
    QPushButton* copy_ = nullptr;
};

} // namespace quillbrae
