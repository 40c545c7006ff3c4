#pragma once

#include "Visualization/VisualizationRecommendation.h"

#include <QPushButton>
#include <QWidget>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace quillbrae {

class VisualizationStudioModel;

// One chart preset of the recommender's catalog: a flat button that applies the preset when
// clicked, showing whether its template is the chosen one, its name, why it fits or why not, the
// channels it needs and its privacy and performance warnings. A preset that does not fit the
// dataset is disabled and says why.
class VisualizationRecommendationRow final : public QPushButton {
    Q_OBJECT

public:
    explicit VisualizationRecommendationRow(const VisualizationRecommendation& recommendation,
                                            QWidget* parent = nullptr);

    const VisualizationRecommendation& recommendation() const { return recommendation_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintSymbol();

    VisualizationRecommendation recommendation_;
    bool selected_ = false;
    QLabel* symbol_;
};

// The "Recommendations" heading and one row per preset, in the catalog's order.
class VisualizationRecommendationsSection final : public QWidget {
    Q_OBJECT

public:
    explicit VisualizationRecommendationsSection(VisualizationStudioModel& model, QWidget* parent = nullptr);

    const std::vector<VisualizationRecommendationRow*>& rows() const { return rows_; }

private:
    void refresh();

    VisualizationStudioModel& model_;
    QVBoxLayout* layout_;
    std::vector<VisualizationRecommendation> shown_;
    std::vector<VisualizationRecommendationRow*> rows_;
};

} // namespace quillbrae
