#pragma once

#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/DeferredTexts.h"
#include "app/Dialogs.h"
#include "app/ListWidgetView.h"
#include "archive/SqliteArchive.h"
#include "can/TPCANBasic.h"
#include "core/Clock.h"
#include "core/RegionalFormats.h"
#include "diagnostics/TrendRing.h"
#include "session/ArchiveView.h"
#include "session/DeviceSession.h"

namespace Ui {
class TfrmMain;
}

namespace kv4100 {

class Shape;
class HintForwarder;
class ArchiveFileActions;
class ArchivePage;
class ServicePage;
class TrendView;
class SyncWorker;

// The one window of the tool. It owns every subsystem and stays thin: a handler turns a timer
// or user event into a call on a subsystem and renders what changed.
class TfrmMain : public QMainWindow,
                 private ParamView,
                 private StatusView,
                 private DownloadView,
                 private ArchiveView,
                 private ServiceRecordView {
    Q_OBJECT

  public:
    struct Services {
        // Creates the adapter interface object when the window is created.
        std::function<std::unique_ptr<TPCANBasic>()> createAdapter;
        const Clock* clock = nullptr;
        Dialogs* dialogs = nullptr;  // nothing: the on-screen dialogs
        QLocale locale = QLocale::system();
        QStringList arguments;  // without the program's own path
        // Returns false in a second copy of the tool, which then ends before any timer fires.
        std::function<bool(const QString& caption, std::function<void()> raise)>
            ensureSingleInstance;
        std::function<bool(const QString& path)> openDocument;
        // The laptop's archive every download goes into and the sync exchanges with the
        // practice's server; nothing: no archive, no "Archiv" page and no sync.
        std::function<std::unique_ptr<SqliteArchive>()> openArchive;
        // Where the window remembers its place between runs; nothing: it remembers nothing.
        std::function<std::unique_ptr<QSettings>()> openSettings;
        // The user's documents folder, for the printed parameters when the current folder is no
        // place for them; nothing: the desktop's.
        std::function<QString()> documentsFolder;
    };

    explicit TfrmMain(Services services, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // False when another copy of this version already runs; the program then ends with 0.
    bool IsFirstCopy() const { return firstCopy_; }
    // Set once at start by the command line; it shows the Parameter and Log tabs and the
    // castration records' gas-sensor values.
    bool ServiceMode() const { return serviceMode_; }
    void DoLog(const QString& text);
    // A message in the status line, also written to the Log page.
    void ShowStatus(const QString& text);

    // What tests, benchmarks and the fuzzer reach besides the widgets: they stop both timers and
    // fire them themselves, and hand frames straight to the session's Dispatch as the read pump
    // would.
    Ui::TfrmMain& Form() { return *ui_; }
    QTimer& Timer1() { return timer1_; }
    QTimer& Timer2() { return timer2_; }
    DeviceSession& Session() { return *session_; }

    const CanLink& Link() const { return session_->Link(); }
    const ParamTransfer& Params() const { return session_->Params(); }
    const DailyLog& Daily() const { return session_->Daily(); }
    const CastrationLog& Castrations() const { return session_->Castrations(); }
    bool AufzPending() const { return session_->Daily().Pending(); }
    QPushButton& TraceButton() { return *traceButton_; }
    TrendView* Trends() { return trendView_; }  // nothing outside service mode
    const TrendRing& TrendSamples() const { return *session_->Trends(); }
    ArchivePage* Archive() { return archivePage_; }
    // The status line's offer to enter a day's complications; nothing without a laptop archive.
    QPushButton* ComplicationsOffer() { return complicationsOffer_; }
    // Backup, export, import, opening another archive file; nothing without a laptop archive.
    ArchiveFileActions* ArchiveFiles() { return archiveFiles_.get(); }
    // The sync with the practice's archive server; nothing without a laptop archive.
    SyncWorker* ServerSync();
    ServicePage* Service() { return servicePage_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // Timer and user events; one handler per control.
    // fMain.cpp: ticks, adapter box
    void Timer1Timer();
    void Timer2Timer();
    // Shows the texts the dispatched status frames left; the main tick calls it after its pump.
    void ShowStatusTexts();
    void lbCANDongleDblClick();
    // fMainParams.cpp: parameter page and clock
    void spSetZeitClick();
    void spParLeseClick();
    void spParSaveClick();
    void spParLoadClick();
    void spParPrintClick();
    void grdParamDblClick();
    // fMainRecords.cpp: daily and castration pages
    void spAufzLoadClick();
    void spAufzSaveClick();
    void spAufzKLoadClick();
    void spAufzKSaveClick();
    void lstAufzSelectionChange();
    void lstAufzKSelectionChange();
    // fMainDiagnostics.cpp: bus trace and trend page
    void spTraceClick();
    // fMainSync.cpp: the practice's archive server
    void spArchivServerClick();

    void FormCreate();
    void FormDestroy();
    void ApplyCommandLine();
    void ConnectControls();
    void RenderLink();
    void RenderDownloads();
    void ApplyTickInterval();
    void SaveLines(const QString& path, const QStringList& lines);
    // A save dialog's offer: the kind of file, the machine's serial number once read, `when`.
    QString SuggestedName(const QString& kind, const QString& when, const QString& suffix) const;
    void ShowSaved(const QString& path);
    void ShowClockNotSet();
    void CreateDiagnostics();
    void DiagnosticsTick();

    // StatusView (fMain.cpp)
    void DisplayIndicatorsChanged(const DisplayIndicators& indicators) override;
    void DisplayDigitsChanged(DigitGroup field, const QString& digits) override;
    void PulseChanged(bool lit) override;
    void HeaterStatusChanged(const HeaterStatus& heater) override;
    void GasSensorStatusChanged(const GasSensorStatus& gasSensor) override;
    void DeviceClockChanged(QDate date, QTime time) override;

    // DownloadView (fMainRecords.cpp)
    void DownloadStarted(LogKind log) override;
    void DailyFinished(const DailyDownload& download) override;
    void CastrationsFinished(const CastrationDownload& download) override;
    void DailyCounted(int slot, const DailyRecord& record) override;

    // ArchiveView (fMainRecords.cpp)
    void CreateArchive();
    void CreateServicePage();
    void ShowConnectedMachine();
    void CreateArchiveFiles();
    // fMainSync.cpp
    void CreateServerSync();
    void ApplyServer(const QString& uri);
    void RequestServerSync();
    void ServerSyncFinished(const QString& status, const QStringList& refused);
    void ArchiveMessage(const QString& text) override;
    // Names the records a finished download could not read, on the Log page and in the status line.
    void ShowUnreadable(const std::vector<UnreadableRecord>& unreadable);
    void ArchiveChanged() override;
    void ReadOutArchived(const QString& serial, ReadOutLog log) override;
    // After castrations came in: offers in the status line to document the day they bring that
    // still lacks it, or today's.
    void OfferComplications(const QString& serial);

    // ServiceRecordView (fMainParams.cpp)
    void SnapshotRecorded(const ParamSnapshot& snapshot) override;
    void WriteRecorded(const ParamWrite& write) override;

    // ParamView (fMainParams.cpp)
    void ValueTextChanged(int index, const QString& text) override;
    void ExportEnabledChanged(bool enabled) override;
    void CounterMaxChanged(const QString& text) override;
    void ServiceRestChanged(const QString& text) override;
    void ServiceDateChanged(const QString& text) override;
    void ReadAllIncomplete(const QList<int>& missing) override;
    void MarkMissingRow(int index, bool missing);

    Services services_;
    std::unique_ptr<Ui::TfrmMain> ui_;
    std::unique_ptr<Dialogs> ownDialogs_;
    std::unique_ptr<Dialogs> safeDialogs_;  // the dialogs above, never writing over the archive
    Dialogs* dialogs_ = nullptr;
    // What the status line says of the last download's unreadable records, until the archive's
    // line about its merge takes it along.
    QString unreadableNote_;
    const Clock& clock_;
    const RegionalFormats formats_;
    DeferredTexts statusTexts_;
    QTimer timer1_;
    QTimer timer2_;
    ListWidgetView dailyList_;
    ListWidgetView castrationList_;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<SqliteArchive> archive_;  // outlives the session, which merges into it
    ArchivePage* archivePage_ = nullptr;
    QString archiveMachineShown_;  // the connected machine the archive page was last opened on
    QSet<QString> castrationsArchived_;  // the machines whose castrations this visit archived
    QPushButton* complicationsOffer_ = nullptr;
    QString offeredSerial_;  // the machine and day the offer opens
    QDate offeredDay_;
    ServicePage* servicePage_ = nullptr;
    std::unique_ptr<DeviceSession> session_;
    bool firstCopy_ = true;
    bool serviceMode_ = false;
    QString adapterFailureShown_;  // in the status line until the adapter is connected
    TrendView* trendView_ = nullptr;
    QPushButton* traceButton_ = nullptr;
    std::unique_ptr<SyncWorker> sync_;
    std::unique_ptr<ArchiveFileActions> archiveFiles_;
    QTimer syncTimer_;
    QLabel* serverStatus_ = nullptr;
    QPushButton* serverButton_ = nullptr;
};

}  // namespace kv4100
