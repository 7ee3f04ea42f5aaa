/*
 * Adds the recording button to the Log page and, in service mode, a trend page beside it. A click
 * starts or stops a recording, and a recording can also end without a click, which DiagnosticsTick
 * learns from the session on the main tick. Each of these paths sets the button's text to match
 * the recording's state.
 */
#include <QDir>
#include <QFileInfo>

#include "app/SuggestedFileName.h"
#include "app/TrendView.h"
#include "app/fMain.h"
#include "ui_fMain.h"

namespace kv4100 {
namespace {

// QT_TRANSLATE_NOOP only marks the literal for translation; tr() looks it up at each use, so the
// context here has to be the class's own.
const char* const StartText = QT_TRANSLATE_NOOP("kv4100::TfrmMain", "&Aufzeichnung starten");
const char* const StopText = QT_TRANSLATE_NOOP("kv4100::TfrmMain", "&Aufzeichnung beenden");

}  // namespace

void TfrmMain::CreateDiagnostics() {
    Ui::TfrmMain& f = *ui_;
    traceButton_ = new QPushButton(tr(StartText), f.tabLog);
    traceButton_->setToolTip(
        tr("Jeden empfangenen und gesendeten CAN-Frame mit seiner Zeit in eine Datei "
           "im candump-Format schreiben (für den Hersteller-Support)"));
    auto* bar = new QHBoxLayout();
    bar->addWidget(traceButton_);
    bar->addStretch(1);
    f.tabLogLayout->insertLayout(0, bar);
    connect(traceButton_, &QPushButton::clicked, this, &TfrmMain::spTraceClick);

    if (serviceMode_) {
        // The lambda builds the name when it is called, so it carries that moment's minute, not
        // the window's creation time.
        trendView_ = new TrendView(
            *session_->Trends(), *dialogs_,
            [this] {
                return SuggestedName(tr("Verlauf", "file name"), FileNameMinute(clock_.LocalNow()),
                                     QStringLiteral("png"));
            },
            f.pgMain);
        connect(trendView_, &TrendView::FileSaved, this, &TfrmMain::ShowSaved);
        f.pgMain->insertTab(f.pgMain->indexOf(f.tabLog), trendView_, tr("Verlauf"));
    }
}

void TfrmMain::spTraceClick() {
    if (session_->Trace().Recording()) {
        if (const QString failure = session_->StopRecording(); !failure.isEmpty()) {
            DoLog(failure);
        } else {
            ShowStatus(tr("Aufzeichnung beendet: %1")
                           .arg(QDir::toNativeSeparators(session_->Trace().Path())));
        }
        // Reached after a failed stop as well, so the button offers a new start either way.
        traceButton_->setText(tr(StartText));
        return;
    }
    const QString name = SuggestedName(tr("CAN-Aufzeichnung", "file name"),
                                       FileNameMinute(clock_.LocalNow()), QStringLiteral("log"));
    const auto path = dialogs_->AskFile(Dialogs::FileDialog::SaveTrace, name);
    if (!path) {
        return;
    }
    if (const QString error = session_->StartRecording(*path); !error.isEmpty()) {
        DoLog(error);
        dialogs_->ShowError(error);
        // The text stays at start, since no recording began.
        return;
    }
    ShowStatus(tr("Aufzeichnung läuft: %1")
                   .arg(QDir::toNativeSeparators(QFileInfo(*path).absoluteFilePath())));
    traceButton_->setText(tr(StopText));
}

void TfrmMain::DiagnosticsTick() {
    if (const QString failure = session_->TakeRecordingEnded(); !failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        ShowStatus(failure);
        traceButton_->setText(tr(StartText));
    }

    if (trendView_) {
        // Monotonic time does not jump when the computer's clock is set, unlike the LocalNow()
        // used for file names.
        trendView_->Tick(clock_.Monotonic());
    }
}

}  // namespace kv4100
