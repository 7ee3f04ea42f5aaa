// The parameter page's handlers of the main window.
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>

#include "app/ServicePage.h"
#include "app/SuggestedFileName.h"
#include "app/fMain.h"
#include "core/TextFile.h"
#include "history/ServiceRecords.h"
#include "params/ParDefs.h"
#include "params/ParamCodec.h"
#include "params/ParamFile.h"
#include "params/ParamReport.h"
#include "ui_fMain.h"

namespace kv4100 {
namespace {

// The parameter file and the report keep "Ja"/"Nein" under every language; the window shows the
// translation, and reading a value back takes either.
QString DisplayedValue(int index, const QString& text) {
    return ParDefs()[index].TypeCode == TypeCode::YesNo
               ? QCoreApplication::translate("ParamValue", text.toUtf8().constData())
               : text;
}

}  // namespace

void TfrmMain::Timer2Timer() {
    session_->PollTick();
}

void TfrmMain::spParLeseClick() {
    session_->StartReadAll();
}

void TfrmMain::spSetZeitClick() {
    // The request would be dropped at the next tick without a word.
    if (!Link().AdapterConnected()) {
        ShowClockNotSet();
        return;
    }
    session_->RequestClockSet();
}

void TfrmMain::ShowClockNotSet() {
    ShowStatus(tr("Uhr nicht gestellt: CAN-Adapter nicht verbunden"));
}

void TfrmMain::grdParamDblClick() {
    const auto ranges = ui_->grdParam->selectedRanges();
    const int index = ranges.isEmpty() ? ui_->grdParam->currentRow() : ranges.first().topRow();
    if (index < 0 || index >= ParamCount) {
        return;
    }
    const auto text = Params().EditableText(index);
    if (!text) {
        return;
    }
    const auto edited = dialogs_->AskText(tr("Wert ändern"), tr("Parameterwert ändern:"),
                                          DisplayedValue(index, *text));
    if (!edited) {
        return;
    }
    auto written = session_->WriteParamText(index, *edited);
    if (written == ParamTransfer::WriteResult::Implausible ||
        written == ParamTransfer::WriteResult::SerialNumberChange) {
        const auto raw = ParseEnteredParamText(index, *edited, services_.locale);
        const QString question =
            written == ParamTransfer::WriteResult::Implausible
                ? ImplausibleValueMessage(index, *raw, services_.locale) + QStringLiteral("\n\n") +
                      tr("Trotzdem in das Gerät schreiben?")
                : SerialNumberChangeMessage(Params().Value(index).Raw, *raw) +
                      QStringLiteral("\n\n") + tr("Seriennummer trotzdem ändern?");
        if (!dialogs_->AskYesNo(tr("Wert ändern"), question)) {
            return;
        }
        written = session_->WriteParamText(index, *edited, Implausible::Write);
    }
    if (written == ParamTransfer::WriteResult::NotAValue) {
        dialogs_->ShowError(RefusedValueMessage(index, *edited, services_.locale));
    }
}

void TfrmMain::spParSaveClick() {
    const QString name =
        SuggestedName(tr("Parameter", "file name"), FileNameDay(clock_.LocalNow().date()),
                      QStringLiteral("kv4100"));
    if (const auto path = dialogs_->AskFile(Dialogs::FileDialog::SaveParam, name)) {
        SaveLines(*path, BuildParamFile(Params().ValueTexts()));
    }
}

void TfrmMain::spParLoadClick() {
    const auto path = dialogs_->AskFile(Dialogs::FileDialog::OpenParam, {});
    if (!path) {
        return;
    }
    QString error;
    const auto text = ReadTextFile(*path, &error);
    if (!text) {
        dialogs_->ShowError(error);
        return;
    }
    const ParamImport import = session_->ImportParams(ParseParamFile(*text), *path);
    if (!import.error.isEmpty()) {
        dialogs_->ShowError(import.error);  // the lines before it stay applied; no read-all
        return;
    }
    // A due main tick may now send the read-back of the last write before the read-all.
    QApplication::processEvents();
    session_->StartReadAll();
    if (!import.notWritten.isEmpty()) {
        dialogs_->ShowInformation(import.notWrittenMessage);
    }
}

void TfrmMain::spParPrintClick() {
    // The report is German under every language: the grid's rows as the parameter file has them.
    std::array<std::array<QString, 4>, ParamCount> rows;
    for (int r = 0; r < ParamCount; ++r) {
        rows[r] = ParamGridTexts(r, Params().ValueTexts()[size_t(r)]);
    }
    const QStringList lines = BuildParamReport(rows);
    // The current folder, where the printed parameters have always gone, unless it is the
    // program's own folder or takes no file (a tool started from the desktop's menu often runs
    // in one of those): then the user's documents folder.
    QString name = ReportFileName(clock_.LocalNow());
    const bool programFolder =
        QFileInfo(QDir::currentPath()).canonicalFilePath() ==
        QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath();
    QString error;
    bool saved = false;
    if (!programFolder) {
        QFile::remove(name);
        saved = SaveTextFile(name, lines, &error);
    }
    if (!saved) {
        const QString documents =
            services_.documentsFolder
                ? services_.documentsFolder()
                : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QDir().mkpath(documents);
        name = QDir(documents).filePath(name);
        if (!SaveTextFile(name, lines, &error)) {
            dialogs_->ShowError(error);
            return;
        }
    }
    ShowSaved(name);
    if (services_.openDocument) {
        services_.openDocument(name);
    }
}

void TfrmMain::SaveLines(const QString& path, const QStringList& lines) {
    QString error;
    if (!SaveTextFile(path, lines, &error)) {
        dialogs_->ShowError(error);
        return;
    }
    ShowSaved(path);
}

QString TfrmMain::SuggestedName(const QString& kind, const QString& when,
                                const QString& suffix) const {
    return SuggestedFileName(kind, session_->SerialNumber(), when, suffix);
}

void TfrmMain::ShowSaved(const QString& path) {
    ShowStatus(
        tr("Gespeichert: %1").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
}

// --- what the session records of the parameters ---------------------------------------------

void TfrmMain::SnapshotRecorded(const ParamSnapshot& snapshot) {
    if (servicePage_) {
        servicePage_->SetVisit(snapshot);
    }
}

void TfrmMain::WriteRecorded(const ParamWrite& write) {
    DoLog(ParamWriteLine(write, services_.locale));
    if (servicePage_) {
        servicePage_->WriteRecorded(write);
    }
}

// --- what the parameter transfer shows ------------------------------------------------------

void TfrmMain::ValueTextChanged(int index, const QString& text) {
    ui_->grdParam->item(index, 2)->setText(DisplayedValue(index, text));
    MarkMissingRow(index, false);
}

void TfrmMain::ExportEnabledChanged(bool enabled) {
    ui_->spParPrint->setEnabled(enabled);
    ui_->spParSave->setEnabled(enabled);
}

void TfrmMain::CounterMaxChanged(const QString& text) {
    ui_->edZaehlerSumme->setText(text);
}

void TfrmMain::ServiceRestChanged(const QString& text) {
    ui_->edServiceRestAnz->setText(text);
}

void TfrmMain::ServiceDateChanged(const QString& text) {
    ui_->edServiceDatum->setText(text);
}

void TfrmMain::ReadAllIncomplete(const QList<int>& missing) {
    for (const int index : missing) {
        MarkMissingRow(index, true);
    }
    // Shown after the main tick: a modal box inside it would hold the tick, and with it the
    // read pump, until the user closes the box.
    QTimer::singleShot(0, this, [this, message = ReadAllIncompleteMessage(missing)] {
        dialogs_->ShowError(message);
    });
}

void TfrmMain::MarkMissingRow(int index, bool missing) {
    QTableWidget& grid = *ui_->grdParam;
    for (int column = 0; column < grid.columnCount(); ++column) {
        QTableWidgetItem* item = grid.item(index, column);
        if (!item || item->data(Qt::BackgroundRole).isValid() == missing) {
            continue;
        }
        item->setData(Qt::BackgroundRole,
                      missing ? QVariant(QColor(0xFF, 0xC0, 0xC0)) : QVariant());
    }
}

}  // namespace kv4100
