#pragma once
// TfrmPrintPreview: the modal print preview of a folder's report. It lays out the rows once
// and owns that layout and the printer its page view paints on. Beside the pages it shows
// an outline listing the pages and a text search over the report; its tool bar moves
// between pages, zooms, prints through the printer dialog and saves the report as a PDF
// file. Errors of printing or saving go to the TUserDialogs it is given.

#include <QDialog>
#include <QPrinter>

#include "ui/print/ReportLayout.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPrintPreviewWidget;
class QSpinBox;
class QToolBar;
class QTreeWidget;

namespace scrivello {

class TUserDialogs;

class TfrmPrintPreview : public QDialog {
    Q_OBJECT
  public:
    // The preview of rows, laid out once; opened maximised at 150 percent by exec().
    TfrmPrintPreview(const QStringList& rows, TUserDialogs& dialogs, QWidget* parent = nullptr);
    ~TfrmPrintPreview() override;

    // The report as laid out for the preview.
    const TReportLayout& Report() const { return m_report; }

    // The page shown, counted from 1.
    int CurrentPage() const;

    // Shows page (counted from 1; out-of-range pages are clamped).
    void GotoPage(int page);

    // Lists every line of the report containing the search box's text (without regard to
    // case), marks it on the pages and shows the first line found; an empty text clears the
    // list and the marks.
    void FindText();

    // Shows the page of an entry of lstFound, scrolled to its line.
    void ShowFound(const QListWidgetItem* item);

    // The printer dialog, then the report on the chosen printer as the job "Report".
    void PrintReport();

    // Asks for a file name, then SaveAsPdf.
    void SaveReportAsPdf();

    // Writes the report to the PDF file path; shows the error box and returns false when
    // the file cannot be written.
    bool SaveAsPdf(const QString& path);

    QPrintPreviewWidget* previewPages;
    QTreeWidget* treeOutline;  // "Report" with one entry per page
    QLineEdit* edtFindText;
    QListWidget* lstFound;  // one entry per line found; its data is the page, from 1
    QSpinBox* spnPage;
    QLabel* lblPageCount;
    QComboBox* cboZoom;
    QAction* actPrint;
    QAction* actSavePdf;

  private:
    void BuildToolBar(QToolBar* toolBar);
    QWidget* BuildSidePanel();
    void FillOutline();
    void ShowPageState();
    void ApplyZoomChoice(int index);
    void PaintPreview(QPrinter* printer);

    TUserDialogs& m_dialogs;
    TReportLayout m_report;
    QPrinter m_previewPrinter{QPrinter::HighResolution};
    QString m_highlight;
};

// Shows the report of rows in the modal preview until the user closes it.
void ShowPrintPreview(const QStringList& rows, TUserDialogs& dialogs, QWidget* parent);

}  // namespace scrivello
