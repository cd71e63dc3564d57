/*
 * Choose refills and resets the dialog for each use and runs it modally. Once it returns, the
 * caller reads Scope and ChosenFolders, which read the radio buttons and tick boxes as they were
 * left. UpdateExportButton runs after every change of scope or tick, keeping Export disabled while
 * "chosen folders" is picked with none ticked.
 */
#include "ui/dialogs/dlgExport.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/UserDialogs.h"

namespace scrivello {

TfrmExport::TfrmExport(QWidget* owner) : TFixedDialog(owner, QStringLiteral("Export")) {
    auto* layout = new QVBoxLayout(this);
    rbWholeLibrary = new QRadioButton(QStringLiteral("The &whole library"), this);
    // Its caption names the current folder, so Choose sets it each time.
    rbCurrentFolder = new QRadioButton(this);
    rbChosenFolders = new QRadioButton(QStringLiteral("The c&hosen folders:"), this);
    lstFolders = new QListWidget(this);
    lstFolders->setObjectName(QStringLiteral("lstFolders"));
    lstFolders->setMinimumSize(300, 180);
    // The group makes the three choices exclusive. buttonToggled fires for the button turned off
    // and for the one turned on.
    auto* scopes = new QButtonGroup(this);
    for (QRadioButton* button : {rbWholeLibrary, rbCurrentFolder, rbChosenFolders}) {
        scopes->addButton(button);
        layout->addWidget(button);
    }
    layout->addWidget(lstFolders);
    auto* buttons = new QHBoxLayout;
    btnExport = new QPushButton(QStringLiteral("&Export..."), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnExport->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(btnExport);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(scopes, &QButtonGroup::buttonToggled, this, &TfrmExport::UpdateExportButton);
    // Ticking a folder chooses the chosen folders.
    connect(lstFolders, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // Unticking never changes the choice; if it leaves no folder ticked, Export is disabled.
        if (item->checkState() == Qt::Checked) rbChosenFolders->setChecked(true);
        UpdateExportButton();
    });
    connect(btnExport, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

int TfrmExport::Choose(const QStringList& folders, const QString& currentFolder) {
    // Cleared first, so a dialog shown again keeps none of last time's folders or ticks.
    lstFolders->clear();
    for (const QString& name : folders) {
        auto* item = new QListWidgetItem(name, lstFolders);
        // Checkable but not selectable. Each item is already in the list when its state is set, so
        // itemChanged runs, but Unchecked leaves the choice alone.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // For example, "Notes" gives "The &current folder, Notes". Empty means there is no current
    // folder, so that choice is disabled below.
    rbCurrentFolder->setText(currentFolder.isEmpty()
                                 ? QStringLiteral("The &current folder")
                                 : QStringLiteral("The &current folder, %1").arg(currentFolder));
    rbCurrentFolder->setEnabled(!currentFolder.isEmpty());
    // Each use starts from the whole library, whatever was chosen last time.
    rbWholeLibrary->setChecked(true);
    UpdateExportButton();
    // Returns exec's answer: mrOk from Export..., mrCancel from Cancel or Escape.
    return exec();
}

TExportScope TfrmExport::Scope() const {
    // Falls back to the whole library if neither of the other two is checked.
    if (rbCurrentFolder->isChecked()) return TExportScope::CurrentFolder;
    if (rbChosenFolders->isChecked()) return TExportScope::ChosenFolders;
    return TExportScope::WholeLibrary;
}

QStringList TfrmExport::ChosenFolders() const {
    QStringList chosen;
    for (int row = 0; row < lstFolders->count(); ++row) {
        if (lstFolders->item(row)->checkState() == Qt::Checked) {
            chosen.append(lstFolders->item(row)->text());
        }
    }
    return chosen;
}

void TfrmExport::FormActivate() {
    btnExport->setFocus();
}

void TfrmExport::UpdateExportButton() {
    // Only "chosen folders" with nothing ticked disables Export; any other choice enables it.
    btnExport->setEnabled(Scope() != TExportScope::ChosenFolders || !ChosenFolders().isEmpty());
}

}  // namespace scrivello
