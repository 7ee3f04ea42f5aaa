#pragma once

#include <QLocale>
#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <memory>

#include "CanLink.h"
#include "CastrationLog.h"
#include "Clock.h"
#include "DailyLog.h"
#include "DeferredTexts.h"
#include "Dialogs.h"
#include "ParamTransfer.h"
#include "RegionalFormats.h"
#include "TPCANBasic.h"

namespace Ui {
class TfrmMain;
}
class QListWidget;

namespace kv4100 {

class Shape;
class HintForwarder;

// The one window of the tool. It owns every subsystem and stays thin: a handler turns a timer
// or user event into a call on a subsystem and renders what changed.
class TfrmMain : public QMainWindow, private ParamView {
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
    };

    static constexpr auto Version = "1.0.20612";

    explicit TfrmMain(Services services, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // False when another copy of this version already runs; the program then ends with 0.
    bool IsFirstCopy() const { return firstCopy_; }
    bool ServiceMode() const;
    void DoLog(const QString& text);

    // Timer and user events, public so that tests can drive them without a mouse.
    void Timer1Timer();
    void Timer2Timer();
    void DispatchMessage(const CanMessage& message);
    // Shows the texts the dispatched status frames left; the main tick calls it after its pump.
    void ShowStatusTexts();
    void lbCANDongleDblClick();
    void spSetZeitClick();
    void spParLeseClick();
    void spParSaveClick();
    void spParLoadClick();
    void spParPrintClick();
    void grdParamDblClick();
    void spAufzLoadClick();
    void spAufzSaveClick();
    void spAufzKLoadClick();
    void spAufzKSaveClick();
    void lstAufzSelectionChange();
    void lstAufzKSelectionChange();

    Ui::TfrmMain& Form() { return *ui_; }
    QTimer& Timer1() { return timer1_; }
    QTimer& Timer2() { return timer2_; }
    CanLink& Link() { return *link_; }
    ParamTransfer& Params() { return *params_; }
    DailyLog& Daily() { return *daily_; }
    CastrationLog& Castrations() { return *castrations_; }
    bool AufzPending() const { return daily_->Pending(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormCreate();
    void FormDestroy();
    void ApplyCommandLine();
    void ConnectControls();
    void StartAufzDownload();
    void RenderLink();
    void RenderDownloads();
    static void FillList(QListWidget& list, const std::vector<RecordListLine>& lines);
    void SaveLines(const QString& path, const QStringList& lines);

    void ShowDisplayIndicators(const CanMessage& m);
    void ShowDisplayDigits(const CanMessage& m);
    void ShowHeaterStatus(const CanMessage& m);
    void ShowGasSensorStatus(const CanMessage& m);
    void ShowClock(const CanMessage& m);

    // ParamView
    void ValueTextChanged(int index, const QString& text) override;
    void ExportEnabledChanged(bool enabled) override;
    void CounterSumChanged(const QString& text) override;
    void ServiceRestChanged(const QString& text) override;
    void ServiceDateChanged(const QString& text) override;
    void NewestDailyRecordArrived() override;

    Services services_;
    std::unique_ptr<Ui::TfrmMain> ui_;
    std::unique_ptr<Dialogs> ownDialogs_;
    Dialogs* dialogs_ = nullptr;
    const Clock& clock_;
    const RegionalFormats formats_;
    DeferredTexts statusTexts_;
    QTimer timer1_;
    QTimer timer2_;
    std::unique_ptr<TPCANBasic> adapter_;
    std::unique_ptr<CanLink> link_;
    std::unique_ptr<ParamTransfer> params_;
    std::unique_ptr<DailyLog> daily_;
    std::unique_ptr<CastrationLog> castrations_;
    bool firstCopy_ = true;
    QString adapterFailureShown_;  // in the status line until the adapter is connected
};

}  // namespace kv4100
