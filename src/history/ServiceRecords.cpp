/*
 * Turns raw parameter values and recorded writes into text for people, and write origins into
 * archive words and back. The value texts build on each other: the grid text comes from the codec,
 * the unit is added to it, and the line of a write uses the result for its known values. The index
 * goes into the table unchecked, so callers must pass 0 to 63.
 */
#include "history/ServiceRecords.h"

#include <QCoreApplication>

#include "params/ParDefs.h"
#include "params/ParamCodec.h"

namespace kv4100 {
namespace {

QString OriginName(WriteOrigin origin) {
    switch (origin) {
        case WriteOrigin::Entry:
            return QCoreApplication::translate("ServiceRecords", "Eingabe");
        case WriteOrigin::File:
            return QCoreApplication::translate("ServiceRecords", "Parameterdatei");
        case WriteOrigin::ClockSet:
            return QCoreApplication::translate("ServiceRecords", "Uhr stellen");
    }
    return QString();
}

}  // namespace

QString ParamGridText(int index, int32_t raw, const QLocale& locale) {
    const TParDefRec& def = ParDefs()[size_t(index)];
    // Raw 850 at index 8 has scale 0.1 and is formatted from 85.0; a type without a text form
    // falls back to the raw number.
    const QString text =
        FormatParamValue(index, raw, raw * def.Scale, locale).value_or(QString::number(raw));
    return def.TypeCode == TypeCode::YesNo
               ? QCoreApplication::translate("ParamValue", text.toUtf8().constData())
               : text;
}

QString ParamValueText(int index, int32_t raw, const QLocale& locale) {
    const TParDefRec& def = ParDefs()[size_t(index)];
    QString text = ParamGridText(index, raw, locale);
    // An empty unit adds no trailing space.
    if (*def.Unit) {
        text += u' ' + QCoreApplication::translate("ParDefs", def.Unit);
    }
    return text;
}

QString ParamWriteLine(const ParamWrite& write, const QLocale& locale) {
    const QString unknown = QCoreApplication::translate("ServiceRecords", "unbekannt");
    const QString before =
        write.before ? ParamValueText(write.index, *write.before, locale) : unknown;
    const QString readBack = write.readBack
                                 ? ParamValueText(write.index, *write.readBack, locale)
                                 : QCoreApplication::translate("ServiceRecords", "keine Antwort");
    // One arg call fills all five places, so a percent sign in an inserted text is not taken for a
    // placeholder.
    return QCoreApplication::translate(
               "ServiceRecords",
               "Parameter %1 geschrieben (%2): vorher %3, geschrieben %4, zurückgelesen %5")
        .arg(QString::number(write.index), OriginName(write.origin), before,
             ParamValueText(write.index, write.value, locale), readBack);
}

// These words are stored, so they are not translated and must match the reader below.
QString WriteOriginText(WriteOrigin origin) {
    switch (origin) {
        case WriteOrigin::Entry:
            return QStringLiteral("entry");
        case WriteOrigin::File:
            return QStringLiteral("file");
        case WriteOrigin::ClockSet:
            return QStringLiteral("clock");
    }
    return QString();
}

WriteOrigin WriteOriginFromText(const QString& text) {
    if (text == u"file") {
        return WriteOrigin::File;
    }
    if (text == u"clock") {
        return WriteOrigin::ClockSet;
    }
    // Any other text, even an empty one, reads as Entry.
    return WriteOrigin::Entry;
}

}  // namespace kv4100
