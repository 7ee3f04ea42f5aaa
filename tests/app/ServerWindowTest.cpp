#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>

#include "ArchiveTestSupport.h"
#include "PgTestServer.h"
#include "SimWindowFixture.h"
#include "app/ArchivePage.h"
#include "app/ServicePage.h"
#include "archive/SqliteArchive.h"
#include "sync/ServerSync.h"
#include "sync/SyncWorker.h"

namespace kv4100 {
namespace {

using namespace std::chrono_literals;
using test::CastrationRun;
using test::PgTestServer;
using test::WorkshopReadOut;

const QString Ring = QStringLiteral("fullspeed,activity=0,castrations=300");

using test::Uri;

// The window's threads answer through its event loop: runs it until `done`, in real time.
bool WaitFor(const std::function<bool()>& done, int ms = 30000) {
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

// KV4100_ARCHIVE_SERVER for one window, as a practice's laptop has it set.
class ServerVariable {
  public:
    explicit ServerVariable(const QString& uri) { qputenv(ArchiveServerVariable, uri.toUtf8()); }
    ~ServerVariable() { qunsetenv(ArchiveServerVariable); }
};

class ServerWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Running()) << server_.Failure().toStdString();
        database_ = server_.NewDatabase();
    }

    QString ServerStatus(SimWindowFixture& fx) {
        return fx.window->findChild<QLabel*>(QStringLiteral("lbArchivServer"))->text();
    }

    // Waits until the window's sync has ended with `status` and nothing else is asked of it.
    bool SyncEnds(SimWindowFixture& fx, const QString& status) {
        return WaitFor(
            [&] { return !fx.window->ServerSync()->Busy() && ServerStatus(fx) == status; });
    }

    void Download(SimWindowFixture& fx) {
        fx.F().spAufzKLoad->click();
        ASSERT_TRUE(fx.RunUntil(
            [&] { return fx.F().lstAufzK->count() > 0 && !fx.window->Castrations().Active(); },
            60s));
        fx.Run(1s);
    }

    int64_t OnServer(const QString& sql) { return server_.Value(database_, sql).toLongLong(); }

    PgTestServer& server_ = PgTestServer::Shared();
    QString database_;
    QTemporaryDir dir_;
};

// A laptop's downloads go to the server by the window's own sync, and the status line says how
// it stands: online, offline with read-outs waiting, online again.
TEST_F(ServerWindowTest, DownloadsReachTheServerAndTheStatusLineSaysWhatWaits) {
    const QString archive = dir_.filePath("laptop.sqlite");
    const QString settings = dir_.filePath("settings.ini");
    const QString connected = QStringLiteral("Archiv-Server: verbunden, nichts ausstehend");
    {
        ServerVariable variable(Uri(server_.Address(database_)));
        SimWindowFixture fx(Ring, {QStringLiteral("service")}, QLocale(QLocale::German), {},
                            archive, settings);
        fx.Connect();
        fx.Run(1500ms);
        ASSERT_TRUE(SyncEnds(fx, connected)) << ServerStatus(fx).toStdString();
        Download(fx);
        ASSERT_TRUE(WaitFor(
            [&] { return OnServer(QStringLiteral("SELECT count(*) FROM castrations")) == 300; }));
        EXPECT_TRUE(SyncEnds(fx, connected)) << ServerStatus(fx).toStdString();
        EXPECT_EQ(OnServer(QStringLiteral("SELECT count(*) FROM readouts")), 1);
    }
    const int down = test::UnusedPort();
    {
        ServerAddress gone = server_.Address(database_);
        gone.port = down;
        ServerVariable variable(Uri(gone));
        SimWindowFixture fx(Ring + QStringLiteral(",newcastrations=50"),
                            {QStringLiteral("service")}, QLocale(QLocale::German), {}, archive,
                            settings);
        fx.Connect();
        fx.Run(1500ms);
        Download(fx);
        Download(fx);  // the same ring again: a read-out that adds nothing, waiting all the same
        EXPECT_TRUE(
            SyncEnds(fx, QStringLiteral("Archiv-Server nicht erreichbar: 2 Auslesungen warten (auf "
                                        "127.0.0.1, Port %1 läuft kein Datenbankserver)")
                             .arg(down)))
            << ServerStatus(fx).toStdString();
        // The laptop's archive took both.
        EXPECT_TRUE(fx.RunUntil([&] { return fx.window->Archive()->Machines().count() == 1; }, 10s))
            << fx.window->Archive()->Machines().count();
        SqliteArchive laptop(archive);
        ASSERT_TRUE(laptop.Open().ok);
        EXPECT_EQ(laptop.ReadOuts("41007").size(), 3u);
    }
    {
        ServerVariable variable(Uri(server_.Address(database_)));
        SimWindowFixture fx(Ring, {QStringLiteral("service")}, QLocale(QLocale::German), {},
                            archive, settings);
        EXPECT_TRUE(SyncEnds(fx, connected)) << ServerStatus(fx).toStdString();
        EXPECT_EQ(OnServer(QStringLiteral("SELECT count(*) FROM castrations")), 350);
        EXPECT_EQ(OnServer(QStringLiteral("SELECT count(*) FROM readouts")), 3);
    }
}

// Two laptops' archives synced into the server: the archive page of a third shows every
// machine of both under "alle Rechner", read without holding the window, and says why when the
// server cannot be read.
TEST_F(ServerWindowTest, ArchivePageShowsEveryLaptopsMachinesFromTheServer) {
    const ServerAddress address = server_.Address(database_);
    const QDate firstDay(2024, 3, 1);
    {
        SqliteArchive anna(dir_.filePath("anna.sqlite"));
        SqliteArchive ben(dir_.filePath("ben.sqlite"));
        ASSERT_TRUE(anna.Open().ok);
        ASSERT_TRUE(ben.Open().ok);
        anna.MergeCastrations("41007", CastrationRun(1, 120, firstDay, 40), WorkshopReadOut());
        ben.MergeCastrations("5", CastrationRun(1, 90, firstDay.addDays(10), 30),
                             WorkshopReadOut());
        ben.MergeCastrations("41007", CastrationRun(121, 40, firstDay.addDays(3), 40),
                             WorkshopReadOut());
        for (SqliteArchive* laptop : {&anna, &ben}) {
            const SyncReport report = SyncWithServer(address, *laptop, false);
            ASSERT_TRUE(report.ok) << report.message.toStdString();
        }
    }
    ServerVariable variable(Uri(address));
    SimWindowFixture fx(Ring, {}, QLocale(QLocale::German),
                        QDateTime(firstDay.addDays(20), QTime(12, 0)), dir_.filePath("anna.sqlite"),
                        dir_.filePath("settings.ini"));
    ArchivePage& page = *fx.window->Archive();
    ASSERT_FALSE(page.Source().isHidden());
    ASSERT_TRUE(WaitFor([&] { return !page.Reading(); }));
    EXPECT_EQ(page.Machines().count(), 1);  // this laptop's own machine

    page.Source().setCurrentIndex(1);
    EXPECT_TRUE(page.Reading());
    EXPECT_EQ(page.ServerNote().text(), QStringLiteral("Archiv-Server wird gelesen …"));
    EXPECT_EQ(page.Machines().count(), 0);  // nothing of this laptop's archive while it reads
    ASSERT_TRUE(WaitFor([&] { return !page.Reading(); }));
    ASSERT_EQ(page.Machines().count(), 2);
    EXPECT_TRUE(page.Machines().itemText(0).startsWith(QStringLiteral("41007 (")));
    EXPECT_TRUE(page.Machines().itemText(1).startsWith(QStringLiteral("5 (")));
    // Both laptops' days of the shared machine, the last 90 days of its records.
    EXPECT_EQ(page.Serial(), QStringLiteral("41007"));
    EXPECT_EQ(page.Days().size(), 4u);
    EXPECT_EQ(SumDays(page.Days()).counted, 160);
    ASSERT_EQ(page.ReadOuts().rowCount(), 2);
    // When the server took each read-out and the role that sent it, as the server says.
    EXPECT_FALSE(page.ReadOuts().isColumnHidden(11));
    EXPECT_TRUE(page.ReadOuts().item(0, 11)->text().endsWith(u" (Rolle anna)") ||
                page.ReadOuts().item(0, 11)->text().endsWith(u" (Rolle ben)"))
        << page.ReadOuts().item(0, 11)->text().toStdString();
    // Only looked at: no note, farm or handover goes to the server from here.
    EXPECT_TRUE(page.FarmEdit().isReadOnly());
    for (const QPushButton* button : page.findChildren<QPushButton*>()) {
        if (button->text().contains(u"PDF")) {
            EXPECT_FALSE(button->isEnabled());
        }
    }
    EXPECT_FALSE(page.SetNote(0, QStringLiteral("nachbeatmet")));
    EXPECT_TRUE(page.ServerNote().text().contains(QStringLiteral("nur zum Ansehen")));

    page.Machines().setCurrentIndex(1);
    // The window's sync may end while the machine's read is under way; the page is refreshed
    // then and must not ask for the other machine's period.
    page.Refresh();
    ASSERT_TRUE(WaitFor([&] { return !page.Reading(); }));
    EXPECT_EQ(page.Serial(), QStringLiteral("5"));
    EXPECT_EQ(page.Days().size(), 3u);
    EXPECT_EQ(page.From(), firstDay.addDays(12 - 89));
    page.SetPeriod(firstDay.addDays(11), firstDay.addDays(11));
    ASSERT_TRUE(WaitFor([&] { return !page.Reading(); }));
    ASSERT_EQ(page.Days().size(), 1u);
    EXPECT_EQ(page.Days()[0].Counted(), 30);
    // The period's castrations as CSV, from the server's records.
    const QString csv = dir_.filePath("5.csv");
    fx.dialogs.files.push_back(csv);
    page.CsvButton().click();
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(csv); }));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count('\n'), 2 + 30);  // title, column heads, the day's records
    page.VerifyButton().click();
    EXPECT_TRUE(WaitFor([&] { return page.Verified().text().contains(u"intakt"); }))
        << page.Verified().text().toStdString();

    // Back on this laptop's archive, and a server that is down.
    page.Source().setCurrentIndex(0);
    ASSERT_TRUE(WaitFor([&] { return !page.Reading(); }));
    EXPECT_EQ(page.Machines().count(), 1);
    EXPECT_FALSE(page.FarmEdit().isReadOnly());
    ServerAddress gone = address;
    gone.port = test::UnusedPort();
    page.SetServer(Uri(gone));
    page.Source().setCurrentIndex(1);
    ASSERT_TRUE(WaitFor([&] { return !page.Reading(); }));
    EXPECT_EQ(page.ServerNote().text(),
              QStringLiteral("Archiv-Server nicht erreichbar: auf 127.0.0.1, Port %1 läuft kein "
                             "Datenbankserver")
                  .arg(gone.port));
    EXPECT_EQ(page.Machines().count(), 0);
    page.SetServer(QString());
    EXPECT_TRUE(page.Source().isHidden());
    ASSERT_TRUE(WaitFor([&] { return !page.Reading(); }));
    EXPECT_EQ(page.Machines().count(), 1);
}

// A server that holds the window's sync up (a table another connection keeps locked) never holds
// the window: after a few seconds the status line says what the sync waits for, after the wait
// that the server did not answer, and the Log page keeps both.
TEST_F(ServerWindowTest, SyncThatTheServerHoldsUpIsSaidAndGivenUpWithoutHoldingTheWindow) {
    const ServerAddress address = server_.Address(database_);
    const QString archive = dir_.filePath("laptop.sqlite");
    {
        SqliteArchive laptop(archive);
        ASSERT_TRUE(laptop.Open().ok);
        laptop.MergeCastrations("41007", CastrationRun(1, 40, QDate(2024, 3, 1), 40),
                                WorkshopReadOut());
        ASSERT_TRUE(SyncWithServer(address, laptop, false).ok);
        laptop.MergeCastrations("41007", CastrationRun(41, 40, QDate(2024, 3, 2), 40),
                                WorkshopReadOut());
    }
    QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "holder");
    holder.setHostName(address.host);
    holder.setPort(address.port);
    holder.setDatabaseName(database_);
    holder.setUserName(QStringLiteral("admin"));
    ASSERT_TRUE(holder.open()) << holder.lastError().text().toStdString();
    {
        QSqlQuery lock(holder);
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(lock.exec(QStringLiteral("LOCK TABLE castrations")));
    }
    qputenv("KV4100_SERVER_WAIT", "8");
    {
        ServerVariable variable(Uri(address));
        SimWindowFixture fx(Ring, {QStringLiteral("service")}, QLocale(QLocale::German), {},
                            archive, dir_.filePath("settings.ini"));
        const QString waiting =
            QStringLiteral(
                "Archiv-Server %1: seit 5 s keine Antwort beim Abgleich; vielleicht "
                "hält eine andere Verbindung eine Tabelle des Archivs gesperrt. "
                "Aufgegeben wird nach 8 s.")
                .arg(address.Display());
        int ticks = 0;
        EXPECT_TRUE(WaitFor(
            [&] {
                fx.Run(100ms);  // the window's ticks go on meanwhile
                ++ticks;
                return ServerStatus(fx) == waiting;
            },
            20000))
            << ServerStatus(fx).toStdString();
        EXPECT_GT(ticks, 10);
        EXPECT_TRUE(SyncEnds(
            fx, QStringLiteral("Archiv-Server nicht erreichbar: 1 Auslesung wartet (127.0.0.1 hat "
                               "8 s lang nicht geantwortet: eine andere Verbindung hält eine "
                               "Tabelle des Archivs gesperrt, oder der Server ist überlastet)")))
            << ServerStatus(fx).toStdString();
        EXPECT_TRUE(fx.F().memLog->toPlainText().contains(waiting));
    }
    qunsetenv("KV4100_SERVER_WAIT");
    QSqlQuery(holder).exec(QStringLiteral("ROLLBACK"));
    holder.close();
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase("holder");
}

// A change another laptop found at a machine reaches this laptop's Service page with the sync
// that brings it, without choosing the machine anew.
TEST_F(ServerWindowTest, ServicePageShowsWhatASyncBroughtForTheMachineShown) {
    const ServerAddress address = server_.Address(database_);
    const QDate firstDay(2024, 3, 1);
    const auto snapshot = [&](int day, int32_t setPoint) {
        ParamSnapshot s;
        s.serial = QStringLiteral("41007");
        s.taken = {QDateTime(firstDay.addDays(day), QTime(10, 0)), QStringLiteral("laptop-b"),
                   QStringLiteral("ben")};
        s.valid.fill(true);
        s.raw[Param::HeaterSetPoint] = setPoint;
        return s;
    };
    {
        SqliteArchive anna(dir_.filePath("anna.sqlite"));
        ASSERT_TRUE(anna.Open().ok);
        anna.MergeCastrations("41007", CastrationRun(1, 40, firstDay, 40), WorkshopReadOut());
        ASSERT_TRUE(anna.AddParamSnapshot(snapshot(0, 400)).ok);
    }
    ServerVariable variable(Uri(address));
    SimWindowFixture fx(Ring, {QStringLiteral("service")}, QLocale(QLocale::German),
                        QDateTime(firstDay.addDays(20), QTime(12, 0)), dir_.filePath("anna.sqlite"),
                        dir_.filePath("settings.ini"));
    ServicePage& page = *fx.window->Service();
    ASSERT_TRUE(WaitFor([&] { return !fx.window->ServerSync()->Busy(); }));
    page.ChooseMachine(QStringLiteral("41007"));
    ASSERT_EQ(page.HistoryTable().rowCount(), 0);

    {
        SqliteArchive ben(dir_.filePath("ben.sqlite"));
        ASSERT_TRUE(ben.Open().ok);
        ben.MergeCastrations("41007", CastrationRun(41, 40, firstDay.addDays(5), 40),
                             WorkshopReadOut());
        ASSERT_TRUE(ben.AddParamSnapshot(snapshot(4, 400)).ok);
        ASSERT_TRUE(ben.AddParamSnapshot(snapshot(5, 855)).ok);
        ASSERT_TRUE(SyncWithServer(address, ben, false).ok);
    }
    fx.window->ServerSync()->Request();
    ASSERT_TRUE(WaitFor([&] { return page.HistoryTable().rowCount() == 1; }))
        << page.HistoryTable().rowCount();
    EXPECT_EQ(page.ChosenSerial(), QStringLiteral("41007"));
    EXPECT_EQ(page.HistoryTable().item(0, ServicePage::New)->text(), QStringLiteral("85,5 °C"));
}

}  // namespace
}  // namespace kv4100
