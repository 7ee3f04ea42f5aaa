#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/DateField.h"
#include "app/Dialogs.h"
#include "archive/ArchiveDays.h"
#include "archive/ArchiveStore.h"
#include "archive/DayDuties.h"
#include "archive/ExportSelection.h"
#include "core/Clock.h"
#include "sync/ArchiveSource.h"

class QAction;
class QCheckBox;
class QComboBox;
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
struct ArchiveReportData;

// The "Archiv" page: a machine of the archive and its farm, a period, its days from both logs
// with their notes as a table and a bar chart, the machine's read-outs and the check of their
// chain, the documentation report as PDF (the handover to the farm) and the period's castrations
// as CSV. With a practice's server configured, the page shows either this computer's archive or
// the server's ("alle Rechner"), only looked at: notes, farms and handovers are made in this
// computer's archive and reach the server with the sync. Either archive is read through one
// ArchiveSource, in a thread of its own; what the page writes goes into this computer's archive
// from the window's thread.
class ArchivePage final : public QWidget {
    Q_OBJECT

  public:
    struct Services {
        // This computer's archive, which the page writes: notes, farms, handovers.
        ArchiveStore* store = nullptr;
        // Where the page reads this computer's archive (the same file) and the server's.
        std::unique_ptr<ArchiveSource> source;
        Dialogs* dialogs = nullptr;
        const Clock* clock = nullptr;
        QLocale locale;
        std::function<bool()> serviceMode;
        std::function<void(const QString& path, const QStringList& lines)> saveLines;
        std::function<bool(const QString& path)> openDocument;
        // Another archive file (a backup, a farm's export) only looked at: farm, notes and
        // handovers stay as they are, a report is printed without noting a handover, and the
        // page offers no work on archive files.
        bool lookOnly = false;
    };

    // A date edit's change waits this long for the next keystroke before the period is read.
    static constexpr int SettleMs = 400;

    explicit ArchivePage(Services services, QWidget* parent = nullptr);
    ~ArchivePage() override;

    // Reads the machines again, keeps the chosen one and shows its period anew.
    void Refresh();
    // The practice's server (empty: none, and the page shows this computer's archive only).
    void SetServer(const QString& uri);
    // Shows the server's archive ("alle Rechner") or this computer's.
    void ShowServer(bool server);
    bool ShowsServer() const;
    // Whether a read of the archive shown is under way; what the page shows comes with its end.
    bool Reading() const { return reading_; }
    // Chooses a machine and its default period: for a machine with a farm, since its last
    // handover to that farm (all its days before the first); otherwise the last 90 days of its
    // records. False when the page does not list it.
    bool ChooseMachine(const QString& serial);
    // Shows the period at once, as the user's choice.
    void SetPeriod(QDate from, QDate to);
    // The farm the machine's reports are for; remembered per machine. It sets the default
    // period anew unless the user has chosen one for this machine.
    void SetFarm(const QString& farm);
    // Stores the note of a row's day.
    bool SetNote(int row, const QString& text);
    // Opens the day's complications dialog for a machine of this computer's archive and stores
    // what is entered (a new entry over the day's earlier ones; the note where it changed). False
    // when nothing was stored.
    bool EditComplications(const QString& serial, QDate date);

    // What an export of the page's choice holds: the machines of the farm typed in (the machine
    // shown without one) and the period shown; and a word for its file's name.
    ExportRequest ExportChoice() const;
    QString ExportChoiceName() const;

    QString Serial() const;
    QDate From() const;
    QDate To() const;
    const std::vector<ArchivedDay>& Days() const;
    QTableView& Table() { return *table_; }
    QTableWidget& ReadOuts() { return *readOuts_; }
    QChart& Chart() { return *chart_; }
    QComboBox& Machines() { return *machineBox_; }
    DateField& FromEdit() { return *from_; }
    DateField& ToEdit() { return *to_; }
    QLineEdit& FarmEdit() { return *farm_; }
    QLabel& Total() { return *total_; }
    QLabel& Verified() { return *verified_; }
    QComboBox& Source() { return *sourceBox_; }
    QLabel& ServerNote() { return *serverNote_; }
    QPushButton& ReportButton() { return *reportButton_; }
    QPushButton& CsvButton() { return *csvButton_; }
    QPushButton& VerifyButton() { return *verifyButton_; }
    QPushButton& ComplicationsButton() { return *complicationsButton_; }
    QPushButton& FarmRecordsButton() { return *farmRecordsButton_; }
    QPushButton& DrugLogButton() { return *drugLogButton_; }
    QCheckBox& DetailBox() { return *detailBox_; }
    QPushButton* ArchiveFileButton() { return fileButton_; }  // nothing when only looking

  signals:
    // The archive as a file of its own: a backup, the export of the page's choice, another
    // archive file taken in or opened for looking.
    void BackupAsked();
    void ExportAsked();
    void ImportAsked();
    void OpenAsked();
    // A file the page wrote itself (the PDF report); CSV files go through saveLines.
    void FileSaved(const QString& path);
    // A line for the status line: a typed date that was refused.
    void Message(const QString& text);
    // A read has brought the machines and the period of the archive shown.
    void PageRead();

  private:
    void SaveReportClick();
    // The report's file, once its contents are read: asked for, written, noted as a handover.
    void WriteReport(const ArchiveReportData& data);
    void SaveCsvClick();
    // The drug log of the machine's period from the archive shown, as CSV or PDF.
    void SaveDrugLogClick();
    // The farm's medicines and reviews, in this computer's archive.
    void FarmRecordsClick();
    void VerifyClick();
    void MachineChosen();
    void DefaultPeriod();
    // A date edit changed: the other keeps its side, and the period is read once the edits
    // have settled.
    void DateEdited();
    void ShowPeriod();
    void FarmEdited();
    const ArchivedMachine* Machine() const;
    // The archive the page shows, to the source.
    ArchiveSource::Archive Shown() const;
    // What the page shows, from whichever archive it was read.
    void FillMachines(const QString& chosen);
    void SetDates(QDate from, QDate to);
    void ShowDays(std::vector<ArchivedDay> days, std::vector<OpenDay> open = {});
    // The complications dialog for the day of the table's current row.
    void EditCurrentDay();
    void FillReadOuts(std::vector<ArchivedReadOut> readOuts);
    void EnableControls();
    // Reads the machines and, for `serial` (the first machine when the archive has none of
    // that number), the period `from`–`to` (its default period when invalid), in the source's
    // thread.
    void ReadPage(const QString& serial, QDate from, QDate to);

    Services services_;
    std::vector<ArchivedMachine> machines_;
    QComboBox* machineBox_;
    DateField* from_;
    DateField* to_;
    bool periodChosen_ = false;  // by the user, for the machine shown
    QLineEdit* farm_;
    QPushButton* reportButton_;
    QPushButton* csvButton_;
    QPushButton* verifyButton_;
    QPushButton* complicationsButton_;
    QPushButton* farmRecordsButton_;
    QPushButton* drugLogButton_;
    QCheckBox* detailBox_;
    QPushButton* fileButton_ = nullptr;
    QAction* exportAction_ = nullptr;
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
    QComboBox* sourceBox_;
    QLabel* serverNote_;
    bool serverSet_ = false;  // a practice's server is configured
    QString shownSerial_;     // the machine whose period the last read brought
    QString storedFarm_;      // the farm of the machine shown as its archive holds it
    int read_ = 0;            // the newest read asked for; an older one's answer is dropped
    bool reading_ = false;
    struct Request {
        QString serial;
        QDate from;
        QDate to;
    };
    Request request_;  // what the newest read asked for
    QDate latest_;     // the last day a period of the machine shown may reach
};

}  // namespace kv4100
