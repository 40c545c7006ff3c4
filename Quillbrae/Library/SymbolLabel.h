#pragma once

#include "Foundation/SystemSymbol.h"
#include "Resolution/SheetStyle.h"

#include <QWidget>

class QLabel;

namespace quillbrae {

// A text with a drawn symbol in front of it, both in one tone. The text is shown as plain text,
// whatever it holds, and is also the label's accessible name.
class SymbolLabel : public QWidget {
    Q_OBJECT

public:
    SymbolLabel(SystemSymbol symbol, Tone tone, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    void setTone(Tone tone);
    void setSymbol(SystemSymbol symbol);
    void setWordWrap(bool wrap);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showSymbol();

    SystemSymbol symbol_;
    Tone tone_;
    QLabel* symbolView_;
    QLabel* text_;
};

} // namespace quillbrae
