#pragma once

#include <QTextEdit>

namespace quillbrae {

// A plain-text field whose text wraps and whose height follows its lines, for a title or an author
// list too long for one line. Tab moves on, and Return goes to the window (its default button)
// instead of starting a new line.
class WrappingTextField : public QTextEdit {
    Q_OBJECT

public:
    explicit WrappingTextField(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int heightForText() const;
};

} // namespace quillbrae
