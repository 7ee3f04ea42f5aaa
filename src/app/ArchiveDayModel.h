#pragma once

#include <QAbstractTableModel>
#include <QLocale>
#include <functional>
#include <vector>

#include "archive/ArchiveDays.h"
#include "archive/DayDuties.h"

namespace kv4100 {

// The archive page's table of days: one row per day with a record of either log, its count,
// the channels, the daily record's count, where the count comes from, the day's complications
// and its note. A day whose duty is open is marked. Only the note is edited in the table;
// `noteEdited` stores it and says whether that worked.
class ArchiveDayModel final : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column {
        Date,
        Castrations,
        Left,
        Right,
        Middle,
        DailyCount,
        Source,
        Complications,
        Note,
        ColumnCount
    };

    explicit ArchiveDayModel(QLocale locale, QObject* parent = nullptr);

    // The days and those among them whose duty is open.
    void SetDays(std::vector<ArchivedDay> days, std::vector<OpenDay> open = {});
    const std::vector<OpenDay>& Open() const { return open_; }
    const std::vector<ArchivedDay>& Days() const { return days_; }
    // Keeps a stored note in the row of its day.
    void SetNote(int row, const DayNote& note);

    std::function<bool(int row, const QString& text)> noteEdited;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  private:
    QString Text(const ArchivedDay& day, int column) const;
    // What the day still lacks; nothing when its duty is done.
    const OpenDay* OpenOf(const ArchivedDay& day) const;

    QLocale locale_;
    std::vector<ArchivedDay> days_;
    std::vector<OpenDay> open_;
};

}  // namespace kv4100
