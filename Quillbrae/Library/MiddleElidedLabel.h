#pragma once

#include <QLabel>

namespace quillbrae {

// A path shown as plain text on one line, shortened in the middle when the line is too narrow, so
// that both the start of the path and the last name stay visible. The whole path is the tooltip and
// the accessible name; selecting the text copies what is shown.
class MiddleElidedLabel : public QLabel {
public:
    MiddleElidedLabel(QString text, QWidget* parent = nullptr);

    void setFullText(QString text);
    const QString& fullText() const { return full_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString full_;
};

} // namespace quillbrae
