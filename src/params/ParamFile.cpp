/*
 * Turns the 64 parameter texts into file lines and file text back into entries that can be written
 * to the device. On export, BuildParamFile quotes each field with QuoteParamField; on import,
 * ParseParamFile takes each line apart with SplitParamFields, which undoes that quoting. Parsing
 * sends nothing: only ApplyParamImport touches the ParamTransfer, and it collects every refused
 * line into one message. No state is kept between calls, so a short line travels inside the parsed
 * content until the lines before it have been applied.
 */
#include "params/ParamFile.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>

#include "core/FileText.h"
#include "core/TextFile.h"
#include "core/Version.h"
#include "params/ParDefs.h"
#include "params/ParamCodec.h"
#include "params/ParamTransfer.h"

namespace kv4100 {
namespace {

// Index, name and value. The name has to be present, but reading goes by the index alone.
constexpr int FieldCount = 3;

// Quoting and splitting share this test: what ends an unquoted field is also what forces quotes.
// Changing it for one side alone would break the round trip.
bool IsBlankOrControl(QChar c) {
    return c.unicode() <= 32;
}

QString ShortLineMessage(const QString& path, int lineNumber) {
    return QCoreApplication::translate("ParamFile", "%1, Zeile %2: zu wenige Felder")
        .arg(QDir::toNativeSeparators(path), QString::number(lineNumber));
}

QString NotWrittenMessage(const QString& path, const QList<NotWrittenLine>& lines,
                          const QLocale& locale) {
    if (lines.isEmpty()) {
        return QString();
    }
    QStringList text = {
        QCoreApplication::translate("ParamFile", "Nicht in das Gerät geschrieben aus %1:")
            .arg(QDir::toNativeSeparators(path))};
    for (const NotWrittenLine& line : lines) {
        QString reason;
        switch (line.why) {
            case NotWrittenLine::Why::NoValue:
                reason = QCoreApplication::translate("ParamFile", "kein Wert");
                break;
            case NotWrittenLine::Why::NotAValue:
                // "1.200" under a German locale gets the text with its two readings; for a text
                // that is not ambiguous the result is empty and the general reason below is used.
                reason = AmbiguousValueText(line.index, line.value, locale);
                if (reason.isEmpty()) {
                    reason = QCoreApplication::translate("ParamFile",
                                                         "„%1“ ist ungültig, erwartet wird %2")
                                 .arg(line.value, ExpectedValueText(line.index, locale));
                }
                break;
            case NotWrittenLine::Why::Implausible:
                reason = QCoreApplication::translate("ParamFile",
                                                     "„%1“ ist nicht plausibel, üblich ist %2")
                             .arg(line.value, PlausibleText(line.index, locale));
                break;
            case NotWrittenLine::Why::SerialNumberChange:
                reason = QCoreApplication::translate(
                             "ParamFile",
                             "„%1“ würde die Seriennummer des Geräts ändern, seine Kennung im "
                             "Archiv")
                             .arg(line.value);
                break;
        }
        // All texts go into one arg call, because the reason can quote file text: a "%1" in it
        // would be replaced by a chained call.
        text.append(
            QCoreApplication::translate("ParamFile", "Zeile %1, Parameter %2: %3")
                .arg(QString::number(line.lineNumber), QString::number(line.index), reason));
    }
    return text.join(u'\n');
}

}  // namespace

QString QuoteParamField(const QString& field) {
    const bool needsQuotes = std::any_of(field.cbegin(), field.cend(), [](QChar c) {
        return IsBlankOrControl(c) || c == u'"' || c == u';';
    });
    if (!needsQuotes) {
        return field;
    }
    QString quoted = field;
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // too: 5" Rohr becomes "5"" Rohr".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QStringList BuildParamFile(const std::array<QString, ParamCount>& valueTexts) {
    QStringList lines = {QStringLiteral(KV_FILE_TEXT(":Kestrivon4100 Parameterdatei")),
                         QStringLiteral(":Version ") + QLatin1String(VersionNumber)};
    // An empty value leaves the line ending in ";", which SplitParamFields still reads as three
    // fields.
    for (int index = 0; index < ParamCount; ++index) {
        lines.append(QString::number(index) + u';' +
                     QuoteParamField(QString::fromUtf8(ParDefs()[index].Name)) + u';' +
                     QuoteParamField(valueTexts[index]));
    }
    return lines;
}

// Blanks separate fields just as ";" does, so an unquoted 7;Soll Wert;25 would give four fields
// with "Wert" in the place of the value. For "60;;" the first round takes 60, the second an empty
// field, and the third finds the end behind the last ";" and adds another empty one.
QStringList SplitParamFields(const QString& line) {
    QStringList fields;
    const qsizetype end = line.size();
    qsizetype p = 0;
    const auto skipBlanks = [&] {
        while (p < end && IsBlankOrControl(line[p])) {
            ++p;
        }
    };
    while (p < end) {
        // Before the first field a ";" is not skipped, so a line starting with one gets an empty
        // first field. Later rounds consume it, which also keeps the loop moving after an empty
        // field.
        if (!fields.isEmpty() && line[p] == u';') {
            ++p;
        }
        skipBlanks();
        if (p >= end) {
            if (!fields.isEmpty()) {
                fields.append(QString());  // the line ended right after a ";"
            }
            break;
        }
        QString field;
        if (line[p] == u'"') {
            ++p;
            // A doubled quote stands for one quote, a single one closes the field. Without a
            // closing quote the field runs to the end of the line.
            while (p < end) {
                if (line[p] != u'"') {
                    field += line[p++];
                } else if (p + 1 < end && line[p + 1] == u'"') {
                    field += u'"';
                    p += 2;
                } else {
                    ++p;
                    break;
                }
            }
        } else {
            while (p < end && line[p] != u';' && !IsBlankOrControl(line[p])) {
                field += line[p++];
            }
        }
        fields.append(field);
        // Trailing blanks have to go here: otherwise "5 " would start another round and gain an
        // empty field.
        skipBlanks();
    }
    return fields;
}

ParamFileContent ParseParamFile(const QString& text) {
    const QStringList lines = SplitTextLines(text);
    ParamFileContent content;
    qsizetype first = 0;
    while (first < lines.size() && lines[first].startsWith(u':')) {
        ++first;
    }
    for (qsizetype i = first; i < lines.size(); ++i) {
        const int lineNumber = static_cast<int>(i) + 1;
        const QStringList fields = SplitParamFields(lines[i]);
        // A blank line after the header counts as a short line and ends the reading.
        if (fields.isEmpty()) {
            content.shortLineNumber = lineNumber;
            break;
        }
        // Text that is no integer becomes -1 and fails the range check. This check precedes the
        // field count, so "Notiz" is passed over while "12;Name" ends the reading. It also keeps
        // the index valid for the arrays that ApplyParamImport reaches without a check of its own.
        const int index = ParseIntegerText(fields[0]).value_or(-1);
        if (index < 0 || index >= ParamCount) {
            continue;  // a comment, a second header, anything that names no parameter
        }
        if (fields.size() < FieldCount) {
            content.shortLineNumber = lineNumber;
            break;
        }
        // Fields after the third are ignored. An index named twice is kept twice and applied in
        // file order.
        content.lines.push_back({lineNumber, index, fields[2]});
    }
    return content;
}

QString NotAParamFileMessage(const ParamFileContent& content, const QString& path) {
    if (!content.lines.empty() || content.shortLineNumber != 0) {
        return QString();
    }
    return QCoreApplication::translate(
               "ParamFile", "%1 ist keine Parameterdatei: keine Zeile nennt einen Parameter.")
        .arg(QDir::toNativeSeparators(path));
}

ParamImport ApplyParamImport(ParamTransfer& transfer, const ParamFileContent& content,
                             const QString& path, Implausible implausible) {
    ParamImport result;
    result.error = NotAParamFileMessage(content, path);
    if (!result.error.isEmpty()) {
        return result;
    }
    for (const ParamFileLine& line : content.lines) {
        // The grid shows the file's text until the read-all brings the device's value.
        transfer.SetValueText(line.index, line.value);
        if (!ParDefs()[line.index].Editable) {
            continue;
        }
        // An empty field would reach the device as 0 for dates, times and yes/no.
        if (line.value.isEmpty()) {
            result.notWritten.append(
                {line.lineNumber, line.index, line.value, NotWrittenLine::Why::NoValue});
            continue;
        }
        const auto written = transfer.WriteParamText(line.index, line.value, implausible);
        // A type without a text form (NotWritable) is listed as NotAValue as well.
        if (written != ParamTransfer::WriteResult::Sent) {
            result.notWritten.append({line.lineNumber, line.index, line.value,
                                      written == ParamTransfer::WriteResult::Implausible
                                          ? NotWrittenLine::Why::Implausible
                                      : written == ParamTransfer::WriteResult::SerialNumberChange
                                          ? NotWrittenLine::Why::SerialNumberChange
                                          : NotWrittenLine::Why::NotAValue});
        }
    }
    // The locale is the one WriteParamText parsed with, so the examples show the separator it
    // accepts.
    result.notWrittenMessage = NotWrittenMessage(path, result.notWritten, transfer.Locale());
    if (content.shortLineNumber != 0) {
        // The import ends here with one message, which must not hide the lines passed over.
        result.error = ShortLineMessage(path, content.shortLineNumber);
        if (!result.notWrittenMessage.isEmpty()) {
            result.error += QStringLiteral("\n\n") + result.notWrittenMessage;
        }
    }
    return result;
}

}  // namespace kv4100
