#pragma once

#include <QLocale>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/Dialogs.h"
#include "archive/ArchiveDays.h"
#include "archive/ArchiveStore.h"
#include "core/Clock.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class QTabWidget;
class QTimer;
class QChart;
class QChartView;

namespace kv4100 {

class ArchiveDayModel;
class DayChart;

// The "Archiv" page: a machine of the archive and its farm, a period, its days from both logs
// with their notes as a table and a bar chart, the machine's read-outs and the check of their
// chain, the documentation report as PDF (the handover to the farm) and the period's castrations
// as CSV.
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

    // A date edit's change waits this long for the next keystroke before the period is read.
    static constexpr int SettleMs = 400;

    explicit ArchivePage(Services services, QWidget* parent = nullptr);
    ~ArchivePage() override;

    // Reads the machines again, keeps the chosen one and shows its period anew.
    void Refresh();
    // Chooses a machine and its default period: for a machine with a farm, since its last
    // handover to that farm (all its days before the first); otherwise the last 90 days of its
    // records.
    void ChooseMachine(const QString& serial);
    // Shows the period at once.
    void SetPeriod(QDate from, QDate to);
    // The farm the machine's reports are for; remembered per machine.
    void SetFarm(const QString& farm);
    // Stores the note of a row's day.
    bool SetNote(int row, const QString& text);

    void SaveReportClick();
    void SaveCsvClick();
    void VerifyClick();

    QString Serial() const;
    QDate From() const;
    QDate To() const;
    const std::vector<ArchivedDay>& Days() const;
    QTableView& Table() { return *table_; }
    QTableWidget& ReadOuts() { return *readOuts_; }
    QChart& Chart() { return *chart_; }
    QComboBox& Machines() { return *machineBox_; }
    QDateEdit& FromEdit() { return *from_; }
    QDateEdit& ToEdit() { return *to_; }
    QLineEdit& FarmEdit() { return *farm_; }
    QLabel& Total() { return *total_; }
    QLabel& Verified() { return *verified_; }

  signals:
    // A file the page wrote itself (the PDF report); CSV files go through saveLines.
    void FileSaved(const QString& path);

  private:
    void MachineChosen();
    void DefaultPeriod();
    // A date edit changed: the other keeps its side, and the period is read once the edits
    // have settled.
    void DateEdited();
    void ShowPeriod();
    void ShowReadOuts();
    void FarmEdited();
    const ArchivedMachine* Machine() const;

    Services services_;
    std::vector<ArchivedMachine> machines_;
    QComboBox* machineBox_;
    QDateEdit* from_;
    QDateEdit* to_;
    QLineEdit* farm_;
    QPushButton* reportButton_;
    QPushButton* csvButton_;
    QPushButton* verifyButton_;
    QTabWidget* tabs_;
    ArchiveDayModel* model_;
    QTableView* table_;
    QTableWidget* readOuts_;
    QLabel* total_;
    QLabel* verified_;
    QChart* chart_;
    QChartView* chartView_;
    std::unique_ptr<DayChart> dayChart_;
    QTimer* settle_;
};

}  // namespace kv4100
