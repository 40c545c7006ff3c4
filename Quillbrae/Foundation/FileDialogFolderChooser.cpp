#include "Foundation/FileDialogFolderChooser.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <qcoro/qcorosignal.h>

#include <vector>

namespace quillbrae {
namespace {

// A folder dialog that names a folder: the name may be an existing folder, taken as it is, or a new
// one, made with any missing folders above it once the user confirms. The toolkit's own folder mode
// would refuse a name that is not there yet.
class FolderNamingDialog final : public QFileDialog {
public:
    FolderNamingDialog(const QString& prompt, QWidget* parent) : QFileDialog(parent)
    {
        setOption(QFileDialog::DontUseNativeDialog, true);
        setFileMode(QFileDialog::AnyFile);
        setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
        // Folders alone are listed, whatever the type box would otherwise say.
        setNameFilter(tr("Folders"));
        setLabelText(QFileDialog::Accept, prompt);
        // The toolkit renames its button "Open" whenever the name is an existing folder, which here
        // is taken as it is, not opened: the prompt is put back after each of its updates.
        auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (!name || !buttons)
            return;
        const auto keepPrompt = [buttons, prompt] {
            if (QPushButton* use = buttons->button(QDialogButtonBox::Open))
                use->setText(prompt);
        };
        connect(name, &QLineEdit::textChanged, this, keepPrompt);
        connect(this, &QFileDialog::currentChanged, this, keepPrompt);
        connect(this, &QFileDialog::directoryEntered, this, keepPrompt);
    }

    void accept() override
    {
        const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name || name->text().isEmpty())
            return;
        const QString path = directory().absoluteFilePath(name->text());
        const QFileInfo found(path);
        if (found.exists() && !found.isDir()) {
            QMessageBox::warning(this, windowTitle(),
                                 tr("\u201c%1\u201d is a file, not a folder.").arg(found.fileName()));
            return;
        }
        if (!found.exists() && !QDir().mkpath(path)) {
            QMessageBox::warning(this, windowTitle(), tr("Quillbrae couldn't create \u201c%1\u201d.").arg(path));
            return;
        }
        // Taken as it is, where the toolkit would go into an existing folder instead.
        QDialog::accept();
    }
};

// The folder itself when it is there, else the nearest folder above it that is.
QString nearestExistingFolder(const QString& folder)
{
    QDir dir(folder);
    while (!dir.exists() && dir.cdUp()) { }
    return dir.absolutePath();
}

// Puts the message on a line of its own above everything the dialog shows.
void showMessageAbove(QFileDialog& dialog, const QString& message)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid)
        return;
    struct Placed {
        QLayoutItem* item;
        int row, column, rowSpan, columnSpan;
    };
    std::vector<Placed> placed;
    while (grid->count() > 0) {
        Placed next{};
        grid->getItemPosition(0, &next.row, &next.column, &next.rowSpan, &next.columnSpan);
        next.item = grid->takeAt(0);
        placed.push_back(next);
    }
    for (const Placed& item : placed)
        grid->addItem(item.item, item.row + 1, item.column, item.rowSpan, item.columnSpan);
    auto* label = new QLabel(message, &dialog);
    label->setObjectName(QStringLiteral("panelMessage"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    grid->addWidget(label, 0, 0, 1, grid->columnCount());
}

} // namespace

FileDialogFolderChooser::FileDialogFolderChooser(QWidget* parent) : parent_(parent)
{
}

QCoro::Task<QList<QUrl>> FileDialogFolderChooser::chooseFolders(FolderPanelRequest request)
{
    QFileDialog* dialog = nullptr;
    if (request.suggestedName.isEmpty()) {
        dialog = new QFileDialog(parent_);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        dialog = new FolderNamingDialog(request.prompt, parent_);
    }
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setOption(QFileDialog::ReadOnly, !request.canCreateDirectories);
    dialog->setLabelText(QFileDialog::Accept, request.prompt);
    // The title carries the message too, for a desktop that shows titles and a reader of them.
    dialog->setWindowTitle(request.message);
    showMessageAbove(*dialog, request.message);
    if (!request.startFolder.isEmpty())
        dialog->setDirectory(nearestExistingFolder(request.startFolder));
    if (!request.suggestedName.isEmpty())
        dialog->selectFile(request.suggestedName);
    if (request.allowsMultipleSelection) {
        for (auto* view : dialog->findChildren<QAbstractItemView*>())
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    dialog->open();

    const int result = co_await qCoro(dialog, &QFileDialog::finished);
    const QList<QUrl> chosen = result == QDialog::Accepted ? dialog->selectedUrls() : QList<QUrl>();
    dialog->deleteLater();
    co_return chosen;
}

} // namespace quillbrae
