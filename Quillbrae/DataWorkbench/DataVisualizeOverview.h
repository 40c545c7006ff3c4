#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace quillbrae {

// The overview of the Data & Visualize workspace: the road of research data (review, analyze,
// visualize, export) in four stage cards, how many projects are active, the button that makes a new
// one (Ctrl+Shift+N while the overview shows) and the boundary of this preview. It keeps nothing but
// the count it was given.
class DataVisualizeOverview final : public QWidget {
    Q_OBJECT

public:
    // `createProject` runs the workspace's creation of a project.
    explicit DataVisualizeOverview(std::function<void()> createProject, QWidget* parent = nullptr);

    void setProjectCount(int count);
    int projectCount() const { return projectCount_; }
    // "No projects yet", or "1 active project", "2 active projects".
    static QString countText(int count);

    QScrollArea& scrollArea() const { return *scrollArea_; }
    QLabel& titleLabel() const { return *title_; }
    QLabel& subtitleLabel() const { return *subtitle_; }
    QPushButton& newProjectButton() const { return *newProject_; }
    QLabel& countLabel() const { return *count_; }
    // The four stage cards in their order; each is one accessible element named by its title and
    // text.
    const QList<QWidget*>& stageCards() const { return stageCards_; }
    QGroupBox& boundaryBox() const { return *boundary_; }

private:
    QWidget* makeContent();

    std::function<void()> createProject_;
    int projectCount_ = 0;
    QScrollArea* scrollArea_;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QPushButton* newProject_ = nullptr;
    QLabel* count_ = nullptr;
    QList<QWidget*> stageCards_;
    QGroupBox* boundary_ = nullptr;
};

} // namespace quillbrae
