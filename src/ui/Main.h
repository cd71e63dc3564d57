#pragma once
// TfrmMain: the main window. It owns the folders table orbCards, the detail rows table
// orbMemos (the detail of orbCards on FOLDER_ID), the binary format orbIO_Control that
// keeps both in their data files, and the data files with the data-changed flag.
// Its creation runs the start-up (FormCreate): configuration, data files, command state
// and text style; a close request runs FormClose, which writes the configuration and asks
// whether to save changed data. Messages and dialogs go through the TUserDialogs it is given.

#include <QMainWindow>

#include "app/Configuration.h"
#include "app/DataFiles.h"
#include "app/MemTableFile.h"
#include "db/DataSource.h"
#include "format/orbMemBinaryStreamFormat.h"
#include "store/orbMemTable.h"

namespace scrivello {

class TUserDialogs;

// What a close request does with the window: caFree closes it (ending the program),
// caNone keeps it open.
enum TCloseAction { caNone, caFree };

class TfrmMain : public QMainWindow {
    Q_OBJECT
  public:
    // Creates the window for the files of programDirectory; the creator runs FormCreate
    // next, once the dialogs know their owner.
    // REQUIRES: programDirectory ends with a path separator.
    TfrmMain(TUserDialogs& dialogs, const QString& programDirectory, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // True when start-up decided that the program must end without opening the window.
    bool MustEnd() const { return m_mustEnd; }

    // True when the configuration file did not exist at start-up.
    bool IsFirstRun() const { return m_firstRun; }

    // The three paths read from the configuration.
    const QString& DataFilePath() const { return m_configuration.dataFile; }
    const QString& DetailFilePath() const { return m_configuration.detailFile; }
    const QString& HelpFilePath() const { return m_configuration.helpFile; }

    // The text style of the detail rows.
    const TTextStyle& TextStyle() const { return m_configuration.textStyle; }

    // The summon shortcut as the configuration names it (empty: none).
    const QString& SummonShortcut() const { return m_configuration.SummonShortcut; }

    // Start-up: clears the flag, reads the configuration, loads or creates the data files,
    // writes the configuration after a first run, then sets commands and text style.
    // An error is shown in the error box and skips the remaining steps.
    void FormCreate();

    // A close request: writes the configuration, then asks whether to save changed data.
    void FormClose(TCloseAction& action);

    // Whether the data changed since the last save.
    bool IsDataChanged() const;

    // The table events: each only sets the data-changed flag. orbCardsAfterInsert and
    // orbCardsAfterEdit serve both tables.
    void orbCardsAfterInsert(DataSet& dataSet);
    void orbCardsAfterEdit(DataSet& dataSet);
    void orbCardsAfterDelete(DataSet& dataSet);
    void orbMemosAfterDelete(DataSet& dataSet);

    // Applies the configuration file to the window, the text style and the paths.
    void ReadConfiguration();

    // Writes the window's place, size and state, the text style and the paths.
    void WriteConfiguration();

    // Loads both data files; false when the program must end.
    bool LoadDataFiles();

    // Posts pending edits, backs up and writes both data files, clears the flag.
    void SaveDataFiles();

    // Enables and disables the commands for the current data.
    void UpdateCommandState();

    // Shows the text style in the style controls and the detail rows.
    void ShowTextStyle();

    // Shows, restores, raises and activates the window (a later start asked for it).
    void BringToFront();

    // The library: folders, the data source that links the detail rows to them, detail
    // rows, and the format of both files. Declared in this order so that the detail
    // table lets go of the data source before the source and its table go.
    TorbMemTable orbCards;
    DataSource dsCards{&orbCards};
    TorbMemTable orbMemos;
    TorbBinaryStreamFormat orbIO_Control;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QString ConfigurationPath() const;

    TUserDialogs& m_dialogs;
    QString m_programDirectory;
    TConfiguration m_configuration;
    bool m_firstRun = false;
    bool m_mustEnd = false;
    TMemTableFile m_cardsFile{orbCards, orbIO_Control};
    TMemTableFile m_memosFile{orbMemos, orbIO_Control};
    TDataFiles m_dataFiles{m_cardsFile, m_memosFile, m_dialogs};
};

}  // namespace scrivello
