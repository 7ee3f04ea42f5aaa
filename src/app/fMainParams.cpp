// The parameter page's handlers of the main window.
#include <QApplication>
#include <QFile>
#include <QTableWidget>

#include "ParamCodec.h"
#include "ParamFile.h"
#include "ParamReport.h"
#include "TextFile.h"
#include "fMain.h"
#include "ui_fMain.h"

namespace kv4100 {

void TfrmMain::Timer2Timer() {
    params_->Timer2Timer();
}

void TfrmMain::spParLeseClick() {
    params_->spParLeseClick();
}

void TfrmMain::spSetZeitClick() {
    params_->spSetZeitClick();
}

void TfrmMain::grdParamDblClick() {
    const auto ranges = ui_->grdParam->selectedRanges();
    const int index = ranges.isEmpty() ? ui_->grdParam->currentRow() : ranges.first().topRow();
    if (index < 0 || index >= ParamCount) {
        return;
    }
    const auto text = params_->EditableText(index);
    if (!text) {
        return;
    }
    const auto edited = dialogs_->AskText(QStringLiteral("Wert ändern"),
                                          QStringLiteral("Parameterwert ändern:"), *text);
    if (edited &&
        params_->WriteParamText(index, *edited) == ParamTransfer::WriteResult::NotAValue) {
        dialogs_->ShowError(InvalidValueMessage(index, services_.locale));
    }
}

void TfrmMain::spParSaveClick() {
    if (const auto path = dialogs_->AskFile(Dialogs::FileDialog::SaveParam)) {
        SaveLines(*path, BuildParamFile(params_->ValueTexts()));
    }
}

void TfrmMain::spParLoadClick() {
    const auto path = dialogs_->AskFile(Dialogs::FileDialog::OpenParam);
    if (!path) {
        return;
    }
    QString error;
    const auto text = ReadTextFile(*path, &error);
    if (!text) {
        dialogs_->ShowError(error);
        return;
    }
    const ParamImport import = ApplyParamImport(*params_, ParseParamFile(*text), *path);
    if (!import.error.isEmpty()) {
        dialogs_->ShowError(import.error);  // the lines before it stay applied; no read-all
        return;
    }
    // A due main tick may now send the read-back of the last write before the read-all.
    QApplication::processEvents();
    params_->spParLeseClick();
    if (!import.notWritten.isEmpty()) {
        dialogs_->ShowInformation(import.notWrittenMessage);
    }
}

void TfrmMain::spParPrintClick() {
    std::array<std::array<QString, 4>, ParamCount> rows;
    for (int r = 0; r < ParamCount; ++r) {
        for (int c = 0; c < 4; ++c) {
            const QTableWidgetItem* item = ui_->grdParam->item(r, c);
            rows[r][c] = item ? item->text() : QString();
        }
    }
    const QString name = ReportFileName(clock_.LocalNow());
    QFile::remove(name);
    QString error;
    if (!SaveTextFile(name, BuildParamReport(rows), &error)) {
        dialogs_->ShowError(error);
        return;
    }
    if (services_.openDocument) {
        services_.openDocument(name);
    }
}

void TfrmMain::SaveLines(const QString& path, const QStringList& lines) {
    QString error;
    if (!SaveTextFile(path, lines, &error)) {
        dialogs_->ShowError(error);
    }
}

// --- what the parameter transfer shows ------------------------------------------------------

void TfrmMain::ValueTextChanged(int index, const QString& text) {
    ui_->grdParam->item(index, 2)->setText(text);
}

void TfrmMain::ExportEnabledChanged(bool enabled) {
    ui_->spParPrint->setEnabled(enabled);
    ui_->spParSave->setEnabled(enabled);
}

void TfrmMain::CounterSumChanged(const QString& text) {
    ui_->edZaehlerSumme->setText(text);
    daily_->PieceCountersChanged();
}

void TfrmMain::ServiceRestChanged(const QString& text) {
    ui_->edServiceRestAnz->setText(text);
}

void TfrmMain::ServiceDateChanged(const QString& text) {
    ui_->edServiceDatum->setText(text);
}

void TfrmMain::NewestDailyRecordArrived() {
    if (daily_->Pending()) {
        StartAufzDownload();
    }
}

}  // namespace kv4100
