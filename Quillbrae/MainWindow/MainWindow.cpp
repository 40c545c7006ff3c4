#include "MainWindow/MainWindow.h"

namespace quillbrae {

namespace {
constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 800;
} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle("Quillbrae");
    resize(kDefaultWidth, kDefaultHeight);
}

} // namespace quillbrae
