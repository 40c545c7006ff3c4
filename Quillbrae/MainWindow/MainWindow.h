#pragma once

#include <QMainWindow>

namespace quillbrae {

// The app's main window.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace quillbrae
