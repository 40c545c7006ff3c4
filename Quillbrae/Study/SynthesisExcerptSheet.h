#pragma once

#include "Synthesis/SynthesisEvidence.h"

#include <QDialog>

namespace quillbrae {

// One stored excerpt as it was sent, read-only and selectable, under its document's title. "Done",
// Escape and the close button reject it.
class SynthesisExcerptSheet final : public QDialog {
    Q_OBJECT

public:
    SynthesisExcerptSheet(const SynthesisEvidence& source, QWidget* parent);
};

} // namespace quillbrae
