#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace kv4100 {

// A PostgreSQL array as its text form, bound as one value and cast by the statement: many rows in
// one statement through unnest.
class PgArrayLiteral {
  public:
    void AddText(const QString& text) {
        QString quoted = text;
        quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        Add(u'"' + quoted + u'"');
    }
    void AddNumber(int64_t number) { Add(QString::number(number)); }
    // bytea's hex form; the backslash doubled for the array's quoting.
    void AddBytes(const QByteArray& bytes) {
        Add(QStringLiteral("\"\\\\x") + QString::fromLatin1(bytes.toHex()) + u'"');
    }
    QString Text() const { return u'{' + elements_.join(u',') + u'}'; }

  private:
    void Add(const QString& element) { elements_ << element; }
    QStringList elements_;
};

}  // namespace kv4100
