// The main window's search of every folder: the "All folders" switch beside the search box
// and the results grid that stands in place of the details grid while results are shown.

#include <QCheckBox>
#include <QLineEdit>
#include <QStackedWidget>

#include "app/AllFoldersSearch.h"
#include "app/models/FoundRowsModel.h"
#include "ui/frmMain.h"
#include "ui/views/DetailsGrid.h"
#include "ui/views/FoundRowsGrid.h"

namespace scrivello {

bool TfrmMain::FoundRowsShown() const {
    return m_rowsArea->currentWidget() == grdFound;
}

void TfrmMain::ShowFoundRows() {
    m_foundModel->SetRows(m_library.FindInAllFolders(edtSearch->text()));
    m_rowsArea->setCurrentWidget(grdFound);
    grdFound->SelectFirstRow();
    UpdateCommandState();
}

void TfrmMain::LeaveFoundRows() {
    if (!FoundRowsShown()) return;
    const bool hadFocus = grdFound->hasFocus();
    m_rowsArea->setCurrentWidget(grdDetails);
    m_foundModel->SetRows({});
    UpdateCommandState();
    if (hadFocus && grdDetails->isEnabled()) grdDetails->setFocus(Qt::OtherFocusReason);
}

void TfrmMain::chkAllFoldersClick() {
    if (!chkAllFolders->isChecked()) RunCommand([this] { LeaveFoundRows(); });
}

void TfrmMain::grdFoundChosen(int row) {
    RunCommand([this, row] {
        const TFoundRow found = m_foundModel->Row(row);
        chkAllFolders->setChecked(false);
        LeaveFoundRows();
        m_library.ChooseFoundRow(found, edtSearch->text());
        UpdateCommandState();
        FocusControl(grdDetails);
    });
}

QStringList TfrmMain::SelectedFoundRowTexts() const {
    QStringList texts;
    for (const int row : grdFound->SelectedRows()) {
        const std::string& text = m_foundModel->Row(row).Text;
        texts.append(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    return texts;
}

}  // namespace scrivello
