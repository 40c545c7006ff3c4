/*
 * Builds the window-modal review of one prepared synthesis, top to bottom. It shows the request's
 * destination and question, the raw outbound JSON, the excerpts that will be sent, and then the
 * buttons. The constructor fills one vertical column through the add*Section helpers. addButtons
 * stores confirm_, which present() later focuses. Confirming only emits confirmed(); Cancel
 * rejects.
 */
#include "Study/SynthesisConsentSheet.h"

#include "Study/SynthesisLabels.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillbrae {

using namespace SynthesisLabels;

SynthesisConsentSheet::SynthesisConsentSheet(const ModelSynthesisModel::PreparedSynthesis& prepared, QWidget* parent)
    : QDialog(parent)
{
    // One flag picks between the local and hosted wording for the title, the online note and the
    // confirm button.
    const bool local = prepared.configuration.isLocal;
    setObjectName(QStringLiteral("consentSheet"));
    setWindowTitle(local ? tr("Review Local Synthesis") : tr("Confirm Hosted Synthesis"));
    setMinimumWidth(560);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);

    // This must follow setWindowTitle, because addRequestSection copies windowTitle() into its
    // heading.
    addRequestSection(*column, prepared);
    addEnvelopeSection(*column, prepared.disclosure);
    addEvidenceSection(*column, prepared.request);
    if (!local) {
        auto* note = secondaryCaption(tr("Online lookups must remain enabled. This approval applies only to this "
                                         "provider, model, and evidence selection."),
                                      this);
        note->setObjectName(QStringLiteral("onlineNote"));
        column->addWidget(note);
    }
    addButtons(*column, local);
}

void SynthesisConsentSheet::present()
{
    open();
    confirm_->setFocus(Qt::OtherFocusReason);
}

void SynthesisConsentSheet::addRequestSection(QVBoxLayout& column,
                                              const ModelSynthesisModel::PreparedSynthesis& prepared)
{
    auto* title = text(windowTitle(), this, 1.3);
    title->setObjectName(QStringLiteral("consentTitle"));
    setWeight(*title, QFont::DemiBold);
    column.addWidget(title);

    // A URL without a host, such as a relative or empty one, yields an empty host, which is shown
    // as "Unknown" rather than left blank.
    const QString host = prepared.configuration.baseURL.host();
    auto* destination =
        text(tr("Destination: %1 · Model: %2").arg(host.isEmpty() ? tr("Unknown") : host, prepared.configuration.model),
             this);
    destination->setObjectName(QStringLiteral("destination"));
    column.addWidget(destination);
    auto* question = text(tr("Question: %1").arg(QString::fromStdString(prepared.request.question())), this);
    question->setObjectName(QStringLiteral("consentQuestion"));
    column.addWidget(question);
    auto* purpose = text(tr("Purpose: %1").arg(QString::fromStdString(prepared.request.purpose())), this);
    purpose->setObjectName(QStringLiteral("purpose"));
    column.addWidget(purpose);
    auto* instruction =
        caption(tr("System instruction: %1").arg(QString::fromStdString(prepared.disclosure.systemInstruction)), this);
    instruction->setObjectName(QStringLiteral("systemInstruction"));
    // Selectable so the user can copy the exact instruction that goes out.
    makeSelectable(*instruction);
    column.addWidget(instruction);
}

void SynthesisConsentSheet::addEnvelopeSection(QVBoxLayout& column, const SynthesisOutboundDisclosure& disclosure)
{
    // This narrows size_t to int for the %n plural form; the body is assumed to fit in an int.
    const int byteCount = static_cast<int>(disclosure.body.size());
    auto* envelopeTitle = caption(tr("Outbound JSON envelope (%n bytes):", nullptr, byteCount), this);
    envelopeTitle->setObjectName(QStringLiteral("envelopeTitle"));
    setWeight(*envelopeTitle, QFont::Medium);
    column.addWidget(envelopeTitle);
    // Invalid UTF-8 shows as replacement characters; the count above is of the raw bytes.
    const QString envelopeText =
        QString::fromUtf8(disclosure.body.data(), static_cast<qsizetype>(disclosure.body.size()));
    auto* envelope = new QPlainTextEdit(envelopeText, this);
    envelope->setObjectName(QStringLiteral("envelope"));
    envelope->setReadOnly(true);
    envelope->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    envelope->setLineWrapMode(QPlainTextEdit::NoWrap);
    envelope->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    envelope->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A window does not take its parent's font: the size follows the panel that opened the sheet.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The font is 80% of the opener's point size, so a 12 pt panel gives a 9.6 pt envelope. If
    // there is no parent, the sheet's own font is used.
    mono.setPointSizeF((parentWidget() ? parentWidget()->font() : font()).pointSizeF() * 0.8);
    envelope->setFont(mono);
    envelope->setMinimumHeight(140);
    envelope->setMaximumHeight(300);
    envelope->setAccessibleName(tr("Complete outbound JSON envelope"));
    // A screen reader hears the byte count first and then the whole envelope, because the visible
    // text scrolls in both directions.
    envelope->setAccessibleDescription(tr("%n bytes. ", nullptr, byteCount) + envelopeText);
    column.addWidget(envelope);
}

void SynthesisConsentSheet::addEvidenceSection(QVBoxLayout& column, const EvidenceSynthesisRequest& request)
{
    // This is summed with characterCount, the same count each entry line shows, so the header
    // total equals the sum of the entries.
    int characters = 0;
    for (const SynthesisEvidence& item : request.evidence())
        characters += characterCount(item.text);
    auto* evidenceSummary = text(
        tr("Only these %n reviewed excerpts (%1) will be sent:", nullptr, static_cast<int>(request.evidence().size()))
            .arg(tr("%n characters", nullptr, characters)),
        this, 0.95);
    evidenceSummary->setObjectName(QStringLiteral("evidenceSummary"));
    column.addWidget(evidenceSummary);

    // Created without a parent; setWidget below hands its ownership to the scroll area.
    auto* evidenceList = new QWidget;
    auto* evidenceLayout = new QVBoxLayout(evidenceList);
    evidenceLayout->setContentsMargins(0, 0, 0, 0);
    for (const SynthesisEvidence& item : request.evidence()) {
        auto* entry = new QWidget(evidenceList);
        // Each entry gets a unique object name from the evidence id, so a given excerpt can be
        // found by name.
        entry->setObjectName(QStringLiteral("evidence-") + QString::fromStdString(item.id));
        auto* entryLayout = new QVBoxLayout(entry);
        entryLayout->setContentsMargins(0, 4, 0, 4);
        entryLayout->setSpacing(2);
        // Named by the document's title: its identifiers are in the envelope above.
        auto* line = text(tr("%1 · page %2 · %n characters", nullptr, characterCount(item.text))
                              .arg(QString::fromStdString(item.documentTitle), QString::number(item.pageNumber)),
                          entry);
        line->setObjectName(QStringLiteral("evidenceLine"));
        setWeight(*line, QFont::Medium);
        auto* excerpt = caption(QString::fromStdString(item.text), entry);
        makeSelectable(*excerpt);
        entryLayout->addWidget(line);
        entryLayout->addWidget(excerpt);
        evidenceLayout->addWidget(entry);
    }
    // The stretch keeps the entries packed at the top when they are shorter than the scroll area.
    evidenceLayout->addStretch(1);
    auto* evidenceScroll = new QScrollArea(this);
    evidenceScroll->setWidget(evidenceList);
    // Resizable so the list follows the area's width, since the horizontal bar is turned off
    // below.
    evidenceScroll->setWidgetResizable(true);
    evidenceScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    evidenceScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    evidenceScroll->setMaximumHeight(320);
    column.addWidget(evidenceScroll);
}

void SynthesisConsentSheet::addButtons(QVBoxLayout& column, bool local)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Without this, Cancel could become the default while focused, and Enter would reject instead
    // of confirming.
    cancel->setAutoDefault(false);
    confirm_ = new QPushButton(local ? tr("Run Locally") : tr("Send Reviewed Evidence"), this);
    confirm_->setObjectName(QStringLiteral("confirm"));
    confirm_->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm_);
    column.addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Nothing here accepts or closes the dialog; closing after confirmation is left to whatever
    // receives confirmed().
    connect(confirm_, &QPushButton::clicked, this, &SynthesisConsentSheet::confirmed);
}

} // namespace quillbrae
