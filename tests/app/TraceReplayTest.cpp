#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "SimWindowFixture.h"
#include "app/TrendView.h"
#include "startup/AdapterFactory.h"

namespace kv4100 {
namespace {

using namespace std::chrono_literals;

struct Shown {
    QStringList params;
    QStringList castrations;
    QString heater;
    QString gasSensor;
    float trendHeater = 0;
};

Shown ShownIn(TfrmMain& window) {
    Ui::TfrmMain& f = window.Form();
    Shown shown;
    for (int row = 0; row < f.grdParam->rowCount(); ++row) {
        shown.params << f.grdParam->item(row, 2)->text();
    }
    for (int i = 0; i < f.lstAufzK->count(); ++i) {
        shown.castrations << f.lstAufzK->item(i)->text();
    }
    shown.heater = f.edHeizTemp->text();
    shown.gasSensor = f.edGasSensor->text();
    shown.trendHeater = window.TrendSamples().Newest().heaterCelsius;
    return shown;
}

// A technician's session on the simulated machine is recorded from the Log page and played
// back with KV4100_CAN=replay:FILE: the same clicks at the same moments give the same window,
// though nothing the replaying tool sends is answered.
TEST(TraceReplay, RecordedSessionReplaysToTheSameValuesAndCastrationList) {
    QTemporaryDir dir;
    const QString trace = dir.filePath("session.log");
    Shown recorded;
    int readAllTick = 0;
    int downloadTick = 0;
    int ticks = 0;
    {
        SimWindowFixture fx(QStringLiteral("seed=5,fullspeed,activity=0,castrations=150"));
        fx.Connect();
        fx.dialogs.files.push_back(trace);
        fx.window->TraceButton().click();
        ASSERT_TRUE(fx.window->Session().Trace().Recording());
        EXPECT_EQ(fx.window->TraceButton().text(), "&Aufzeichnung beenden");
        fx.Run(300ms);
        ticks = 3;
        readAllTick = ticks;
        fx.F().spParLese->click();
        while (fx.window->Params().ReadAllActive() && ticks < 400) {
            fx.Run(100ms);
            ++ticks;
        }
        downloadTick = ticks;
        fx.F().spAufzKLoad->click();
        while ((fx.window->Castrations().Active() || fx.F().lstAufzK->count() == 0) &&
               ticks < 1200) {
            fx.Run(100ms);
            ++ticks;
        }
        fx.Run(1000ms);
        ticks += 10;
        fx.window->TraceButton().click();
        EXPECT_EQ(fx.window->TraceButton().text(), "&Aufzeichnung starten");
        recorded = ShownIn(*fx.window);
        ASSERT_GT(recorded.castrations.size(), 100);
        ASSERT_FALSE(recorded.params.contains(QString()));
        EXPECT_TRUE(fx.F().memLog->toPlainText().contains("Aufzeichnung beendet: " +
                                                          QDir::toNativeSeparators(trace)));
    }

    FakeClock clock;
    ScriptedDialogs dialogs;
    QStringList opened;
    QString warning;
    auto window = MakeStoppedWindow(
        [&] { return CreateAdapter("replay:" + trace, {}, clock, &warning); }, clock, dialogs,
        QLocale(QLocale::German), {QStringLiteral("service")}, opened);
    EXPECT_EQ(warning, "");
    // The first tick opens the trace and plays its first frames, as the first recorded tick did.
    for (int tick = 1; tick <= ticks + 10; ++tick) {
        clock.Advance(100ms);
        FireTimer(window->Timer1());
        FireTimer(window->Timer2());
        if (tick == readAllTick + 1) {
            window->Form().spParLese->click();
        }
        if (tick == downloadTick + 1) {
            window->Form().spAufzKLoad->click();
        }
    }
    const Shown replayed = ShownIn(*window);
    EXPECT_EQ(replayed.params, recorded.params);
    EXPECT_EQ(replayed.castrations, recorded.castrations);
    EXPECT_EQ(replayed.heater, recorded.heater);
    EXPECT_EQ(replayed.gasSensor, recorded.gasSensor);
    EXPECT_FALSE(std::isnan(replayed.trendHeater));
    EXPECT_EQ(replayed.trendHeater, recorded.trendHeater);

    // The end of the trace is said once, on the Log page.
    for (int tick = 0; tick < 50; ++tick) {
        clock.Advance(1000ms);
        FireTimer(window->Timer1());
    }
    const QString end = "Wiedergabe beendet: ";
    EXPECT_EQ(window->Form().memLog->toPlainText().count(end), 1)
        << window->Form().memLog->toPlainText().toStdString();
}

TEST(TraceReplay, VanishedFolderEndsTheRecordingWithAMessage) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows deletes no folder that holds an open file: a pulled stick cannot be "
                    "staged by deleting the folder";
#endif
    SimWindowFixture fx(QStringLiteral("seed=5,fullspeed,activity=0"));
    fx.Connect();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("stick"));
    const QString trace = dir.filePath("stick/trace.log");
    fx.dialogs.files.push_back(trace);
    fx.window->TraceButton().click();
    fx.Run(1500ms);
    ASSERT_GT(QFile(trace).size(), 0);
    ASSERT_TRUE(QDir(dir.filePath("stick")).removeRecursively());
    fx.Run(1100ms);
    const QString message = QStringLiteral("Aufzeichnung beendet: %1 ist nicht mehr vorhanden.")
                                .arg(QDir::toNativeSeparators(trace));
    EXPECT_EQ(fx.F().memLog->toPlainText().count(message), 1);
    EXPECT_EQ(fx.F().stBar->currentMessage(), message);
    EXPECT_FALSE(fx.window->Session().Trace().Recording());
    EXPECT_EQ(fx.window->TraceButton().text(), "&Aufzeichnung starten");

    // A file that cannot be made is refused at once.
    fx.dialogs.files.push_back(dir.filePath("stick/again.log"));
    fx.window->TraceButton().click();
    ASSERT_EQ(fx.dialogs.errors.size(), 1);
    EXPECT_TRUE(fx.dialogs.errors[0].startsWith("Aufzeichnung kann nicht angelegt werden: "));
    EXPECT_EQ(fx.window->TraceButton().text(), "&Aufzeichnung starten");
}

TEST(TraceReplay, EmptyTraceIsTheAdapterFailureReason) {
    QTemporaryDir dir;
    const QString trace = dir.filePath("empty.log");
    QFile file(trace);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a frame\n");
    file.close();
    FakeClock clock;
    ScriptedDialogs dialogs;
    QStringList opened;
    QString warning;
    auto window =
        MakeStoppedWindow([&] { return CreateAdapter("REPLAY:" + trace, {}, clock, &warning); },
                          clock, dialogs, QLocale(QLocale::German), {}, opened);
    clock.Advance(100ms);
    FireTimer(window->Timer1());
    EXPECT_EQ(window->Form().lbCANDongle->toolTip(),
              QStringLiteral("CAN-Adapter kann nicht geöffnet werden: Aufzeichnung %1 enthält "
                             "keinen CAN-Frame (1 fehlerhafte Zeilen)")
                  .arg(QDir::toNativeSeparators(trace)));
}

TEST(TraceReplay, TrendPageIsAServiceTabThatRedrawsOnceASecond) {
    SimWindowFixture fx(QStringLiteral("seed=5,fullspeed,activity=0"));
    Ui::TfrmMain& f = fx.F();
    TrendView* trends = fx.window->Trends();
    ASSERT_TRUE(trends);
    EXPECT_EQ(f.pgMain->tabText(f.pgMain->indexOf(trends)), "Verlauf");
    fx.window->show();
    f.pgMain->setCurrentWidget(trends);
    fx.Connect();
    fx.Run(3000ms);
    const QList<int> drawn = trends->DrawnCounts();
    EXPECT_GT(drawn[0], 10);  // heater
    EXPECT_EQ(drawn[1], 0);   // no set point before parameter 8 is read
    EXPECT_GT(drawn[2], 10);  // gas sensor
    // Between redraws the chart keeps what it drew.
    fx.Run(100ms);
    const int before = trends->DrawnCounts()[0];
    fx.Run(100ms);
    EXPECT_LE(trends->DrawnCounts()[0] - before, 10);
    trends->SetPaused(true);
    fx.Run(3000ms);
    const QList<int> paused = trends->DrawnCounts();
    fx.Run(3000ms);
    EXPECT_EQ(trends->DrawnCounts(), paused);
    trends->SetPaused(false);
    EXPECT_GT(trends->DrawnCounts()[0], paused[0]);

    QTemporaryDir dir;
    fx.dialogs.files.push_back(dir.filePath("verlauf.png"));
    trends->SaveAsPng();
    QImage image(dir.filePath("verlauf.png"));
    EXPECT_FALSE(image.isNull());

    SimWindowFixture plain(QStringLiteral("seed=5"), {});
    EXPECT_EQ(plain.window->Trends(), nullptr);
}

}  // namespace
}  // namespace kv4100
