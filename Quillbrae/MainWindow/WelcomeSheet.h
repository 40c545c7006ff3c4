#pragma once

#include "MainWindow/WelcomePrivacyChoice.h"

#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace quillbrae {

class AppSettings;
class WelcomeAnswerRow;

// The first-run sheet: an introduction, then the question how far the app may go to identify a
// paper. "Start Organizing" writes the answer and marks the welcome as done; nothing else closes
// the sheet, neither Escape nor the window's close button: its presenter takes it away once the
// welcome is done. The settings must outlive the sheet.
class WelcomeSheet final : public QDialog {
    Q_OBJECT

public:
    explicit WelcomeSheet(AppSettings& settings, QWidget* parent = nullptr);

    // 0 for the introduction, 1 for the question.
    int pane() const;
    WelcomePrivacyChoice choice() const { return choice_; }

    // Escape lands here; the sheet stays.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* makeIntroduction();
    QWidget* makeQuestion();
    void setPane(int pane);
    void choose(WelcomePrivacyChoice choice);
    void primaryAction();

    AppSettings& settings_;
    WelcomePrivacyChoice choice_ = WelcomePrivacyChoice::onDevice;
    QStackedWidget* panes_;
    QPushButton* backButton_;
    QPushButton* primaryButton_;
    std::vector<WelcomeAnswerRow*> rows_;
};

} // namespace quillbrae
