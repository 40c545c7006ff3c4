/*
 * Builds the duplicates dialog of one batch around a DuplicateGroupsSheetModel. The constructor
 * lays out a header with the group count, Resolve All and Done, then a summary label and a scroll
 * area. It connects the model's changed signal and the store's entity changes to scheduleUpdate.
 * showGroups asks the model for fresh groups and rebuilds the whole scroll content each time. The
 * content is either one section per group, with member rows, a keep picker and a resolve button,
 * or an empty view. User actions go straight to the model, and their effects come back through the
 * same update path.
 */
#include "Library/DuplicateGroupsSheet.h"

#include "Foundation/DocumentEntity.h"
#include "Foundation/SystemSymbol.h"
#include "Library/FailureAlert.h"
#include "Library/SymbolLabel.h"
#include "Resolution/SheetStyle.h"
#include "Store/StoreChangeNotifier.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace quillbrae {
namespace {

// Sizes in pixels. Sections are spaced by twice kSpacing, and the rows inside a section by half of
// it.
constexpr int kMinimumWidth = 640;
constexpr int kMinimumHeight = 420;
constexpr int kPadding = 20;
constexpr int kSpacing = 12;
constexpr int kLineSpacing = 2;
constexpr int kDetailSpacing = 8;

QFont semibold(QFont font)
{
    font.setWeight(QFont::DemiBold);
    return font;
}

// Takes the text after the last slash; a path without a slash is returned whole.
QString fileName(const QString& relativePath)
{
    return relativePath.section(u'/', -1);
}

} // namespace

DuplicateGroupsSheet::DuplicateGroupsSheet(std::shared_ptr<BatchEntity> batch, StoreContext& context,
                                           StoreChangeNotifier& storeChanges, QWidget* parent)
    : QDialog(parent), model_(std::move(batch), context)
{
    setWindowTitle(tr("Duplicates"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(kSpacing);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(kLineSpacing);
    auto* title = plainLabel(tr("Duplicates"), semibold(sheetTitleFont(font())), Tone::primary, this);
    titles->addWidget(title);
    groupCount_ = plainLabel(QString(), calloutFont(font()), Tone::secondary, this);
    groupCount_->setObjectName(QStringLiteral("groupCount"));
    titles->addWidget(groupCount_);

    resolveAll_ = new QPushButton(tr("Resolve All Groups This Way"), this);
    resolveAll_->setObjectName(QStringLiteral("resolveAllGroups"));
    resolveAll_->setAccessibleName(resolveAll_->text());
    resolveAll_->setIcon(symbolIcon(SystemSymbol::wandAndStars, toneColor(Tone::primary, palette())));
    // Not auto-default, so pressing Return in the dialog does not resolve every group.
    resolveAll_->setAutoDefault(false);
    connect(resolveAll_, &QPushButton::clicked, this, [this] { model_.resolveAllGroups(); });

    auto* done = new QPushButton(tr("Done"), this);
    done->setObjectName(QStringLiteral("done"));
    done->setAccessibleName(done->text());
    done->setAutoDefault(false);
    // Escape closes the dialog through its own reject(), like Done.
    connect(done, &QPushButton::clicked, this, &QDialog::reject);

    auto* header = new QHBoxLayout;
    header->addLayout(titles);
    header->addStretch(1);
    header->addWidget(resolveAll_, 0, Qt::AlignVCenter);
    header->addWidget(done, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    summary_ = new SymbolLabel(SystemSymbol::checkmarkSeal, Tone::green, this);
    summary_->setObjectName(QStringLiteral("resolvedSummary"));
    summary_->setFont(calloutFont(font()));
    layout->addWidget(summary_);

    content_ = new QScrollArea(this);
    content_->setObjectName(QStringLiteral("groups"));
    content_->setWidgetResizable(true);
    content_->setFrameShape(QFrame::NoFrame);
    layout->addWidget(content_, 1);

    // Both sources only schedule, so several signals within one turn of the event loop lead to one
    // rebuild.
    connect(&model_, &DuplicateGroupsSheetModel::changed, this, &DuplicateGroupsSheet::scheduleUpdate);
    connect(&storeChanges, &StoreChangeNotifier::entitiesChanged, this, &DuplicateGroupsSheet::scheduleUpdate);
    // Fills the sheet at once, without waiting for a signal.
    showGroups();
}

void DuplicateGroupsSheet::scheduleUpdate()
{
    // exchange returns the previous flag; while an update is already pending, nothing more is
    // queued.
    if (std::exchange(updateScheduled_, true))
        return;
    // A resolve announces its save and then its result; the groups are worked out once for both.
    QTimer::singleShot(0, this, [this] {
        // showGroups clears the flag itself. If showGroups runs directly before the timer fires,
        // the queued call then does nothing.
        if (updateScheduled_)
            showGroups();
    });
}

void DuplicateGroupsSheet::showGroups()
{
    updateScheduled_ = false;
    // Worked out from the batch's current documents, so the sheet keeps no list of its own between
    // rebuilds.
    const std::vector<DuplicateGroupModel> groups = model_.groups();

    groupCount_->setVisible(!groups.empty());
    groupCount_->setText(DuplicateGroupsSheetModel::groupCountLine(int(groups.size())));
    resolveAll_->setVisible(!groups.empty());
    // For example, groups of two and three members give 1 + 2 = 3 documents that Resolve All would
    // dismiss.
    const QString help = DuplicateGroupsSheetModel::resolveAllHelp(DuplicateGroupsSheetModel::duplicateCount(groups));
    resolveAll_->setToolTip(help);
    resolveAll_->setAccessibleDescription(help);

    // The summary stays hidden until a resolve has saved.
    summary_->setVisible(model_.resolvedSummary().has_value());
    summary_->setText(model_.resolvedSummary().value_or(QString()));

    // The scroll position is kept across a rebuild, so resolving a group far down the list does not
    // jump back to the top.
    const int scrolled = content_->verticalScrollBar()->value();
    // Created without a parent; setWidget below gives it to the scroll area.
    auto* list = new QWidget;
    auto* sections = new QVBoxLayout(list);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(kSpacing * 2);
    if (groups.empty()) {
        sections->addWidget(makeEmptyView(list), 1);
    } else {
        for (const DuplicateGroupModel& group : groups)
            sections->addWidget(makeSection(group, list));
        sections->addStretch(1);
    }
    // takeWidget hands back the previous list, which is deleted together with every section,
    // picker and its connections.
    delete content_->takeWidget();
    content_->setWidget(list);
    // The scroll bar clamps a value beyond the new list's range.
    content_->verticalScrollBar()->setValue(scrolled);

    // Checked after every rebuild, so an error set by a failed resolve appears once its changed
    // signal has been handled.
    showAlert();
}

QWidget* DuplicateGroupsSheet::makeSection(const DuplicateGroupModel& group, QWidget* parent)
{
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("group"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing / 2);

    auto* header = plainLabel(DuplicateGroupsSheetModel::sectionHeader(group), semibold(captionFont(font())),
                              Tone::secondary, section);
    header->setObjectName(QStringLiteral("groupHeader"));
    layout->addWidget(header);
    for (const auto& member : group.members)
        layout->addWidget(makeMemberRow(*member, section));

    auto* keep = new QComboBox(section);
    keep->setObjectName(QStringLiteral("keep"));
    keep->setAccessibleName(tr("Keep"));
    keep->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const auto& member : group.members)
        keep->addItem(fileName(member->relativePath()), member->id());
    // keptDocumentID returns one of the members, so the picker starts on the user's pick or on the
    // group's best copy.
    keep->setCurrentIndex(keep->findData(model_.keptDocumentID(group)));
    // Copied because group refers into showGroups' local vector, which no longer exists when the
    // signal fires. activated fires only on a user choice, so setting the index above records no
    // pick.
    const QString groupID = group.id;
    connect(keep, &QComboBox::activated, this,
            [this, keep, groupID](int index) { model_.keep(groupID, keep->itemData(index).toUuid()); });

    auto* resolve = new QPushButton(DuplicateGroupsSheetModel::resolveGroupTitle(int(group.members.size())), section);
    resolve->setObjectName(QStringLiteral("resolveGroup"));
    resolve->setAccessibleName(resolve->text());
    resolve->setAutoDefault(false);
    // The whole group is copied into the lambda, so the resolve acts on the members as they were
    // when the section was built.
    connect(resolve, &QPushButton::clicked, this, [this, group] { model_.resolveGroup(group); });

    auto* keepLabel = new QLabel(tr("Keep"), section);
    // The buddy ties the label to the picker for keyboard focus and assistive tools.
    keepLabel->setBuddy(keep);
    auto* row = new QHBoxLayout;
    row->addWidget(keepLabel);
    row->addWidget(keep);
    row->addWidget(resolve);
    row->addStretch(1);
    layout->addLayout(row);
    return section;
}

QWidget* DuplicateGroupsSheet::makeMemberRow(const DocumentEntity& document, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("member"));
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kLineSpacing);
    auto* title = plainLabel(document.displayTitle(), semibold(font()), Tone::primary, row);
    title->setObjectName(QStringLiteral("memberTitle"));
    layout->addWidget(title);

    const QFont caption = captionFont(font());
    auto* details = new QHBoxLayout;
    details->setSpacing(kDetailSpacing);
    auto* path = plainLabel(document.relativePath(), caption, Tone::tertiary, row);
    path->setObjectName(QStringLiteral("memberPath"));
    path->setWordWrap(false);
    details->addWidget(path);
    // A document without an extracted year shows a dash instead.
    details->addWidget(
        plainLabel(document.extractedYear().value_or(QStringLiteral("\u2014")), caption, Tone::tertiary, row));
    details->addWidget(plainLabel(document.enrichmentSource().value_or(tr("local")), caption, Tone::tertiary, row));
    // Verified takes precedence over accepted for the badge's symbol and text.
    if (document.isVerified() || document.isAccepted()) {
        auto* badge = new SymbolLabel(
            document.isVerified() ? SystemSymbol::checkmarkSeal : SystemSymbol::checkmarkCircle, Tone::green, row);
        badge->setObjectName(QStringLiteral("badge"));
        badge->setFont(caption);
        badge->setText(document.isVerified() ? tr("verified") : tr("accepted"));
        details->addWidget(badge);
    }
    details->addStretch(1);
    layout->addLayout(details);
    return row;
}

QWidget* DuplicateGroupsSheet::makeEmptyView(QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("noDuplicatesLeft"));
    auto* layout = new QVBoxLayout(view);
    layout->addStretch(1);
    auto* symbol = new QLabel(view);
    // The symbol is drawn at 40 logical pixels, scaled by the screen's pixel ratio.
    symbol->setPixmap(
        symbolPixmap(SystemSymbol::squareOnSquare, toneColor(Tone::secondary, palette()), 40, devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(symbol);
    auto* label = plainLabel(tr("No Duplicates Left"), semibold(sheetTitleFont(font())), Tone::primary, view);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    auto* description =
        plainLabel(tr("Every remaining document in this batch is unique."), calloutFont(font()), Tone::secondary, view);
    description->setAlignment(Qt::AlignCenter);
    layout->addWidget(description);
    layout->addStretch(1);
    return view;
}

void DuplicateGroupsSheet::showAlert()
{
    // Nothing is shown while no error is set. The lambda calls dismissError, which clears the
    // message and emits changed.
    if (!model_.errorMessage())
        return;
    presentFailureAlert(alert_, *model_.errorMessage(), *this, [this] { model_.dismissError(); });
}

} // namespace quillbrae
