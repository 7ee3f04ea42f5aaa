// The whole tool against the simulated Kestrivon4100: the window, its link, the parameter
// transfer and both record logs, driven tick by tick on a fake clock.

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cstring>
#include <set>

#include "FileSizeLimit.h"
#include "SimWindowFixture.h"
#include "params/ParDefs.h"
#include "records/Crc8.h"
#include "sim/SimParameters.h"

namespace kv4100 {
namespace {

using namespace std::chrono_literals;

// Rows the machine measures or counts itself while it runs: temperatures, sensor readings,
// states and its real-time clock. Every other row holds what was stored.
bool IsMeasuredRow(int index) {
    return (index >= 32 && index <= 45) || index >= 55;
}

QString Cell(SimWindowFixture& fx, int index) {
    return fx.F().grdParam->item(index, 2)->text();
}

QStringList ReadLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n"))) << path.toStdString();
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

void WriteLines(const QString& path, const QStringList& lines) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

// ---------------------------------------------------------------------------------------------
// What the device holds, read straight from its stored bytes.

uint32_t Le(std::span<const uint8_t> b, int at, int size) {
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) {
        v = v << 8 | b[size_t(at + i)];
    }
    return v;
}

// BCD bytes print as their own digits in hexadecimal.
QString Bcd(uint8_t b) {
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0'));
}

QString Tenths(uint32_t v) {
    return QStringLiteral("%1,%2").arg(v / 10).arg(v % 10);
}

QString ChannelName(uint8_t c) {
    switch (c & 3) {
        case 1:
            return QStringLiteral("Links");
        case 2:
            return QStringLiteral("Rechts");
        case 3:
            return QStringLiteral("Mitte");
        default:
            return QStringLiteral("??");
    }
}

// The number under which a stored body belongs in the list: its own when the CRC fits and the
// date is a real date, otherwise 0 (the tool leaves such a record out).
template <typename Record, void (*Decode)(Record&)>
int32_t ListableNumber(std::span<const uint8_t> body) {
    Record r;
    std::memcpy(r.Body, body.data(), sizeof r.Body);
    if (Crc8(r.Body, sizeof r.Body - 1) != r.Body[sizeof r.Body - 1]) {
        return 0;
    }
    Decode(r);
    return std::max(r.Nummer, 0);
}

struct ListCheck {
    int listed = 0;
    int damagedInTransit = 0;  // a late copy that broke on the way overwrote a listed body
    int damagedInStore = 0;    // stored with an impossible date
    int brokenEveryTry = 0;    // every copy the tool was allowed to fetch broke on the way
};

template <typename Record>
bool CrcFits(const Record& r) {
    return Crc8(r.Body, sizeof r.Body - 1) == r.Body[sizeof r.Body - 1];
}

// The list shows every record the device holds that has a valid body, once each, oldest first
// (ring order from the smallest number), with the device's bytes behind each line. Records that
// arrive damaged are the one allowed difference: a record is fetched again until a whole copy
// arrives, and only one whose every try broke on the way counts as received with number 0 and
// is not listed; and a damaged copy that comes after the record was complete (the answer to a
// retry that was overtaken) overwrites the stored bytes but not the decoded fields.
template <typename Log>
ListCheck ExpectListHoldsTheDeviceLog(const QListWidget& list, const Log& tool,
                                      const RecordLog& device,
                                      int32_t (*listable)(std::span<const uint8_t>),
                                      bool transitCrcFaults) {
    ListCheck check;
    std::set<int> expectedSlots;
    for (int slot = 0; slot < device.Capacity(); ++slot) {
        const auto body = device.Slot(slot);
        if (listable(body) > 0) {
            expectedSlots.insert(slot);
        } else if (int32_t(Le(body, 0, 4)) > 0) {
            ++check.damagedInStore;
        }
    }
    int32_t previous = 0;
    for (int i = 0; i < list.count(); ++i) {
        const int slot = list.item(i)->data(Qt::UserRole).toInt();
        const auto body = device.Slot(slot);
        const auto& record = tool.Record(slot);
        SCOPED_TRACE("list line " + std::to_string(i) + ", slot " + std::to_string(slot));
        EXPECT_EQ(expectedSlots.erase(slot), 1u) << "listed twice or not a valid device record";
        EXPECT_EQ(record.Nummer, int32_t(Le(body, 0, 4)));
        EXPECT_GT(record.Nummer, previous) << "not in ring order";
        EXPECT_TRUE(list.item(i)->text().startsWith(QString::number(record.Nummer) + u' '));
        if (std::memcmp(record.Body, body.data(), body.size()) != 0) {
            EXPECT_TRUE(transitCrcFaults && !CrcFits(record)) << "body altered";
            ++check.damagedInTransit;
        }
        previous = record.Nummer;
        ++check.listed;
    }
    for (const int slot : expectedSlots) {
        if (transitCrcFaults &&
            tool.BrokenCopies(slot) >= RecordTransfer<DailyLogTraits>::CrcAttempts) {
            ++check.brokenEveryTry;
            continue;
        }
        const auto& record = tool.Record(slot);
        ADD_FAILURE() << "device record " << Le(device.Slot(slot), 0, 4) << " (slot " << slot
                      << ") is missing from the list, status " << record.Status << ", "
                      << tool.BrokenCopies(slot) << " broken copies";
    }
    return check;
}

// ---------------------------------------------------------------------------------------------
// Downloads and their files.

bool CastrationDone(SimWindowFixture& fx) {
    const CastrationLog& log = fx.window->Castrations();
    return !log.Active() && log.Expected() > 0 && log.Received() == log.Expected() &&
           fx.F().lstAufzK->count() > 0;
}

bool DailyDone(SimWindowFixture& fx) {
    const DailyLog& log = fx.window->Daily();
    return !log.Busy() && log.Expected() > 0 && log.Received() == log.Expected() &&
           fx.F().lstAufz->count() > 0;
}

struct Clicks {
    int castration = 0;
    int daily = 0;
};

// Presses both load buttons and keeps pressing, as a user would, whenever a download stopped
// unfinished and the main board is back; runs until both lists are filled.
Clicks DownloadBothLogs(SimWindowFixture& fx, milliseconds limit = 600s) {
    Clicks clicks;
    const MonoTime end = fx.clock.Monotonic() + limit;
    while (!(CastrationDone(fx) && DailyDone(fx)) && fx.clock.Monotonic() < end) {
        if (fx.window->Link().MainBoardAlive()) {
            if (!CastrationDone(fx) && !fx.window->Castrations().Active()) {
                fx.F().spAufzKLoad->click();
                ++clicks.castration;
            }
            if (!DailyDone(fx) && !fx.window->Daily().Busy()) {
                fx.F().spAufzLoad->click();
                ++clicks.daily;
            }
        }
        fx.Run(100ms);
    }
    EXPECT_TRUE(CastrationDone(fx)) << "castration download unfinished";
    EXPECT_TRUE(DailyDone(fx)) << "daily download unfinished";
    return clicks;
}

QStringList SaveCsv(SimWindowFixture& fx, const QString& path, bool castrations) {
    fx.dialogs.files.push_back(path);
    castrations ? fx.F().spAufzKSave->click() : fx.F().spAufzSave->click();
    EXPECT_TRUE(fx.dialogs.errors.isEmpty()) << fx.dialogs.errors.join(u'\n').toStdString();
    return ReadLines(path);
}

// Each record line carries the listed record, its fields taken from the device's bytes. A day's
// count is the counter growth to the following day, and is known only when that day is listed
// too; the newest day counts up to the highest piece counter once all of them were read.
void ExpectDailyCsvHoldsTheList(SimWindowFixture& fx, const QStringList& lines) {
    const QListWidget& list = *fx.F().lstAufz;
    ASSERT_EQ(lines.size(), list.count() + 2);
    std::set<int> listed;
    for (int i = 0; i < list.count(); ++i) {
        listed.insert(list.item(i)->data(Qt::UserRole).toInt());
    }
    const ParamTransfer& params = fx.window->Params();
    bool countersRead = true;
    for (int index = 0; index < 8; ++index) {
        countersRead = countersRead && params.Value(index).Valid;
    }
    const RecordLog& device = fx.Device().DailyLog();
    for (int i = 0; i < list.count(); ++i) {
        const int slot = list.item(i)->data(Qt::UserRole).toInt();
        const auto body = device.Slot(slot);
        const QStringList fields = lines[i + 2].split(u';');
        ASSERT_EQ(fields.size(), 4) << lines[i + 2].toStdString();
        EXPECT_EQ(fields[0], QString::number(int32_t(Le(body, 0, 4))));
        EXPECT_EQ(fields[1], Bcd(body[4]) + u'.' + Bcd(body[5]) + u'.' + Bcd(body[6]));
        EXPECT_EQ(fields[2], QString::number(int32_t(Le(body, 8, 4))));
        const int successor = (slot + 1) % device.Capacity();
        QString count;
        if (int32_t(Le(body, 0, 4)) == params.Value(28).Raw) {
            if (countersRead) {
                count = QString::number(int32_t(uint32_t(params.PieceCountMax()) - Le(body, 8, 4)));
            }
        } else if (listed.count(successor) != 0) {
            count = QString::number(int32_t(Le(device.Slot(successor), 8, 4) - Le(body, 8, 4)));
        }
        EXPECT_EQ(fields[3].toStdString(), count.toStdString()) << "line " << i + 3;
    }
}

void ExpectCastrationCsvHoldsTheList(SimWindowFixture& fx, const QStringList& lines,
                                     bool serviceMode) {
    const QListWidget& list = *fx.F().lstAufzK;
    ASSERT_EQ(lines.size(), list.count() + 2);
    for (int i = 0; i < list.count(); ++i) {
        const int slot = list.item(i)->data(Qt::UserRole).toInt();
        const auto body = fx.Device().CastrationLog().Slot(slot);
        const QStringList f = lines[i + 2].split(u';');
        QStringList expected = {QString::number(int32_t(Le(body, 0, 4))),
                                Bcd(body[4]) + u'.' + Bcd(body[5]) + u'.' + Bcd(body[6]),
                                Bcd(body[10]) + u':' + Bcd(body[9]) + u':' + Bcd(body[8]),
                                Tenths(Le(body, 20, 2)),
                                Tenths(body[7] | body[11] << 8),
                                ChannelName(body[22])};
        if (serviceMode) {
            // The gas sensor columns show the stored bytes, which the list check compares with
            // the device's.
            const std::span<const uint8_t> held = fx.window->Castrations().Record(slot).Body;
            expected << QString::number(Le(held, 12, 2)) << QString::number(Le(held, 14, 2))
                     << Tenths(Le(held, 16, 2)) << QString::number(held[18])
                     << QString::number(held[19]);
        }
        ASSERT_EQ(f, expected) << "line " << i + 3;
    }
}

// =============================================================================================
// Parameters

TEST(Integration, readAllFillsEveryCellWithTheDeviceValuesAndEnablesExportAndPrint) {
    for (const char* loss : {"0", "0.05"}) {
        SCOPED_TRACE(std::string("loss ") + loss);
        SimWindowFixture fx(QStringLiteral("seed=5,fullspeed,activity=0,loss=") + loss);
        fx.Connect();
        EXPECT_FALSE(fx.F().spParSave->isEnabled());
        fx.ReadAllParameters();
        for (int i = 0; i < ParamCount; ++i) {
            EXPECT_FALSE(Cell(fx, i).isEmpty()) << "row of parameter " << i;
            if (!IsMeasuredRow(i)) {
                EXPECT_EQ(fx.window->Params().Value(i).Raw, fx.Device().Parameter(i))
                    << "parameter " << i;
            }
        }
        EXPECT_EQ(Cell(fx, 8), QStringLiteral("40,0"));
        EXPECT_EQ(Cell(fx, 31), QString::number(SimParameters::SerialNumber));
        EXPECT_TRUE(fx.F().spParPrint->isEnabled());
        EXPECT_TRUE(fx.F().spParSave->isEnabled());
    }
}

TEST(Integration, editedParameterIsWrittenRawAndTheCellShowsTheReadBack) {
    SimWindowFixture fx(QStringLiteral("seed=5,fullspeed,activity=0"));
    fx.Connect();
    fx.ReadAllParameters();
    fx.F().grdParam->setCurrentCell(8, 2);
    fx.dialogs.texts.push_back(QStringLiteral("25,5"));
    const size_t mark = fx.sent.size();
    DoubleClickCurrentParam(*fx.window);

    ASSERT_EQ(fx.dialogs.prompts, QStringList{"Wert ändern|Parameterwert ändern:|40,0"});
    const auto writes = fx.ParamWritesSince(mark);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].index, 8);
    EXPECT_EQ(writes[0].value, 255);
    EXPECT_EQ(Cell(fx, 8), QStringLiteral("40,0")) << "the cell waits for the read-back";

    fx.Run(300ms);
    EXPECT_EQ(fx.Device().Parameter(8), 255);
    EXPECT_EQ(Cell(fx, 8), QStringLiteral("25,5"));
    EXPECT_TRUE(fx.dialogs.errors.isEmpty());
}

TEST(Integration, implausibleEditIsAskedAboutOnceMoreAndWrittenOnlyOnYes) {
    SimWindowFixture fx(QStringLiteral("seed=5,fullspeed,activity=0"));
    fx.Connect();
    fx.ReadAllParameters();
    fx.F().grdParam->setCurrentCell(8, 2);
    const size_t mark = fx.sent.size();
    fx.dialogs.texts = {QStringLiteral("999"), QStringLiteral("999")};
    fx.dialogs.answers = {false, true};

    DoubleClickCurrentParam(*fx.window);
    ASSERT_EQ(fx.dialogs.questions,
              QStringList{"Wert ändern|Parameter 8 „Sollwert Temperatur für Heizung“: 999,0 °C "
                          "ist nicht plausibel (üblich: -40 bis 100 °C).\n\nTrotzdem in das Gerät "
                          "schreiben?"});
    EXPECT_TRUE(fx.ParamWritesSince(mark).empty()) << "answered No";
    fx.Run(300ms);
    EXPECT_EQ(fx.Device().Parameter(8), 400);

    DoubleClickCurrentParam(*fx.window);
    EXPECT_EQ(fx.dialogs.questions.size(), 2);
    const auto writes = fx.ParamWritesSince(mark);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].value, 9990);
    fx.Run(300ms);
    EXPECT_EQ(Cell(fx, 8), QStringLiteral("999,0"));
    EXPECT_TRUE(fx.dialogs.errors.isEmpty());
}

TEST(Integration, readAllEndsWhenAnIndexIsNeverAnsweredAndAnEditMeanwhileIsReadBack) {
    SimWindowFixture fx(QStringLiteral("seed=5,fullspeed,activity=0,unanswered=12"));
    fx.Connect();
    const MonoTime click = fx.clock.Monotonic();
    fx.F().spParLese->click();
    fx.Run(600ms);
    ASSERT_TRUE(fx.window->Params().ReadAllRetry()) << "asking again for parameter 12";

    fx.F().grdParam->setCurrentCell(8, 2);
    fx.dialogs.texts.push_back(QStringLiteral("25,5"));
    DoubleClickCurrentParam(*fx.window);
    ASSERT_EQ(fx.ParamWritesSince(0).size(), 1u);

    ASSERT_TRUE(fx.RunUntil([&] { return !fx.window->Params().ReadAllActive(); }, 20s));
    EXPECT_LE(fx.clock.Monotonic() - click, 5s);
    EXPECT_TRUE(fx.F().spParPrint->isEnabled());
    EXPECT_TRUE(fx.F().spParSave->isEnabled());
    EXPECT_EQ(fx.Device().Parameter(8), 255);
    EXPECT_EQ(Cell(fx, 8), QStringLiteral("25,5")) << "the edit was read back";

    const auto marked = [&](int index) {
        return fx.F().grdParam->item(index, 2)->data(Qt::BackgroundRole).isValid();
    };
    for (int i = 0; i < ParamCount; ++i) {
        EXPECT_EQ(marked(i), i == 12) << "row of parameter " << i;
        EXPECT_EQ(Cell(fx, i).isEmpty(), i == 12) << "row of parameter " << i;
    }
    EXPECT_TRUE(fx.dialogs.errors.isEmpty()) << "the message waits until the tick is over";
    QCoreApplication::processEvents();
    EXPECT_EQ(fx.dialogs.errors, QStringList{"Keine Antwort vom Gerät für Parameter 12"});
}

TEST(Integration, exportThenImportWritesTheSameValuesBackAndTheGridEndsAsItWas) {
    SimWindowFixture fx(QStringLiteral("seed=6,fullspeed,activity=0"));
    fx.Connect();
    fx.ReadAllParameters();
    QStringList before;
    for (int i = 0; i < ParamCount; ++i) {
        before << Cell(fx, i);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Gerät.kv4100"));
    fx.dialogs.files.push_back(path);
    fx.F().spParSave->click();
    ASSERT_EQ(ReadLines(path).size(), 2 + ParamCount);

    const size_t mark = fx.sent.size();
    fx.dialogs.files.push_back(path);
    fx.F().spParLoad->click();
    std::vector<int> written;
    for (const ParamAsk& w : fx.ParamWritesSince(mark)) {
        written.push_back(w.index);
        EXPECT_EQ(w.value, fx.Device().Parameter(w.index)) << "parameter " << w.index;
    }
    std::vector<int> editable;
    for (int i = 0; i < ParamCount; ++i) {
        if (ParDefs()[i].Editable) {
            editable.push_back(i);
        }
    }
    EXPECT_EQ(written, editable);
    EXPECT_EQ(editable.size(), 19u);
    EXPECT_TRUE(fx.window->Params().ReadAllActive()) << "the import ends with a read-all";

    ASSERT_TRUE(fx.RunUntil([&] { return !fx.window->Params().ReadAllActive(); }, 10s));
    for (int i = 0; i < ParamCount; ++i) {
        if (!IsMeasuredRow(i)) {
            EXPECT_EQ(Cell(fx, i), before[i]) << "parameter " << i;
        }
    }
    EXPECT_TRUE(fx.dialogs.errors.isEmpty());
    EXPECT_TRUE(fx.dialogs.infos.isEmpty());
}

TEST(Integration, brokenParameterFileStopsWithAGermanErrorAndNoReadAll) {
    struct Case {
        const char* name;
        QStringList lines;  // empty: the file is gone when it is read
        QString error;      // after the path
        std::vector<int> writtenIndices;
    };
    const Case cases[] = {
        {"short line",
         {":Kestrivon4100 Parameterdatei", ":Version 1.0.20612", "8;x;25,5", "5;x", "9;y;100"},
         ", Zeile 4: zu wenige Felder",
         {8}},
        {"unreadable file", {}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimWindowFixture fx(QStringLiteral("seed=7,fullspeed,activity=0"));
        fx.Connect();
        fx.ReadAllParameters();
        const QString before9 = Cell(fx, 9);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.kv4100"));
        if (!c.lines.isEmpty()) {
            WriteLines(path, c.lines);
        }
        const size_t mark = fx.sent.size();
        fx.dialogs.files.push_back(path);
        fx.F().spParLoad->click();
        fx.Run(500ms);

        const QString shown = QDir::toNativeSeparators(path);
        const QString expectedError =
            c.lines.isEmpty() ? "Datei kann nicht gelesen werden: " + shown : shown + c.error;
        EXPECT_EQ(fx.dialogs.errors, QStringList{expectedError});
        std::vector<int> written;
        for (const ParamAsk& w : fx.ParamWritesSince(mark)) {
            written.push_back(w.index);
        }
        EXPECT_EQ(written, c.writtenIndices);
        EXPECT_FALSE(fx.window->Params().ReadAllActive());
        for (size_t i = mark; i < fx.sent.size(); ++i) {
            if (fx.sent[i].frame.id == Id::ParamRequest) {
                EXPECT_NE(ReadParamRequest(fx.sent[i].frame).index, ReadAllIndex);
            }
        }
        EXPECT_EQ(Cell(fx, 9), before9) << "nothing after the broken line is applied";
    }
}

TEST(Integration, importWithAnInvalidValueSkipsThatLineAndSaysSoOnce) {
    SimWindowFixture fx(QStringLiteral("seed=8,fullspeed,activity=0"));
    fx.Connect();
    fx.ReadAllParameters();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.kv4100"));
    WriteLines(path, {":Kestrivon4100 Parameterdatei", "8;x;abc", "9;y;123"});
    const size_t mark = fx.sent.size();
    fx.dialogs.files.push_back(path);
    fx.F().spParLoad->click();

    const auto writes = fx.ParamWritesSince(mark);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].index, 9);
    EXPECT_EQ(writes[0].value, 123);
    ASSERT_EQ(fx.dialogs.infos.size(), 1);
    EXPECT_TRUE(fx.dialogs.infos[0].contains(QStringLiteral("Zeile 2, Parameter 8")))
        << fx.dialogs.infos[0].toStdString();
    EXPECT_TRUE(fx.dialogs.errors.isEmpty());

    ASSERT_TRUE(fx.RunUntil([&] { return !fx.window->Params().ReadAllActive(); }, 10s));
    EXPECT_EQ(Cell(fx, 8), QStringLiteral("40,0")) << "the read-all shows what the device holds";
    EXPECT_EQ(Cell(fx, 9), QStringLiteral("123"));
    EXPECT_EQ(fx.Device().Parameter(8), 400);
}

TEST(Integration, clockSetGoesOutAtTheFirstTickOfANewSecondAndTheDeviceTakesIt) {
    SimWindowFixture fx(QStringLiteral("seed=9,fullspeed,activity=0"));
    fx.Connect();
    // The computer's clock is far from the device's. A few ticks pass on it before the click,
    // which comes 430 ms into a second.
    fx.clock.SetLocal(QDateTime(QDate(2025, 11, 20), QTime(14, 59, 58, 130)));
    fx.Run(300ms);
    const size_t mark = fx.sent.size();
    fx.F().spSetZeit->click();
    EXPECT_TRUE(fx.ParamWritesSince(mark).empty()) << "the click itself sends nothing";
    fx.Run(2500ms);

    std::vector<SentFrame> clockFrames;
    for (size_t i = mark; i < fx.sent.size(); ++i) {
        if (fx.sent[i].frame.id == Id::ParamRequest && ReadParamRequest(fx.sent[i].frame).write) {
            clockFrames.push_back(fx.sent[i]);
        }
    }
    ASSERT_EQ(clockFrames.size(), 2u);
    for (const SentFrame& f : clockFrames) {
        EXPECT_EQ(f.local.time().second(), 59);
        EXPECT_LT(f.local.time().msec(), 100) << "the first tick of the new second";
    }
    EXPECT_EQ(ReadParamRequest(clockFrames[0].frame).index, Param::ClockDate);
    EXPECT_EQ(ReadParamRequest(clockFrames[0].frame).value, 0x251120);
    EXPECT_EQ(ReadParamRequest(clockFrames[1].frame).index, Param::ClockTime);
    EXPECT_EQ(ReadParamRequest(clockFrames[1].frame).value, 0x145959);

    // The device runs on from the new time and says so in its clock broadcast.
    EXPECT_EQ(fx.Device().DeviceTime().date(), QDate(2025, 11, 20));
    EXPECT_TRUE(fx.F().lbZeit->text().startsWith(QStringLiteral("20.11.2025 15:00:0")))
        << fx.F().lbZeit->text().toStdString();
    fx.ReadAllParameters();
    EXPECT_EQ(Cell(fx, Param::ClockDate), QStringLiteral("20.11.25"));
    EXPECT_TRUE(Cell(fx, Param::ClockTime).startsWith(QStringLiteral("15:00:0")))
        << Cell(fx, Param::ClockTime).toStdString();
}

TEST(Integration, printReportIsWrittenToTheWorkingFolderAndOpened) {
    SimWindowFixture fx(QStringLiteral("seed=10,fullspeed,activity=0"));
    fx.Connect();
    fx.ReadAllParameters();
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    fx.clock.SetLocal(QDateTime(QDate(2024, 4, 15), QTime(9, 5, 7)));
    fx.F().spParPrint->click();
    QDir::setCurrent(previous);

    const QString name = QStringLiteral("Print_240415_09057.htm");
    EXPECT_EQ(fx.opened, QStringList{name});
    const QStringList lines = ReadLines(dir.filePath(name));
    ASSERT_EQ(lines.size(), 398);
    EXPECT_EQ(lines[13 + 31 * 6 + 3],
              QStringLiteral("<td align=\"left\" ><font size=2>41007</font></td>"));
    EXPECT_TRUE(fx.dialogs.errors.isEmpty());
}

// =============================================================================================
// Records

TEST(Integration, mainBoardFallsSilentMidDownloadAndANewClickStartsAfresh) {
    // Frame loss keeps the castration download in its retry phase when the main board goes
    // quiet at 6 s for 6 s.
    SimWindowFixture fx(
        QStringLiteral("seed=11,fullspeed,activity=0,loss=0.05,castrations=4000,days=1500,"
                       "silent=main@6s,silentfor=6s"));
    fx.Connect();
    fx.Run(1500ms);
    fx.F().spAufzKLoad->click();
    fx.F().spAufzLoad->click();
    fx.Run(1000ms);
    ASSERT_TRUE(fx.window->Castrations().Active() && fx.window->Castrations().Retrying());
    ASSERT_TRUE(fx.window->Daily().Busy());

    ASSERT_TRUE(fx.RunUntil([&] { return !fx.window->Link().MainBoardAlive(); }, 10s));
    EXPECT_EQ(fx.F().shHaupt->brushColor(), Red);
    EXPECT_FALSE(fx.window->Castrations().Active());
    EXPECT_FALSE(fx.window->Daily().Active());
    EXPECT_FALSE(fx.window->AufzPending());
    EXPECT_EQ(fx.F().pgbAufzKLoad->value(), 0);
    EXPECT_EQ(fx.F().lstAufzK->count(), 0);

    const size_t abortMark = fx.sent.size();
    ASSERT_TRUE(fx.RunUntil([&] { return fx.window->Link().MainBoardAlive(); }, 10s));
    fx.Run(1000ms);
    EXPECT_TRUE(fx.RecordRequestsSince(abortMark).empty()) << "nothing asked for after the abort";
    EXPECT_FALSE(fx.window->Castrations().Active());

    const size_t restartMark = fx.sent.size();
    fx.F().spAufzKLoad->click();
    const auto asks = fx.RecordRequestsSince(restartMark);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].first, 100001u);
    EXPECT_EQ(asks[0].count, 4000);
    EXPECT_EQ(fx.window->Castrations().Received(), 0);
    EXPECT_TRUE(fx.window->Castrations().Active());

    const Clicks clicks = DownloadBothLogs(fx);
    EXPECT_EQ(clicks.castration, 0);
    ExpectListHoldsTheDeviceLog(*fx.F().lstAufzK, fx.window->Castrations(),
                                fx.Device().CastrationLog(),
                                ListableNumber<CastrationRecord, DecodeAufzKBody>, false);
    ExpectListHoldsTheDeviceLog(*fx.F().lstAufz, fx.window->Daily(), fx.Device().DailyLog(),
                                ListableNumber<DailyRecord, DecodeAufzBody>, false);
}

// A main board with one transmit queue holds its status frames behind a castration burst of
// about 7 s: its lamp turns red meanwhile, as it shows what the board says of itself, while the
// records that keep coming carry the download on to its end with the one click.
TEST(Integration, mainBoardHoldingItsStatusBehindABurstTurnsRedWhileTheDownloadGoesOn) {
    SimWindowFixture fx(QStringLiteral("seed=42,activity=0,holdstatus,loss=0.02,castrations=4000"));
    fx.Connect();
    const size_t mark = fx.sent.size();
    fx.F().spAufzKLoad->click();
    ASSERT_TRUE(fx.RunUntil([&] { return !fx.window->Link().MainBoardAlive(); }, 6s));
    EXPECT_EQ(fx.F().shHaupt->brushColor(), Red);
    int redTicks = 0;
    int progress = 0;
    while (!fx.window->Link().MainBoardAlive() && redTicks < 100) {
        EXPECT_TRUE(fx.window->Castrations().Active());
        EXPECT_GE(fx.F().pgbAufzKLoad->value(), progress);
        progress = fx.F().pgbAufzKLoad->value();
        fx.Run(100ms);
        ++redTicks;
    }
    EXPECT_GT(redTicks, 20);
    EXPECT_GT(progress, 2000);
    ASSERT_TRUE(fx.RunUntil([&] { return CastrationDone(fx); }, 60s));
    EXPECT_EQ(fx.F().shHaupt->brushColor(), Lime);
    EXPECT_EQ(fx.F().lstAufzK->count(), 4000);
    const auto asks = fx.RecordRequestsSince(mark);
    ASSERT_FALSE(asks.empty());
    EXPECT_EQ(asks[0].count, 4000);
    EXPECT_TRUE(std::all_of(asks.begin() + 1, asks.end(), [](auto a) { return a.count == 1; }))
        << "the ring was asked for again";
}

TEST(Integration, csvFilesCarryTitleSerialAndTheColumnsOfTheMode) {
    for (const bool service : {true, false}) {
        SCOPED_TRACE(service ? "service mode" : "user mode");
        SimWindowFixture fx(QStringLiteral("seed=12,fullspeed,activity=0,castrations=300,days=60"),
                            service ? QStringList{"service"} : QStringList{});
        fx.Connect();
        fx.Run(1500ms);  // the poll has read the piece counters by now
        DownloadBothLogs(fx);
        QTemporaryDir dir;
        const QStringList daily = SaveCsv(fx, dir.filePath("Tage.csv"), false);
        const QStringList castrations = SaveCsv(fx, dir.filePath("Kastrationen.csv"), true);

        ASSERT_GE(daily.size(), 2);
        ASSERT_GE(castrations.size(), 2);
        EXPECT_EQ(daily[0], "Aufzeichnung von Tageswerte: 07.03.2024 Geräte Seriennummer: 41007");
        EXPECT_EQ(daily[1], "Nummer;Datum;ZStand;Anzahl");
        EXPECT_EQ(castrations[0],
                  "Aufzeichnung von Kastrationen: 07.03.2024 Geräte Seriennummer: 41007");
        EXPECT_EQ(castrations[1],
                  service ? "Nummer;Datum;Uhrzeit;Begasung;Eingelegt;Kanal;Gas_Sensor_mV;"
                            "Gas_VRef_mV;Gas_IHeiz_mA;Gas_SensorID;Gas_StatusByte"
                          : "Nummer;Datum;Uhrzeit;Begasung;Eingelegt;Kanal");
        EXPECT_EQ(daily.size(), 60 + 2);
        EXPECT_EQ(castrations.size(), 300 + 2);
        ExpectDailyCsvHoldsTheList(fx, daily);
        ExpectCastrationCsvHoldsTheList(fx, castrations, service);

        // Each day's count is the counter growth to the next day; the newest day (today, idle)
        // counts up to the highest piece counter.
        for (int i = 2; i + 1 < daily.size(); ++i) {
            const QStringList day = daily[i].split(u';');
            const QStringList next = daily[i + 1].split(u';');
            EXPECT_EQ(day[3].toInt(), next[2].toInt() - day[2].toInt()) << daily[i].toStdString();
        }
        EXPECT_EQ(daily.last().split(u';')[3], QStringLiteral("0"));
    }
}

TEST(Integration, dailyProgressBarKeepsItsMaximumUntilADownloadStarts) {
    SimWindowFixture fx(QStringLiteral("seed=14,fullspeed,activity=0,castrations=300,days=60"));
    fx.Connect();
    fx.Run(1000ms);
    EXPECT_EQ(fx.F().pgbAufzLoad->maximum(), 1500);
    fx.F().spAufzLoad->click();
    ASSERT_TRUE(fx.RunUntil([&] { return !fx.window->AufzPending(); }, 2s));
    EXPECT_EQ(fx.F().pgbAufzLoad->maximum(), 60);
}

// A download that ends before the poll has read every piece counter cannot know the newest
// day's count yet; the line shows it as soon as the counters are in.
TEST(Integration, newestDayShowsItsCountOnceThePieceCountersAreRead) {
    SimWindowFixture fx(QStringLiteral("seed=15,fullspeed,activity=0,castrations=300,days=60"));
    fx.Connect();
    fx.F().spAufzLoad->click();
    ASSERT_TRUE(fx.RunUntil([&] { return DailyDone(fx); }, 5s));
    ASSERT_FALSE(fx.window->Params().Value(7).Valid) << "the counters came too early to show it";
    QListWidget& list = *fx.F().lstAufz;
    ASSERT_EQ(list.count(), 60);
    const int32_t zstand = int32_t(Le(fx.Device().DailyLog().Slot(60), 8, 4));
    EXPECT_EQ(list.item(59)->text().section(u' ', 2), QStringLiteral("Z %1 Cnt ?").arg(zstand));
    list.setCurrentRow(59);
    EXPECT_EQ(fx.F().edAufzZAnzahl->text(), QString());
    EXPECT_EQ(list.item(58)->text().section(u' ', 4, 4), QStringLiteral("Cnt"));
    EXPECT_NE(list.item(58)->text().section(u' ', 5), QStringLiteral("?"));

    fx.Run(3s);
    const int32_t counters = fx.window->Params().PieceCountMax();
    ASSERT_TRUE(fx.window->Params().Value(7).Valid);
    EXPECT_EQ(list.item(59)->text().section(u' ', 2),
              QStringLiteral("Z %1 Cnt %2").arg(zstand).arg(counters - zstand));
    list.setCurrentRow(58);
    list.setCurrentRow(59);
    EXPECT_EQ(fx.F().edAufzZAnzahl->text(), QString::number(counters - zstand));
}

TEST(Integration, csvThatCannotBeWrittenGivesAGermanErrorAndKeepsTheOldFile) {
    SimWindowFixture fx(QStringLiteral("seed=13,fullspeed,activity=0,castrations=300,days=60"));
    fx.Connect();
    DownloadBothLogs(fx);
    QTemporaryDir dir;

    const QString missing = dir.filePath(QStringLiteral("fehlt/Kastrationen.csv"));
    fx.dialogs.files.push_back(missing);
    fx.F().spAufzKSave->click();
    EXPECT_EQ(fx.dialogs.errors, QStringList{"Datei kann nicht geschrieben werden: " +
                                             QDir::toNativeSeparators(missing)});
    EXPECT_FALSE(QFile::exists(missing));

#ifdef Q_OS_WIN
    GTEST_SKIP() << test::NoFileSizeLimit;
#else
    // A disk that fills up during the write: the file from before stays as it was.
    const QString existing = dir.filePath(QStringLiteral("Tage.csv"));
    WriteLines(existing, {"alt"});
    fx.dialogs.errors.clear();
    fx.dialogs.files.push_back(existing);
    {
        const test::FileSizeLimit limit(64);
        fx.F().spAufzSave->click();
    }
    EXPECT_EQ(fx.dialogs.errors, QStringList{"Datei kann nicht geschrieben werden: " +
                                             QDir::toNativeSeparators(existing)});
    EXPECT_EQ(ReadLines(existing), QStringList{"alt"});
#endif
}

// A record garbled on the bus is asked for again until a whole copy comes: where every third
// copy is garbled (the simulator's crc=0.3) not one of the device's 4000 castrations and 1500
// days is lost, and no day loses its count to a missing successor. Records the device holds with
// a date that is no date are not listed but named, with the window's status line, and archived.
TEST(Integration, noRecordIsLostToGarbledCopiesAndUnreadableOnesAreNamed) {
    for (const int seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        SimWindowFixture fx(
            QStringLiteral("seed=%1,fullspeed,activity=0,crc=0.3,castrations=4000,days=1500")
                .arg(seed));
        fx.Connect();
        DownloadBothLogs(fx);
        EXPECT_EQ(fx.F().lstAufzK->count(), 4000);
        EXPECT_EQ(fx.F().lstAufz->count(), 1500);
        ASSERT_TRUE(fx.window->Session().FinishedCastrations());
        EXPECT_TRUE(fx.window->Session().FinishedCastrations()->unreadable.empty());
        ASSERT_TRUE(fx.window->Session().FinishedDaily());
        const DailyDownload& daily = *fx.window->Session().FinishedDaily();
        EXPECT_TRUE(daily.unreadable.empty());
        const int unknown = int(std::count_if(daily.records.begin(), daily.records.end() - 1,
                                              [](const DailyRecord& r) { return !r.AnzahlKnown; }));
        EXPECT_EQ(unknown, 0);
    }

    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("archive.sqlite"));
    SimWindowFixture fx(QStringLiteral("seed=1,fullspeed,activity=0,baddate=0.05,castrations=4000"),
                        {QStringLiteral("service")}, QLocale(QLocale::German), {}, archive);
    fx.Connect();
    fx.F().spAufzKLoad->click();
    ASSERT_TRUE(
        fx.RunUntil([&] { return fx.window->Session().Settled(LogKind::Castrations); }, 60s));
    std::vector<int32_t> stored;
    const RecordLog& device = fx.Device().CastrationLog();
    for (int slot = 0; slot < device.Capacity(); ++slot) {
        const auto body = device.Slot(slot);
        if (ListableNumber<CastrationRecord, DecodeAufzKBody>(body) <= 0 &&
            int32_t(Le(body, 0, 4)) > 0) {
            stored.push_back(int32_t(Le(body, 0, 4)));
        }
    }
    std::sort(stored.begin(), stored.end());
    const CastrationDownload& download = *fx.window->Session().FinishedCastrations();
    std::vector<int32_t> named;
    for (const UnreadableRecord& r : download.unreadable) {
        named.push_back(r.nummer);
    }
    std::sort(named.begin(), named.end());
    ASSERT_GT(stored.size(), 100u);
    EXPECT_EQ(named, stored);
    EXPECT_EQ(download.records.size() + download.unreadable.size(), 4000u);
    // The window's status line names them first, then what the archive did.
    EXPECT_TRUE(fx.F().stBar->currentMessage().startsWith(
        QStringLiteral("%1 Aufzeichnungen im Gerät beschädigt: Nr. %2, ")
            .arg(stored.size())
            .arg(stored.front())))
        << fx.F().stBar->currentMessage().toStdString();
    SqliteArchive store(archive);
    ASSERT_TRUE(store.Open().ok);
    const std::vector<ArchivedReadOut> readOuts = store.ReadOuts(download.serial);
    ASSERT_EQ(readOuts.size(), 1u);
    EXPECT_EQ(readOuts[0].readOut.held, 4000);
    EXPECT_EQ(readOuts[0].readOut.added, 4000);
    EXPECT_EQ(store.Unreadable(download.serial, QDate(2000, 1, 1), QDate(2099, 1, 1)).size(),
              stored.size());
}

// ---------------------------------------------------------------------------------------------
// The fault matrix: whatever goes wrong on the way, the lists and the files end up holding
// exactly what the device holds.

struct FaultCase {
    const char* name;
    const char* options;
    bool transitCrcFaults = false;  // late broken copies may overwrite bodies already listed
    bool storedDamage = false;      // the device holds records with impossible dates
    bool userMustRestart = false;   // the fault aborts the download; the user clicks again
    int seeds = 1;                  // runs; run k adds 100 k to the seed given
};

// The matrix runs against both ways the main board may treat its status frames during a
// burst: sent between the record frames, or held behind them in its one transmit queue. Held
// back, they matter only on a paced bus, so that run paces every case.
struct FaultRun {
    FaultCase fault;
    bool statusHeld = false;
};

void PrintTo(const FaultRun& r, std::ostream* os) {
    *os << r.fault.name << (r.statusHeld ? " (status held behind bursts)" : "");
}

QString DeviceOptions(const FaultRun& r) {
    QString options = QLatin1String(r.fault.options);
    if (r.statusHeld) {
        options.remove(QRegularExpression(QStringLiteral(",?\\bfullspeed\\b")));
        options += QStringLiteral(",holdstatus");
    }
    return options;
}

void DownloadWithFaults(const FaultCase& c, const QString& options) {
    SimWindowFixture fx(QStringLiteral("activity=0,") + options);
    fx.Connect();
    const Clicks clicks = DownloadBothLogs(fx);
    if (c.userMustRestart) {
        EXPECT_GE(clicks.castration, 2);
    } else {
        EXPECT_EQ(clicks.castration, 1);
    }

    const ListCheck castrations = ExpectListHoldsTheDeviceLog(
        *fx.F().lstAufzK, fx.window->Castrations(), fx.Device().CastrationLog(),
        ListableNumber<CastrationRecord, DecodeAufzKBody>, c.transitCrcFaults);
    const ListCheck daily = ExpectListHoldsTheDeviceLog(
        *fx.F().lstAufz, fx.window->Daily(), fx.Device().DailyLog(),
        ListableNumber<DailyRecord, DecodeAufzBody>, c.transitCrcFaults);
    if (c.storedDamage) {
        EXPECT_GT(castrations.damagedInStore, 0);
        EXPECT_GT(daily.damagedInStore, 0);
    } else {
        EXPECT_EQ(castrations.damagedInStore, 0);
    }
    EXPECT_GT(castrations.listed, 0);
    EXPECT_GT(daily.listed, 0);

    QTemporaryDir dir;
    ExpectCastrationCsvHoldsTheList(fx, SaveCsv(fx, dir.filePath("k.csv"), true), true);
    ExpectDailyCsvHoldsTheList(fx, SaveCsv(fx, dir.filePath("t.csv"), false));
}

class FaultMatrix : public ::testing::TestWithParam<FaultRun> {};

// Where luck decides which bits break, one seed could pass by chance: such cases run over
// several seeds.
TEST_P(FaultMatrix, listsAndCsvFilesHoldExactlyTheDeviceRecords) {
    const FaultCase& c = GetParam().fault;
    for (int run = 0; run < c.seeds; ++run) {
        QString options = DeviceOptions(GetParam());
        const QRegularExpression seed(QStringLiteral("seed=(\\d+)"));
        const int firstSeed = seed.match(options).captured(1).toInt();
        options.replace(seed, QStringLiteral("seed=%1").arg(firstSeed + 100 * run));
        SCOPED_TRACE(options.toStdString());
        DownloadWithFaults(c, options);
    }
}

const FaultCase FaultCases[] = {
    {"fullRingsPacedLikeTheBus", "seed=21,castrations=4000,days=400"},
    {"wrappedRings", "seed=22,fullspeed,wrap"},
    {"frameLoss2Percent", "seed=23,fullspeed,loss=0.02,castrations=4000,days=400"},
    {"frameLoss5Percent", "seed=24,fullspeed,loss=0.05,castrations=4000,days=400"},
    {"frameLoss10Percent", "seed=25,fullspeed,loss=0.10,castrations=4000,days=400"},
    {"crcCorruptionOnTheWay", "seed=26,fullspeed,crc=0.03,castrations=4000,days=400", true, false,
     false, 3},
    {"duplicatedParts", "seed=27,fullspeed,dup=0.2,castrations=4000,days=400"},
    {"reorderedParts", "seed=28,fullspeed,reorder=0.3,castrations=4000,days=400"},
    {"storedRecordsWithImpossibleDates", "seed=29,fullspeed,baddate=0.02,wrap", false, true},
    {"everyFaultAtOncePaced",
     "seed=30,loss=0.05,crc=0.02,dup=0.05,reorder=0.1,baddate=0.01,castrations=4000,days=400", true,
     true, false, 3},
    {"mainBoardSilentMidDownloadAndBack",
     "seed=31,fullspeed,loss=0.05,castrations=4000,days=1500,silent=main@5s,silentfor=5s", false,
     false, true},
    {"adapterUnpluggedAndPluggedIn",
     "seed=32,fullspeed,loss=0.05,castrations=4000,days=1500,unplug=5s,plugin=9s", false, false,
     true},
    {"adapterPulledBrieflyDownloadCarriesOn",
     "seed=33,fullspeed,loss=0.05,castrations=4000,days=400,unplug=3s,plugin=4s"},
};

std::vector<FaultRun> FaultRuns(bool statusHeld) {
    std::vector<FaultRun> runs;
    for (const FaultCase& c : FaultCases) {
        runs.push_back({c, statusHeld});
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Integration, FaultMatrix, ::testing::ValuesIn(FaultRuns(false)),
                         [](const auto& info) { return std::string(info.param.fault.name); });
INSTANTIATE_TEST_SUITE_P(StatusHeldBehindBursts, FaultMatrix, ::testing::ValuesIn(FaultRuns(true)),
                         [](const auto& info) { return std::string(info.param.fault.name); });

}  // namespace
}  // namespace kv4100
