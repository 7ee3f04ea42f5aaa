// The record pages' handlers of the main window.
#include <QListWidget>

#include "app/ArchivePage.h"
#include "app/ShapeColours.h"
#include "app/SuggestedFileName.h"
#include "app/fMain.h"
#include "records/CsvExport.h"
#include "ui_fMain.h"

namespace kv4100 {
namespace {

std::vector<int> SlotsOf(const QListWidget& list) {
    std::vector<int> listed;
    listed.reserve(list.count());
    for (int i = 0; i < list.count(); ++i) {
        listed.push_back(list.item(i)->data(Qt::UserRole).toInt());
    }
    return listed;
}

// The slot of the selected line, or -1.
int SelectedSlot(const QListWidget& list, int capacity) {
    if (list.count() == 0 || list.selectedItems().isEmpty()) {
        return -1;
    }
    const int slot = list.selectedItems().constFirst()->data(Qt::UserRole).toInt();
    return slot >= 0 && slot < capacity ? slot : -1;
}

}  // namespace

void TfrmMain::spAufzLoadClick() {
    Ui::TfrmMain& f = *ui_;
    f.edAufzNummer->clear();
    f.edAufzDatum->clear();
    f.edAufzZAnzahl->clear();
    session_->RequestDailyDownload();
    RenderDownloads();
}

void TfrmMain::spAufzKLoadClick() {
    Ui::TfrmMain& f = *ui_;
    f.edAufzKNummer->clear();
    f.edAufzKDatum->clear();
    f.edAufzKDauerBegas->clear();
    f.edAufzKDauerEingelegt->clear();
    f.edAufzKKanal->clear();
    session_->RequestCastrationDownload();
    RenderDownloads();
}

void TfrmMain::lstAufzSelectionChange() {
    const int slot = SelectedSlot(*ui_->lstAufz, DailyLog::Capacity);
    if (slot < 0) {
        return;
    }
    if (const auto d = Daily().DetailTexts(slot)) {
        ui_->edAufzNummer->setText(d->nummer);
        ui_->edAufzDatum->setText(d->datum);
        ui_->edAufzZAnzahl->setText(d->anzahl);
    }
}

void TfrmMain::lstAufzKSelectionChange() {
    const int slot = SelectedSlot(*ui_->lstAufzK, CastrationLog::Capacity);
    if (slot < 0) {
        return;
    }
    const auto detail = Castrations().DetailTexts(slot);
    if (!detail) {
        return;
    }
    const CastrationDetail& d = *detail;
    Ui::TfrmMain& f = *ui_;
    f.edAufzKNummer->setText(d.nummer);
    f.edAufzKDatum->setText(d.datum);
    f.edAufzKDauerBegas->setText(d.dauerBegas);
    f.edAufzKDauerEingelegt->setText(d.dauerEingelegt);
    f.edAufzKKanal->setText(d.kanal);
    f.edAufzKGasSensor->setText(d.gasSensor);
    f.edAufzKGasVRef->setText(d.gasVRef);
    f.edAufzKGasStrom->setText(d.gasStrom);
    Shape* lamps[] = {f.shAufzKGas1, f.shAufzKGas2, f.shAufzKGas3, f.shAufzKGas4,
                      f.shAufzKGas5, f.shAufzKGas6, f.shAufzKGas7, f.shAufzKGas8};
    for (int i = 0; i < 8; ++i) {
        Paint(lamps[i], d.gasLamps[i]);
    }
}

void TfrmMain::spAufzSaveClick() {
    if (ui_->lstAufz->count() == 0) {
        return;
    }
    const QStringList lines =
        BuildDailyCsv(SlotsOf(*ui_->lstAufz), Daily(), clock_.LocalNow().date(),
                      Params().ValueText(31), services_.locale);
    const QString name =
        SuggestedName(tr("Tagesaufzeichnungen", "file name"), FileNameDay(clock_.LocalNow().date()),
                      QStringLiteral("csv"));
    if (const auto path = dialogs_->AskFile(Dialogs::FileDialog::SaveCSV, name)) {
        SaveLines(*path, lines);
    }
}

void TfrmMain::CreateArchive() {
    if (!services_.openArchive) {
        return;
    }
    archive_ = services_.openArchive();
    const ArchiveOutcome opened = archive_->Open();
    if (!opened.ok) {
        ArchiveMessage(opened.message);
    }
    session_->AttachArchive(*archive_, *this);
    ArchivePage::Services page;
    page.store = archive_.get();
    page.dialogs = dialogs_;
    page.clock = &clock_;
    page.locale = services_.locale;
    page.serviceMode = [this] { return ServiceMode(); };
    page.saveLines = [this](const QString& path, const QStringList& lines) {
        SaveLines(path, lines);
    };
    page.openDocument = services_.openDocument;
    archivePage_ = new ArchivePage(std::move(page));
    connect(archivePage_, &ArchivePage::FileSaved, this, &TfrmMain::ShowSaved);
    archivePage_->setObjectName(QStringLiteral("tabArchiv"));
    ui_->pgMain->addTab(archivePage_, tr("Archiv"));
}

void TfrmMain::ArchiveMessage(const QString& text) {
    ui_->stBar->showMessage(text);
    DoLog(text);
}

void TfrmMain::ArchiveChanged() {
    if (archivePage_) {
        archivePage_->Refresh();
    }
}

void TfrmMain::spAufzKSaveClick() {
    if (ui_->lstAufzK->count() == 0) {
        return;
    }
    const QStringList lines =
        BuildCastrationCsv(SlotsOf(*ui_->lstAufzK), Castrations(), clock_.LocalNow().date(),
                           Params().ValueText(31), ServiceMode(), services_.locale);
    const QString name =
        SuggestedName(tr("Kastrationen", "file name"), FileNameDay(clock_.LocalNow().date()),
                      QStringLiteral("csv"));
    if (const auto path = dialogs_->AskFile(Dialogs::FileDialog::SaveCSV, name)) {
        SaveLines(*path, lines);
    }
}

}  // namespace kv4100
