// The window on a laptop's screen of 1024 x 768, used as a technician uses it: long messages in
// the status line, dates typed into the archive page, the farm beside a chosen period, the
// machine the page opens on, what saving and printing say, and the server dialog's text.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "ArchiveTestSupport.h"
#include "SimWindowFixture.h"
#include "app/ArchivePage.h"
#include "app/DateField.h"
#include "app/ServerSettingsDialog.h"
#include "app/StatusLine.h"
#include "archive/SqliteArchive.h"

namespace kv4100 {
namespace {

using namespace std::chrono_literals;
using test::CastrationRun;
using test::WorkshopReadOut;

const QString Quiet = QStringLiteral("seed=5,fullspeed,activity=0,castrations=40");

// The screen the test program was started on; the tests are about a laptop's.
bool OnTheLaptopScreen() {
    return QGuiApplication::primaryScreen()->geometry().size() == QSize(1024, 768);
}
#define REQUIRE_LAPTOP_SCREEN()                                                           \
    if (!OnTheLaptopScreen()) {                                                           \
        GTEST_SKIP() << "the offscreen platform did not take the screen of 1024 x 768 "   \
                        "(screen-1024x768.json); the window is looked at on that screen"; \
    }

// An archive with machine 100, read out long ago, and the simulated machine's 41007.
QString ArchiveWithTwoMachines(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
    SqliteArchive store(path);
    EXPECT_TRUE(store.Open().ok);
    store.MergeCastrations("100", CastrationRun(1, 60, QDate(2021, 5, 3), 20), WorkshopReadOut());
    store.MergeCastrations("41007", CastrationRun(1, 200, QDate(2023, 1, 2), 2), WorkshopReadOut());
    return path;
}

void ShowOn(SimWindowFixture& fx, QWidget* page) {
    fx.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fx.window.get()));
    fx.F().pgMain->setCurrentWidget(page);
    QApplication::processEvents();
}

// The window shown with the archive page in front, on machine 41007.
struct ArchivePageShown {
    ArchivePageShown()
        : fx(Quiet, {QStringLiteral("service")}, QLocale(QLocale::German), {},
             ArchiveWithTwoMachines(dir)),
          page(*fx.window->Archive()) {
        ShowOn(fx, &page);
        EXPECT_TRUE(WaitForRead(page));
        EXPECT_TRUE(page.ChooseMachine(QStringLiteral("41007")));
        EXPECT_TRUE(WaitForRead(page));
    }

    QTemporaryDir dir;
    SimWindowFixture fx;
    ArchivePage& page;
};

// A long message in the status line or in the server's line never widens the window, which a
// user would then see grow off the screen and find saved so: it is cut with "…", whole in the
// tooltip and on the Log page.
TEST(SmallScreen, LongStatusMessagesNeverWidenTheWindow) {
    REQUIRE_LAPTOP_SCREEN();
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("kv4100.conf"));
    const QString unknownHost = QStringLiteral(
        "Archiv-Server nicht erreichbar: 264 Auslesungen warten (den Rechner "
        "archiv.tierarztpraxis-am-lindenweg.example gibt es im Netz nicht)");
    const QString diskFull = QStringLiteral(
        "Das Archiv /home/bernd/.local/share/kv4100/kv4100-archive.sqlite kann nicht geschrieben "
        "werden: Auf dem Datenträger ist kein Platz mehr. Die Aufzeichnungen sind nicht "
        "archiviert; der nächste Download versucht es erneut.");
    QSize opened;
    {
        SimWindowFixture fx(Quiet, {QStringLiteral("service")}, QLocale(QLocale::German), {},
                            ArchiveWithTwoMachines(dir), settings);
        TfrmMain& w = *fx.window;
        ShowOn(fx, fx.F().tabStatus);
        opened = w.size();
        const QRect screen = w.screen()->availableGeometry();
        ASSERT_TRUE(screen.contains(w.frameGeometry()));

        auto* server = w.findChild<QLabel*>(QStringLiteral("lbArchivServer"));
        ASSERT_NE(server, nullptr);
        server->setText(unknownHost);
        w.ShowStatus(diskFull);
        QApplication::processEvents();
        EXPECT_EQ(w.size(), opened);
        EXPECT_LE(w.minimumSizeHint().width(), screen.width());
        EXPECT_TRUE(screen.contains(w.frameGeometry()));
        // The clock button and the server's button stay in the window.
        for (QWidget* kept : std::initializer_list<QWidget*>{
                 fx.F().spSetZeit, w.findChild<QPushButton*>(QStringLiteral("spArchivServer"))}) {
            const QRect inWindow(kept->mapTo(&w, QPoint(0, 0)), kept->size());
            EXPECT_TRUE(w.rect().contains(inWindow)) << kept->objectName().toStdString();
        }
        EXPECT_EQ(server->text(), unknownHost);
        EXPECT_EQ(server->toolTip(), unknownHost);
        EXPECT_EQ(fx.F().stBar->currentMessage(), diskFull);
        EXPECT_TRUE(fx.F().stBar->Elided());
        EXPECT_EQ(fx.F().stBar->toolTip(), diskFull);
        EXPECT_TRUE(fx.F().memLog->toPlainText().contains(diskFull));
        w.close();
    }
    EXPECT_EQ(QSettings(settings, QSettings::IniFormat).value("window/size").toSize(), opened);
}

// What the user typed into "von" or "bis" is the date the page shows, in the short format, with a
// four-digit year, or with single digits; a text that is no date is refused with a sentence in
// the status line, and the period stays.
TEST(SmallScreen, TypedDatesLandAsTypedOrAreRefusedVisibly) {
    REQUIRE_LAPTOP_SCREEN();
    ArchivePageShown shown;
    SimWindowFixture& fx = shown.fx;
    ArchivePage& page = shown.page;
    const auto type = [](DateField& field, const QString& text) {
        field.setFocus();
        QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&field, text);
        QTest::keyClick(&field, Qt::Key_Return);
    };
    // "bis" reaches today at the latest (the fixture's clock).
    const QDate today = fx.clock.LocalNow().date();
    type(page.ToEdit(), today.toString(QStringLiteral("dd.MM.yy")));
    EXPECT_EQ(page.To(), today);
    const struct {
        const char* typed;
        QDate date;
    } dates[] = {
        {"01.01.20", QDate(2020, 1, 1)},    {"05.06.23", QDate(2023, 6, 5)},
        {"18.06.2023", QDate(2023, 6, 18)}, {"5.6.23", QDate(2023, 6, 5)},
        {"2024-02-29", QDate(2024, 2, 29)}, {"05.03.23", QDate(2023, 3, 5)},
    };
    for (const auto& d : dates) {
        type(page.FromEdit(), QString::fromUtf8(d.typed));
        EXPECT_EQ(page.From(), d.date) << d.typed;
        EXPECT_EQ(page.FromEdit().text(), d.date.toString(QStringLiteral("dd.MM.yy")));
    }
    // The period is read once typing pauses: the machine's days from 5 March 2023.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !page.Days().empty() && page.Days().front().date == QDate(2023, 3, 5); },
        3000));

    fx.F().memLog->clear();
    type(page.FromEdit(), QStringLiteral("32.13.20"));
    EXPECT_EQ(page.From(), QDate(2023, 3, 5));
    EXPECT_EQ(page.FromEdit().text(), QStringLiteral("05.03.23"));
    const QString refused =
        QStringLiteral(
            "„32.13.20“ ist kein Datum von 01.01.00 bis %1 (wie 05.03.23 oder 05.03.2023); es "
            "bleibt 05.03.23.")
            .arg(today.toString(QStringLiteral("dd.MM.yy")));
    EXPECT_EQ(fx.F().stBar->currentMessage(), refused);
    EXPECT_TRUE(fx.F().memLog->toPlainText().contains(refused));
}

// The farm's name sets the default period of a machine only while the user has not chosen one:
// a period typed stays when the farm is typed after it.
TEST(SmallScreen, TypingTheFarmKeepsAChosenPeriod) {
    REQUIRE_LAPTOP_SCREEN();
    ArchivePageShown shown;
    SimWindowFixture& fx = shown.fx;
    ArchivePage& page = shown.page;
    const auto typeFarm = [&](const QString& farm) {
        page.FarmEdit().setFocus();
        page.FarmEdit().selectAll();
        QTest::keyClicks(&page.FarmEdit(), farm);
        QTest::keyClick(&page.FarmEdit(), Qt::Key_Return);
    };
    // No period chosen: the farm's gives it, all the machine's days before a first handover.
    typeFarm(QStringLiteral("Hof Lindenau"));
    ASSERT_TRUE(WaitForRead(page));
    EXPECT_EQ(page.From(), QDate(2023, 1, 2));

    page.FromEdit().setFocus();
    QTest::keyClick(&page.FromEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&page.FromEdit(), QStringLiteral("18.02.23"));
    QTest::keyClick(&page.FromEdit(), Qt::Key_Tab);
    ASSERT_EQ(page.From(), QDate(2023, 2, 18));
    const QDate to = page.To();
    typeFarm(QStringLiteral("Hof Sonnenwiese"));
    EXPECT_EQ(page.From(), QDate(2023, 2, 18));
    EXPECT_EQ(page.To(), to);
    EXPECT_EQ(fx.window->Archive()->FarmEdit().text(), QStringLiteral("Hof Sonnenwiese"));
}

// The archive page opens on the machine just read out, not on the first of the list; a machine
// the user chose there stays when the page is left and opened again.
TEST(SmallScreen, ArchivePageOpensOnTheMachineJustReadOut) {
    REQUIRE_LAPTOP_SCREEN();
    QTemporaryDir dir;
    SimWindowFixture fx(Quiet, {QStringLiteral("service")}, QLocale(QLocale::German), {},
                        ArchiveWithTwoMachines(dir));
    ArchivePage& page = *fx.window->Archive();
    ShowOn(fx, fx.F().tabAufzK);
    ASSERT_TRUE(WaitForRead(page));
    EXPECT_EQ(page.Serial(), QStringLiteral("100")) << "the first of the list before a read-out";
    fx.Connect();
    fx.Run(1500ms);
    fx.F().spAufzKLoad->click();
    ASSERT_TRUE(fx.RunUntil(
        [&] { return fx.F().lstAufzK->count() > 0 && !fx.window->Castrations().Active(); }, 60s));
    fx.Run(1s);
    fx.F().pgMain->setCurrentWidget(&page);
    EXPECT_EQ(page.Serial(), QStringLiteral("41007"));

    ASSERT_TRUE(page.ChooseMachine(QStringLiteral("100")));
    fx.F().pgMain->setCurrentWidget(fx.F().tabStatus);
    fx.F().pgMain->setCurrentWidget(&page);
    EXPECT_EQ(page.Serial(), QStringLiteral("100"));
}

// Every file the window writes is named in the status line with its whole path, and the name
// stays there when the pointer then passes over the controls. The printed parameters go to the
// current folder as ever, or to the documents folder when the current folder is the program's.
TEST(SmallScreen, SavedAndPrintedFilesAreNamedAndStayNamed) {
    REQUIRE_LAPTOP_SCREEN();
    QTemporaryDir dir;
    FakeClock clock(QDateTime(QDate(2024, 4, 15), QTime(9, 5, 7)));
    ScriptedDialogs dialogs;
    QStringList opened;
    const QString documents = dir.filePath(QStringLiteral("Dokumente"));
    const auto window = MakeStoppedWindow(
        [] { return std::make_unique<ScriptedAdapter>(); }, clock, dialogs,
        QLocale(QLocale::German), {QStringLiteral("service")}, opened,
        [&] { return std::make_unique<SqliteArchive>(dir.filePath(QStringLiteral("a.sqlite"))); },
        {}, [&] { return documents; });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    Ui::TfrmMain& f = window->Form();
    const QString previous = QDir::currentPath();
    const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });

    const QString work = dir.filePath(QStringLiteral("arbeit"));
    ASSERT_TRUE(QDir().mkpath(work) && QDir::setCurrent(work));
    f.spParPrint->setEnabled(true);  // as a read-all that got no answer leaves it
    f.spParPrint->click();
    const QString name = QStringLiteral("Print_240415_09057.htm");
    EXPECT_TRUE(QFileInfo::exists(QDir(work).filePath(name)));
    EXPECT_EQ(
        f.stBar->currentMessage(),
        QStringLiteral("Gespeichert: ") +
            QDir::toNativeSeparators(QFileInfo(QDir(work).filePath(name)).absoluteFilePath()));
    // The pointer over a button with a hint and away again: the file's name comes back.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(f.spParLese, &enter);
    EXPECT_EQ(f.stBar->currentMessage(), QStringLiteral("Lese Parameter aus Kestrivon4100"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(f.spParLese, &leave);
    EXPECT_TRUE(f.stBar->currentMessage().startsWith(QStringLiteral("Gespeichert: ")));

    // Started from a menu that runs it in its own folder: the documents folder.
    ASSERT_TRUE(QDir::setCurrent(QCoreApplication::applicationDirPath()));
    clock.SetLocal(QDateTime(QDate(2024, 4, 15), QTime(9, 5, 8)));
    f.spParPrint->click();
    const QString inDocuments = QDir(documents).filePath(QStringLiteral("Print_240415_09058.htm"));
    EXPECT_TRUE(QFileInfo::exists(inDocuments));
    EXPECT_FALSE(QFileInfo::exists(
        QDir(QCoreApplication::applicationDirPath()).filePath("Print_240415_09058.htm")));
    EXPECT_EQ(f.stBar->currentMessage(),
              QStringLiteral("Gespeichert: ") + QDir::toNativeSeparators(inDocuments));
    EXPECT_EQ(opened.last(), inDocuments);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
}

// The server dialog's reason for refusing an address stands below the hint, whole: the dialog
// grows to hold it and stays on the screen.
TEST(SmallScreen, ServerDialogShowsItsReasonWhole) {
    REQUIRE_LAPTOP_SCREEN();
    ServerSettingsDialog dialog(QString(), false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* address = dialog.findChild<QLineEdit*>();
    auto* hint = dialog.findChild<QLabel*>(QStringLiteral("lbServerHinweis"));
    auto* problem = dialog.findChild<QLabel*>(QStringLiteral("lbServerProblem"));
    ASSERT_TRUE(address && hint && problem);
    const QSize before = dialog.size();
    for (const char* typed : {"postgresql://anna:geheim@archiv.praxis/kv4100",
                              "postgresql://archiv.praxis/kv4100?sslmode=verify-full&foo=1"}) {
        address->setText(QString::fromUtf8(typed));
        QApplication::processEvents();
        ASSERT_TRUE(problem->isVisible()) << typed;
        EXPECT_FALSE(problem->geometry().intersects(hint->geometry())) << typed;
        EXPECT_GE(problem->height(), problem->heightForWidth(problem->width())) << typed;
        EXPECT_GE(problem->y(), hint->geometry().bottom()) << typed;
        EXPECT_TRUE(dialog.screen()->availableGeometry().contains(dialog.frameGeometry())) << typed;
    }
    address->setText(QStringLiteral("postgresql://anna@archiv.praxis/kv4100"));
    QApplication::processEvents();
    EXPECT_FALSE(problem->isVisible());
    EXPECT_GE(dialog.height(), before.height());
}

}  // namespace
}  // namespace kv4100
