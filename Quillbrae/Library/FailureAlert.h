#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QMessageBox;
class QWidget;

namespace quillbrae {

// The alert "Couldn’t Complete" that the library's screens show for a failed action: the message
// as plain text ("Unknown error" when it is empty) and a single OK, window-modal over `parent`.
// While `alert` holds one already, only its message changes. `closed` runs once the user closes it,
// however they do.
void presentFailureAlert(QPointer<QMessageBox>& alert, const QString& message, QWidget& parent,
                         std::function<void()> closed);

} // namespace quillbrae
