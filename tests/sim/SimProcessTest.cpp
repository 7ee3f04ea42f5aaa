/*
 * Runs the simulator program as a child process and judges it from outside, by exit code, printed
 * text, bus frames and a recorded trace. For bus traffic the test process joins a virtual CAN bus
 * first and then starts the program on the same interface; the last test plays the bus server
 * itself with a TCP listener. Waits for traffic go through QTest::qWaitFor, which keeps the event
 * loop running so that Qt's bus devices and sockets can work.
 */
#include <gtest/gtest.h>

#include <QCanBus>
#include <QCanBusDevice>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "LoopbackBus.h"
#include "can/Protocol.h"
#include "diagnostics/CandumpLine.h"

namespace kv4100 {
namespace {

// A loopback bus of our own, so parallel test programs don't hear each other.
QString BusInterface() {
    // Chosen on the first call and kept for the life of the process, so reader and simulator are
    // given the same bus.
    static const QString bus = test::FreeLoopbackBus();
    return bus;
}

// A second party on the private bus, connected before the simulator starts.
void ConnectReader(std::unique_ptr<QCanBusDevice>& reader) {
    // The ASSERT macros need a function that returns void, so the device is handed back through
    // the reference. A failure here ends just this function; callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    QString error;
    reader.reset(QCanBus::instance()->createDevice("virtualcan", BusInterface(), &error));
    ASSERT_TRUE(reader) << error.toStdString();
    ASSERT_TRUE(reader->connectDevice());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return reader->state() == QCanBusDevice::ConnectedState; }, 10000));
}

struct ProcessResult {
    int exitCode;
    QString out;
    QString err;
};

// For runs that end by themselves. It blocks for up to 30 s; a timeout is recorded as a failure,
// yet a result is still returned, so the caller's own checks run too.
ProcessResult RunToEnd(const QStringList& arguments) {
    QProcess p;
    p.start(KV4100_SIM_PROGRAM, arguments);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

TEST(SimProgram, HelpExplainsEveryOption) {
    const auto r = RunToEnd({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    // Looks for each name anywhere in the text. The list is kept by hand, so a new option is
    // checked once it is added here.
    for (const char* key :
         {"--bus", "--quit-after", "--seed", "--loss", "--statusloss", "--crc", "--dup",
          "--reorder", "--baddate", "--days", "--castrations", "--wrap", "--fullspeed",
          "--holdstatus", "--activity", "--silent", "--silentfor", "--unplug", "--plugin"}) {
        EXPECT_TRUE(r.out.contains(key)) << key;
    }
}

TEST(SimProgram, VersionNamesTheProgramAndItsVersion) {
    const auto r = RunToEnd({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    // Compares the whole output, so the expected text has to change with the program's version,
    // and an extra line would fail.
    EXPECT_EQ(r.out, "kv4100-sim 1.0.20612\n");
}

TEST(SimProgram, BadOptionsExitWithCodeTwo) {
    // A value out of range, an unknown option and an unknown bus plugin. No --quit-after is given,
    // so the program has to give up by itself for RunToEnd to return in time.
    for (const QStringList& args : {QStringList{"--loss", "7"}, QStringList{"--nonsense"},
                                    QStringList{"--bus", "noplugin:can0"}}) {
        const auto r = RunToEnd(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}

TEST(SimProgram, LangEnSaysWhatIsWrongInEnglish) {
    const auto r = RunToEnd({"--lang", "en", "--loss", "2"});
    // The language changes the wording and leaves the exit code at 2.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err,
              "kv4100-sim: Invalid value for loss: \"2\" (expects a number from 0 to 1).\n"
              "Help: kv4100-sim --help\n");
}

TEST(SimProgram, ReadAllEndToEndOnVirtualCan) {
    std::unique_ptr<QCanBusDevice> reader;
    ASSERT_NO_FATAL_FAILURE(ConnectReader(reader));

    QProcess sim;
    // The 60 s outlast the two waits of up to 20 s each below, so the program does not quit in the
    // middle of the exchange.
    sim.start(KV4100_SIM_PROGRAM,
              {"--bus", "virtualcan:" + BusInterface(), "--quit-after", "60", "--fullspeed"});
    ASSERT_TRUE(sim.waitForStarted(10000));

    std::vector<QCanBusFrame> frames;
    // readAllFrames empties the reader's queue, so each call appends what has arrived since the
    // last one.
    auto take = [&] {
        for (const auto& f : reader->readAllFrames()) {
            frames.push_back(f);
        }
    };
    // The machine is on the bus once its boards are heard.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            take();
            return !frames.empty();
        },
        20000));

    const CanMessage request = EncodeParamRead(ReadAllIndex);
    // The length of 8 is given explicitly because the data may contain zero bytes, which would
    // otherwise end the array early.
    ASSERT_TRUE(reader->writeFrame(
        QCanBusFrame(request.id, QByteArray(reinterpret_cast<const char*>(request.data), 8))));
    std::vector<ParamReply> replies;
    const bool complete = QTest::qWaitFor(
        [&] {
            // Without this, every poll would decode the earlier frames again and count their
            // replies twice.
            frames.clear();
            take();
            for (const auto& f : frames) {
                const QByteArray payload = f.payload();
                // The size is checked before the copy, which reads exactly 8 bytes from the
                // payload.
                if (f.frameId() == Id::ParamReply && payload.size() == 8) {
                    CanMessage m;
                    m.id = f.frameId();
                    m.length = 8;
                    std::copy_n(payload.constData(), 8, reinterpret_cast<char*>(m.data));
                    replies.push_back(DecodeParamReply(m));
                }
            }
            return replies.size() >= 64;
        },
        20000);
    sim.terminate();
    sim.waitForFinished(5000);

    EXPECT_TRUE(complete);
    // The wait ends at 64 or more, so this also catches a surplus reply that came with the last
    // poll.
    ASSERT_EQ(replies.size(), 64u);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(replies[size_t(i)].index, i);
    }
    EXPECT_EQ(replies[31].raw, 41007);
}

// A support engineer's trace without the window: what the simulator sends and what it hears.
TEST(SimProgram, RecordWritesEveryFrameOnItsBus) {
    std::unique_ptr<QCanBusDevice> reader;
    ASSERT_NO_FATAL_FAILURE(ConnectReader(reader));
    QTemporaryDir dir;
    const QString trace = dir.filePath("bus.log");
    QProcess sim;
    sim.start(KV4100_SIM_PROGRAM,
              {"--bus", "virtualcan:" + BusInterface(), "--quit-after", "4", "--record", trace});
    ASSERT_TRUE(sim.waitForStarted(10000));
    // A frame heard shows that the simulator is on the bus, so the request sent next can reach it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reader->readAllFrames().isEmpty(); }, 20000));
    const CanMessage request = EncodeParamRead(31);
    ASSERT_TRUE(reader->writeFrame(
        QCanBusFrame(request.id, QByteArray(reinterpret_cast<const char*>(request.data), 8))));
    // The event loop runs meanwhile, so the request goes out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.state() == QProcess::NotRunning; }, 20000));
    // The trace is read after the program has quit by itself, when nothing more is written to it.
    EXPECT_EQ(sim.exitCode(), 0);

    QFile file(trace);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    int lines = 0;
    bool heardRequest = false;
    bool sentReply = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        const auto frame = ParseCandumpLine(line);
        // Every line has to parse, so a cut-off last line fails the test as well.
        ASSERT_TRUE(frame) << line.toStdString();
        EXPECT_TRUE(line.contains(") can0 ")) << line.toStdString();
        heardRequest |= frame->message.id == Id::ParamRequest;
        sentReply |=
            frame->message.id == Id::ParamReply && DecodeParamReply(frame->message).index == 31;
        ++lines;
    }
    EXPECT_GT(lines, 50);
    EXPECT_TRUE(heardRequest);
    EXPECT_TRUE(sentReply);
}

// The bus server goes away (here: a bus of our own drops the simulator, as when the process
// that held the virtual bus ends); the simulator says so and comes back once a second.
TEST(SimProgram, BusThatGoesAwayIsJoinedAgain) {
    QTcpServer bus;
    // Port 0 lets the system pick a free port, which then goes into the --bus address.
    ASSERT_TRUE(bus.listen(QHostAddress::LocalHost, 0));
    QProcess sim;
    const QString where = QString("virtualcan:tcp://127.0.0.1:%1/can0").arg(bus.serverPort());
    sim.start(KV4100_SIM_PROGRAM, {"--bus", where, "--quit-after", "30"});
    ASSERT_TRUE(sim.waitForStarted(10000));
    // Waits for one connection and checks the line with which the client joins its channel. It
    // gives nullptr on a timeout; otherwise the socket belongs to the server. It serves for the
    // first connection and for the one after the break.
    const auto joined = [&bus] {
        if (!QTest::qWaitFor([&] { return bus.hasPendingConnections(); }, 10000)) {
            // The cast gives both return statements the same type, which a lambda without a
            // declared return type requires.
            return static_cast<QTcpSocket*>(nullptr);
        }
        QTcpSocket* client = bus.nextPendingConnection();
        EXPECT_TRUE(QTest::qWaitFor([&] { return client->canReadLine(); }, 10000));
        EXPECT_EQ(client->readLine().trimmed(), "connect:can0");
        return client;
    };
    QTcpSocket* first = joined();
    ASSERT_TRUE(first);

    // Drops the connection at once while the server goes on listening, so a later attempt can
    // succeed.
    first->abort();
    QString err;
    const bool back = QTest::qWaitFor(
        [&] {
            // Each read empties the buffer and the message may arrive in parts, so the text is
            // collected across polls.
            err += QString::fromUtf8(sim.readAllStandardError());
            return err.contains("wieder verbunden");
        },
        20000);  // a second's retry, given time on a busy machine
    QTcpSocket* second = back ? joined() : nullptr;
    sim.terminate();
    sim.waitForFinished(5000);
    err += QString::fromUtf8(sim.readAllStandardError());
    EXPECT_TRUE(second);
    EXPECT_TRUE(err.contains("kv4100-sim: CAN-Bus " + where +
                             " getrennt: Verbindung beendet; neuer Versuch jede Sekunde"))
        << err.toStdString();
    // One break gives one message, however many attempts follow it.
    EXPECT_EQ(err.count("getrennt"), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("kv4100-sim: CAN-Bus " + where + " wieder verbunden"))
        << err.toStdString();
}

}  // namespace
}  // namespace kv4100
