/*
 * Reading and writing a citation field share one lookup, which maps the field to a getter and
 * setter pair of member pointers on the document. Each edit is written into the document at once
 * and announced with documentChanged. The two decisions run through decide, which turns a store
 * failure into a kept error text and reports whether the decision was saved. The view calls
 * setText on every user edit and accept or dismissAsNotACitation on a button click, then redraws
 * from the two signals.
 */
#include "Resolution/ReviewEditorModel.h"

#include "Foundation/FailureDescription.h"
#include "Resolution/ReviewCoordinator.h"
#include "Store/ObjectStoreError.h"

namespace quillbrae {
namespace {

using Getter = const std::optional<QString>& (DocumentEntity::*)() const;
using Setter = void (DocumentEntity::*)(std::optional<QString>);

// Member pointers to the getter and setter of one extracted field; both are applied to the shared
// document.
struct Binding {
    Getter get;
    Setter set;
};

Binding binding(ReviewEditorModel::Field field)
{
    // No default case, so a new enumerator can be flagged by a switch warning; container breaks
    // out to the final return, so every path yields a binding.
    switch (field) {
    case ReviewEditorModel::Field::title:
        return {&DocumentEntity::extractedTitle, &DocumentEntity::setExtractedTitle};
    case ReviewEditorModel::Field::authors:
        return {&DocumentEntity::extractedAuthor, &DocumentEntity::setExtractedAuthor};
    case ReviewEditorModel::Field::year:
        return {&DocumentEntity::extractedYear, &DocumentEntity::setExtractedYear};
    case ReviewEditorModel::Field::doi:
        return {&DocumentEntity::extractedDOI, &DocumentEntity::setExtractedDOI};
    case ReviewEditorModel::Field::container:
        break;
    }
    return {&DocumentEntity::extractedContainer, &DocumentEntity::setExtractedContainer};
}

} // namespace

ReviewEditorModel::ReviewEditorModel(std::shared_ptr<DocumentEntity> document, StoreContext& context, QObject* parent)
    : QObject(parent), document_(std::move(document)), context_(context)
{
}

QString ReviewEditorModel::label(Field field)
{
    switch (field) {
    case Field::title:
        return tr("Title");
    case Field::authors:
        return tr("Authors");
    case Field::year:
        return tr("Year");
    case Field::doi:
        return tr("DOI");
    case Field::container:
        break;
    }
    return tr("Journal / Container");
}

QString ReviewEditorModel::text(Field field) const
{
    // The getter returns the stored optional by reference; value_or turns an absent value into the
    // empty text.
    return ((*document_).*binding(field).get)().value_or(QString());
}

void ReviewEditorModel::setText(Field field, const QString& text)
{
    const Binding bound = binding(field);
    // Only the empty text becomes absence, so a field holding "   " keeps three blanks as its
    // value.
    std::optional<QString> value;
    if (!text.isEmpty())
        value = text;
    // If the value is unchanged nothing is written and no signal goes out. For example, an absent
    // field given "" compares nullopt with nullopt and returns here.
    if (((*document_).*bound.get)() == value)
        return;
    ((*document_).*bound.set)(std::move(value));
    emit documentChanged();
}

std::optional<QString> ReviewEditorModel::sourceLine() const
{
    // Without an enrichment source there is no line, and the view hides its label.
    if (const auto& source = document_->enrichmentSource())
        return tr("Source: %1").arg(*source);
    return std::nullopt;
}

bool ReviewEditorModel::accept()
{
    return decide([this] { ReviewCoordinator::accept(*document_, context_); });
}

bool ReviewEditorModel::dismissAsNotACitation()
{
    return decide([this] { ReviewCoordinator::setExcluded(*document_, true, context_); });
}

void ReviewEditorModel::clearSaveError()
{
    // With no error kept there is nothing to clear, so saveErrorChanged is not emitted.
    if (!saveError_)
        return;
    saveError_.reset();
    emit saveErrorChanged();
}

bool ReviewEditorModel::decide(const std::function<void()>& decision)
{
    try {
        // Only ObjectStoreError is caught here; any other exception leaves decide unhandled.
        decision();
    } catch (const ObjectStoreError& failure) {
        saveError_ = localizedDescription(failure);
        // documentChanged comes first, so the form re-reads the document before the alert opens.
        emit documentChanged();
        emit saveErrorChanged();
        return false;
    }
    emit documentChanged();
    return true;
}

} // namespace quillbrae
