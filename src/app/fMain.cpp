/*
 * Builds the main window and runs its main tick. The constructor lays out the form, chooses clock
 * and dialogs, starts the timers and connects the controls; FormCreate then creates the session,
 * settings, archive and diagnostics, which rely on that order. On each main tick the session works
 * first, and its link state and download progress are rendered afterwards. During that work the
 * session reports back through the view overrides at the end: lamps are painted at once, while
 * texts wait in statusTexts_ until the tick applies them.
 */
#include "app/fMain.h"

#include "app/ArchiveSafeDialogs.h"

#include <QApplication>
#include <QProgressBar>
#include <QTableWidget>
#include <cstdio>

#include "app/ArchiveFileActions.h"
#include "app/HintForwarder.h"
#include "app/Shape.h"
#include "app/ShapeColours.h"
#include "app/StatusLine.h"
#include "app/WindowLayout.h"
#include "app/WindowPlacement.h"
#include "core/GasSensorLamps.h"
#include "core/Version.h"
#include "params/ParDefs.h"
#include "sync/SyncWorker.h"
#include "ui_fMain.h"

namespace kv4100 {
namespace {

// The static lives until the program ends, so the reference clock_ keeps stays valid when the
// services bring no clock.
const SystemClock& DefaultClock() {
    static const SystemClock clock;
    return clock;
}

// A lamp lit in `on` while its bit is set and in `off` while it is clear.
void PaintBit(Shape* shape, uint8_t flags, int bit, Colour on, Colour off) {
    // With flags 0x05, bit 1 gives (5 >> 1) & 1 = 0, so the lamp takes `off`; bits 0 and 2 give
    // `on`.
    Paint(shape, (flags >> bit) & 1 ? on : off);
}

// The command-line switch, compared after dropping every "-" and "/"; only the letters A to Z
// match regardless of case (no Unicode folding: "ſervice" is not the switch).
bool IsServiceSwitch(QString argument) {
    // The argument is a copy, so the caller's list stays as it was. Dashes and slashes go wherever
    // they stand: "--service" and "/ser-vice" both match.
    argument.remove(u'-');
    argument.remove(u'/');
    static constexpr char16_t Switch[] = u"service";
    // The loop below reads exactly seven characters; a shorter argument would be read past its
    // end, and a longer one would match by its beginning.
    if (argument.size() != 7) {
        return false;
    }
    for (int i = 0; i < 7; ++i) {
        char16_t c = argument[i].unicode();
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
        if (c != Switch[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Members are initialised in the order the class declares them. services_ comes first there, so
// clock_ and formats_ must read services_ and not the parameter, which has been moved from by
// then.
TfrmMain::TfrmMain(Services services, QWidget* parent)
    : QMainWindow(parent),
      services_(std::move(services)),
      ui_(std::make_unique<Ui::TfrmMain>()),
      clock_(services_.clock ? *services_.clock : DefaultClock()),
      formats_(services_.locale) {
    BuildMainForm(*this, *ui_);
    if (services_.dialogs) {
        dialogs_ = services_.dialogs;
    } else {
        ownDialogs_ = std::make_unique<QtDialogs>(this);
        dialogs_ = ownDialogs_.get();
    }
    // The lambda looks at archive_ when it is called, because the archive is created later, in
    // FormCreate. Without an archive it gives an empty path.
    safeDialogs_ = std::make_unique<ArchiveSafeDialogs>(
        *dialogs_, [this] { return archive_ ? archive_->Location() : QString(); });
    // Redirected only after the wrapper has been built around the inner dialogs. Code that takes
    // dialogs_ from here on, such as the trend view, goes through the wrapper.
    dialogs_ = safeDialogs_.get();
    // Both timers come enabled, as the layout has them; they fire once the event loop runs.
    timer1_.setInterval(CanLink::FastTickMs);
    timer2_.setInterval(DeviceSession::PollIntervalMs);
    connect(&timer1_, &QTimer::timeout, this, &TfrmMain::Timer1Timer);
    connect(&timer2_, &QTimer::timeout, this, &TfrmMain::Timer2Timer);
    timer1_.start();
    timer2_.start();
    ConnectControls();
    // Comes last because it uses the form, dialogs_ and the timers, which it stops again in a
    // second copy.
    FormCreate();
}

TfrmMain::~TfrmMain() {
    // The destructor's body runs before any member is destroyed, so the session shuts down while
    // the window's widgets and view overrides can still be used.
    FormDestroy();
}

void TfrmMain::ConnectControls() {
    Ui::TfrmMain& f = *ui_;
    connect(f.spSetZeit, &QToolButton::clicked, this, &TfrmMain::spSetZeitClick);
    connect(f.spParZeit, &QToolButton::clicked, this, &TfrmMain::spSetZeitClick);
    connect(f.spParLese, &QToolButton::clicked, this, &TfrmMain::spParLeseClick);
    connect(f.spParSave, &QToolButton::clicked, this, &TfrmMain::spParSaveClick);
    connect(f.spParLoad, &QToolButton::clicked, this, &TfrmMain::spParLoadClick);
    connect(f.spParPrint, &QToolButton::clicked, this, &TfrmMain::spParPrintClick);
    connect(f.spAufzLoad, &QToolButton::clicked, this, &TfrmMain::spAufzLoadClick);
    connect(f.spAufzSave, &QToolButton::clicked, this, &TfrmMain::spAufzSaveClick);
    connect(f.spAufzKLoad, &QToolButton::clicked, this, &TfrmMain::spAufzKLoadClick);
    connect(f.spAufzKSave, &QToolButton::clicked, this, &TfrmMain::spAufzKSaveClick);
    connect(f.grdParam, &QTableWidget::cellDoubleClicked, this, &TfrmMain::grdParamDblClick);
    connect(f.lstAufz, &QListWidget::itemSelectionChanged, this, &TfrmMain::lstAufzSelectionChange);
    connect(f.lstAufzK, &QListWidget::itemSelectionChanged, this,
            &TfrmMain::lstAufzKSelectionChange);
    f.lbCANDongle->installEventFilter(this);
}

void TfrmMain::FormCreate() {
    Ui::TfrmMain& f = *ui_;
    setWindowTitle(VersionCaption(windowTitle()));
    dailyList_.SetList(f.lstAufz);
    castrationList_.SetList(f.lstAufzK);
    session_ = std::make_unique<DeviceSession>(services_.createAdapter(), clock_,
                                               SessionViews{*this, *this, *this}, services_.locale);
    // Sampling starts in either mode, although the page that shows the samples is added in service
    // mode alone; TrendSamples() dereferences the ring without asking for the mode.
    session_->StartTrendSampling();
    session_->ShowServiceRecords(*this);

    f.lstAufz->clear();
    f.lstAufzK->clear();
    f.memLog->clear();
    f.pgMain->setCurrentWidget(f.tabStatus);
    f.lbZeit->clear();
    // Installed on the application, the filter sees the events of all widgets. The window is its
    // parent, so it is deleted with the window, and Qt then drops it as a filter.
    qApp->installEventFilter(new HintForwarder(f.stBar, this));

    // The row is the index into ParDefs(), not the parameter's Nr, which is merely shown in column
    // 0. Column 2 gets an empty item because ValueTextChanged later sets its text without testing
    // for null.
    for (int i = 0; i < ParamCount; ++i) {
        const TParDefRec& def = ParDefs()[i];
        f.grdParam->setItem(i, 0, new QTableWidgetItem(QString::number(def.Nr)));
        f.grdParam->setItem(i, 1,
                            new QTableWidgetItem(QCoreApplication::translate("ParDefs", def.Name)));
        f.grdParam->setItem(i, 2, new QTableWidgetItem());
        f.grdParam->setItem(i, 3,
                            new QTableWidgetItem(QCoreApplication::translate("ParDefs", def.Unit)));
    }
    ApplyServiceMode(f, false);
    f.edServiceDatum->clear();
    f.edServiceRestAnz->clear();
    // Has to run before CreateDiagnostics, which adds the trend page only if serviceMode_ is
    // already set.
    ApplyCommandLine();
    ApplyHeaderHeights(f);
    if (services_.openSettings) {
        settings_ = services_.openSettings();
    }
    // The form has put the window at the layout's place.
    RestoreWindowPlacement(*this, pos(), settings_.get());
    CreateArchive();
    CreateDiagnostics();
    firstCopy_ =
        !services_.ensureSingleInstance || services_.ensureSingleInstance(windowTitle(), [this] {
            // Removing just the minimized flag leaves the other states alone, so a maximized
            // window comes back maximized.
            setWindowState(windowState() & ~Qt::WindowMinimized);
            show();
            raise();
            activateWindow();
        });
    if (!firstCopy_) {
        // Without the timers neither MainTick nor PollTick is called, so this copy does not work
        // the adapter beside the first one.
        timer1_.stop();
        timer2_.stop();
    }
}

void TfrmMain::ApplyCommandLine() {
    for (const QString& argument : services_.arguments) {
        if (IsServiceSwitch(argument)) {
            serviceMode_ = true;
            ApplyServiceMode(*ui_, true);
            return;
        }
    }
}

void TfrmMain::FormDestroy() {
    timer1_.stop();
    if (session_) {
        session_->Shutdown();
    }
}

void TfrmMain::DoLog(const QString& text) {
    ui_->memLog->appendPlainText(formats_.FixedTime(clock_.LocalNow().time()) +
                                 QStringLiteral(": ") + text);
}

void TfrmMain::ShowStatus(const QString& text) {
    ui_->stBar->ShowStatus(text);
    DoLog(text);
}

// --- main tick -----------------------------------------------------------------------------

void TfrmMain::Timer1Timer() {
    session_->MainTick();
    const bool clockSetDropped = session_->TakeClockSetDropped();
    // After MainTick, whose dispatched frames fill statusTexts_; applied earlier, the texts would
    // be one tick behind.
    ShowStatusTexts();
    RenderLink();
    // The adapter went away between the click and the tick that would have sent the clock; the
    // user asked for the clock, so that answer wins over the adapter's own report.
    if (clockSetDropped) {
        // Called after RenderLink, which may just have shown the adapter's failure: the later text
        // stays in the status line, and the Log keeps both.
        ShowClockNotSet();
    }
    RenderDownloads();
    DiagnosticsTick();
    ApplyTickInterval();
}

// The interval changes only with the adapter state: setting it restarts the countdown, which
// would make every tick wait a full interval after the end of the previous one.
void TfrmMain::ApplyTickInterval() {
    const CanLink& link = session_->Link();
    if (!link.TickEnabled()) {
        // A stopped timer brings no further tick that could start it again; lbCANDongleDblClick
        // does that once the user reconnects.
        timer1_.stop();
    } else if (timer1_.interval() != link.TickIntervalMs()) {
        timer1_.setInterval(link.TickIntervalMs());
    }
}

void TfrmMain::RenderLink() {
    Ui::TfrmMain& f = *ui_;
    const CanLink& link = session_->Link();
    Paint(f.shCANDongle, link.AdapterColour());
    Paint(f.shHaupt, link.NodeColour(Node::MainBoard));
    Paint(f.shDisplay, link.NodeColour(Node::DisplayNode));
    Paint(f.shHeizung, link.NodeColour(Node::HeaterNode));
    Paint(f.shGassensor, link.NodeColour(Node::GasSensorNode));
    const QString hint = link.AdapterHint();
    if (f.lbCANDongle->toolTip() != hint) {
        f.lbCANDongle->setToolTip(hint);
    }
    if (const QString failure = session_->TakeAdapterFailure(); !failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        ShowStatus(failure);
        adapterFailureShown_ = failure;
    } else if (link.AdapterConnected() && !adapterFailureShown_.isEmpty()) {
        // The line is emptied only while it still shows that failure, so a newer message survives
        // the reconnection. Going to stBar directly keeps an empty entry out of the Log.
        if (f.stBar->Status() == adapterFailureShown_) {
            f.stBar->ShowStatus(QString());
        }
        adapterFailureShown_.clear();
    }
}

void TfrmMain::RenderDownloads() {
    Ui::TfrmMain& f = *ui_;
    for (const LogKind log : {LogKind::Daily, LogKind::Castrations}) {
        QProgressBar* bar = log == LogKind::Daily ? f.pgbAufzLoad : f.pgbAufzKLoad;
        const DownloadProgress progress = session_->Progress(log);
        // The layout's maximum stands until a download gives its own.
        if (progress.running) {
            bar->setMaximum(progress.total);
        }
        // Set after the maximum, because QProgressBar ignores a value above it: with 150 of 300
        // done and an old maximum of 100, the bar would not move.
        bar->setValue(progress.done);
        bar->setVisible(progress.running);
    }
}

void TfrmMain::lbCANDongleDblClick() {
    session_->ToggleConnectionByUser();
    const CanLink& link = session_->Link();
    // Rendered here rather than left to the tick, since the timer may be stopped and no tick may
    // follow.
    RenderLink();
    if (link.TickEnabled()) {
        timer1_.setInterval(link.TickIntervalMs());
        timer1_.start();
    } else {
        timer1_.stop();
    }
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (settings_) {
        SaveWindowPlacement(*this, *settings_);
    }
    QMainWindow::closeEvent(event);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->lbCANDongle && event->type() == QEvent::MouseButtonDblClick) {
        lbCANDongleDblClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- dispatch and live status --------------------------------------------------------------

void TfrmMain::ShowStatusTexts() {
    statusTexts_.Apply();
}

void TfrmMain::DisplayIndicatorsChanged(const DisplayIndicators& d) {
    Paint(ui_->shDispHeiz, d.heaterLamp ? Colour::Lime : Colour::White);
    Colour gas = Colour::White;
    if (d.gasRed && d.gasGreen) {
        gas = Colour::Yellow;
    } else if (d.gasRed) {
        gas = Colour::Red;
    } else if (d.gasGreen) {
        gas = Colour::Lime;
    }
    Paint(ui_->shDispGas, gas);
}

void TfrmMain::DisplayDigitsChanged(DigitGroup field, const QString& digits) {
    // Any group other than Left and Right lands in the middle field, edDispM.
    QLineEdit* edit = field == DigitGroup::Left    ? ui_->edDispL
                      : field == DigitGroup::Right ? ui_->edDispR
                                                   : ui_->edDispM;
    statusTexts_.Set(edit, digits);
}

void TfrmMain::PulseChanged(bool lit) {
    Paint(ui_->shDispPuls, lit ? Colour::Lime : Colour::White);
}

void TfrmMain::HeaterStatusChanged(const HeaterStatus& h) {
    Ui::TfrmMain& f = *ui_;
    statusTexts_.Set(f.edHeizTemp, formats_.GeneralNumber(h.tenthsCelsius / 10.0));
    PaintBit(f.shHeiz1, h.flags, 0, Colour::Lime, Colour::White);
    // The next two lamps break the pattern: bit 1 turns red when clear, and bit 2 is inverted,
    // lime when clear. With flags 0 the five lamps are therefore white, red, lime, white, white.
    PaintBit(f.shHeiz2, h.flags, 1, Colour::Lime, Colour::Red);
    PaintBit(f.shHeiz3, h.flags, 2, Colour::White, Colour::Lime);
    PaintBit(f.shHeiz4, h.flags, 3, Colour::Lime, Colour::White);
    PaintBit(f.shHeiz5, h.flags, 4, Colour::Lime, Colour::White);
}

void TfrmMain::GasSensorStatusChanged(const GasSensorStatus& g) {
    Ui::TfrmMain& f = *ui_;
    statusTexts_.Set(f.edGasSensor, QString::number(g.sensorMilliVolt));
    statusTexts_.Set(f.edGasVRef, QString::number(g.referenceMilliVolt));
    statusTexts_.Set(f.edGasStrom, formats_.Tenths(g.currentTenthsMilliAmp));
    statusTexts_.Set(f.edGasID, QString::number(g.sensorId));
    // lamps[i] takes colours[i], so this order has to follow the one GasSensorLampColours returns.
    Shape* lamps[] = {f.shGas1, f.shGas2, f.shGas3, f.shGas4,
                      f.shGas5, f.shGas6, f.shGas7, f.shGas8};
    const auto colours = GasSensorLampColours(g.flags);
    for (int i = 0; i < 8; ++i) {
        Paint(lamps[i], colours[i]);
    }
}

void TfrmMain::DeviceClockChanged(QDate d, QTime time) {
    // The date has a fixed form, day 5 of month 3 giving "05.03." before the year; the time goes
    // through formats_.
    statusTexts_.Set(ui_->lbZeit, QStringLiteral("%1.%2.%3 ")
                                          .arg(d.day(), 2, 10, QLatin1Char('0'))
                                          .arg(d.month(), 2, 10, QLatin1Char('0'))
                                          .arg(d.year(), 4, 10, QLatin1Char('0')) +
                                      formats_.FixedTime(time));
}

}  // namespace kv4100
