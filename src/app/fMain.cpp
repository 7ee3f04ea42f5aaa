#include "fMain.h"

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QListWidget>
#include <QTableWidget>
#include <cstdio>

#include "CsvExport.h"
#include "HintForwarder.h"
#include "LiveStatus.h"
#include "ParDefs.h"
#include "ParamCodec.h"
#include "ParamFile.h"
#include "ParamReport.h"
#include "Protocol.h"
#include "RegionalFormats.h"
#include "Shape.h"
#include "ShapeColours.h"
#include "TextFile.h"
#include "WindowLayout.h"
#include "ui_fMain.h"

namespace kv4100 {
namespace {

const SystemClock& DefaultClock() {
    static const SystemClock clock;
    return clock;
}

// A lamp lit in `on` while its bit is set and in `off` while it is clear.
void PaintBit(Shape* shape, uint8_t flags, int bit, Colour on, Colour off) {
    Paint(shape, (flags >> bit) & 1 ? on : off);
}

// The command-line switch, compared after dropping every "-" and "/"; only the letters A to Z
// match regardless of case (no Unicode folding: "ſervice" is not the switch).
bool IsServiceSwitch(QString argument) {
    argument.remove(u'-');
    argument.remove(u'/');
    static constexpr char16_t Switch[] = u"service";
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
    // Both timers come enabled, as the layout has them; they fire once the event loop runs.
    timer1_.setInterval(CanLink::FastTickMs);
    timer2_.setInterval(120);
    connect(&timer1_, &QTimer::timeout, this, &TfrmMain::Timer1Timer);
    connect(&timer2_, &QTimer::timeout, this, &TfrmMain::Timer2Timer);
    timer1_.start();
    timer2_.start();
    ConnectControls();
    FormCreate();
}

TfrmMain::~TfrmMain() {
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
    setWindowTitle(windowTitle() + QStringLiteral("  V") + QLatin1String(Version) +
                   QStringLiteral("-64"));
    adapter_ = services_.createAdapter();
    link_ = std::make_unique<CanLink>(*adapter_, clock_);
    const auto send = [this](const CanMessage& m) { link_->SendFrame(m); };
    const auto mainBoardAlive = [this] { return link_->MainBoardAlive(); };
    params_ = std::make_unique<ParamTransfer>(
        clock_,
        ParamTransfer::Link{send, [this] { return link_->AdapterConnected(); }, mainBoardAlive},
        static_cast<ParamView&>(*this), services_.locale);
    const auto listLinks = [send, mainBoardAlive](QListWidget* list) {
        return RecordLogLinks{
            send, mainBoardAlive, [list] { list->clear(); },
            [list](std::vector<RecordListLine> lines) { FillList(*list, lines); }};
    };
    daily_ =
        std::make_unique<DailyLog>(clock_, listLinks(f.lstAufz),
                                   DailyCountSources{[this] { return params_->Value(28).Raw; },
                                                     [this] { return params_->PieceCountMax(); }},
                                   services_.locale);
    castrations_ = std::make_unique<CastrationLog>(clock_, listLinks(f.lstAufzK), services_.locale);

    f.lstAufz->clear();
    f.lstAufzK->clear();
    f.memLog->clear();
    f.pgMain->setCurrentWidget(f.tabStatus);
    f.lbZeit->clear();
    qApp->installEventFilter(new HintForwarder(f.stBar, this));

    for (int i = 0; i < ParamCount; ++i) {
        const TParDefRec& def = ParDefs()[i];
        f.grdParam->setItem(i, 0, new QTableWidgetItem(QString::number(def.Nr)));
        f.grdParam->setItem(i, 1, new QTableWidgetItem(def.Name));
        f.grdParam->setItem(i, 2, new QTableWidgetItem());
        f.grdParam->setItem(i, 3, new QTableWidgetItem(def.Unit));
    }
    ApplyServiceMode(f, false);
    f.edServiceDatum->clear();
    f.edServiceRestAnz->clear();
    ApplyCommandLine();
    ApplyHeaderHeights(f);
    firstCopy_ =
        !services_.ensureSingleInstance || services_.ensureSingleInstance(windowTitle(), [this] {
            setWindowState(windowState() & ~Qt::WindowMinimized);
            show();
            raise();
            activateWindow();
        });
    if (!firstCopy_) {
        timer1_.stop();
        timer2_.stop();
    }
}

void TfrmMain::ApplyCommandLine() {
    for (const QString& argument : services_.arguments) {
        if (IsServiceSwitch(argument)) {
            ApplyServiceMode(*ui_, true);
            return;
        }
    }
}

void TfrmMain::FormDestroy() {
    timer1_.stop();
    if (link_) {
        link_->Shutdown();
    }
}

bool TfrmMain::ServiceMode() const {
    return ServiceModeShown(*ui_);
}

void TfrmMain::DoLog(const QString& text) {
    ui_->memLog->appendPlainText(formats_.FixedTime(clock_.LocalNow().time()) +
                                 QStringLiteral(": ") + text);
}

// --- main tick -----------------------------------------------------------------------------

void TfrmMain::Timer1Timer() {
    if (link_->BeginTick() && params_->ClockSetPending()) {
        params_->SendClock();
    }
    link_->OpenIfNotConnected();
    link_->CheckForLostAdapter();
    if (link_->AdapterConnected()) {
        Paint(ui_->shDispPuls, Colour::White);
    }
    link_->Pump([this](const CanMessage& m) { DispatchMessage(m); });
    ShowStatusTexts();
    if (link_->EvaluateLiveness()) {
        daily_->AbortOnMainBoardTimeout();
        castrations_->AbortOnMainBoardTimeout();
    }
    RenderLink();
    daily_->AufzRetryTick();
    ui_->pgbAufzLoad->setValue(daily_->Received());
    castrations_->AufzKRetryTick();
    ui_->pgbAufzKLoad->setValue(castrations_->Received());
    params_->ReadAllTick();
    params_->SendPendingParamRequest();
    RenderDownloads();
    timer1_.setInterval(link_->TickIntervalMs());
    if (!link_->TickEnabled()) {
        timer1_.stop();
    }
}

void TfrmMain::RenderLink() {
    Ui::TfrmMain& f = *ui_;
    Paint(f.shCANDongle, link_->AdapterColour());
    Paint(f.shHaupt, link_->NodeColour(Node::MainBoard));
    Paint(f.shDisplay, link_->NodeColour(Node::DisplayNode));
    Paint(f.shHeizung, link_->NodeColour(Node::HeaterNode));
    Paint(f.shGassensor, link_->NodeColour(Node::GasSensorNode));
    const QString hint = link_->AdapterHint();
    if (f.lbCANDongle->toolTip() != hint) {
        f.lbCANDongle->setToolTip(hint);
    }
    if (const QString failure = link_->TakeFailureReport(); !failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        DoLog(failure);
        f.stBar->showMessage(failure);
        adapterFailureShown_ = failure;
    } else if (link_->AdapterConnected() && !adapterFailureShown_.isEmpty()) {
        if (f.stBar->currentMessage() == adapterFailureShown_) {
            f.stBar->clearMessage();
        }
        adapterFailureShown_.clear();
    }
}

void TfrmMain::RenderDownloads() {
    Ui::TfrmMain& f = *ui_;
    f.pgbAufzLoad->setMaximum(daily_->Expected());
    f.pgbAufzLoad->setVisible(daily_->ProgressVisible());
    f.pgbAufzKLoad->setVisible(castrations_->ProgressVisible());
}

void TfrmMain::FillList(QListWidget& list, const std::vector<RecordListLine>& lines) {
    list.setUpdatesEnabled(false);
    for (const RecordListLine& line : lines) {
        auto* item = new QListWidgetItem(line.text);
        item->setData(Qt::UserRole, line.slot);
        list.addItem(item);
    }
    list.setUpdatesEnabled(true);
}

void TfrmMain::lbCANDongleDblClick() {
    link_->ToggleByUser();
    RenderLink();
    if (link_->TickEnabled()) {
        timer1_.setInterval(link_->TickIntervalMs());
        timer1_.start();
    } else {
        timer1_.stop();
    }
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->lbCANDongle && event->type() == QEvent::MouseButtonDblClick) {
        lbCANDongleDblClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- dispatch and live status --------------------------------------------------------------

void TfrmMain::DispatchMessage(const CanMessage& m) {
    link_->NoteFrame(m.id);
    const Route route = RouteOf(m.id);
    if (!HasPayloadFor(m, route)) {
        return;
    }
    switch (route) {
        case Route::ParamReply:
            params_->HandleParamReply(m);
            break;
        case Route::ClockBroadcast:
            ShowClock(m);
            break;
        case Route::DisplayIndicators:
            ShowDisplayIndicators(m);
            break;
        case Route::DisplayDigits:
            ShowDisplayDigits(m);
            break;
        case Route::PulseIndicator:
            Paint(ui_->shDispPuls, DecodePulseIndicator(m) ? Colour::Lime : Colour::White);
            break;
        case Route::HeaterStatus:
            ShowHeaterStatus(m);
            break;
        case Route::GasSensorStatus:
            ShowGasSensorStatus(m);
            break;
        case Route::DailyRecordFrame:
            daily_->HandleAufzFrame(m);
            break;
        case Route::CastrationRecordFrame:
            castrations_->HandleAufzKFrame(m);
            break;
        case Route::Ignored:
            break;
    }
}

void TfrmMain::ShowStatusTexts() {
    statusTexts_.Apply();
}

void TfrmMain::ShowDisplayIndicators(const CanMessage& m) {
    const DisplayIndicators d = DecodeDisplayIndicators(m);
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

void TfrmMain::ShowDisplayDigits(const CanMessage& m) {
    QLineEdit* field = m.id == Id::DisplayDigitsLeft    ? ui_->edDispL
                       : m.id == Id::DisplayDigitsRight ? ui_->edDispR
                                                        : ui_->edDispM;
    statusTexts_.Set(field, DecodeDisplayDigits(m));
}

void TfrmMain::ShowHeaterStatus(const CanMessage& m) {
    const HeaterStatus h = DecodeHeaterStatus(m);
    Ui::TfrmMain& f = *ui_;
    statusTexts_.Set(f.edHeizTemp, formats_.GeneralNumber(h.tenthsCelsius / 10.0));
    PaintBit(f.shHeiz1, h.flags, 0, Colour::Lime, Colour::White);
    PaintBit(f.shHeiz2, h.flags, 1, Colour::Lime, Colour::Red);
    PaintBit(f.shHeiz3, h.flags, 2, Colour::White, Colour::Lime);
    PaintBit(f.shHeiz4, h.flags, 3, Colour::Lime, Colour::White);
    PaintBit(f.shHeiz5, h.flags, 4, Colour::Lime, Colour::White);
}

void TfrmMain::ShowGasSensorStatus(const CanMessage& m) {
    const GasSensorStatus g = DecodeGasSensorStatus(m);
    Ui::TfrmMain& f = *ui_;
    statusTexts_.Set(f.edGasSensor, QString::number(g.sensorMilliVolt));
    statusTexts_.Set(f.edGasVRef, QString::number(g.referenceMilliVolt));
    statusTexts_.Set(f.edGasStrom, formats_.Tenths(g.currentTenthsMilliAmp));
    statusTexts_.Set(f.edGasID, QString::number(g.sensorId));
    Shape* lamps[] = {f.shGas1, f.shGas2, f.shGas3, f.shGas4,
                      f.shGas5, f.shGas6, f.shGas7, f.shGas8};
    const auto colours = GasSensorLampColours(g.flags);
    for (int i = 0; i < 8; ++i) {
        Paint(lamps[i], colours[i]);
    }
}

void TfrmMain::ShowClock(const CanMessage& m) {
    // A broadcast that is no real date or time keeps the previous caption.
    if (const auto clock = DecodeClockBroadcast(m)) {
        const QDate d = clock->date();
        statusTexts_.Set(ui_->lbZeit, QStringLiteral("%1.%2.%3 ")
                                              .arg(d.day(), 2, 10, QLatin1Char('0'))
                                              .arg(d.month(), 2, 10, QLatin1Char('0'))
                                              .arg(d.year(), 4, 10, QLatin1Char('0')) +
                                          formats_.FixedTime(clock->time()));
    }
}

}  // namespace kv4100
