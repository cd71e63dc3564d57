/*
 * Previews an import and lets the user choose where the rows go before anything changes. Preview
 * fills the file's description, suggests a target, keeps the planner callback and runs exec.
 * UpdatePlan asks the planner for a TImportPlan for the current options. It fills the table,
 * summary and notes from it and sets whether Import can be pressed. Every change of target or of
 * the skip box plans again. The last plan is kept in m_plan.
 */
#include "ui/dialogs/dlgImport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/UserDialogs.h"

namespace scrivello {

namespace {

// Column indexes of the folders table; fcCount, the last one, is the number of columns.
enum TFolderColumn { fcFile, fcInto, fcRows, fcExisting, fcAdded, fcCount };

// Csv and Json have names of their own; PlainText, like any value the switch does not list, reads
// "plain text".
QString FormatName(TExportFormat format) {
    switch (format) {
        case TExportFormat::Csv:
            return QStringLiteral("CSV");
        case TExportFormat::Json:
            return QStringLiteral("JSON");
        case TExportFormat::PlainText:
            break;
    }
    return QStringLiteral("plain text");
}

// Cells are only enabled, so they can be neither edited nor selected; number cells are
// right-aligned.
QTableWidgetItem* Cell(const QString& text, bool number = false) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// What the rules of names and rows changed, one line each; empty when nothing.
QStringList RuleNotes(const TImportPlan& plan) {
    // Each rule that changed something adds one line with its count; counts of zero add nothing.
    QStringList notes;
    if (plan.NamesCut > 0) {
        notes << QStringLiteral("%1 folder name(s) cut to %2 characters.")
                     .arg(plan.NamesCut)
                     .arg(kFolderNameChars);
    }
    if (plan.NamesRenamed > 0) {
        notes << QStringLiteral("%1 folder(s) renamed: the name was empty or taken.")
                     .arg(plan.NamesRenamed);
    }
    // The limit is written with English digit grouping, whatever the user's locale.
    if (plan.TextsCut > 0) {
        notes << QStringLiteral("%1 text(s) cut to what a row holds (%2 characters).")
                     .arg(plan.TextsCut)
                     .arg(QLocale(QLocale::English).toString(kRowTextChars));
    }
    return notes;
}

}  // namespace

TfrmImport::TfrmImport(QWidget* owner) : TFixedDialog(owner, QStringLiteral("Import")) {
    auto* layout = new QVBoxLayout(this);
    lblFile = new QLabel(this);
    lblFile->setWordWrap(true);
    layout->addWidget(lblFile);
    lstFolders = new QTableWidget(0, fcCount, this);
    lstFolders->setObjectName(QStringLiteral("lstFolders"));
    lstFolders->setHorizontalHeaderLabels(
        {QStringLiteral("Folder in the file"), QStringLiteral("Goes into"), QStringLiteral("Rows"),
         QStringLiteral("Already there"), QStringLiteral("To add")});
    lstFolders->verticalHeader()->hide();
    // Rows are the font's height plus 6 pixels.
    lstFolders->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    lstFolders->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The "Goes into" column takes the spare width; the others fit their contents.
    lstFolders->horizontalHeader()->setSectionResizeMode(fcInto, QHeaderView::Stretch);
    lstFolders->setSelectionMode(QAbstractItemView::NoSelection);
    lstFolders->setMinimumSize(560, 200);
    layout->addWidget(lstFolders);
    lblSummary = new QLabel(this);
    layout->addWidget(lblSummary);
    lblNotes = new QLabel(this);
    lblNotes->setWordWrap(true);
    layout->addWidget(lblNotes);

    auto* target = new QGroupBox(QStringLiteral("Where the rows go"), this);
    auto* targetLayout = new QVBoxLayout(target);
    rbNewFolders = new QRadioButton(QStringLiteral("Into &new folders"), target);
    rbSameName =
        new QRadioButton(QStringLiteral("&Merged into the folders of the same name"), target);
    rbCurrentFolder = new QRadioButton(target);
    auto* targets = new QButtonGroup(this);
    for (QRadioButton* button : {rbNewFolders, rbSameName, rbCurrentFolder}) {
        targets->addButton(button);
        targetLayout->addWidget(button);
    }
    layout->addWidget(target);
    chkSkipExisting = new QCheckBox(QStringLiteral("&Skip rows the folder already has"), this);
    layout->addWidget(chkSkipExisting);

    auto* buttons = new QHBoxLayout;
    btnImport = new QPushButton(QStringLiteral("&Import"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnImport->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(btnImport);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // Only the button being turned on replans, so one change of target gives one plan, not two.
    connect(targets, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
        if (on) UpdatePlan();
    });
    connect(chkSkipExisting, &QCheckBox::toggled, this, &TfrmImport::UpdatePlan);
    connect(btnImport, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

int TfrmImport::Preview(const TImportFile& file, const QString& currentFolder, TPlanner planner) {
    // The planner is cleared before the buttons below are set. The toggles they cause then stop at
    // UpdatePlan's early return instead of planning with the previous call's planner. The single
    // plan runs just before exec.
    m_planner = {};
    lblFile->setText(
        QStringLiteral("%1\nRead as %2, %3.")
            .arg(QDir::toNativeSeparators(file.Path), FormatName(file.Format), file.Encoding));
    rbCurrentFolder->setText(
        currentFolder.isEmpty()
            ? QStringLiteral("All into the &current folder")
            : QStringLiteral("All into the &current folder, %1").arg(currentFolder));
    rbCurrentFolder->setEnabled(!currentFolder.isEmpty());
    // A file that names its folders suggests merging by name. Otherwise the rows go into the
    // current folder if there is one, or into new folders if not.
    QRadioButton* suggested = file.NamesFolders         ? rbSameName
                              : currentFolder.isEmpty() ? rbNewFolders
                                                        : rbCurrentFolder;
    suggested->setChecked(true);
    chkSkipExisting->setChecked(true);
    m_planner = std::move(planner);
    UpdatePlan();
    return exec();
}

void TfrmImport::FormActivate() {
    btnImport->setFocus();
}

void TfrmImport::UpdatePlan() {
    // Without a planner nothing is shown or changed; this is the case while Preview is setting the
    // options.
    if (!m_planner) return;
    TImportOptions options;
    // When neither new folders nor the current folder is checked, the target is the folders of the
    // same name.
    options.Target = rbNewFolders->isChecked()      ? TImportTarget::NewFolders
                     : rbCurrentFolder->isChecked() ? TImportTarget::CurrentFolder
                                                    : TImportTarget::SameNameFolders;
    options.SkipExisting = chkSkipExisting->isChecked();
    m_plan = m_planner(options);

    // The row count follows the plan, so a shorter plan drops the extra rows; setItem replaces
    // every cell of the rows kept.
    lstFolders->setRowCount(static_cast<int>(m_plan.Folders.size()));
    int row = 0;
    for (const TPlannedFolder& folder : m_plan.Folders) {
        // FolderId 0 marks a folder the import will create, shown as, for example, "Recipes
        // (new)".
        const QString into =
            folder.FolderId == 0 ? folder.Name + QStringLiteral(" (new)") : folder.Name;
        // One folder that gathers every row (a file without folders, or all into the
        // current folder) has no name of its own in the file.
        lstFolders->setItem(row, fcFile,
                            Cell(folder.FileName.isEmpty() && m_plan.Folders.size() == 1
                                     ? QStringLiteral("(all rows)")
                                     : folder.FileName));
        lstFolders->setItem(row, fcInto, Cell(into));
        lstFolders->setItem(row, fcRows, Cell(QString::number(folder.RowsInFile), true));
        lstFolders->setItem(row, fcExisting, Cell(QString::number(folder.RowsExisting), true));
        // "To add" is the number of rows the plan carries for the folder, which can be fewer than
        // "Rows" when rows already there are skipped.
        lstFolders->setItem(row, fcAdded, Cell(QString::number(folder.Rows.size()), true));
        ++row;
    }
    lblSummary->setText(
        QStringLiteral("%1 row(s) in the file, %2 of them already there: %3 row(s) to add, "
                       "%4 new folder(s).")
            .arg(m_plan.RowsInFile())
            .arg(m_plan.RowsExisting())
            .arg(m_plan.RowsToAdd())
            .arg(m_plan.NewFolders()));
    const QStringList notes = RuleNotes(m_plan);
    lblNotes->setText(notes.join(QLatin1Char('\n')));
    // Without notes the label is hidden, so it takes no room.
    lblNotes->setVisible(!notes.isEmpty());
    // Import is enabled when there is at least one row to add or one new folder to create. When
    // every row is already there and is skipped, and no folder is new, it is disabled.
    btnImport->setEnabled(m_plan.RowsToAdd() > 0 || m_plan.NewFolders() > 0);
}

}  // namespace scrivello
