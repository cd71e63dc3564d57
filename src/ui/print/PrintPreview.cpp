#include "ui/print/PrintPreview.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/SingleInstance.h"
#include "app/UserDialogs.h"
#include "ui/print/ReportPainter.h"

namespace scrivello {
namespace {

// The resolution the report is laid out at; painting scales it to each device.
constexpr int kReportDpi = 1200;
const QString kJobName = QStringLiteral("Report");
const QString kDefaultFindText = QStringLiteral("<FindText>");
// Zoom choices: a factor, or 0 and -1 for fitting the page's width and the whole page.
constexpr double kZoomChoices[] = {0, -1, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
constexpr int kInitialZoomChoice = 6;  // 150 percent
// What an entry of the list of finds holds: its page (from 1) and its line's baseline.
constexpr int kPageRole = Qt::UserRole;
constexpr int kBaselineRole = Qt::UserRole + 1;

QString ZoomText(double factor) {
    if (factor == 0) return QStringLiteral("Page width");
    if (factor < 0) return QStringLiteral("Whole page");
    return QStringLiteral("%1%").arg(qRound(factor * 100));
}

}  // namespace

TfrmPrintPreview::TfrmPrintPreview(const QStringList& rows, TUserDialogs& dialogs, QWidget* parent)
    // A dialog of the main window, with minimise and maximise buttons: the window manager
    // keeps it above the main window, also while that one stays on top of all others.
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_dialogs(dialogs),
      m_report(LayoutReport(rows, TPageSetup{}, ReportFont(), kReportDpi)) {
    setWindowTitle(kApplicationTitle);
    setModal(true);
    m_previewPrinter.setDocName(kJobName);
    SetReportPage(m_previewPrinter, m_report);

    previewPages = new QPrintPreviewWidget(&m_previewPrinter, this);
    connect(previewPages, &QPrintPreviewWidget::paintRequested, this,
            &TfrmPrintPreview::PaintPreview);
    connect(previewPages, &QPrintPreviewWidget::previewChanged, this,
            &TfrmPrintPreview::ShowPageState);

    auto* toolBar = new QToolBar(this);
    BuildToolBar(toolBar);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(BuildSidePanel());
    splitter->addWidget(previewPages);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 800});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(splitter, 1);

    FillOutline();
    previewPages->setZoomMode(QPrintPreviewWidget::CustomZoom);
    previewPages->setZoomFactor(kZoomChoices[kInitialZoomChoice]);
    previewPages->updatePreview();
    ShowPageState();
    resize(1000, 700);
    setWindowState(Qt::WindowMaximized);
}

TfrmPrintPreview::~TfrmPrintPreview() = default;

void TfrmPrintPreview::BuildToolBar(QToolBar* toolBar) {
    actPrint =
        toolBar->addAction(QStringLiteral("&Print..."), this, &TfrmPrintPreview::PrintReport);
    actPrint->setShortcut(QKeySequence::Print);
    actSavePdf = toolBar->addAction(QStringLiteral("Save as P&DF..."), this,
                                    &TfrmPrintPreview::SaveReportAsPdf);
    actSavePdf->setShortcut(QKeySequence::Save);
    toolBar->addSeparator();

    const auto addPageAction = [&](const QString& text, QKeySequence key, auto target) {
        QAction* action = toolBar->addAction(text, this, [this, target] { GotoPage(target()); });
        action->setShortcut(key);
    };
    addPageAction(QStringLiteral("First"), QKeySequence(Qt::CTRL | Qt::Key_Home), [] { return 1; });
    addPageAction(QStringLiteral("Previous"), QKeySequence(Qt::Key_PageUp),
                  [this] { return CurrentPage() - 1; });
    spnPage = new QSpinBox(toolBar);
    spnPage->setRange(1, int(m_report.Pages.size()));
    spnPage->setKeyboardTracking(false);
    connect(spnPage, &QSpinBox::valueChanged, this, &TfrmPrintPreview::GotoPage);
    toolBar->addWidget(spnPage);
    lblPageCount = new QLabel(QStringLiteral(" of %1 ").arg(m_report.Pages.size()), toolBar);
    toolBar->addWidget(lblPageCount);
    addPageAction(QStringLiteral("Next"), QKeySequence(Qt::Key_PageDown),
                  [this] { return CurrentPage() + 1; });
    addPageAction(QStringLiteral("Last"), QKeySequence(Qt::CTRL | Qt::Key_End),
                  [this] { return int(m_report.Pages.size()); });
    toolBar->addSeparator();

    cboZoom = new QComboBox(toolBar);
    for (double factor : kZoomChoices) cboZoom->addItem(ZoomText(factor));
    cboZoom->setCurrentIndex(kInitialZoomChoice);
    connect(cboZoom, &QComboBox::currentIndexChanged, this, &TfrmPrintPreview::ApplyZoomChoice);
    const auto stepZoom = [this](int step) {
        // Steps through the factors only, past the two fitting choices.
        const int index = std::max(cboZoom->currentIndex(), 2) + step;
        cboZoom->setCurrentIndex(std::clamp(index, 2, cboZoom->count() - 1));
    };
    toolBar->addAction(QStringLiteral("Zoom out"), this, [stepZoom] { stepZoom(-1); })
        ->setShortcut(QKeySequence::ZoomOut);
    toolBar->addWidget(cboZoom);
    toolBar->addAction(QStringLiteral("Zoom in"), this, [stepZoom] { stepZoom(1); })
        ->setShortcut(QKeySequence::ZoomIn);
    toolBar->addSeparator();
    toolBar->addAction(QStringLiteral("&Close"), this, &QDialog::reject);
}

QWidget* TfrmPrintPreview::BuildSidePanel() {
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);

    treeOutline = new QTreeWidget(panel);
    treeOutline->setHeaderHidden(true);
    connect(treeOutline, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (item->parent()) GotoPage(item->parent()->indexOfChild(item) + 1);
    });
    layout->addWidget(treeOutline, 1);

    auto* findRow = new QHBoxLayout;
    edtFindText = new QLineEdit(kDefaultFindText, panel);
    connect(edtFindText, &QLineEdit::returnPressed, this, &TfrmPrintPreview::FindText);
    auto* btnFind = new QPushButton(QStringLiteral("Find"), panel);
    btnFind->setAutoDefault(false);
    connect(btnFind, &QPushButton::clicked, this, &TfrmPrintPreview::FindText);
    findRow->addWidget(edtFindText, 1);
    findRow->addWidget(btnFind);
    layout->addLayout(findRow);

    lstFound = new QListWidget(panel);
    connect(lstFound, &QListWidget::itemClicked, this, &TfrmPrintPreview::ShowFound);
    layout->addWidget(lstFound, 1);
    return panel;
}

void TfrmPrintPreview::FillOutline() {
    auto* root = new QTreeWidgetItem(treeOutline, {kJobName});
    for (qsizetype page = 1; page <= m_report.Pages.size(); ++page) {
        new QTreeWidgetItem(root, {QStringLiteral("Page %1").arg(page)});
    }
    root->setExpanded(true);
}

int TfrmPrintPreview::CurrentPage() const {
    return previewPages->currentPage();
}

void TfrmPrintPreview::GotoPage(int page) {
    previewPages->setCurrentPage(std::clamp(page, 1, int(m_report.Pages.size())));
    ShowPageState();
}

void TfrmPrintPreview::ShowPageState() {
    const int page = CurrentPage();
    const QSignalBlocker blockSpin(spnPage);
    spnPage->setValue(page);
    if (QTreeWidgetItem* item = treeOutline->topLevelItem(0)->child(page - 1)) {
        const QSignalBlocker blockTree(treeOutline);
        treeOutline->setCurrentItem(item);
    }
}

void TfrmPrintPreview::ApplyZoomChoice(int index) {
    const double factor = kZoomChoices[index];
    if (factor == 0) {
        previewPages->fitToWidth();
    } else if (factor < 0) {
        previewPages->fitInView();
    } else {
        previewPages->setZoomMode(QPrintPreviewWidget::CustomZoom);
        previewPages->setZoomFactor(factor);
    }
}

void TfrmPrintPreview::FindText() {
    m_highlight = edtFindText->text();
    lstFound->clear();
    if (!m_highlight.isEmpty()) {
        for (qsizetype page = 0; page < m_report.Pages.size(); ++page) {
            for (const TReportBlock& block : m_report.Pages[page].Blocks) {
                for (const TReportLine& line : block.Lines) {
                    if (!line.Text.contains(m_highlight, Qt::CaseInsensitive)) continue;
                    auto* item = new QListWidgetItem(
                        QStringLiteral("Page %1: %2").arg(page + 1).arg(line.Text.trimmed()),
                        lstFound);
                    item->setData(kPageRole, int(page + 1));
                    item->setData(kBaselineRole, line.Baseline.y());
                }
            }
        }
    }
    previewPages->updatePreview();
    if (lstFound->count() > 0) {
        lstFound->setCurrentRow(0);
        ShowFound(lstFound->item(0));
    }
}

void TfrmPrintPreview::ShowFound(const QListWidgetItem* item) {
    GotoPage(item->data(kPageRole).toInt());
    // The page view now shows the page's top; it scrolls on until the line stands in the
    // upper third. Its scene measures pages in the printer's device units.
    auto* view = previewPages->findChild<QGraphicsView*>();
    if (!view) return;
    const qreal sceneUnits = m_previewPrinter.resolution() / qreal(kReportDpi);
    const qreal below = item->data(kBaselineRole).toDouble() * sceneUnits * view->transform().m22();
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(bar->value() + std::max(0, qRound(below) - view->viewport()->height() / 3));
}

void TfrmPrintPreview::PaintPreview(QPrinter* printer) {
    PaintReport(m_report, *printer, TPaintOptions{0, 0, m_highlight});
}

void TfrmPrintPreview::PrintReport() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(kJobName);
    SetReportPage(printer, m_report);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, int(m_report.Pages.size()));
    if (dialog.exec() != QDialog::Accepted) return;
    TPaintOptions pages;
    if (printer.printRange() == QPrinter::PageRange) {
        pages.FromPage = printer.fromPage();
        pages.ToPage = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        pages.FromPage = pages.ToPage = CurrentPage();
    }
    if (!PaintReport(m_report, printer, pages)) {
        m_dialogs.ShowError(QStringLiteral("Unable to print to %1").arg(printer.printerName()));
    }
}

void TfrmPrintPreview::SaveReportAsPdf() {
    QFileDialog dialog(this, QStringLiteral("Save as PDF"),
                       QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                           QStringLiteral("/Report.pdf"),
                       QStringLiteral("PDF files (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    SaveAsPdf(dialog.selectedFiles().constFirst());
}

bool TfrmPrintPreview::SaveAsPdf(const QString& path) {
    bool written = false;
    {
        QPdfWriter writer(path);
        writer.setTitle(kJobName);
        writer.setCreator(kApplicationTitle);
        writer.setResolution(kReportDpi);
        written = PaintReport(m_report, writer);
    }
    if (!written) m_dialogs.ShowError(QStringLiteral("Unable to write to %1").arg(path));
    return written;
}

void ShowPrintPreview(const QStringList& rows, TUserDialogs& dialogs, QWidget* parent) {
    TfrmPrintPreview preview(rows, dialogs, parent);
    preview.exec();
}

}  // namespace scrivello
