#pragma once

#include "Foundation/SystemSymbol.h"
#include "Resolution/SheetStyle.h"

#include "Foundation/DocumentEntity.h"

#include <QWidget>

class QLabel;

namespace quillbrae {

// A document's review decision as a small label: a coloured symbol and "Accepted", "Needs review",
// "Not yet accepted" or "Dismissed".
class DocumentDecisionBadge : public QWidget {
    Q_OBJECT

public:
    struct Appearance {
        QString text;
        SystemSymbol symbol;
        Tone tone;
    };
    static Appearance appearance(DocumentDecision decision);

    explicit DocumentDecisionBadge(QWidget* parent = nullptr);

    // Shows the decision that the document's flags and title give now.
    void showDecisionOf(const DocumentEntity& document);

private:
    QLabel* symbol_;
    QLabel* text_;
};

} // namespace quillbrae
