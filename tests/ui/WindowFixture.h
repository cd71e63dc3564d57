#pragma once
// The main window on a fresh library in a temporary folder, shown and active, for the window
// tests; with the ways they fill the library, read what the user sees and press keys and
// click rows as the user would. TDialogs answers the window's questions: the scripted
// answerer, or the program's own dialogs (made after the window, as the program does).

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <type_traits>

#include "app/AppTestSupport.h"
#include "app/models/DetailsModel.h"
#include "ui/LibraryFill.h"
#include "ui/UiDialogs.h"
#include "ui/frmMain.h"
#include "ui/views/DetailsGrid.h"

namespace scrivello {

template <typename TDialogs = TScriptedDialogs>
class TWindowTest : public ::testing::Test {
  public:
    void SetUp() override {
        m_window = std::make_unique<TfrmMain>(m_dialogs, m_dir.path() + "/");
        if constexpr (std::is_same_v<TDialogs, TUiDialogs>) m_dialogs.SetOwner(m_window.get());
        m_window->FormCreate();
        if constexpr (std::is_same_v<TDialogs, TUiDialogs>) m_dialogs.CreateDialogs();
        m_window->show();
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }

    TfrmMain& Window() { return *m_window; }
    TDetailsGrid& Details() { return *m_window->grdDetails; }
    TDetailsModel& DetailsModel() { return Details().Model(); }
    TLibrary& Library() { return m_window->Library(); }

    // Folders with rows, as the user would have made them; the last folder is current.
    void Fill(const QList<QPair<const char*, QStringList>>& folders) {
        for (const auto& [name, rows] : folders) {
            AddFolder(Library(), name);
            AddRows(Library(), rows);
        }
        Window().UpdateCommandState();
    }

    // The texts of the details grid's rows, top to bottom, without the new-item row.
    QStringList ShownRows() {
        QStringList texts;
        for (int row = DetailsModel().FirstRecordRow(); row < DetailsModel().rowCount(); ++row) {
            texts.append(DetailsModel().RowText(row));
        }
        return texts;
    }

    QString CurrentFolderName() {
        return QString::fromStdString(Window().orbCards.FieldByName("NAME").AsString());
    }

    // A key as the user types it into target.
    void Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(target, key, modifiers);
    }

    // A key as the user types it into the widget that has the keyboard focus.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
    }

    void ClickRow(QAbstractItemView& view, int row,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QRect cell = view.visualRect(view.model()->index(row, 0));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, cell.center());
    }

  protected:
    QTemporaryDir m_dir;
    TDialogs m_dialogs;
    std::unique_ptr<TfrmMain> m_window;
};

}  // namespace scrivello
