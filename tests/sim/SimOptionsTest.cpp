/*
 * Checks how option text and command-line arguments become simulator settings, and what is
 * reported when they cannot. Both parsers return an empty result on failure and put the reason
 * into the error string, in German in these tests. The command line carries the options as flags
 * and also as text after --options, and both end up in the same options object.
 */
#include <gtest/gtest.h>

#include <limits>

#include "sim/MachineHistory.h"
#include "sim/SimCommandLine.h"
#include "sim/SimOptions.h"

namespace kv4100 {
namespace {

using std::chrono::milliseconds;

TEST(SimOptions, FullTextSetsEveryField) {
    QString error;
    // A blank after a comma is accepted, and times may be given in ms, s or m; plugin=0.5m means
    // 30 s.
    const auto o = ParseSimOptions(
        "seed=7, loss=0.05,statusloss=0.1,crc=0.01,dup=0.02,reorder=0.03,baddate=0.04,days=400,"
        "castrations=2500,fullspeed,holdstatus,activity=500ms,silent=heater@10s,silentfor=5s,"
        "unplug=20s,"
        "plugin=0.5m,unanswered=12,set=8:450,set=25:120000",
        &error);
    ASSERT_TRUE(o) << error.toStdString();
    EXPECT_EQ(o->seed, 7u);
    EXPECT_DOUBLE_EQ(o->loss, 0.05);
    EXPECT_DOUBLE_EQ(o->statusLoss, 0.1);
    EXPECT_DOUBLE_EQ(o->badDate, 0.04);
    EXPECT_TRUE(o->fullSpeed);
    EXPECT_TRUE(o->holdStatus);
    EXPECT_EQ(o->activity, milliseconds(500));
    EXPECT_EQ(o->silentBoard, Node::HeaterNode);
    // The start counts as silent and the end does not: from 10 s for 5 s covers 10000 to 14999 ms.
    EXPECT_FALSE(o->BoardSilent(Node::HeaterNode, milliseconds(9999)));
    EXPECT_TRUE(o->BoardSilent(Node::HeaterNode, milliseconds(10000)));
    EXPECT_FALSE(o->BoardSilent(Node::HeaterNode, milliseconds(15000)));
    EXPECT_FALSE(o->BoardSilent(Node::MainBoard, milliseconds(12000)));
    EXPECT_EQ(o->unansweredParam, 12);
    // set may be repeated; the pairs keep the order of the text.
    EXPECT_EQ(o->setOnMachine, (std::vector<std::pair<int, int32_t>>{{8, 450}, {25, 120000}}));
    // The adapter is away from 20 s on and back at exactly 30 s.
    EXPECT_TRUE(o->Unplugged(milliseconds(25000)));
    EXPECT_FALSE(o->Unplugged(milliseconds(30000)));
}

TEST(SimOptions, WrapFillsBothRingsUnlessSizesAreGiven) {
    QString error;
    const auto wrapped = ParseSimOptions("wrap", &error);
    ASSERT_TRUE(wrapped);
    // Both totals exceed their rings of 1500 and 4000 slots, so the oldest records have been
    // overwritten.
    EXPECT_EQ(wrapped->days, 2000);
    EXPECT_EQ(wrapped->castrations, 10000);
    // A size given in the text beats the one from wrap, which still supplies the other. 1600 days
    // also overflow the ring of 1500.
    const auto sized = ParseSimOptions("days=1600,wrap", &error);
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->days, 1600);
    EXPECT_EQ(sized->castrations, 10000);
    EXPECT_TRUE(ParseSimOptions("", &error));
}

// The machine keeps its pace, 4 to 20 castrations a working day: a total its days cannot hold is
// refused, and the default total shrinks to what a short daily log holds.
TEST(SimOptions, CastrationsAreAtMostWhatTheDaysHold) {
    QString error;
    const auto few = ParseSimOptions("days=5", &error);
    ASSERT_TRUE(few) << error.toStdString();
    // Today has no castrations yet, so five days leave four to fill: 4 × 4 = 16 at least, 4 × 20 =
    // 80 at most.
    EXPECT_GE(few->castrations, 4 * 4);
    EXPECT_LE(few->castrations, 4 * 20);
    EXPECT_EQ(few->castrations, CastrationsTheDaysHold(*few));
    EXPECT_FALSE(ParseSimOptions("days=5,castrations=2500", &error));
    // The message ends with the computed limit, so the comparison covers the text before it.
    EXPECT_TRUE(
        error.startsWith("castrations=2500 ist mehr, als die Tage vor heute fassen: bei "
                         "days=5 höchstens "))
        << error.toStdString();
    EXPECT_EQ(ParseSimOptions("", &error)->castrations, 2500);
}

TEST(SimOptions, RejectsWhatItCannotUnderstand) {
    // Covers values out of range, missing or unwanted values, unknown names, and options that
    // depend on another: silentfor without silent, plugin without unplug or earlier than it.
    // unanswered=64 is one past the last parameter, 63.
    for (const char* text :
         {"loss=1.5",      "loss",          "fullspeed=1",         "holdstatus=yes",
          "bogus=3",       "days=-1",       "silent=toaster@1s",   "silent=heater",
          "unplug=soon",   "silentfor=2s",  "unplug=5s,plugin=3s", "plugin=3s",
          "unanswered=64", "unanswered=-1", "unanswered",          "newcastrations=4001",
          "serial=-1",     "set=8",         "set=8:warm",          "set=40:300"}) {
        // A new string each time, so that a text found in it comes from this call.
        QString error;
        EXPECT_FALSE(ParseSimOptions(text, &error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
}

TEST(SimCommandLine, FlagsGoThroughTheSameParser) {
    QString error;
    const auto c =
        ParseSimCommandLine({"kv4100-sim", "--bus", "socketcan:vcan0", "--seed", "9", "--wrap",
                             "--options", "loss=0.1,seed=3", "--quit-after", "2.5"},
                            &error);
    ASSERT_TRUE(c) << error.toStdString();
    EXPECT_EQ(c->plugin, "socketcan");
    EXPECT_EQ(c->interface, "vcan0");
    // Holds although --options stands after --seed, so the order of the arguments does not decide.
    EXPECT_EQ(c->options.seed, 9u);  // the flag wins over the text
    EXPECT_DOUBLE_EQ(c->options.loss, 0.1);
    EXPECT_EQ(c->options.castrations, 10000);
    EXPECT_EQ(c->quitAfter, milliseconds(2500));

    // The bus lacks its interface part, x is no number, and stray belongs to no option.
    EXPECT_FALSE(ParseSimCommandLine({"kv4100-sim", "--bus", "virtualcan"}, &error));
    EXPECT_FALSE(ParseSimCommandLine({"kv4100-sim", "--dup", "x"}, &error));
    EXPECT_FALSE(ParseSimCommandLine({"kv4100-sim", "stray"}, &error));
}

TEST(SimCommandLine, ErrorsNameTheOptionAtFault) {
    struct Case {
        QStringList arguments;
        // nullptr marks arguments that must be accepted.
        const char* error;
    };
    // 4294967.297 s is 4294967297 ms, or 2^32 + 1, which would turn into 1 ms if cut to 32 bits.
    // In the last three cases the value is missing, and the option after it must not be taken for
    // the value.
    const Case cases[] = {
        // The quitting timer holds int milliseconds: 2147483.647 s at most.
        {{"--quit-after", "2147483.647"}, nullptr},
        {{"--quit-after", "2147483.648"},
         "--quit-after erlaubt höchstens 2147483 Sekunden (gut 24 Tage), nicht \"2147483.648\"."},
        {{"--quit-after", "4294967.297"},
         "--quit-after erlaubt höchstens 2147483 Sekunden (gut 24 Tage), nicht \"4294967.297\"."},
        {{"--loss", "--bus", "virtualcan:can1"}, "--loss erwartet P, nicht die Option \"--bus\"."},
        {{"--bus", "--wrap"}, "--bus erwartet PLUGIN:SCHNITTSTELLE, nicht die Option \"--wrap\"."},
        {{"--quit-after", "-seed=4"},
         "--quit-after erwartet SEKUNDEN, nicht die Option \"-seed\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QString error;
        const auto command = ParseSimCommandLine(QStringList{"kv4100-sim"} + c.arguments, &error);
        if (c.error == nullptr) {
            ASSERT_TRUE(command) << error.toStdString();
            EXPECT_EQ(command->quitAfter, milliseconds(std::numeric_limits<int>::max()));
        } else {
            EXPECT_FALSE(command);
            EXPECT_EQ(error, QString::fromUtf8(c.error));
        }
    }
}

}  // namespace
}  // namespace kv4100
