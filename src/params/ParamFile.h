#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "can/Protocol.h"
#include "params/Plausibility.h"

namespace kv4100 {

class ParamTransfer;

// The parameter file: two header lines, then "index;name;value" per parameter, where value is
// the text the grid shows. Written and read with the helpers of TextFile.h.

// A field in double quotes (inner quotes doubled) when it holds a blank, a control character,
// a quote or a semicolon.
QString QuoteParamField(const QString& field);
QStringList BuildParamFile(const std::array<QString, ParamCount>& valueTexts);

// Splits one line at ";": blanks around fields are dropped, an unquoted field ends at the first
// blank, "60;;" gives three fields, a blank line gives none.
QStringList SplitParamFields(const QString& line);

struct ParamFileLine {
    int lineNumber;  // in the file, from 1
    int index;       // 0 to 63
    QString value;
};

struct ParamFileContent {
    std::vector<ParamFileLine> lines;  // in file order, up to a short line
    int shortLineNumber = 0;           // the data line with too few fields; 0 for none
};

// Header lines (leading lines starting with ":") and lines without an index 0 to 63 are passed
// over; a data line with too few fields ends the reading there.
ParamFileContent ParseParamFile(const QString& text);

// "FILE ist keine Parameterdatei: keine Zeile nennt einen Parameter." when not a single line
// names one (an empty file, any other text file); empty for a parameter file.
QString NotAParamFileMessage(const ParamFileContent& content, const QString& path);

// An editable line whose value was not sent to the device, and why: no value, no value of the
// parameter's type, a value that is not plausible, or one that changes the serial number.
struct NotWrittenLine {
    enum class Why { NoValue, NotAValue, Implausible, SerialNumberChange };
    int lineNumber;
    int index;
    QString value;
    Why why = Why::NotAValue;
};

struct ParamImport {
    // A data line with too few fields; the lines before it are applied. Holds the
    // notWrittenMessage too, as the one message of an import that stops there.
    QString error;
    QList<NotWrittenLine> notWritten;
    QString notWrittenMessage;  // one message for all of notWritten; empty when it is empty
};

// Puts every line's value into the grid texts and writes the editable ones to the device, except
// an empty value, one that is not a value of the parameter's type, and, unless `implausible`
// says Write, one that is not plausible or changes the serial number the device answered. The
// caller then lets due events run and, unless error is set, starts the read-all. A text that is no
// parameter file changes nothing and sets error. path only names the file in messages.
ParamImport ApplyParamImport(ParamTransfer& transfer, const ParamFileContent& content,
                             const QString& path, Implausible implausible = Implausible::Refuse);

}  // namespace kv4100
