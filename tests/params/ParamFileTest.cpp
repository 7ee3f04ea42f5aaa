/*
 * Checks the semicolon-separated parameter file in both directions. Plain tests cover splitting
 * and quoting of fields, building the exported lines and parsing text into numbered lines with an
 * index and a value. The fixture then runs whole imports: a file is written to a temporary
 * directory, read, parsed and applied through a ParamTransfer, whose frames land in a list because
 * the fixture is itself the DeviceLink. Its tests compare the writes decoded from those frames,
 * the texts shown and the German messages about lines that were refused.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "FakeClock.h"
#include "NoParamView.h"
#include "core/TextFile.h"
#include "params/ParamFile.h"
#include "params/ParamTransfer.h"

namespace kv4100 {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Decodes the literals as UTF-8, so that umlauts compare equal to what Split produces from the
// same source text.
QStringList Fields(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* t : texts) {
        list.append(QString::fromUtf8(t));
    }
    return list;
}

QStringList Split(const char* line) {
    return SplitParamFields(QString::fromUtf8(line));
}

TEST(ParamFileFields, SplitsLikeTheDelimitedTextRules) {
    struct Case {
        const char* line;
        QStringList fields;
    };
    // A blank outside quotes separates fields just as a semicolon does, but blanks beside a
    // semicolon add no empty field. So the unquoted name in "8;Sollwert Temperatur;25.5" gives
    // four fields and moves the value from position 2 to 3. Two semicolons in a row do give an
    // empty field, a doubled quote stands for one quote, and an unclosed quote runs to the end of
    // the line.
    const Case cases[] = {
        {"0;\"Stückzähler 1\";15302", Fields({"0", "Stückzähler 1", "15302"})},
        {"31;Seriennummer;41007", Fields({"31", "Seriennummer", "41007"})},
        {" 8 ; \"Sollwert Temperatur für Heizung\" ; 25.5 ",
         Fields({"8", "Sollwert Temperatur für Heizung", "25.5"})},
        {"8;Sollwert Temperatur;25.5", Fields({"8", "Sollwert", "Temperatur", "25.5"})},
        {"60;;", Fields({"60", "", ""})},
        {"1;\"a \"\"b\"\";c\";x", Fields({"1", "a \"b\";c", "x"})},
        {"1;\"open", Fields({"1", "open"})},
        {"", {}},
        {" \t ", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Split(c.line), c.fields) << c.line;
    }
}

// A blank, a tab, a quote or a semicolon in the field forces quotes, and inner quotes are doubled.
// An empty field stays bare, because two adjacent semicolons already split into an empty field.
TEST(ParamFileFields, QuotesOnlyWhereSplittingNeedsIt) {
    EXPECT_EQ(QuoteParamField(QStringLiteral("Seriennummer")), QStringLiteral("Seriennummer"));
    EXPECT_EQ(QuoteParamField(QString()), QString());
    EXPECT_EQ(QuoteParamField(QStringLiteral("RTC Datum")), QStringLiteral("\"RTC Datum\""));
    EXPECT_EQ(QuoteParamField(QStringLiteral("a\"b;c")), QStringLiteral("\"a\"\"b;c\""));
    EXPECT_EQ(QuoteParamField(QStringLiteral("a\tb")), QStringLiteral("\"a\tb\""));
    // Round trip: the quoted field is placed between two others, so a separator that leaked out of
    // the quotes would change the field count.
    for (const QString& field : {QStringLiteral("a \"b\"; c"), QStringLiteral("x;y")}) {
        EXPECT_EQ(
            SplitParamFields(QStringLiteral("1;") + QuoteParamField(field) + QStringLiteral(";v")),
            QStringList({QStringLiteral("1"), field, QStringLiteral("v")}));
    }
}

TEST(ParamFileExport, WritesHeaderAndOneQuotedLinePerIndexInUtf8WithCrLf) {
    std::array<QString, ParamCount> values;
    values[0] = QStringLiteral("15302");
    values[8] = QStringLiteral("25.5");
    values[20] = QStringLiteral("Ja");
    values[31] = QStringLiteral("41007");

    const QByteArray bytes = JoinTextLines(BuildParamFile(values));
    // The literals are broken after \xBC because a hex escape takes in every hex digit that
    // follows, and the "c" of "ckz" is one.
    const QByteArray expectedStart =
        ":Kestrivon4100 Parameterdatei\r\n"
        ":Version 1.0.20612\r\n"
        "0;\"St\xC3\xBC"
        "ckz\xC3\xA4hler 1\";15302\r\n"
        "1;\"St\xC3\xBC"
        "ckz\xC3\xA4hler 2\";\r\n";
    EXPECT_TRUE(bytes.startsWith(expectedStart)) << bytes.left(120).toStdString();
    // The leading line break ties the match to the start of a line; without it "8;" could also
    // match the end of a longer index such as 18.
    EXPECT_TRUE(bytes.contains("\r\n8;\"Sollwert Temperatur f\xC3\xBCr Heizung\";25.5\r\n"));
    EXPECT_TRUE(bytes.contains("\r\n20;\"Erlauben Begasung ohne Gassensor\";Ja\r\n"));
    EXPECT_TRUE(bytes.contains("\r\n31;Seriennummer;41007\r\n"));
    // Indices without a name or a value still get their line, so the file covers the whole range
    // up to 63.
    EXPECT_TRUE(bytes.endsWith("\r\n62;;\r\n63;;\r\n"));
    // Two header lines plus 64 parameter lines make 66. The same count for the bare line feed
    // shows that none stands without its carriage return.
    EXPECT_EQ(bytes.count("\r\n"), 66);
    EXPECT_EQ(bytes.count('\n'), 66);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.kv4100"));
    QString error;
    ASSERT_TRUE(SaveTextFile(path, BuildParamFile(values), &error)) << error.toStdString();
    QFile file(path);
    // Opened without the Text flag, so Qt does not translate line ends and the bytes compare
    // exactly.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

TEST(ParamFileImport, ParsesDataLinesAndSkipsLinesWithoutAnIndex) {
    // CR LF, LF and a lone CR each end one line here, which the line numbers below depend on.
    // Indices 64 and -1 lie outside 0 to 63, and the byte order mark keeps "0" from being read as
    // an index. Such lines are dropped without ending the parse, but they still count in the
    // numbering.
    const ParamFileContent content =
        ParseParamFile(QString::fromUtf8(":Kestrivon4100 Parameterdatei\r\n"
                                         ":Version 1.0.20612\n"
                                         "8;\"Sollwert Temperatur für Heizung\";25.5\r"
                                         "64;x;1\r\n"
                                         "-1;x;1\r\n"
                                         ":a later colon line is no header\r\n"
                                         "\xEF\xBB\xBF"
                                         "0;x;1\r\n"
                                         "60;;\r\n"
                                         "8;again;26\r\n"));
    // Line numbers start at 1, so 0 can mean that no short line was found.
    EXPECT_EQ(content.shortLineNumber, 0);
    ASSERT_EQ(content.lines.size(), 3u);
    EXPECT_EQ(content.lines[0].lineNumber, 3);
    EXPECT_EQ(content.lines[0].index, 8);
    EXPECT_EQ(content.lines[0].value, QStringLiteral("25.5"));
    EXPECT_EQ(content.lines[1].lineNumber, 8);
    EXPECT_EQ(content.lines[1].index, 60);
    EXPECT_EQ(content.lines[1].value, QString());
    EXPECT_EQ(content.lines[2].lineNumber, 9);
}

TEST(ParamFileImport, StopsAtAShortLineOrABlankLine) {
    const ParamFileContent shortLine = ParseParamFile(QStringLiteral("4;x;1\r\n5;x\r\n6;x;1\r\n"));
    EXPECT_EQ(shortLine.shortLineNumber, 2);
    EXPECT_EQ(shortLine.lines.size(), 1u);

    const ParamFileContent blankLine =
        ParseParamFile(QStringLiteral(":Kestrivon4100 Parameterdatei\r\n4;x;1\r\n  \r\n6;x;1\r\n"));
    EXPECT_EQ(blankLine.shortLineNumber, 3);

    const ParamFileContent headerOnly =
        ParseParamFile(QStringLiteral(":Kestrivon4100 Parameterdatei\r\n:Version 1.0.20612\r\n"));
    // The line break at the end of the text does not open another, blank line; otherwise every
    // exported file would end in a short line.
    EXPECT_EQ(headerOnly.shortLineNumber, 0);
    EXPECT_THAT(headerOnly.lines, IsEmpty());
}

// The test stands in for a connected device link and keeps what is sent.
class ParamImportTest : public testing::Test, public DeviceLink {
  protected:
    void SendFrame(const CanMessage& m) override { sent.push_back(m); }
    bool AdapterConnected() const override { return true; }
    bool MainBoardAlive() const override { return true; }

    // Every call reuses one path, and WriteOnly truncates what an earlier call left. The QFile
    // closes when it goes out of scope, so the bytes are on disk before the caller reads them.
    // EXPECT is used because ASSERT cannot return from a function with a result.
    QString WriteFile(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("import.kv4100"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // What the window does on a load click, up to the read-all.
    ParamImport Import(const QString& path, QString* readError = nullptr) {
        // If the file cannot be read, nothing is parsed or applied and a default ParamImport comes
        // back.
        const auto text = ReadTextFile(path, readError);
        return text ? ApplyParamImport(transfer, ParseParamFile(*text), path) : ParamImport{};
    }

    // index -> raw of every write sent
    std::vector<std::pair<int, int32_t>> Writes() const {
        // Bytes 0 to 3 hold the raw value, lowest byte first, byte 4 the index, and a 1 in byte 6
        // marks a write. The top byte is widened to unsigned before its shift, since a value from
        // 0x80 up would otherwise shift into the sign bit of an int.
        std::vector<std::pair<int, int32_t>> writes;
        for (const CanMessage& m : sent) {
            EXPECT_EQ(m.data[6], 1);
            writes.emplace_back(
                m.data[4], static_cast<int32_t>(m.data[0] | (m.data[1] << 8) | (m.data[2] << 16) |
                                                (uint32_t(m.data[3]) << 24)));
        }
        return writes;
    }

    QTemporaryDir dir;
    FakeClock clock;
    NoParamView view;
    std::vector<CanMessage> sent;
    // Members are initialised in the order they are declared, so this one has to follow the clock
    // and the view it is built from. The fixed locale keeps the expected texts independent of the
    // machine.
    ParamTransfer transfer{clock, *this, view, QLocale(QLocale::English)};
};

TEST_F(ParamImportTest, WritesEditableValuesShowsAllTextsAndListsWhatItDidNotWrite) {
    const QString path = WriteFile(
        "8;x;25,5\r\n"  // written where the decimal mark is ","
        "20;x;Ja\r\n"
        "40;x;99.9\r\n"  // not editable: shown, not sent
        "9;x;abc\r\n"    // no integer
        "24;x;\r\n"      // empty: would be date 0
        "31;x;41007\r\n");
    const ParamImport outcome = Import(path);
    EXPECT_TRUE(outcome.error.isEmpty());
    using W = std::pair<int, int32_t>;
    // Parameter 8 is sent in tenths, so "25,5" becomes 255, and "Ja" becomes 1.
    EXPECT_THAT(Writes(), ElementsAre(W{8, 255}, W{20, 1}, W{31, 41007}));
    EXPECT_EQ(transfer.PendingParamIndex(), 31) << "the last write waits for its read-back";
    // Texts are shown even when nothing is sent, both for the non-editable 40 and for the rejected
    // "abc".
    EXPECT_EQ(transfer.ValueText(40), QStringLiteral("99.9"));
    EXPECT_EQ(transfer.ValueText(9), QStringLiteral("abc"));

    ASSERT_EQ(outcome.notWritten.size(), 2u);
    EXPECT_EQ(outcome.notWritten[0].lineNumber, 4);
    EXPECT_EQ(outcome.notWritten[1].index, 24);
    EXPECT_EQ(
        outcome.notWrittenMessage,
        QStringLiteral("Nicht in das Gerät geschrieben aus ") + QDir::toNativeSeparators(path) +
            QStringLiteral(":\n"
                           "Zeile 4, Parameter 9: „abc“ ist ungültig, erwartet wird eine ganze "
                           "Zahl wie 42\n"
                           "Zeile 5, Parameter 24: kein Wert"));
}

// A file in which no line names a parameter (an empty one, any other text file) is no parameter
// file: nothing is shown or written, and the import says so.
TEST_F(ParamImportTest, FileWithoutAParameterLineIsNoParameterFile) {
    // The one-word line "vm" has too few fields, yet the message expected is the one for a foreign
    // file, not the one for a short line.
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("vm\n"), QByteArray(":Kestrivon4100 Parameterdatei\r\n")}) {
        const QString path = WriteFile(bytes);
        const ParamImport outcome = Import(path);
        EXPECT_EQ(outcome.error, QDir::toNativeSeparators(path) +
                                     " ist keine Parameterdatei: keine Zeile nennt einen "
                                     "Parameter.")
            << bytes.constData();
        // The same transfer serves all three files, so this also shows that nothing was left over
        // from the file before.
        EXPECT_TRUE(sent.empty());
        EXPECT_TRUE(transfer.ValueText(8).isEmpty());
    }
}

TEST_F(ParamImportTest, UnquotedNamesWithBlanksAreListedNotWrittenAsNeinOrDateZero) {
    // Field 2 is then a word of the name.
    const QString path = WriteFile(
        "20;Erlauben Begasung ohne Gassensor;Ja\r\n"
        "24;Service Datum;15.04.24\r\n"
        "31;Seriennummer;41007\r\n");
    const ParamImport outcome = Import(path);
    using W = std::pair<int, int32_t>;
    // Counting from 0, field 2 is "Begasung" in the first line and "Datum" in the second, and
    // neither converts. "Seriennummer" has no blank, so its value stays in field 2.
    EXPECT_THAT(Writes(), ElementsAre(W{31, 41007}));
    EXPECT_EQ(outcome.notWrittenMessage,
              QStringLiteral("Nicht in das Gerät geschrieben aus ") +
                  QDir::toNativeSeparators(path) +
                  QStringLiteral(":\n"
                                 "Zeile 1, Parameter 20: „Begasung“ ist ungültig, erwartet wird "
                                 "Ja oder Nein\n"
                                 "Zeile 2, Parameter 24: „Datum“ ist ungültig, erwartet wird ein "
                                 "Datum wie 15.04.24"));
}

TEST_F(ParamImportTest, ExportThenImportWritesTheSameNineteenValues) {
    for (int i = 0; i < ParamCount; ++i) {
        CanMessage reply;
        reply.id = Id::ParamReply;
        reply.length = 8;
        // Plausible values all: the brightness rows (13, 14) are percentages.
        const int32_t raw = (i == 24 || i == 27)   ? 0x240415
                            : i == 20              ? 1
                            : (i == 13 || i == 14) ? 60 + i
                                                   : 100 + i;
        // Three bytes are enough, since the largest raw value used is 0x240415.
        reply.data[0] = static_cast<uint8_t>(raw);
        reply.data[1] = static_cast<uint8_t>(raw >> 8);
        reply.data[2] = static_cast<uint8_t>(raw >> 16);
        reply.data[4] = static_cast<uint8_t>(i);
        transfer.HandleParamReply(reply);
    }
    const QString path = dir.filePath(QStringLiteral("round.kv4100"));
    QString error;
    // The export takes the texts cached from the replies above, so the file holds what a user
    // would have seen.
    ASSERT_TRUE(SaveTextFile(path, BuildParamFile(transfer.ValueTexts()), &error));

    const ParamImport outcome = Import(path);
    EXPECT_TRUE(outcome.error.isEmpty());
    EXPECT_TRUE(outcome.notWritten.isEmpty());
    EXPECT_TRUE(outcome.notWrittenMessage.isEmpty());
    const auto writes = Writes();
    // The export has 64 lines, but an import sends the 19 editable ones. The count is asserted
    // first because the loop below would pass on an empty list.
    ASSERT_EQ(writes.size(), 19u);
    for (const auto& [index, raw] : writes) {
        // Formatting and parsing must cancel out: raw 108 of parameter 8 is exported as 10.8 and
        // has to be sent as 108 again.
        EXPECT_EQ(raw, transfer.Value(index).Raw) << "index " << index;
    }
}

TEST_F(ParamImportTest, ShortLineStopsAfterApplyingTheLinesBefore) {
    const QString path = WriteFile("8;x;25.5\r\n5;x\r\n9;x;1\r\n");
    const ParamImport outcome = Import(path);
    EXPECT_EQ(outcome.error,
              QDir::toNativeSeparators(path) + QStringLiteral(", Zeile 2: zu wenige Felder"));
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(ParamImportTest, ShortLineMessageAlsoListsTheLinesNotWrittenBeforeIt) {
    const QString path = WriteFile("9;x;abc\r\n24;x;\r\n31;x;41007\r\n5;x\r\n");
    const ParamImport outcome = Import(path);
    const QString shown = QDir::toNativeSeparators(path);
    // The short line comes first, then a blank line, then the list of refused values, so neither
    // report hides the other.
    EXPECT_EQ(outcome.error, shown +
                                 QStringLiteral(", Zeile 4: zu wenige Felder\n\n"
                                                "Nicht in das Gerät geschrieben aus ") +
                                 shown +
                                 QStringLiteral(":\n"
                                                "Zeile 1, Parameter 9: „abc“ ist ungültig, "
                                                "erwartet wird eine ganze Zahl wie 42\n"
                                                "Zeile 2, Parameter 24: kein Wert"));
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(ParamImportTest, ByteOrderMarkInFrontOfAnIndexSkipsThatLine) {
    // The mark stands in a literal of its own because the digits of "20" would otherwise be read
    // as part of the \xBF escape.
    const QString path = WriteFile(
        "\xEF\xBB\xBF"
        "20;x;Ja\r\n31;x;41007\r\n");
    // The unusable first line is no error as long as another line names a parameter.
    EXPECT_TRUE(Import(path).error.isEmpty());
    using W = std::pair<int, int32_t>;
    EXPECT_THAT(Writes(), ElementsAre(W{31, 41007}));
}

}  // namespace
}  // namespace kv4100
