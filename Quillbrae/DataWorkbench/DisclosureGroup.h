#pragma once

#include <QWidget>

class QToolButton;

namespace quillbrae {

// A titled group whose content the user shows and hides with the title's arrow button (with the
// keyboard: Tab to the title, Space to toggle). It starts collapsed.
class DisclosureGroup final : public QWidget {
    Q_OBJECT

public:
    explicit DisclosureGroup(const QString& title, QWidget* parent = nullptr);

    // Takes the content, shown below the title while the group is expanded.
    void setContent(QWidget* content);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    QToolButton* titleButton() const { return titleButton_; }

signals:
    void expandedChanged(bool expanded);

private:
    QToolButton* titleButton_;
    QWidget* content_ = nullptr;
};

} // namespace quillbrae
