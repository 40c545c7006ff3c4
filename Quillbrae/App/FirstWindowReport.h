#pragma once

class QWidget;

namespace quillbrae {

// How a start-up benchmark sees a start end. When "QUILLBRAE_REPORT_FIRST_WINDOW" is "1", the
// process writes "first window shown" on its standard output once the window has been exposed and
// painted for the first time, then quits; otherwise nothing happens. Call before the window is
// shown. The app and the benchmark's Qt hello-world both use it, so both are timed to one point.
void reportFirstWindowShown(QWidget& window);

} // namespace quillbrae
