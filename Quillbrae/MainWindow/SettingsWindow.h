#pragma once

#include <QWidget>

namespace quillbrae {

// The one settings window of the app, at least 520 by 480, showing the content it is given.
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    // Takes ownership of the content.
    explicit SettingsWindow(QWidget* content, QWidget* parent = nullptr);
};

} // namespace quillbrae
