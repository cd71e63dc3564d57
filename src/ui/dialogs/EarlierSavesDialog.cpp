/*
 * Restores an earlier save by showing three linked lists side by side: the kept saves, the folders
 * of the current save, and the rows of the current folder, narrowed by the search box. The
 * constructor reads the saves from the library and fills the first list. Each change of save runs
 * ShowSave, which reads that save into m_shown and fills the folders. Each change of folder or
 * search text runs ShowRows, which fills the rows from m_shown. Both end in UpdateButtons, and
 * Restore and CopyRows act on whatever is then shown.
 */
#include "ui/dialogs/EarlierSavesDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/AppError.h"

namespace scrivello {

namespace {

// Column indexes of lstSaves, in the order of the header labels. scRows stays blank for a damaged
// save.
enum TSaveColumn { scDate, scTime, scFolders, scRows };

}  // namespace

TEarlierSavesDialog::TEarlierSavesDialog(QWidget* owner, TLibrary& library)
    : TFixedDialog(owner, QStringLiteral("Restore an Earlier Save")), m_library(library) {
    lstSaves = new QTreeWidget(this);
    lstSaves->setObjectName(QStringLiteral("lstSaves"));
    lstSaves->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("Time"),
                               QStringLiteral("Folders"), QStringLiteral("Rows")});
    lstSaves->setRootIsDecorated(false);
    lstSaves->setUniformRowHeights(true);
    lstSaves->setMinimumSize(330, 360);
    lstSaves->header()->setStretchLastSection(false);
    // With the last section not stretched, every column is as wide as its widest text.
    lstSaves->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    lstFolders = new QListWidget(this);
    lstFolders->setObjectName(QStringLiteral("lstFolders"));
    lstFolders->setMinimumSize(160, 360);
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setPlaceholderText(QStringLiteral("Search"));
    edtSearch->setClearButtonEnabled(true);
    lstRows = new QListWidget(this);
    lstRows->setObjectName(QStringLiteral("lstRows"));
    lstRows->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstRows->setMinimumSize(360, 330);
    lblProblem = new QLabel(this);
    lblProblem->setWordWrap(true);

    btnRestore = new QPushButton(QStringLiteral("&Restore this save"), this);
    btnCopy = new QPushButton(QStringLiteral("&Copy rows"), this);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    // Enter, in the search box above all, chooses nothing.
    for (QPushButton* button : {btnRestore, btnCopy, btnClose}) button->setAutoDefault(false);

    auto* rowsColumn = new QVBoxLayout;
    rowsColumn->addWidget(edtSearch);
    rowsColumn->addWidget(lstRows);
    auto* lists = new QHBoxLayout;
    lists->addWidget(lstSaves);
    lists->addWidget(lstFolders);
    lists->addLayout(rowsColumn);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblProblem, 1);
    buttons->addWidget(btnRestore);
    buttons->addWidget(btnCopy);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(buttons);

    {
        // Every kept save is read to count its folders and rows.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard puts the cursor back even when EarlierSaves throws out of the constructor.
        const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        m_saves = m_library.EarlierSaves();
    }
    // Items are added in m_saves order, so a top-level item's index is the m_saves index that
    // ShowSave and Restore look up.
    for (const TEarlierSave& save : m_saves) {
        auto* item = new QTreeWidgetItem(lstSaves);
        item->setText(scDate, save.SavedAt.toString(QStringLiteral("yyyy-MM-dd")));
        item->setText(scTime, save.SavedAt.toString(QStringLiteral("HH:mm:ss")));
        // A damaged save has no counts: its folders cell says so and carries the problem as a
        // tooltip.
        if (save.Damaged()) {
            item->setText(scFolders, QStringLiteral("damaged"));
            item->setToolTip(scFolders, save.Problem);
        } else {
            item->setText(scFolders, QString::number(save.Folders));
            item->setText(scRows, QString::number(save.Rows));
            item->setTextAlignment(scFolders, Qt::AlignRight | Qt::AlignVCenter);
            item->setTextAlignment(scRows, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    // With no saves no item becomes current, so ShowSave never runs and the UpdateButtons call
    // below disables both buttons.
    if (m_saves.empty()) lblProblem->setText(QStringLiteral("No earlier saves are kept yet."));

    connect(lstSaves, &QTreeWidget::currentItemChanged, this, [this] { ShowSave(); });
    connect(lstFolders, &QListWidget::currentRowChanged, this, [this] { ShowRows(); });
    connect(edtSearch, &QLineEdit::textChanged, this, [this] { ShowRows(); });
    connect(lstRows, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(btnCopy, &QPushButton::clicked, this, [this] { CopyRows(); });
    connect(btnRestore, &QPushButton::clicked, this, [this] { Restore(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // The connections are made first, so making the first save current runs ShowSave, which fills
    // the folders, picks the first one and sets the buttons.
    if (lstSaves->topLevelItemCount() > 0) {
        lstSaves->setCurrentItem(lstSaves->topLevelItem(0));
    } else {
        UpdateButtons();
    }
}

TEarlierSavesDialog::~TEarlierSavesDialog() = default;

void TEarlierSavesDialog::FormActivate() {
    lstSaves->setFocus();
}

void TEarlierSavesDialog::ShowSave() {
    // The previous save's tables are dropped first, so a failed read leaves nothing shown and
    // Restore disabled.
    m_shown.reset();
    lblProblem->clear();
    {
        // The blocker stops clear() from running ShowRows through currentRowChanged, so rows are
        // filled once, at the end.
        const QSignalBlocker blockFolders(lstFolders);
        lstFolders->clear();
    }
    const int at = lstSaves->indexOfTopLevelItem(lstSaves->currentItem());
    if (at >= 0) {
        const TEarlierSave& save = m_saves[static_cast<std::size_t>(at)];
        try {
            // A damaged save takes the same path as a read that fails, so its problem ends up in
            // lblProblem.
            if (save.Damaged()) throw EAppError(save.Problem);
            m_shown = m_library.ReadEarlierSave(save.Name);
            lstFolders->addItems(m_shown->FolderNames());
        } catch (const std::exception& error) {
            // A save that cannot be read is shown as such; the others stay open to choose.
            m_shown.reset();
            lblProblem->setText(ErrorText(error));
        }
    }
    // After clear() the current row is -1, so setCurrentRow(0) always emits and runs ShowRows.
    // With no folders, ShowRows is called directly so that the old rows and buttons are cleared
    // too.
    if (lstFolders->count() > 0) {
        lstFolders->setCurrentRow(0);
    } else {
        ShowRows();
    }
}

void TEarlierSavesDialog::ShowRows() {
    lstRows->clear();
    // The save's tables do the filtering: they get the folder's index and the search text, and an
    // empty search is passed on as it is.
    if (m_shown && lstFolders->currentRow() >= 0) {
        lstRows->addItems(m_shown->Rows(lstFolders->currentRow(), edtSearch->text()));
    }
    UpdateButtons();
}

void TEarlierSavesDialog::UpdateButtons() {
    // Restore needs a save that was read; Copy needs at least one selected row.
    btnRestore->setEnabled(m_shown != nullptr);
    btnCopy->setEnabled(!lstRows->selectedItems().isEmpty());
}

void TEarlierSavesDialog::CopyRows() {
    QStringList texts;
    // Walking the list by index gives the texts in the order shown, whatever order they were
    // selected in.
    for (int row = 0; row < lstRows->count(); ++row) {
        if (lstRows->item(row)->isSelected()) texts.append(lstRows->item(row)->text());
    }
    m_library.CopyRows(texts);
}

void TEarlierSavesDialog::Restore() {
    const int at = lstSaves->indexOfTopLevelItem(lstSaves->currentItem());
    // Without a readable save nothing happens. Otherwise the name is kept for ChosenSave and the
    // dialog closes with mrOk.
    if (!m_shown || at < 0) return;
    m_chosen = m_saves[static_cast<std::size_t>(at)].Name;
    done(mrOk);
}

}  // namespace scrivello
