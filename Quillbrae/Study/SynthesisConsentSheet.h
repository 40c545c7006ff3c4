#pragma once

#include "Study/ModelSynthesisModel.h"

#include <QDialog>

class QPushButton;
class QVBoxLayout;

namespace quillbrae {

// The review of one prepared synthesis before it is sent: where it goes, the question, the purpose,
// the system instruction, the outbound JSON byte for byte, and each excerpt that will be sent.
// "Cancel", Escape and the close button reject it; the default button confirms.
class SynthesisConsentSheet final : public QDialog {
    Q_OBJECT

public:
    SynthesisConsentSheet(const ModelSynthesisModel::PreparedSynthesis& prepared, QWidget* parent);

    // Opens the sheet window-modal with its confirmation focused.
    void present();

signals:
    // The user confirmed sending exactly this request.
    void confirmed();

private:
    void addRequestSection(QVBoxLayout& column, const ModelSynthesisModel::PreparedSynthesis& prepared);
    void addEnvelopeSection(QVBoxLayout& column, const SynthesisOutboundDisclosure& disclosure);
    void addEvidenceSection(QVBoxLayout& column, const EvidenceSynthesisRequest& request);
    void addButtons(QVBoxLayout& column, bool local);

    QPushButton* confirm_ = nullptr;
};

} // namespace quillbrae
