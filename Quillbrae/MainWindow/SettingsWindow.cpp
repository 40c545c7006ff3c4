/*
 * Wraps the given content in a separate top-level Settings window with a 520 by 480 minimum and no
 * margins around the content.
 */
#include "MainWindow/SettingsWindow.h"

#include <QVBoxLayout>

namespace quillbrae {

namespace {
constexpr int kMinimumWidth = 520;
constexpr int kMinimumHeight = 480;
} // namespace

SettingsWindow::SettingsWindow(QWidget* content, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(tr("Settings"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

} // namespace quillbrae
