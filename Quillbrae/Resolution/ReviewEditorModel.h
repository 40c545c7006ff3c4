#pragma once

#include "Foundation/DocumentEntity.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace quillbrae {

class StoreContext;

// The logic of the citation editor of one document. Edits go straight into the document's fields
// and stay pending in the context; the two decisions go through the review coordinator, whose save
// writes them together with the edits. A failed save is kept as the text the editor's alert shows.
class ReviewEditorModel : public QObject {
    Q_OBJECT

public:
    enum class Field { title, authors, year, doi, container };
    static constexpr std::array<Field, 5> fields = {Field::title, Field::authors, Field::year, Field::doi,
                                                    Field::container};

    // The context owns the document and must outlive the model.
    ReviewEditorModel(std::shared_ptr<DocumentEntity> document, StoreContext& context, QObject* parent = nullptr);

    static QString label(Field field);
    // An absent value reads as the empty text.
    QString text(Field field) const;
    // The empty text makes the field absent; any other text is stored exactly as given, blanks
    // included. There is no validation: a year or DOI is taken as typed.
    void setText(Field field, const QString& text);

    const DocumentEntity& document() const { return *document_; }
    // "Source: " and the enrichment source, when there is one.
    std::optional<QString> sourceLine() const;

    // Accept, or Not a Citation. True when the decision was saved; otherwise false, with the save
    // error kept. A failed save rolls the context back, so the document shows its stored values
    // again and nothing of the failed attempt stays pending.
    bool accept();
    bool dismissAsNotACitation();

    // The description of the last failed save; absent when the editor opens.
    const std::optional<QString>& saveError() const { return saveError_; }
    void clearSaveError();

signals:
    // A field, a flag or the whole document changed (an edit, a decision, a rollback).
    void documentChanged();
    void saveErrorChanged();

private:
    bool decide(const std::function<void()>& decision);

    std::shared_ptr<DocumentEntity> document_;
    StoreContext& context_;
    std::optional<QString> saveError_;
};

} // namespace quillbrae
