// Who changed a setting and when, told from snapshots and the tool's writes: a table of small
// stories about the heater set point (parameter 8, tenths of °C).
#include <gtest/gtest.h>

#include <QTimeZone>
#include <variant>

#include "history/ParamHistory.h"

namespace kv4100 {
namespace {

constexpr int SetPoint = 8;

// Minutes count from 10:00 at a fixed offset of one hour from UTC. QTime wraps at midnight while
// the date stays, so a minute must stay below 840.
QDateTime At(int minute) {
    return QDateTime(QDate(2026, 3, 2), QTime(10, 0).addSecs(minute * 60), QTimeZone(3600));
}

Provenance By(int minute, const char* user) {
    return {At(minute), QStringLiteral("PC-%1").arg(QLatin1String(user)),
            QString::fromLatin1(user)};
}

// A read-all at `minute` by "anna" that found the set point (or no reply for it).
struct Snap {
    int minute;
    std::optional<int32_t> setPoint;
};
// A write of the set point at `minute` by "ben".
struct Write {
    int minute;
    // Empty when nothing was read before the write.
    std::optional<int32_t> before;
    int32_t value;
    // Empty when the device did not answer; a value other than the written one is what it took
    // instead.
    std::optional<int32_t> readBack;
};
using Step = std::variant<Snap, Write>;

// Each change names who saw it: "ben" wrote it or read it just before his write, "anna" found it
// with a read-all.
struct Change {
    int minute;
    std::optional<int32_t> old;
    // What the device holds afterwards: 1000 when 9990 was written but 1000 read back.
    int32_t value;
    ChangedBy by;
    const char* seenBy;
};

struct Story {
    const char* name;
    std::vector<Step> steps;
    std::vector<Change> expected;
};

// Sorts the steps into two lists, snapshots and writes, as ParamHistory takes them. The order
// between a write and a read-all is then carried by their times alone.
std::vector<ParamChange> Tell(const std::vector<Step>& steps) {
    std::vector<ParamSnapshot> snapshots;
    std::vector<ParamWrite> writes;
    for (const Step& step : steps) {
        if (const Snap* s = std::get_if<Snap>(&step)) {
            ParamSnapshot snapshot{QStringLiteral("41007"), By(s->minute, "anna"), {}, {}};
            snapshot.valid.fill(true);
            snapshot.raw[40] = 200 + s->minute;  // the measured temperature moves every time
            snapshot.raw[0] = 1000 + s->minute;  // and so do the piece counters
            // A missing reply leaves 0 as the raw value with its valid flag off. A history that
            // ignored the flag would tell of a change to 0.
            snapshot.raw[SetPoint] = s->setPoint.value_or(0);
            snapshot.valid[SetPoint] = s->setPoint.has_value();
            snapshots.push_back(snapshot);
        } else {
            const Write& w = std::get<Write>(step);
            writes.push_back({QStringLiteral("41007"), By(w.minute, "ben"), WriteOrigin::Entry,
                              SetPoint, w.before, w.value, w.readBack});
        }
    }
    // Given in another order than they happened: the history sorts them itself.
    std::reverse(snapshots.begin(), snapshots.end());
    return ParamHistory(snapshots, writes);
}

}  // namespace

// gtest finds PrintTo by looking in the namespace of ParamChange, and that search does not reach
// into an unnamed one; so the unnamed namespace is closed before it and opened again after. A
// failing test then shows a change as a line that ends like "ben #8 400->850 tool".
void PrintTo(const ParamChange& c, std::ostream* os) {
    *os << c.seen.pcTime.toString(Qt::ISODate).toStdString() << " " << c.seen.user.toStdString()
        << " #" << c.index << " " << (c.old ? std::to_string(*c.old) : "?") << "->" << c.value
        << (c.by == ChangedBy::Tool ? " tool" : " machine");
}

namespace {

// The last known value is carried from step to step. A write first compares it with the value read
// just before: 400 known but 420 read is a change on the machine, dated at the write. Then 420 to
// 850, the value read back, is the tool's. A read-all that differs from the last known value tells
// of a change on the machine; an equal one tells nothing.
TEST(ParamHistory, WhoChangedTheSetPoint) {
    const auto machine = ChangedBy::Machine;
    const auto tool = ChangedBy::Tool;
    // In the story of the same second the write counts first. The other way round, the read-all's
    // 850 would look like a change on the machine.
    const Story stories[] = {
        {"an edit between two read-alls",
         {Snap{0, 400}, Write{5, 400, 850, 850}, Snap{10, 850}},
         {{5, 400, 850, tool, "ben"}}},
        {"a change on the machine between two read-alls",
         {Snap{0, 400}, Snap{10, 450}},
         {{10, 400, 450, machine, "anna"}}},
        {"the device took another value than written",
         {Snap{0, 400}, Write{5, 400, 9990, 1000}, Snap{10, 1000}},
         {{5, 400, 1000, tool, "ben"}}},
        {"the device kept its value", {Snap{0, 400}, Write{5, 400, 850, 400}, Snap{10, 400}}, {}},
        {"two writes between read-alls, the second back to the first value",
         {Snap{0, 400}, Write{3, 400, 850, 850}, Write{6, 850, 400, 400}, Snap{10, 400}},
         {{3, 400, 850, tool, "ben"}, {6, 850, 400, tool, "ben"}}},
        {"a write, then a change on the machine",
         {Snap{0, 400}, Write{3, 400, 850, 850}, Snap{10, 450}},
         {{3, 400, 850, tool, "ben"}, {10, 850, 450, machine, "anna"}}},
        {"a change on the machine the write's own read found",
         {Snap{0, 400}, Write{5, 420, 850, 850}, Snap{10, 850}},
         {{5, 400, 420, machine, "ben"}, {5, 420, 850, tool, "ben"}}},
        {"no read-back: the written value counts",
         {Snap{0, 400}, Write{5, 400, 850, std::nullopt}, Snap{10, 850}},
         {{5, 400, 850, tool, "ben"}}},
        {"a write before the first read-all, nothing read before",
         {Write{0, std::nullopt, 850, 850}, Snap{10, 850}},
         {{0, std::nullopt, 850, tool, "ben"}}},
        {"a write and a read-all in the same second",
         {Snap{0, 400}, Write{10, 400, 850, 850}, Snap{10, 850}},
         {{10, 400, 850, tool, "ben"}}},
        {"a write after the last read-all",
         {Snap{0, 400}, Write{20, 400, 850, 850}},
         {{20, 400, 850, tool, "ben"}}},
        {"a read-all without the set point keeps the one before",
         {Snap{0, 400}, Snap{5, std::nullopt}, Snap{10, 450}},
         {{10, 400, 450, machine, "anna"}}},
    };
    for (const Story& story : stories) {
        const std::vector<ParamChange> told = Tell(story.steps);
        std::vector<ParamChange> expected;
        for (const Change& c : story.expected) {
            expected.push_back({By(c.minute, c.seenBy), SetPoint, c.old, c.value, c.by});
        }
        // Whole lists are compared, so an extra, missing or misplaced change fails, and an empty
        // expectation means that nothing may be told.
        EXPECT_EQ(told, expected) << story.name;
    }
}

// Changes are told by time, not by index: 25 at minute 20 comes before 8 at minute 30. The daily
// record in 28 and the clock set in 58 leave no entry, though 28 differs between the snapshots.
TEST(ParamHistory, SettingsInTimeOrderAcrossParameters) {
    ParamSnapshot first{QStringLiteral("41007"), By(0, "anna"), {}, {}};
    first.valid.fill(true);
    first.raw[SetPoint] = 400;
    first.raw[25] = 10000;
    ParamSnapshot second = first;
    second.taken = By(30, "anna");
    second.raw[25] = 20000;
    second.raw[SetPoint] = 420;
    second.raw[28] = 77;  // the newest daily record: the device's own bookkeeping
    // Listed latest first, so the writes need sorting as well.
    const std::vector<ParamWrite> writes = {
        {QStringLiteral("41007"), By(20, "ben"), WriteOrigin::File, 25, 10000, 20000, 20000},
        {QStringLiteral("41007"), By(10, "ben"), WriteOrigin::ClockSet, 58, 0x260302, 0x260302,
         0x260302},
    };
    const auto changes = ParamHistory({first, second}, writes);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].index, 25);
    EXPECT_EQ(changes[0].by, ChangedBy::Tool);
    EXPECT_EQ(changes[1].index, SetPoint);
    EXPECT_EQ(changes[1].by, ChangedBy::Machine);
}

// Raw values are shown as the user reads them: 400 becomes 40,0 °C through the scale of parameter
// 8, and 0x143007 becomes 14:30:07. An empty value before the write reads as unknown, an empty
// read-back as no answer.
TEST(ServiceRecords, WriteLineNamesValuesWithUnits) {
    const QLocale german(QLocale::German);
    ParamWrite w{
        QStringLiteral("41007"), By(0, "ben"), WriteOrigin::Entry, SetPoint, 400, 850, 850};
    EXPECT_EQ(ParamWriteLine(w, german),
              QStringLiteral("Parameter 8 geschrieben (Eingabe): vorher 40,0 °C, geschrieben "
                             "85,0 °C, zurückgelesen 85,0 °C"));
    w = {QStringLiteral("41007"),
         By(0, "ben"),
         WriteOrigin::ClockSet,
         59,
         std::nullopt,
         0x143007,
         std::nullopt};
    EXPECT_EQ(ParamWriteLine(w, german),
              QStringLiteral("Parameter 59 geschrieben (Uhr stellen): vorher unbekannt, "
                             "geschrieben 14:30:07, zurückgelesen keine Antwort"));
}

}  // namespace
}  // namespace kv4100
