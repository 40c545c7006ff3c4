/*
 * Builds the settings page as a scrolling column of titled panels whose controls take their
 * starting values from the shared AppSettings and write back only when the user clicks or chooses.
 * AppSettings change signals re-select the checkbox and pickers, so every open view follows a
 * change made in any other. The naming picker lists one sample citation rendered under each
 * template, computed once per run in template order so that row index and template value coincide.
 * The on-device status and library path are read at construction and again on every show.
 */
#include "Settings/SettingsView.h"

#include "Citation/FoundationModelGate.h"
#include "Foundation/AppSettings.h"
#include "Foundation/BookmarkStore.h"
#include "Inventory/NamingTemplate.h"
#include "Resolution/SheetStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <array>
#include <vector>

namespace quillbrae {
namespace {

// The sample citation whose file names the template picker shows.
constexpr std::string_view kSampleAuthor = "Smith, Ana; Chen, Bo; Ortiz, Cruz";
constexpr std::string_view kSampleTitle = "Deep Learning for Speech";
constexpr std::int64_t kSampleYear = 2021;
constexpr std::string_view kSampleExtension = "pdf";
// Passed to render as its length limit in UTF-16 units; the tests render the same five inputs
// themselves and compare them with the picker's text, so any change here must be matched there.
constexpr std::size_t kSampleMaxUTF16Length = 240;

// Pairs the value stored in settings with a translation source; tr can later find the label only
// because the context given to QT_TRANSLATE_NOOP is SettingsView's own.
struct FolderOption {
    const char* rawValue;
    const char* label;
};

// The folder layouts offered for the library; the collection layout is left out on purpose.
constexpr std::array kFolderOptions{
    FolderOption{"", QT_TRANSLATE_NOOP("quillbrae::SettingsView", "No folders")},
    FolderOption{"author", QT_TRANSLATE_NOOP("quillbrae::SettingsView", "Author")},
    FolderOption{"year", QT_TRANSLATE_NOOP("quillbrae::SettingsView", "Year")},
    FolderOption{"authorYear", QT_TRANSLATE_NOOP("quillbrae::SettingsView", "Author/Year")},
    FolderOption{"journal", QT_TRANSLATE_NOOP("quillbrae::SettingsView", "Journal")},
};

// A status outside the listed cases falls through to an empty string, which leaves the row's label
// blank.
QString onDeviceStatusText(FoundationModelGate::Status status)
{
    switch (status) {
    case FoundationModelGate::Status::ready:
        // What stands for the model here says what it does.
        return SettingsView::tr("Available \u2014 titles, authors and years are read from each paper's page "
                                "layout on this computer");
    case FoundationModelGate::Status::needsAppleIntelligence:
        return SettingsView::tr("Turn on the on-device model in the system settings");
    case FoundationModelGate::Status::downloading:
        return SettingsView::tr("Downloading…");
    case FoundationModelGate::Status::unsupported:
        return SettingsView::tr("Not supported on this computer");
    case FoundationModelGate::Status::osTooOld:
        return SettingsView::tr("Requires a newer system");
    }
    return {};
}

// The sample citation's file name under each template, in the order of allCases(). Rendering
// parses the authors and compiles patterns; the names never change, so the view made each time
// Settings opens renders them once per run.
const std::vector<QString>& sampleFileNames()
{
    // A function-local static is built on the first call only, with C++ running that
    // initialisation once even if threads race; later calls return the same vector.
    static const std::vector<QString> names = [] {
        std::vector<QString> rendered;
        for (NamingTemplate naming : NamingTemplate::allCases())
            rendered.push_back(QString::fromStdString(naming.render(
                std::string(kSampleAuthor), kSampleTitle, kSampleYear, kSampleExtension, kSampleMaxUTF16Length)));
        return rendered;
    }();
    return names;
}

// Constructing the layout with content installs it there, and content owns it; letting non-fixed
// fields grow gives pickers and labels the panel's spare width.
QFormLayout* formLayout(QWidget* content)
{
    auto* rows = new QFormLayout(content);
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return rows;
}

} // namespace

// Sections are added top to bottom in display order. Widgets made without a parent are reparented
// when a layout takes them, and the page passes to the scroll area, so the view owns the whole
// tree.
SettingsView::SettingsView(AppSettings& settings, QSettings& defaults, LocalAnalysisBlockingClient localAnalysis,
                           ProviderSettingsSection::KeyStoreLookup keyStores, KeyringCalls hostedKeyring,
                           LocalModelsSection::Servers localServers, QWidget* parent)
    : QWidget(parent), settings_(settings), defaults_(defaults)
{
    setObjectName(QStringLiteral("SettingsView"));
    setWindowTitle(tr("Settings"));

    auto* page = new QWidget;
    auto* form = new QVBoxLayout(page);
    addSection(*form, tr("Privacy"), makePrivacyContent(),
               tr("Off by default. When on, Quillbrae may send identifiers (DOI, arXiv id, PMID, ISBN) — or, for "
                  "documents without one, the extracted title — never document contents, to Crossref, arXiv, "
                  "PubMed, OpenLibrary, and Semantic Scholar to fetch authoritative records."));
    // Added without addSection, so no header or footer comes from this view; the tests expect it
    // between the privacy panel and the resolver.
    auto* localModels = new LocalModelsSection(settings_, std::move(localServers));
    localModels->setObjectName(QStringLiteral("localModels"));
    form->addWidget(localModels);
    form->addSpacing(12);
    auto* resolver = new ProviderSettingsSection(settings_, defaults_, std::move(keyStores), std::move(hostedKeyring));
    resolver->setObjectName(QStringLiteral("resolveRemaining"));
    addSection(*form, tr("Resolve Remaining"), resolver, {});
    addSection(*form, tr("Naming"), makeNamingContent(),
               tr("Used when Quillbrae copies approved documents into your library. Rename in place is an explicit, "
                  "separate action."));
    auto* diagnostic = new LocalAnalysisDiagnosticRow(std::move(localAnalysis));
    diagnostic->setObjectName(QStringLiteral("researchAnalysis"));
    addSection(*form, tr("Research analysis"), diagnostic,
               tr("Profiles and comparisons run locally in Quillbrae's sandboxed analysis service. No setup is "
                  "required."));
    addSection(*form, tr("On-device model"), makeOnDeviceContent(), {});
    addSection(*form, tr("Default consolidated library"), makeLibraryContent(),
               tr("Change this from the New Batch screen."));
    addSection(*form, tr("About"), makeAboutContent(), {});
    form->addStretch();

    auto* scroll = new QScrollArea;
    // A resizable widget makes the page track the viewport's width; with no horizontal bar, wide
    // content cannot widen the page.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(page);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // The two labels start empty, so they get text here before the first show; showEvent repeats
    // both calls on each later show.
    refreshOnDeviceStatus();
    refreshLibraryPath();
}

// Looks up a store by the provider's raw value as UTF-8 text and wraps it as KeyringCalls; when
// the lookup finds none the result is nullopt.
std::optional<KeyringCalls> SettingsView::appKeyStore(LLMProviderID provider)
{
    const std::optional<APIKeyStore> store = APIKeyStore::forProvider(QString::fromUtf8(rawValue(provider)));
    return store ? std::optional(KeyringCalls::of(*store)) : std::nullopt;
}

void SettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshOnDeviceStatus();
    refreshLibraryPath();
}

// Each section is a secondary-toned header in the callout font, the content, a caption-font footer
// only when footer is non-empty, then 12 units of spacing.
void SettingsView::addSection(QVBoxLayout& form, const QString& header, QWidget* content, const QString& footer)
{
    auto* title = new QLabel(header);
    title->setFont(calloutFont(font()));
    applyTone(*title, Tone::secondary);
    form.addWidget(title);
    form.addWidget(content);
    if (!footer.isEmpty())
        form.addWidget(plainLabel(footer, captionFont(font()), Tone::secondary, nullptr));
    form.addSpacing(12);
}

QWidget* SettingsView::makePrivacyContent()
{
    auto* content = new QFrame;
    content->setFrameShape(QFrame::StyledPanel);
    auto* rows = formLayout(content);
    allowOnlineLookups_ = new QCheckBox(tr("Allow online lookups"));
    allowOnlineLookups_->setObjectName(QStringLiteral("allowOnlineLookups"));
    allowOnlineLookups_->setChecked(settings_.allowOnlineLookups());
    rows->addRow(allowOnlineLookups_);
    // Only the user's click writes; a change made elsewhere is merely shown.
    connect(allowOnlineLookups_, &QCheckBox::clicked, &settings_, &AppSettings::setAllowOnlineLookups);
    // setChecked does not emit clicked, so a value arriving from settings updates the box without
    // writing back, and two views never echo each other.
    connect(&settings_, &AppSettings::allowOnlineLookupsChanged, allowOnlineLookups_, &QCheckBox::setChecked);
    return content;
}

QWidget* SettingsView::makeNamingContent()
{
    auto* content = new QFrame;
    content->setFrameShape(QFrame::StyledPanel);
    auto* rows = formLayout(content);

    filenameTemplate_ = new QComboBox;
    filenameTemplate_->setObjectName(QStringLiteral("filenameTemplate"));
    filenameTemplate_->setAccessibleName(tr("Filename template"));
    const auto& samples = sampleFileNames();
    // Row i pairs the name rendered for allCases()[i] with that template's raw value as item data.
    for (std::size_t index = 0; index < samples.size(); ++index)
        filenameTemplate_->addItem(samples[index], QString::fromUtf8(NamingTemplate::allCases()[index].rawValue()));
    rows->addRow(tr("Filename template"), filenameTemplate_);

    folders_ = new QComboBox;
    folders_->setObjectName(QStringLiteral("folders"));
    folders_->setAccessibleName(tr("Folders"));
    for (const FolderOption& option : kFolderOptions)
        folders_->addItem(tr(option.label), QString::fromUtf8(option.rawValue));
    rows->addRow(tr("Folders"), folders_);

    showNamingTemplate();
    showFolderScheme();
    // `activated` comes from the user's choice only, so showing a stored value never writes it back.
    connect(filenameTemplate_, &QComboBox::activated, this,
            [this](int index) { settings_.setNamingTemplateRawValue(filenameTemplate_->itemData(index).toString()); });
    // The No folders row carries an empty string, so choosing it stores "" rather than removing
    // the key.
    connect(folders_, &QComboBox::activated, this,
            [this](int index) { settings_.setFolderSchemeRawValue(folders_->itemData(index).toString()); });
    // A change from this view or any other re-selects the picker; setCurrentIndex does not emit
    // activated, so this never loops into a write.
    connect(&settings_, &AppSettings::namingTemplateRawValueChanged, this, &SettingsView::showNamingTemplate);
    connect(&settings_, &AppSettings::folderSchemeRawValueChanged, this, &SettingsView::showFolderScheme);
    return content;
}

QWidget* SettingsView::makeOnDeviceContent()
{
    auto* content = new QFrame;
    content->setFrameShape(QFrame::StyledPanel);
    auto* rows = formLayout(content);
    onDeviceStatus_ = new QLabel;
    onDeviceStatus_->setObjectName(QStringLiteral("onDeviceStatus"));
    onDeviceStatus_->setWordWrap(true);
    applyTone(*onDeviceStatus_, Tone::secondary);
    rows->addRow(tr("On-device model"), onDeviceStatus_);
    return content;
}

QWidget* SettingsView::makeLibraryContent()
{
    auto* content = new QFrame;
    content->setFrameShape(QFrame::StyledPanel);
    auto* rows = formLayout(content);
    libraryPath_ = plainLabel({}, font(), Tone::secondary, nullptr);
    libraryPath_->setObjectName(QStringLiteral("libraryPath"));
    libraryPath_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Caps the row at two lines of its own font's spacing, so a long path cannot push the sections
    // below it downward.
    libraryPath_->setMaximumHeight(2 * libraryPath_->fontMetrics().lineSpacing());
    rows->addRow(libraryPath_);
    return content;
}

QWidget* SettingsView::makeAboutContent()
{
    auto* content = new QFrame;
    content->setFrameShape(QFrame::StyledPanel);
    auto* rows = formLayout(content);
    rows->addRow(tr("Author"), new QLabel(tr("The Quillbrae developers")));
    rows->addRow(tr("File changes"), new QLabel(tr("Accepted files only; rename is explicit and undoable")));
    // The URL is fully percent-encoded and then HTML-escaped, and so is the translated title, so
    // neither can break the anchor markup shown as rich text.
    auto* privacy = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                                   .arg(AppSettings::privacyPolicyURL().toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                        tr("Privacy Policy").toHtmlEscaped()));
    privacy->setObjectName(QStringLiteral("privacyPolicy"));
    privacy->setTextFormat(Qt::RichText);
    privacy->setOpenExternalLinks(true);
    privacy->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    rows->addRow(privacy);
    return content;
}

// A value that fromRawValue cannot read falls back to the default template, without touching
// settings. The index is value(), which equals the row because rows follow allCases(). For
// example, a stored "yearAuthorTitle" selects row 2, while "AuthorTitleYear" or an empty string
// selects the default's row.
void SettingsView::showNamingTemplate()
{
    const std::optional<NamingTemplate> stored =
        NamingTemplate::fromRawValue(settings_.namingTemplateRawValue().toStdString());
    filenameTemplate_->setCurrentIndex(static_cast<int>(stored.value_or(NamingTemplate::defaultTemplate()).value()));
}

// findData compares item data exactly, so "Author" or "author/year" match no row and the -1 it
// returns clears the selection, leaving the text empty.
void SettingsView::showFolderScheme()
{
    // A stored layout the picker does not offer selects nothing until the user chooses one.
    folders_->setCurrentIndex(folders_->findData(settings_.folderSchemeRawValue()));
}

void SettingsView::refreshOnDeviceStatus()
{
    onDeviceStatus_->setText(onDeviceStatusText(FoundationModelGate::status()));
}

void SettingsView::refreshLibraryPath()
{
    // A fresh BookmarkStore over defaults is made for each lookup. A bookmark that does not
    // resolve gives nullopt and the row reads "Not set"; otherwise the URL is shown as a local
    // path, so spaces and percent signs appear as typed.
    const std::optional<BookmarkStore::LibraryFolder> folder = BookmarkStore(defaults_).resolveLibraryFolder();
    libraryPath_->setText(folder ? folder->url.toLocalFile() : tr("Not set"));
}

} // namespace quillbrae
