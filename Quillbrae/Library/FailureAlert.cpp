/*
 * Shows one "Couldn’t Complete" warning per caller-held QPointer: while a box is open, repeated
 * failures only replace its text. When the box finishes, its handler clears the pointer, schedules
 * the box for deletion and calls the caller's closed callback.
 */
#include "Library/FailureAlert.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace quillbrae {
namespace {

class FailureAlertTexts {
    Q_DECLARE_TR_FUNCTIONS(FailureAlertTexts)

public:
    static QString title() { return tr("Couldn\u2019t Complete"); }
    static QString unknownError() { return tr("Unknown error"); }
    static QString ok() { return tr("OK"); }
};

} // namespace

void presentFailureAlert(QPointer<QMessageBox>& alert, const QString& message, QWidget& parent,
                         std::function<void()> closed)
{
    const QString text = message.isEmpty() ? FailureAlertTexts::unknownError() : message;
    if (alert) {
        alert->setText(text);
        return;
    }
    // The box is parented to `parent`, so Qt deletes it with the parent if the user never closes
    // it.
    alert = new QMessageBox(QMessageBox::Warning, FailureAlertTexts::title(), text, QMessageBox::Ok, &parent);
    alert->setObjectName(QStringLiteral("couldNotComplete"));
    alert->setTextFormat(Qt::PlainText);
    alert->setWindowModality(Qt::WindowModal);
    alert->button(QMessageBox::Ok)->setAccessibleName(FailureAlertTexts::ok());
    QMessageBox* shown = alert;
    // The lambda holds `alert` by reference, so the caller's QPointer must outlive the open box;
    // using `parent` as the context drops the connection if the parent is destroyed first.
    QObject::connect(shown, &QMessageBox::finished, &parent, [&alert, shown, closed = std::move(closed)] {
        alert = nullptr;
        // deleteLater, because the box is still emitting finished when this runs.
        shown->deleteLater();
        closed();
    });
    // open returns at once, unlike exec, so the caller is not blocked while the box is shown.
    alert->open();
}

} // namespace quillbrae
