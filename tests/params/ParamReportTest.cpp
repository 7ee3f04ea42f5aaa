/*
 * Checks the HTML parameter report by the position of its lines. Value texts are turned into grid
 * rows, the rows into a list of HTML lines, and that list is saved through the same text file code
 * that the parameter file uses. Separate tests cover the file name made from a date and time, and
 * saving twice to one path.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/TextFile.h"
#include "params/ParamReport.h"

namespace kv4100 {
namespace {

// Puts each value through ParamGridTexts under its own index, so row n of the grid is parameter n
// and the report's line positions can be computed from the index.
std::array<ParamGridRow, ParamCount> GridOf(const std::array<QString, ParamCount>& values) {
    std::array<ParamGridRow, ParamCount> grid;
    for (int index = 0; index < ParamCount; ++index) {
        grid[index] = ParamGridTexts(index, values[index]);
    }
    return grid;
}

TEST(ParamReport, HeaderSixLinesPerRowAndFooter) {
    std::array<QString, ParamCount> values;
    values[8] = QStringLiteral("25.5");
    values[61] = QStringLiteral("a<b&c>");
    const QStringList lines = BuildParamReport(GridOf(values));

    // 13 header lines, 64 rows of 6 lines and 1 footer line make 398. This is asserted because the
    // checks below index into the list.
    ASSERT_EQ(lines.size(), 398);
    EXPECT_EQ(lines[0], QStringLiteral("<html><head><title>Kestrivon4100 Parameter</title>"));
    EXPECT_EQ(
        lines[1],
        QStringLiteral("<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">"));
    EXPECT_EQ(lines[8], QStringLiteral("<th align=\"center\" ><b><font size=3>Nr</font></b></th>"));
    EXPECT_EQ(lines[11],
              QStringLiteral("<th align=\"left\" ><b><font size=3>Einheit</font></b></th>"));
    EXPECT_EQ(lines[12], QStringLiteral("</tr></thead>"));
    EXPECT_EQ(lines[397], QStringLiteral("</table></font></body></html>"));

    // Skips the header and eight whole rows: 13 + 48 = 61. Within a row the offsets are 0 for the
    // opening tag, 1 number, 2 name, 3 value, 4 unit and 5 for the closing tag.
    const int row8 = 13 + 8 * 6;
    EXPECT_EQ(lines[row8], QStringLiteral("<tr valign=\"top\">"));
    EXPECT_EQ(lines[row8 + 1], QStringLiteral("<td align=\"center\" ><font size=2>8</font></td>"));
    EXPECT_EQ(lines[row8 + 2], QStringLiteral("<td align=\"left\" ><font size=2>Sollwert "
                                              "Temperatur für Heizung</font></td>"));
    EXPECT_EQ(lines[row8 + 3], QStringLiteral("<td align=\"left\" ><font size=2>25.5</font></td>"));
    EXPECT_EQ(lines[row8 + 4], QStringLiteral("<td align=\"left\" ><font size=2>°C</font></td>"));
    EXPECT_EQ(lines[row8 + 5], QStringLiteral("</tr>"));

    const int row61 = 13 + 61 * 6;
    // Parameter 61 has no name, but its cell is still written; leaving it out would shift the
    // value into the name column.
    EXPECT_EQ(lines[row61 + 2], QStringLiteral("<td align=\"left\" ><font size=2></font></td>"));
    // Each special character is escaped exactly once. Replacing the ampersand after the angle
    // brackets would turn "&lt;" into "&amp;lt;".
    EXPECT_EQ(lines[row61 + 3],
              QStringLiteral("<td align=\"left\" ><font size=2>a&lt;b&amp;c&gt;</font></td>"));
}

TEST(ParamReport, FileNameHasSecondsWithoutLeadingZero) {
    const QDate day(2024, 4, 15);
    // Month, day, hour and minute keep their leading zero, while the seconds do not: 09:05:07 ends
    // in 09057 and 09:05:17 in 090517.
    EXPECT_EQ(ReportFileName(QDateTime(day, QTime(9, 5, 7))),
              QStringLiteral("Print_240415_09057.htm"));
    EXPECT_EQ(ReportFileName(QDateTime(day, QTime(9, 5, 17))),
              QStringLiteral("Print_240415_090517.htm"));
    // At zero seconds a single 0 remains, so 23:59:00 gives 23590.
    EXPECT_EQ(ReportFileName(QDateTime(QDate(2031, 12, 1), QTime(23, 59, 0))),
              QStringLiteral("Print_311201_23590.htm"));
}

TEST(ParamReport, WritingAgainReplacesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Print_240415_09057.htm"));
    std::array<QString, ParamCount> values;
    values[0] = QStringLiteral("1");
    QString error;
    ASSERT_TRUE(SaveTextFile(path, BuildParamReport(GridOf(values)), &error));
    // A changed value makes the two reports differ, so the comparison below can tell which one is
    // on disk.
    values[0] = QStringLiteral("2");
    ASSERT_TRUE(SaveTextFile(path, BuildParamReport(GridOf(values)), &error));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Comparing the whole content also rules out appending, which would leave both reports in the
    // file.
    EXPECT_EQ(file.readAll(), JoinTextLines(BuildParamReport(GridOf(values))));
}

}  // namespace
}  // namespace kv4100
