// Tells the desktop tests where the main window's controls stand, so that they can click
// them as a user does: builds the main window as the program does (without its files),
// lays it out at the given client size without putting it on the screen, and prints one
// JSON object on standard output: for every named control, its rectangle in the window's
// client area as [x, y, width, height], for each tab of the command bar in turn (the
// controls of a hidden tab under that tab's name), and the details grid's geometry:
//   {"Home": {"btnSave": [4, 30, 52, 70], ...}, "Help": {"btnHelp": [...], ...},
//    "tabs": {"Home": [38, 2, 60, 22], "Help": [...]},
//    "details": {"rows": [0, 180, 400, 300], "row": 21}, "folders": {...}}
// Usage: scrivello_layout_probe <client width> <client height>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTabBar>
#include <QTableView>
#include <cstdio>

#include "ui/UiDialogs.h"
#include "ui/commands/CommandBar.h"
#include "ui/frmMain.h"
#include "ui/views/DetailsGrid.h"
#include "ui/views/FoldersGrid.h"

namespace {

using namespace scrivello;

QJsonArray Rectangle(const QRect& rect) {
    return QJsonArray{rect.x(), rect.y(), rect.width(), rect.height()};
}

// Every visible named control of window with its rectangle in the client area.
QJsonObject VisibleControls(QWidget& window) {
    QJsonObject controls;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (control->objectName().isEmpty() || !control->isVisibleTo(&window)) continue;
        controls.insert(control->objectName(),
                        Rectangle(QRect(control->mapTo(&window, QPoint(0, 0)), control->size())));
    }
    return controls;
}

// A grid's rows area in the client area and its row height (rows of the window's default
// text style); the first row stands at the top of the rows area.
QJsonObject GridGeometry(QWidget& window, const QTableView& grid) {
    const QWidget* rows = grid.viewport();
    return QJsonObject{{QStringLiteral("rows"),
                        Rectangle(QRect(rows->mapTo(&window, QPoint(0, 0)), rows->size()))},
                       {QStringLiteral("row"), grid.verticalHeader()->defaultSectionSize()}};
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: scrivello_layout_probe <client width> <client height>\n");
        return 2;
    }
    TUiDialogs dialogs;
    TfrmMain window(dialogs, QDir::tempPath() + QLatin1Char('/'));
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(arguments.at(1).toInt(), arguments.at(2).toInt());
    window.show();
    QApplication::processEvents();

    QJsonObject layout;
    QJsonObject tabs;
    QTabBar* tabBar = window.dxRibbon1->Tabs();
    for (int tab = 0; tab < tabBar->count(); ++tab) {
        tabBar->setCurrentIndex(tab);
        QApplication::processEvents();
        const QRect tabRect = tabBar->tabRect(tab);
        tabs.insert(tabBar->tabText(tab),
                    Rectangle(QRect(tabBar->mapTo(&window, tabRect.topLeft()), tabRect.size())));
        layout.insert(tabBar->tabText(tab), VisibleControls(window));
    }
    tabBar->setCurrentIndex(0);
    layout.insert(QStringLiteral("tabs"), tabs);
    layout.insert(QStringLiteral("details"), GridGeometry(window, *window.grdDetails));
    layout.insert(QStringLiteral("folders"), GridGeometry(window, *window.gridNames));
    const QByteArray json = QJsonDocument(layout).toJson(QJsonDocument::Compact);
    std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}
