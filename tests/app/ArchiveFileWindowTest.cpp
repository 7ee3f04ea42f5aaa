// The archive as a file of its own in the window: the page's "Archivdatei" menu, the reminder of
// a backup that is due, and another archive file opened only for looking.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "ArchiveTestSupport.h"
#include "WindowFixture.h"
#include "app/ArchiveFileActions.h"
#include "app/ArchivePage.h"
#include "app/ArchiveViewer.h"
#include "app/StatusLine.h"
#include "archive/ArchiveBackup.h"
#include "archive/SqliteArchive.h"

namespace kv4100 {
namespace {

using test::CastrationRun;
using test::WorkshopReadOut;

const QDate FirstDay(2024, 3, 1);

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The tool's window on an archive of machine 41007 of Hof Lindenau and machine 5, with settings
// of its own.
class ArchiveFileWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        {
            SqliteArchive store(archive_);
            ASSERT_TRUE(store.Open().ok);
            store.MergeCastrations("41007", CastrationRun(1, 60, FirstDay, 20, 3),
                                   WorkshopReadOut());
            store.MergeCastrations("5", CastrationRun(1, 10, FirstDay, 10), WorkshopReadOut());
            store.SetFarm("41007", "Hof Lindenau");
        }
        window_ =
            MakeStoppedWindow([this] { return std::unique_ptr<TPCANBasic>(new ScriptedAdapter); },
                              clock_, dialogs_, QLocale(QLocale::German), {}, opened_,
                              [this] { return std::make_unique<SqliteArchive>(archive_); },
                              [this] {
                                  return std::make_unique<QSettings>(dir_.filePath("kv4100.conf"),
                                                                     QSettings::IniFormat);
                              });
        actions_ = window_->ArchiveFiles();
        ASSERT_NE(actions_, nullptr);
    }

    // Runs the event loop until the backup, export or import under way has ended.
    void WaitForTheWork() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !actions_->Busy(); }, 60000));
        QCoreApplication::processEvents();
    }
    QString Status() { return window_->Form().stBar->Status(); }
    QString Log() { return window_->Form().memLog->toPlainText(); }
    // The page's menu entry, as a click on it.
    void Choose(const QString& entry) {
        QPushButton* button = window_->Archive()->ArchiveFileButton();
        ASSERT_NE(button, nullptr);
        for (QAction* action : button->menu()->actions()) {
            if (action->text() == entry) {
                action->trigger();
                return;
            }
        }
        FAIL() << "no entry " << entry.toStdString();
    }

    QTemporaryDir dir_;
    QString archive_ = dir_.filePath("archive.sqlite");
    FakeClock clock_{QDateTime(QDate(2026, 12, 16), QTime(9, 0))};
    ScriptedDialogs dialogs_;
    QStringList opened_;
    std::unique_ptr<TfrmMain> window_;
    ArchiveFileActions* actions_ = nullptr;
};

// A farmer without a server is told once a day that the archive was never backed up, with the
// button beside it; a backup silences it until 30 days have passed again.
TEST_F(ArchiveFileWindow, TheStatusLineAsksForADueBackupOnceADayWithTheButtonToDoIt) {
    QPushButton& button = actions_->BackupButton();
    actions_->RemindOfBackup();
    EXPECT_TRUE(Status().startsWith("Das Archiv ist noch nie gesichert worden"))
        << Status().toStdString();
    EXPECT_FALSE(button.isHidden());
    actions_->RemindOfBackup();  // the same day: once is enough
    EXPECT_EQ(Log().count("noch nie gesichert"), 1);
    clock_.Advance(std::chrono::hours(24));
    actions_->RemindOfBackup();
    EXPECT_EQ(Log().count("noch nie gesichert"), 2);

    const QString backup = dir_.filePath("stick/Archivsicherung.sqlite");
    QDir().mkpath(dir_.filePath("stick"));
    dialogs_.files.push_back(backup);
    button.click();
    WaitForTheWork();
    EXPECT_EQ(dialogs_.suggestedNames.back(), "Archivsicherung_2026-12-17.sqlite");
    EXPECT_TRUE(Status().startsWith("Archiv gesichert in " + QDir::toNativeSeparators(backup)))
        << Status().toStdString();
    EXPECT_TRUE(button.isHidden());
    EXPECT_TRUE(QFileInfo::exists(backup));

    clock_.Advance(std::chrono::hours(24 * 30));
    actions_->RemindOfBackup();
    EXPECT_TRUE(button.isHidden());
    clock_.Advance(std::chrono::hours(24));
    actions_->RemindOfBackup();
    EXPECT_TRUE(
        Status().startsWith("Das Archiv ist seit 31 Tagen nicht gesichert worden "
                            "(zuletzt am 17.12.26)."))
        << Status().toStdString();
    EXPECT_FALSE(button.isHidden());
    // The next backup is offered where the last one went.
    dialogs_.files.push_back(QString());
    Choose("Archiv sichern …");
    EXPECT_EQ(dialogs_.suggestedNames.back(),
              dir_.filePath("stick/Archivsicherung_2027-01-17.sqlite"));
}

// The page's choice (the farm typed in, the period shown) goes into the farm's file; another
// archive file taken in shows on the page at once.
TEST_F(ArchiveFileWindow, ExportAndImportFromThePage) {
    ArchivePage& page = *window_->Archive();
    ASSERT_TRUE(WaitForRead(page));
    ASSERT_TRUE(page.ChooseMachine("41007"));
    page.SetPeriod(FirstDay, FirstDay.addDays(10));
    ASSERT_TRUE(WaitForRead(page));
    const QString farmFile = dir_.filePath("lindenau.sqlite");
    dialogs_.files.push_back(farmFile);
    Choose("Für den Betrieb exportieren …");
    WaitForTheWork();
    EXPECT_EQ(dialogs_.suggestedNames.back(), "Archiv_HofLindenau_2024-03-01_2024-03-11.sqlite");
    EXPECT_TRUE(Status().startsWith("Exportiert nach")) << Status().toStdString();
    {
        SqliteArchive exported(farmFile, SqliteArchive::DefaultBusyTimeout,
                               SqliteArchive::Use::LookOnly);
        ASSERT_TRUE(exported.Open().ok);
        ASSERT_EQ(exported.Machines().size(), 1u);
        EXPECT_EQ(exported.Machines()[0].serial, "41007");
    }

    const QString colleague = dir_.filePath("colleague.sqlite");
    {
        SqliteArchive other(colleague);
        ASSERT_TRUE(other.Open().ok);
        other.MergeCastrations("77", CastrationRun(1, 5, FirstDay, 5), WorkshopReadOut());
    }
    dialogs_.files.push_back(colleague);
    Choose("Archiv übernehmen …");
    WaitForTheWork();
    EXPECT_TRUE(Status().startsWith("Aus " + QDir::toNativeSeparators(colleague) + " übernommen"))
        << Status().toStdString();
    ASSERT_TRUE(WaitForRead(page));
    EXPECT_EQ(page.Machines().count(), 3);
    EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join('\n').toStdString();

    // A file that is no archive is refused with the reason.
    QFile text(dir_.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no archive");
    text.close();
    dialogs_.files.push_back(dir_.filePath("notes.txt"));
    Choose("Archiv übernehmen …");
    WaitForTheWork();
    ASSERT_EQ(dialogs_.errors.size(), 1);
    EXPECT_TRUE(dialogs_.errors[0].endsWith("ist kein Archiv dieses Programms."))
        << dialogs_.errors[0].toStdString();
}

// Another archive file opened for looking: its own window names it, the page shows it, and
// nothing of it changes: no note, no farm, no handover with a printed report.
TEST_F(ArchiveFileWindow, AnotherArchiveFileIsOnlyLookedAt) {
    const QString backup = dir_.filePath("backup.sqlite");
    ASSERT_TRUE(BackupArchive(archive_, backup, SqliteArchive::DefaultBusyTimeout).ok);
    const QByteArray before = Bytes(backup);
    dialogs_.files.push_back(backup);
    Choose("Archiv öffnen …");
    QList<ArchiveViewer*> viewers = window_->findChildren<ArchiveViewer*>();
    ASSERT_EQ(viewers.size(), 1);
    ArchiveViewer& viewer = *viewers[0];
    EXPECT_EQ(viewer.windowTitle(),
              "Archiv " + QDir::toNativeSeparators(backup) + " – nur zum Ansehen – Kestrivon4100");
    EXPECT_TRUE(viewer.Note().text().contains("nur zum Ansehen"))
        << viewer.Note().text().toStdString();
    EXPECT_EQ(Status(), "Archiv " + QDir::toNativeSeparators(backup) +
                            " in einem eigenen Fenster geöffnet, nur zum Ansehen.");

    ArchivePage& page = viewer.Page();
    EXPECT_EQ(page.ArchiveFileButton(), nullptr);
    ASSERT_TRUE(WaitForRead(page));
    ASSERT_EQ(page.Machines().count(), 2);
    ASSERT_TRUE(page.ChooseMachine("41007"));
    page.SetPeriod(FirstDay, FirstDay.addDays(2));
    ASSERT_TRUE(WaitForRead(page));
    ASSERT_FALSE(page.Days().empty());
    EXPECT_FALSE(page.SetNote(0, "Ferkel 12 nachbeatmet"));
    EXPECT_EQ(page.Table().editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(page.FarmEdit().isReadOnly());
    page.SetFarm("Hof Eichengrund");
    const QString pdf = dir_.filePath("nachweis.pdf");
    dialogs_.files.push_back(pdf);
    page.ReportButton().click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened_.isEmpty(); }, 10000));
    EXPECT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(opened_, QStringList{pdf});
    viewer.close();
    QCoreApplication::processEvents();
    EXPECT_EQ(Bytes(backup), before);
    SqliteArchive looked(backup, SqliteArchive::DefaultBusyTimeout, SqliteArchive::Use::LookOnly);
    ASSERT_TRUE(looked.Open().ok);
    EXPECT_EQ(looked.Farm("41007"), "Hof Lindenau");
    EXPECT_FALSE(looked.LastHandover("41007", "Hof Lindenau"));
}

}  // namespace
}  // namespace kv4100
