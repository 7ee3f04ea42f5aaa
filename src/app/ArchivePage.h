#pragma once

#include <QLocale>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/Dialogs.h"
#include "archive/ArchiveStore.h"
#include "core/Clock.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;
class QChart;
class QChartView;

namespace kv4100 {

// The "Archiv" page: a machine of the archive, a period, its castrations per day as a table
// and a bar chart, the documentation report as PDF and the period's castrations as CSV.
class ArchivePage final : public QWidget {
    Q_OBJECT

  public:
    struct Services {
        ArchiveStore* store = nullptr;
        Dialogs* dialogs = nullptr;
        const Clock* clock = nullptr;
        QLocale locale;
        std::function<bool()> serviceMode;
        std::function<void(const QString& path, const QStringList& lines)> saveLines;
        std::function<bool(const QString& path)> openDocument;
    };

    explicit ArchivePage(Services services, QWidget* parent = nullptr);

    // Reads the machines again, keeps the chosen one and shows its period anew.
    void Refresh();
    // Chooses a machine and its default period, the last 90 days of its records.
    void ChooseMachine(const QString& serial);
    void SetPeriod(QDate from, QDate to);

    void SaveReportClick();
    void SaveCsvClick();

    QString Serial() const;
    QDate From() const;
    QDate To() const;
    const std::vector<ArchivedDay>& Days() const { return days_; }
    QTableWidget& Table() { return *table_; }
    QChart& Chart() { return *chart_; }
    QComboBox& Machines() { return *machineBox_; }
    QLabel& Total() { return *total_; }

  signals:
    // A file the page wrote itself (the PDF report); CSV files go through saveLines.
    void FileSaved(const QString& path);

  private:
    void MachineChosen();
    void ShowPeriod();
    void ShowChart();
    const ArchivedMachine* Machine() const;

    Services services_;
    std::vector<ArchivedMachine> machines_;
    std::vector<ArchivedDay> days_;
    QComboBox* machineBox_;
    QDateEdit* from_;
    QDateEdit* to_;
    QPushButton* reportButton_;
    QPushButton* csvButton_;
    QTableWidget* table_;
    QLabel* total_;
    QChart* chart_;
    QChartView* chartView_;
};

}  // namespace kv4100
