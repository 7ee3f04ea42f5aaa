#pragma once

#include <QLocale>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/Dialogs.h"
#include "archive/ArchiveStore.h"
#include "core/Clock.h"
#include "history/DueMachines.h"
#include "history/ParamHistory.h"
#include "report/ServiceReport.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;
class QTableWidget;

namespace kv4100 {

class PersonsPanel;

// The "Service" page: every machine of the archive by what is due first, the trained persons'
// next checks and courses, the history of the
// chosen machine's settings (who changed what, with the tool or at the machine), and the service
// report of this visit once a read-all has run to its end.
class ServicePage final : public QWidget {
    Q_OBJECT

  public:
    struct Services {
        ArchiveStore* store = nullptr;
        Dialogs* dialogs = nullptr;
        const Clock* clock = nullptr;
        QLocale locale;
        QSettings* settings = nullptr;  // remembers the technician's name; nothing: nowhere
        // Fills in the boards' states and the live values at this moment.
        std::function<void(ServiceReportData& data)> addLiveState;
        // Whether this visit has downloaded the machine's castrations into the archive.
        std::function<bool(const QString& serial)> castrationsDownloaded;
        std::function<bool(const QString& path)> openDocument;
    };

    // The columns of the machines list and of the history.
    enum DueColumn { Serial, LastReadOut, Last30Days, ServiceDate, Remaining, DueBy, Marks };
    enum HistoryColumn { Time, Index, Name, Old, New, By, Computer, User };

    explicit ServicePage(Services services, QWidget* parent = nullptr);
    ~ServicePage() override;

    // Reads the machines and the chosen machine's history again.
    void Refresh();
    // A read-all of the connected machine ran to its end: the report is of this visit.
    void SetVisit(const ParamSnapshot& visit);
    // A write to the connected machine has been read back (or not): the report shows what the
    // machine holds now.
    void WriteRecorded(const ParamWrite& write);
    void ChooseMachine(const QString& serial);

    QString ChosenSerial() const;
    const std::vector<DueMachine>& Machines() const { return due_; }
    const std::vector<ParamChange>& History() const { return history_; }
    QTableWidget& MachineTable() { return *machines_; }
    QTableWidget& HistoryTable() { return *historyTable_; }
    QPushButton& ReportButton() { return *reportButton_; }
    // Says, while there is a visit, that its castrations have not been downloaded.
    QLabel& DownloadHint() { return *downloadHint_; }
    QLineEdit& TechnicianEdit() { return *technician_; }
    PersonsPanel& Persons() { return *persons_; }

  signals:
    void FileSaved(const QString& path);

  private:
    void SaveReportClick();
    void MachineChosen();
    void ShowHistory();
    void TechnicianEdited();

    Services services_;
    std::vector<DueMachine> due_;
    std::vector<ParamChange> history_;
    std::optional<ParamSnapshot> visit_;
    std::vector<ParamWrite> writesSince_;  // to the visit's machine, after its read-all
    QTableWidget* machines_;
    QTableWidget* historyTable_;
    QLabel* historyTitle_;
    QLineEdit* technician_;
    QPushButton* reportButton_;
    QLabel* downloadHint_;
    PersonsPanel* persons_;
};

}  // namespace kv4100
