/*
 * Shows one stored excerpt in a read-only, selectable text box, under its document's title and a
 * caption with its page and character count. Done is the default button and only rejects, so the
 * dialog's result never records a choice.
 */
#include "Study/SynthesisExcerptSheet.h"

#include "Study/SynthesisLabels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillbrae {

using namespace SynthesisLabels;

SynthesisExcerptSheet::SynthesisExcerptSheet(const SynthesisEvidence& source, QWidget* parent) : QDialog(parent)
{
    const QString title = QString::fromStdString(source.documentTitle);
    setObjectName(QStringLiteral("excerptSheet"));
    setWindowTitle(title);
    setMinimumSize(520, 360);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    auto* heading = text(title, this, 1.3);
    heading->setObjectName(QStringLiteral("excerptTitle"));
    column->addWidget(heading);
    auto* details =
        secondaryCaption(tr("Page %1 · the excerpt as it was sent, %n characters", nullptr, characterCount(source.text))
                             .arg(QString::number(source.pageNumber)),
                         this);
    details->setObjectName(QStringLiteral("excerptDetails"));
    column->addWidget(details);
    auto* excerpt = new QPlainTextEdit(QString::fromStdString(source.text), this);
    excerpt->setObjectName(QStringLiteral("excerptText"));
    excerpt->setReadOnly(true);
    excerpt->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    excerpt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The stretch factor of 1 gives all the extra height to the excerpt, leaving the heading,
    // caption and buttons at their natural size.
    column->addWidget(excerpt, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* done = new QPushButton(tr("Done"), this);
    done->setObjectName(QStringLiteral("done"));
    done->setDefault(true);
    buttons->addWidget(done);
    column->addLayout(buttons);
    // Done is wired to reject, the same outcome as Escape or closing the window.
    connect(done, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace quillbrae
