// The record pages' handlers of the main window.
#include <QListWidget>

#include "app/ArchivePage.h"
#include "app/ServicePage.h"
#include "app/ShapeColours.h"
#include "app/SuggestedFileName.h"
#include "app/fMain.h"
#include "archive/DayDuties.h"
#include "records/CastrationTexts.h"
#include "records/CsvExport.h"
#include "records/DailyTexts.h"
#include "ui_fMain.h"

namespace kv4100 {
namespace {

// The selected line's record of the download the list shows, or nothing.
template <typename Record>
const Record* SelectedRecord(const QListWidget& list,
                             const std::optional<FinishedDownload<Record>>& shown) {
    // Gives null when no line is selected or no finished download is held. Callers treat null as
    // nothing to show.
    if (list.selectedItems().isEmpty() || !shown) {
        return nullptr;
    }
    // The row serves directly as the index into the records, so the list's lines must stand in the
    // records' order. With three records, rows 0 to 2 give a record and row 3 gives null. The
    // pointer leads into the download passed in and must not be kept once that is replaced.
    const int row = list.row(list.selectedItems().constFirst());
    return row >= 0 && size_t(row) < shown->records.size() ? &shown->records[size_t(row)] : nullptr;
}

}  // namespace

// The detail fields are emptied before the new download is requested, so no value of the old
// selection stands beside the new list. RenderDownloads comes last to draw the state the request
// has just left.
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

// Runs on a lost selection too, for instance when the list is emptied. SelectedRecord then gives
// null and the fields keep what they hold.
void TfrmMain::lstAufzSelectionChange() {
    const DailyRecord* record = SelectedRecord(*ui_->lstAufz, session_->FinishedDaily());
    if (!record) {
        return;
    }
    const DailyDetail d = DescribeDaily(*record);
    ui_->edAufzNummer->setText(d.nummer);
    ui_->edAufzDatum->setText(d.datum);
    ui_->edAufzZAnzahl->setText(d.anzahl);
}

// Works as its daily counterpart, but formats through formats_ and fills the gas sensor values and
// lamps as well.
void TfrmMain::lstAufzKSelectionChange() {
    const CastrationRecord* record =
        SelectedRecord(*ui_->lstAufzK, session_->FinishedCastrations());
    if (!record) {
        return;
    }
    const CastrationDetail d = DescribeCastration(*record, formats_);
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
    // Lamp i takes colour i, so the array above must keep its order: shAufzKGas1 gets gasLamps[0],
    // shAufzKGas8 gets gasLamps[7].
    for (int i = 0; i < 8; ++i) {
        Paint(lamps[i], d.gasLamps[i]);
    }
}

// Exports the finished download held by the session, not the lines of the list, so the selection
// plays no part. With no download or an empty one, no file dialog appears.
void TfrmMain::spAufzSaveClick() {
    const auto& download = session_->FinishedDaily();
    if (!download || download->records.empty()) {
        return;
    }
    const QStringList lines = BuildDailyCsv(download->records, clock_.LocalNow().date(),
                                            download->serial, services_.locale);
    const QString name =
        SuggestedName(tr("Tagesaufzeichnungen", "file name"), FileNameDay(clock_.LocalNow().date()),
                      QStringLiteral("csv"));
    // The lines are built before the user is asked; without a chosen path they are simply dropped.
    if (const auto path = dialogs_->AskFile(Dialogs::FileDialog::SaveCSV, name)) {
        SaveLines(*path, lines);
    }
}

// Builds everything that depends on the archive, in an order the later steps rely on: the store
// first, then the pages that point to it, then the server sync, which reads the archive's location
// and hands the server to the archive page. Without an openArchive service none of it exists,
// which is why other methods test archivePage_, servicePage_ and complicationsOffer_ before using
// them.
void TfrmMain::CreateArchive() {
    if (!services_.openArchive) {
        return;
    }
    archive_ = services_.openArchive();
    const ArchiveOutcome opened = archive_->Open();
    // A failure goes to the status line and the log. A message that comes with success goes to the
    // log only.
    if (!opened.ok) {
        ArchiveMessage(opened.message);
    } else if (!opened.message.isEmpty()) {
        DoLog(opened.message);  // its mode was tightened
    }
    session_->AttachArchive(*archive_, *this);
    ArchivePage::Services page;
    // The page gets a bare pointer while the window keeps ownership, so archive_ must outlive the
    // page's use of it. The source beside it is a separate object, built from the archive's
    // location and owned by the page.
    page.store = archive_.get();
    page.source = std::make_unique<ArchiveSource>(archive_->Location());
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
    connect(archivePage_, &ArchivePage::Message, this, &TfrmMain::ShowStatus);
    // The page reads in a thread of its own: the machine connected may be listed only now.
    connect(archivePage_, &ArchivePage::PageRead, this, [this] {
        if (ui_->pgMain->currentWidget() == archivePage_) {
            ShowConnectedMachine();
        }
    });
    complicationsOffer_ = new QPushButton();
    complicationsOffer_->setObjectName(QStringLiteral("spKomplikationenAngebot"));
    complicationsOffer_->setFlat(true);
    complicationsOffer_->setAccessibleName(tr("Komplikationen des Tages eintragen"));
    complicationsOffer_->setVisible(false);
    ui_->stBar->addPermanentWidget(complicationsOffer_);
    // The serial and day are read from the members at the click, not captured here, so the click
    // acts on the latest offer made by OfferComplications.
    connect(complicationsOffer_, &QPushButton::clicked, this, [this] {
        complicationsOffer_->setVisible(false);
        // Switching the tab can run ShowConnectedMachine through currentChanged and so change the
        // machine shown. EditComplications therefore comes last, with the serial of the offer.
        ui_->pgMain->setCurrentWidget(archivePage_);
        // The day is entered in this computer's archive, whichever archive the page showed.
        if (archivePage_->ShowsServer()) {
            archivePage_->ShowServer(false);
        }
        archivePage_->EditComplications(offeredSerial_, offeredDay_);
    });
    archivePage_->setObjectName(QStringLiteral("tabArchiv"));
    ui_->pgMain->addTab(archivePage_, tr("Archiv"));
    connect(ui_->pgMain, &QTabWidget::currentChanged, this, [this] {
        if (ui_->pgMain->currentWidget() == archivePage_) {
            ShowConnectedMachine();
        }
    });
    // The settings' history and the visit's report are the technician's work, as the parameters.
    if (serviceMode_) {
        CreateServicePage();
    }
    // Must follow the creation of archivePage_: the sync's setup applies the configured server at
    // once and passes it to the page only if the page exists.
    CreateServerSync();
    CreateArchiveFiles();
}

void TfrmMain::CreateServicePage() {
    ServicePage::Services page;
    page.store = archive_.get();
    page.dialogs = dialogs_;
    page.clock = &clock_;
    page.locale = services_.locale;
    page.settings = settings_.get();
    // A callback rather than a copy, so the board states and live values are those of the moment
    // the page asks for them.
    page.addLiveState = [this](ServiceReportData& data) {
        for (int n = 0; n < NodeCount; ++n) {
            data.boards[size_t(n)] = Link().StateOf(static_cast<Node>(n));
        }
        data.heater = session_->Live().heater;
        data.gasSensor = session_->Live().gasSensor;
    };
    // Answers from the serials ReadOutArchived has collected in this window, not from the archive
    // itself.
    page.castrationsDownloaded = [this](const QString& serial) {
        return castrationsArchived_.contains(serial);
    };
    page.openDocument = services_.openDocument;
    servicePage_ = new ServicePage(std::move(page));
    connect(servicePage_, &ServicePage::FileSaved, this, &TfrmMain::ShowSaved);
    servicePage_->setObjectName(QStringLiteral("tabService"));
    ui_->pgMain->addTab(servicePage_, tr("Service"));
}

// The archive page opens on the machine connected, or the one read out last; a machine the user
// chose there stays until another one is connected.
void TfrmMain::ShowConnectedMachine() {
    const QString serial = session_->SerialNumber();
    // Stops when no serial is known or when this machine was already brought up once. If A was
    // shown and the user then picks B, A's serial still equals archiveMachineShown_ and B stays;
    // connecting C switches the page to C.
    if (serial.isEmpty() || serial == archiveMachineShown_) {
        return;
    }
    // The serial is remembered only if the page already shows the machine or could choose it.
    // Otherwise the next page read or tab change tries again.
    if (archivePage_->Serial() == serial || archivePage_->ChooseMachine(serial)) {
        archiveMachineShown_ = serial;
    }
}

// --- the logs' downloads, as the session reports them --------------------------------------

void TfrmMain::DownloadStarted(LogKind log) {
    (log == LogKind::Daily ? dailyList_ : castrationList_).Clear();
}

// Lines are appended in the records' order, which SelectedRecord relies on when it turns a row
// back into a record. Unreadable records are reported after the list is filled.
void TfrmMain::DailyFinished(const DailyDownload& download) {
    QStringList lines;
    lines.reserve(qsizetype(download.records.size()));
    for (const DailyRecord& r : download.records) {
        lines.append(DailyListLine(r, formats_));
    }
    dailyList_.Fill(lines, download.listedSlots);
    ShowUnreadable(download.unreadable);
}

void TfrmMain::CastrationsFinished(const CastrationDownload& download) {
    QStringList lines;
    lines.reserve(qsizetype(download.records.size()));
    for (const CastrationRecord& r : download.records) {
        lines.append(CastrationListLine(r, formats_));
    }
    castrationList_.Fill(lines, download.listedSlots);
    ShowUnreadable(download.unreadable);
}

void TfrmMain::DailyCounted(int slot, const DailyRecord& record) {
    dailyList_.ReplaceLine(slot, DailyListLine(record, formats_));
}

// Logs the full text, but keeps a shorter one, limited to 10, in unreadableNote_. ArchiveMessage
// puts that note before its next text, so the archive's message does not wipe it from the status
// line.
void TfrmMain::ShowUnreadable(const std::vector<UnreadableRecord>& unreadable) {
    if (unreadable.empty()) {
        return;
    }
    DoLog(UnreadableRecordsText(unreadable));
    // The status line names the first few; the Log page every one.
    unreadableNote_ = UnreadableRecordsText(unreadable, 10);
    ui_->stBar->ShowStatus(unreadableNote_);
}

void TfrmMain::ArchiveMessage(const QString& text) {
    // What the device could not give comes first: the line may be cut at its end.
    ui_->stBar->ShowStatus(
        unreadableNote_.isEmpty() ? text : unreadableNote_ + QStringLiteral(". ") + text);
    // The note is used once: with note "X" and text "Y" the line reads "X. Y", and the following
    // message stands alone. Only the text is logged here, as ShowUnreadable has logged the
    // unreadable records already.
    unreadableNote_.clear();
    DoLog(text);
}

void TfrmMain::ReadOutArchived(const QString& serial, ReadOutLog log) {
    if (log != ReadOutLog::Castrations) {
        return;
    }
    // The serial goes in before the refresh, because the service page asks for it through
    // castrationsDownloaded.
    castrationsArchived_.insert(serial);
    if (servicePage_) {
        servicePage_->Refresh();
    }
    OfferComplications(serial);
}

// Finds the span of days in the finished download, asks the archive for that span's castrations
// and complications, and lets DayToOffer pick a day or none. The button exists only once
// CreateArchive has set archive_, so testing it also covers the archive calls below.
void TfrmMain::OfferComplications(const QString& serial) {
    const auto& download = session_->FinishedCastrations();
    if (!complicationsOffer_ || !download) {
        return;
    }
    QDate first;
    QDate last;
    for (const CastrationRecord& r : download->records) {
        // Records without a positive number or a valid time do not count. Days 3, 1 and 2 May give
        // first = 1 May and last = 3 May, whatever their order.
        if (r.Nummer > 0 && r.DatumZeit.isValid()) {
            const QDate day = r.DatumZeit.date();
            first = first.isValid() ? std::min(first, day) : day;
            last = last.isValid() ? std::max(last, day) : day;
        }
    }
    if (!first.isValid()) {
        return;
    }
    const QDate today = clock_.LocalNow().date();
    const auto offer = DayToOffer(archive_->CastrationDays(serial, first, last),
                                  archive_->Complications(serial, first, last), today);
    // No day to offer also withdraws an earlier offer still on show.
    if (!offer) {
        complicationsOffer_->setVisible(false);
        return;
    }
    offeredSerial_ = serial;
    offeredDay_ = offer->date;
    const QString count = services_.locale.toString(offer->castrations);
    // The number is passed twice: as tr's count it selects the singular or plural form, and as %1
    // it appears in the locale's digits and grouping.
    complicationsOffer_->setText(
        offer->date == today
            ? tr("%1 Kastrationen heute: Komplikationen ei&ntragen …", nullptr, offer->castrations)
                  .arg(count)
            : tr("%1 Kastrationen am %2: Komplikationen ei&ntragen …", nullptr, offer->castrations)
                  .arg(count, services_.locale.toString(offer->date, QLocale::ShortFormat)));
    complicationsOffer_->setVisible(true);
}

// The connected machine is looked up again because a merge may have added it to the archive. It is
// done only while the archive page is in front; otherwise the tab change does it later.
void TfrmMain::ArchiveChanged() {
    if (archivePage_) {
        archivePage_->Refresh();
        if (ui_->pgMain->currentWidget() == archivePage_) {
            ShowConnectedMachine();
        }
    }
    if (servicePage_) {
        servicePage_->Refresh();
    }
    // What was just merged goes on to the server.
    RequestServerSync();
}

void TfrmMain::spAufzKSaveClick() {
    const auto& download = session_->FinishedCastrations();
    if (!download || download->records.empty()) {
        return;
    }
    // Unlike the daily export, this one passes ServiceMode() on to the CSV builder.
    const QStringList lines = BuildCastrationCsv(download->records, clock_.LocalNow().date(),
                                                 download->serial, ServiceMode(), services_.locale);
    const QString name =
        SuggestedName(tr("Kastrationen", "file name"), FileNameDay(clock_.LocalNow().date()),
                      QStringLiteral("csv"));
    if (const auto path = dialogs_->AskFile(Dialogs::FileDialog::SaveCSV, name)) {
        SaveLines(*path, lines);
    }
}

}  // namespace kv4100
