/*
 * Checks that choosing a line in either record list fills the detail edits and lamps from that
 * record. RecordDetailFixture plays the device: it starts each load with its button and passes the
 * frames of prepared records to the session. The test then selects lines of both lists in turn,
 * compares the widgets with a table of expected texts and colours, and at the end presses the load
 * buttons again to see what is cleared. The widgets are named by pointers to members of
 * Ui::TfrmMain, which are applied to the fixture's form.
 */
#include <QListWidget>

#include "RecordTestSupport.h"
#include "WindowFixture.h"
#include "core/Bcd.h"

namespace kv4100 {
namespace {

using test::FramesOf;
using test::MakeCastrationBody;
using test::MakeDailyBody;

using EditOf = QLineEdit* Ui::TfrmMain::*;
using ListOf = QListWidget* Ui::TfrmMain::*;

const EditOf DailyEdits[] = {&Ui::TfrmMain::edAufzNummer, &Ui::TfrmMain::edAufzDatum,
                             &Ui::TfrmMain::edAufzZAnzahl};
// The order counts twice: the texts of a DetailCase follow it, and the first
// ClearedCastrationEdits entries have to be the ones the load button empties.
const EditOf CastrationEdits[] = {
    &Ui::TfrmMain::edAufzKNummer,     &Ui::TfrmMain::edAufzKDatum,
    &Ui::TfrmMain::edAufzKDauerBegas, &Ui::TfrmMain::edAufzKDauerEingelegt,
    &Ui::TfrmMain::edAufzKKanal,      &Ui::TfrmMain::edAufzKGasSensor,
    &Ui::TfrmMain::edAufzKGasVRef,    &Ui::TfrmMain::edAufzKGasStrom};
// The five castration edits the load button clears; the gas sensor's keep their texts.
constexpr int ClearedCastrationEdits = 5;

// The expected colours put lamp n on bit n - 1 of the status byte. 0x55 has bits 0, 2, 4 and 6
// set: lamps 1 and 7 are lime and 3 and 5 red because their bit is set; lamp 2 is red, 4 and 6 are
// lime and 8 is white because theirs is clear.
std::vector<Shape*> CastrationLamps(Ui::TfrmMain& f) {
    return {f.shAufzKGas1, f.shAufzKGas2, f.shAufzKGas3, f.shAufzKGas4,
            f.shAufzKGas5, f.shAufzKGas6, f.shAufzKGas7, f.shAufzKGas8};
}

// Three days; the newest is left out of the cases, its count waits for the piece counters.
const test::DailyBody Days[] = {
    MakeDailyBody(1, 0x05, 0x03, 0x24, 1000),
    MakeDailyBody(2, 0x06, 0x03, 0x24, 1450),
    MakeDailyBody(3, 0x07, 0x03, 0x24, 1500),
};

// Every field differs from record to record, and over the four status bytes every lamp takes
// another run of colours, so a swapped edit or lamp shows.
test::CastrationFields Castration(int32_t nummer, uint8_t day, uint8_t month, uint8_t year,
                                  uint8_t hours, uint8_t minutes, uint8_t seconds, uint16_t begas,
                                  uint16_t eingelegt, uint8_t kanal, uint16_t milliVolt,
                                  uint16_t vRef, uint16_t current, uint8_t status) {
    test::CastrationFields f;
    f.nummer = nummer;
    f.day = day;
    f.month = month;
    f.year = year;
    f.hours = hours;
    f.minutes = minutes;
    f.seconds = seconds;
    f.dauerBegas = begas;
    f.dauerEingelegt = eingelegt;
    f.kanalByte = kanal;
    f.gasMilliVolt = milliVolt;
    f.gasVRef = vRef;
    f.gasCurrentTenths = current;
    f.gasStatus = status;
    return f;
}

// Date and time are given in BCD, so 0x13, 0x45, 0x59 reads 13:45:59.
const test::CastrationFields Castrations[] = {
    Castration(42, 0x07, 0x03, 0x24, 0x13, 0x45, 0x59, 125, 4660, 2, 812, 2500, 1234, 0x55),
    Castration(43, 0x08, 0x03, 0x24, 0x09, 0x05, 0x07, 7, 301, 1, 640, 2490, 987, 0xAA),
    Castration(44, 0x31, 0x12, 0x25, 0x23, 0x59, 0x00, 250, 12, 3, 0, 2501, 5, 0x33),
    Castration(45, 0x01, 0x01, 0x26, 0x00, 0x00, 0x01, 1001, 60000, 0, 1023, 2400, 60, 0x0F),
};

// A window whose main board is alive and whose two lists hold the records above.
class RecordDetailFixture : public WindowFixture {
  public:
    RecordDetailFixture() {
        Tick();
        Receive(Frame(0x010, {0}));
        Tick();
        window->Form().spAufzLoad->click();
        Receive(Frame(0x103, {3, 0, 0, 0, 28, 0, 0, 0}));  // parameter 28: newest day 3
        Tick();
        // Days count from 1 and castration slots from 0, hence the n - 1 here. Select looks for
        // the same numbers.
        for (int n = 1; n <= 3; ++n) {
            for (const CanMessage& m : FramesOf(uint16_t(n), 1, Days[n - 1])) {
                window->Session().Dispatch(m);
            }
        }
        window->Form().spAufzKLoad->click();
        test::CastrationBody erased;
        erased.fill(0xFF);
        // All slots are sent, but only the first four hold a record. The rest are filled with 0xFF
        // and must give no line, which the test checks by the count of 4.
        for (int slot = 0; slot < CastrationLog::Capacity; ++slot) {
            const auto body = slot < 4 ? MakeCastrationBody(Castrations[slot]) : erased;
            for (const CanMessage& m : FramesOf(uint16_t(slot), 5, body)) {
                window->Session().Dispatch(m);
            }
        }
        Tick();
    }

    // Selects the line of `slot` as a click would; false when the list has no such line.
    bool Select(ListOf list, int slot) {
        QListWidget& lines = *(F().*list);
        for (int i = 0; i < lines.count(); ++i) {
            // A line is found by the slot stored in it and not by its row, so the order in which
            // the list shows its records does not matter.
            if (lines.item(i)->data(Qt::UserRole).toInt() == slot) {
                lines.setCurrentRow(i);
                return true;
            }
        }
        return false;
    }
};

struct DetailCase {
    const char* what;
    ListOf list;
    int slot;
    std::vector<QString> texts;  // in the order of DailyEdits or CastrationEdits
    std::vector<QColor> lamps;   // castration lines only
};

TEST(RecordDetail, SelectedLinesFillEveryEditAndLampOfTheirRecord) {
    RecordDetailFixture fx;
    Ui::TfrmMain& f = fx.F();
    ASSERT_EQ(f.lstAufz->count(), 3);
    ASSERT_EQ(f.lstAufzK->count(), 4);
    const DetailCase cases[] = {
        {"day 2", &Ui::TfrmMain::lstAufz, 2, {"2", "06.03.24", "50"}, {}},
        {"castration 42",
         &Ui::TfrmMain::lstAufzK,
         0,
         {"42", "13:45:59 07.03.24", "12,5", "466,0", "Rechts", "812", "2500", "123,4"},
         {Lime, Red, Red, Lime, Red, Lime, Lime, White}},
        {"day 1", &Ui::TfrmMain::lstAufz, 1, {"1", "05.03.24", "450"}, {}},
        {"castration 43",
         &Ui::TfrmMain::lstAufzK,
         1,
         {"43", "09:05:07 08.03.24", "0,7", "30,1", "Links", "640", "2490", "98,7"},
         {White, Lime, Lime, Red, Lime, Red, White, Lime}},
        {"castration 44",
         &Ui::TfrmMain::lstAufzK,
         2,
         {"44", "23:59:00 31.12.25", "25,0", "1,2", "Mitte", "0", "2501", "0,5"},
         {Lime, Lime, Lime, Lime, Red, Red, White, White}},
        {"castration 45",
         &Ui::TfrmMain::lstAufzK,
         3,
         {"45", "00:00:01 01.01.26", "100,1", "6000,0", "??", "1023", "2400", "6,0"},
         {Lime, Lime, Red, Red, Lime, Lime, White, White}},
    };
    for (const DetailCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(fx.Select(c.list, c.slot));
        const bool daily = c.list == &Ui::TfrmMain::lstAufz;
        // The loop below runs over the case's texts, so a case may not hold more of them than its
        // table has edits, 3 or 8.
        const EditOf* edits = daily ? DailyEdits : CastrationEdits;
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ((f.*edits[i])->text(), c.texts[i])
                << (f.*edits[i])->objectName().toStdString();
        }
        const auto lamps = CastrationLamps(f);
        for (std::size_t i = 0; i < c.lamps.size(); ++i) {
            EXPECT_EQ(lamps[i]->brushColor(), c.lamps[i]) << lamps[i]->objectName().toStdString();
        }
    }

    // Both load buttons clear their record's edits; the gas sensor's edits and lamps stay.
    fx.F().spAufzLoad->click();
    for (const EditOf edit : DailyEdits) {
        EXPECT_TRUE((f.*edit)->text().isEmpty()) << (f.*edit)->objectName().toStdString();
    }
    fx.F().spAufzKLoad->click();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ((f.*CastrationEdits[i])->text().isEmpty(), i < ClearedCastrationEdits)
            << (f.*CastrationEdits[i])->objectName().toStdString();
    }
    // The lamps still show castration 45, selected last: 0x0F has bit 2 set, so lamp 3 is red. A
    // new Shape is white as well, so it is the red lamp that proves the colours were not reset.
    EXPECT_EQ(f.shAufzKGas8->brushColor(), White);
    EXPECT_EQ(f.shAufzKGas3->brushColor(), Red);
}

}  // namespace
}  // namespace kv4100
