/*
 * Shows one machine's castrations from an archive, day by day in a table and a chart, with its
 * read-outs on a second tab, and writes them out as a PDF report, a CSV file or a drug log. The
 * page is filled through ReadPage: a first function gathers plain values from the archive handed
 * to it, and the function it returns puts them into the widgets. read_ numbers these requests, so
 * that an answer overtaken by a newer request is dropped, while reading_ and request_ remember the
 * one under way. Farm, notes and complications are written straight to this computer's store, and
 * are refused while the server's archive or a look-only file is shown.
 */
#include "app/ArchivePage.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ArchiveDayModel.h"
#include "app/DateField.h"
#include "app/DayChart.h"
#include "app/SuggestedFileName.h"
#include "archive/ChainCheck.h"
#include "archive/PersonDeadlines.h"
#include "archive/ReportPeriod.h"
#include "core/TextFile.h"
#include "records/CsvExport.h"
#include "report/ArchiveReport.h"
#include "report/DayBuckets.h"
#include "report/DrugLogFiles.h"

namespace kv4100 {
namespace {

// Both ends count, so the start lies 89 days before the last day: a period ending on 30 March 2024
// starts on 1 January 2024.
constexpr int DefaultPeriodDays = 90;
// The widest period the date edits offer; the device's clock starts in 2000.
const QDate EarliestDate(2000, 1, 1);
// Also the upper limit of the date fields as long as no read has brought the latest day of a
// machine.
const QDate LatestDate(2099, 12, 31);

// An invalid time, such as a clock that was not read, becomes a dash instead of an empty cell. The
// date follows the locale, the time of day keeps its seconds in every locale.
QString TimeText(const QDateTime& time, const QLocale& locale) {
    return time.isValid() ? locale.toString(time.date(), QLocale::ShortFormat) + u' ' +
                                time.time().toString(QStringLiteral("HH:mm:ss"))
                          : QStringLiteral("–");
}

QString PeriodInFileName(QDate from, QDate to) {
    return FileNameDay(from) + u'_' + FileNameDay(to);
}

// A period and the last day it may reach (today by the later of the PC's clock and the
// machine's).
struct Period {
    QDate from;
    QDate to;
    QDate latest;
};

// For a machine with a farm, since its last handover to that farm (all its days before the
// first); otherwise the last 90 days of its records. Never past today.
Period DefaultPeriodOf(ArchiveStore& store, const ArchivedMachine* machine, const QString& farm,
                       const QDateTime& now) {
    // Without a machine there is no clock of its own to ask, so the PC's date alone is the limit.
    const QDate latest = machine ? ReportLatestDay(store, machine->serial, now) : now.date();
    const QDate last = DefaultPeriodEnd(QDate(), machine ? machine->last : QDate(), latest);
    // The farm has to come in trimmed: a name of nothing but blanks would otherwise pass for a
    // farm and lead to a search for its handovers. A machine without a valid first day has no days
    // to start from and takes the 90 days as well.
    if (machine && !farm.isEmpty() && machine->first.isValid()) {
        const QDate since = ReportStart(store, *machine, farm, latest);
        return {since, DefaultPeriodEnd(since, machine->last, latest), latest};
    }
    return {last.addDays(1 - DefaultPeriodDays), last, latest};
}

// What the page shows of an archive, read in the source's thread.
struct PageContents {
    // When this stays empty, the archive holds no machine and the fields below keep their empty or
    // invalid defaults.
    std::vector<ArchivedMachine> machines;
    // The machine that was really read, which need not be the one asked for. The page compares it
    // with the serial shown before to decide whether the farm text and the check result still
    // belong to it.
    QString serial;
    QString farm;
    QDate from;
    QDate to;
    // Handed on to SetDates, which makes it the upper limit of both date fields.
    QDate latest;
    std::vector<ArchivedDay> days;
    std::vector<ArchivedReadOut> readOuts;
};

// Gathers everything the page shows in one go and touches no widget, so it can run away from the
// window. An empty serial or invalid dates are allowed and mean "choose for me": the first machine
// and its default period.
PageContents ReadPageContents(ArchiveStore& archive, const QString& serial, QDate from, QDate to,
                              const QDateTime& now) {
    PageContents page;
    page.machines = archive.Machines();
    // The first machine stands in when the serial asked for is empty or is not in this archive,
    // for instance after a switch between this computer's archive and the server's.
    const ArchivedMachine* machine = page.machines.empty() ? nullptr : &page.machines.front();
    for (const ArchivedMachine& m : page.machines) {
        if (m.serial == serial) {
            machine = &m;
        }
    }
    if (!machine) {
        return page;
    }
    page.serial = machine->serial;
    page.farm = archive.Farm(page.serial);
    const Period period = DefaultPeriodOf(archive, machine, page.farm.trimmed(), now);
    // Dates belong to the machine they were asked for. If another machine had to stand in, they
    // are replaced along with missing ones, because its records may lie in quite different years.
    if (!from.isValid() || !to.isValid() || page.serial != serial) {
        from = period.from;
        to = period.to;
    }
    page.latest = period.latest;
    // The start is cut first, so that it is at most the latest day; std::clamp below needs its
    // lower bound not to exceed its upper one. With 10 May as the latest day, a request for 12 to
    // 20 May becomes 10 May to 10 May, and one for 1 to 20 May becomes 1 to 10 May.
    page.from = std::min(from, period.latest);
    page.to = std::clamp(to, page.from, period.latest);
    page.days = ArchiveDays(archive, page.serial, page.from, page.to);
    page.readOuts = archive.ReadOuts(page.serial);
    return page;
}

}  // namespace

// The signals that start a read are connected after the widgets have been filled and laid out, so
// that setting ranges and adding items here starts none; the Refresh at the end makes the first
// request. In look-only mode the file button and its menu are not created, which is why
// fileButton_ and exportAction_ are tested before they are used.
ArchivePage::ArchivePage(Services services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    machineBox_ = new QComboBox(this);
    machineBox_->setObjectName(QStringLiteral("cbArchivGeraet"));
    machineBox_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    from_ = new DateField(services_.locale, this);
    from_->setObjectName(QStringLiteral("edArchivVon"));
    to_ = new DateField(services_.locale, this);
    to_->setObjectName(QStringLiteral("edArchivBis"));
    for (DateField* edit : {from_, to_}) {
        edit->setDateRange(EarliestDate, LatestDate);
        connect(edit, &DateField::Refused, this, &ArchivePage::Message);
    }
    farm_ = new QLineEdit(this);
    farm_->setObjectName(QStringLiteral("edArchivBetrieb"));
    farm_->setPlaceholderText(tr("Name und Anschrift des Betriebs"));
    reportButton_ = new QPushButton(tr("Nachweis als &PDF"), this);
    csvButton_ = new QPushButton(tr("Als &CSV speichern"), this);
    detailBox_ = new QCheckBox(tr("Nachweis &mit jeder Kastration"), this);
    detailBox_->setObjectName(QStringLiteral("cbNachweisEinzeln"));
    detailBox_->setToolTip(
        tr("Der Nachweis führt jede Kastration des Zeitraums mit Zeit, Kanal, "
           "Begasung, Zeit in der Maske und den Meldungen des Gassensors auf "
           "(Österreich)."));
    complicationsButton_ = new QPushButton(tr("&Komplikationen eintragen …"), this);
    complicationsButton_->setObjectName(QStringLiteral("spKomplikationen"));
    farmRecordsButton_ = new QPushButton(tr("&Arzneimittel …"), this);
    farmRecordsButton_->setObjectName(QStringLiteral("spBetriebAufzeichnungen"));
    farmRecordsButton_->setToolTip(
        tr("Die Arzneimittel der Kastrationstage und die Besprechungen mit dem Tierarzt des "
           "Betriebs"));
    drugLogButton_ = new QPushButton(tr("Arzneimittelnachwe&is …"), this);
    drugLogButton_->setObjectName(QStringLiteral("spArzneimittelnachweis"));
    if (!services_.lookOnly) {
        fileButton_ = new QPushButton(tr("Archiv&datei …"), this);
        fileButton_->setObjectName(QStringLiteral("spArchivDatei"));
        auto* menu = new QMenu(fileButton_);
        menu->addAction(tr("Archiv sichern …"), this, &ArchivePage::BackupAsked);
        exportAction_ =
            menu->addAction(tr("Für den Betrieb exportieren …"), this, &ArchivePage::ExportAsked);
        menu->addAction(tr("Archiv übernehmen …"), this, &ArchivePage::ImportAsked);
        menu->addAction(tr("Archiv öffnen …"), this, &ArchivePage::OpenAsked);
        fileButton_->setMenu(menu);
    }

    model_ = new ArchiveDayModel(services_.locale, this);
    // An edit in the note column goes through SetNote, whose result tells the model whether the
    // note was stored. False stands for a refused edit as well as for a failed write.
    model_->noteEdited = [this](int row, const QString& text) { return SetNote(row, text); };
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("grdArchiv"));
    table_->setModel(model_);
    table_->verticalHeader()->setVisible(false);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->setTabKeyNavigation(false);  // Tab leaves the table; arrows walk it
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    table_->setWordWrap(false);
    // Widths from the texts a column can hold, so that a period of years is not measured row
    // by row.
    {
        QHeaderView* header = table_->horizontalHeader();
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setStretchLastSection(true);
        const QFontMetrics cells = table_->fontMetrics();
        const QFontMetrics heads = header->fontMetrics();
        // A column gets the larger of its heading plus 14 pixels and its widest sample text plus
        // 12. A heading of 60 pixels and a sample of 50 give 74 against 62, so the heading
        // decides.
        const auto fit = [&](int column, const QStringList& texts) {
            int width =
                heads.horizontalAdvance(
                    model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()) +
                14;
            for (const QString& text : texts) {
                width = std::max(width, cells.horizontalAdvance(text) + 12);
            }
            table_->setColumnWidth(column, width);
        };
        // Samples for the width: a date with two digits in both day and month, and a count of five
        // digits.
        const QString date = services_.locale.toString(QDate(2028, 12, 28), QLocale::ShortFormat);
        const QString count = services_.locale.toString(99999);
        fit(ArchiveDayModel::Date, {date});
        for (const int column :
             {ArchiveDayModel::Castrations, ArchiveDayModel::Left, ArchiveDayModel::Right,
              ArchiveDayModel::Middle, ArchiveDayModel::DailyCount}) {
            fit(column, {count});
        }
        fit(ArchiveDayModel::Complications,
            {ComplicationsText(DayComplications{}), ArchiveDayModel::tr("offen")});
        fit(ArchiveDayModel::Source,
            {DaySourceName(DaySource::Records), DaySourceName(DaySource::Daily),
             DaySourceName(DaySource::Both)});
    }
    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("lbArchivSumme"));
    total_->setWordWrap(true);

    // The twelve columns are matched by position with the heading labels, with the texts built in
    // FillReadOuts and with the loop there. A new column has to be added in all of these places,
    // and the server column hidden by its index 11 has to stay in step.
    readOuts_ = new QTableWidget(0, 12, this);
    readOuts_->setObjectName(QStringLiteral("grdAuslesungen"));
    readOuts_->setAccessibleName(tr("Auslesungen"));
    readOuts_->setTabKeyNavigation(false);  // Tab leaves the table; arrows walk it
    readOuts_->setHorizontalHeaderLabels(
        {tr("Nr."), tr("Ausgelesen am"), tr("Geräteuhr"), tr("Aufzeichnungen"), tr("im Gerät"),
         tr("neu"), tr("berichtigt"), tr("Rechner"), tr("Benutzer"), tr("Version"),
         tr("Prüfsumme (SHA-256)"), tr("beim Archiv-Server eingegangen")});
    readOuts_->verticalHeader()->setVisible(false);
    readOuts_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    readOuts_->setSelectionBehavior(QAbstractItemView::SelectRows);
    readOuts_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    verifyButton_ = new QPushButton(tr("&Beweiskette prüfen"), this);
    verified_ = new QLabel(this);
    verified_->setObjectName(QStringLiteral("lbArchivPruefung"));
    verified_->setWordWrap(true);
    verified_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The chart view takes ownership of the chart, and DayChart only draws into it through a
    // reference. The member dayChart_ is destroyed before the base class deletes the child
    // widgets, so it does not outlive the chart.
    chart_ = new QChart();
    chart_->setMargins(QMargins(2, 2, 2, 2));
    chartView_ = new QChartView(chart_, this);
    chartView_->setRenderHint(QPainter::Antialiasing);
    table_->setAccessibleName(tr("Kastrationen pro Tag"));
    chartView_->setAccessibleName(table_->accessibleName());
    chartView_->setFocusPolicy(Qt::NoFocus);  // the table holds the same numbers
    dayChart_ = std::make_unique<DayChart>(*chart_, services_.locale);

    sourceBox_ = new QComboBox(this);
    sourceBox_->setObjectName(QStringLiteral("cbArchivQuelle"));
    sourceBox_->addItems({tr("dieser Rechner"), tr("alle Rechner")});
    sourceBox_->setAccessibleName(tr("Archiv"));
    sourceBox_->setVisible(false);
    serverNote_ = new QLabel(this);
    serverNote_->setObjectName(QStringLiteral("lbArchivServerLesen"));
    serverNote_->setWordWrap(true);
    serverNote_->setVisible(false);

    // A single-shot timer that each date edit starts anew. Typing several digits or holding an
    // arrow key thus leads to one read after the last change instead of one for each step.
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    settle_->setInterval(SettleMs);

    // Each field is named after its label, for screen readers.
    const auto labelled = [this](QHBoxLayout* row, const QString& text, QWidget* field,
                                 int stretch = 0) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        field->setAccessibleName(QString(text).remove(u':'));
        row->addWidget(label);
        row->addWidget(field, stretch);
    };
    auto* top = new QHBoxLayout();
    top->addWidget(sourceBox_);
    labelled(top, tr("Gerät:"), machineBox_);
    top->addSpacing(12);
    labelled(top, tr("von"), from_);
    labelled(top, tr("bis"), to_);
    top->addStretch();
    auto* second = new QHBoxLayout();
    labelled(second, tr("Betrieb:"), farm_, 1);
    second->addSpacing(12);
    second->addWidget(reportButton_);
    second->addWidget(csvButton_);
    if (fileButton_) {
        second->addWidget(fileButton_);
    }

    auto* daysPage = new QWidget(this);
    auto* daysLayout = new QVBoxLayout(daysPage);
    daysLayout->setContentsMargins(0, 0, 0, 0);
    daysLayout->addWidget(table_);
    // The day's documentation under its table; the report's choice of its detail beside it.
    auto* dayRow = new QHBoxLayout();
    dayRow->addWidget(complicationsButton_);
    dayRow->addWidget(farmRecordsButton_);
    dayRow->addWidget(drugLogButton_);
    dayRow->addStretch();
    dayRow->addWidget(detailBox_);
    daysLayout->addLayout(dayRow);
    auto* readOutsPage = new QWidget(this);
    auto* readOutsLayout = new QVBoxLayout(readOutsPage);
    readOutsLayout->setContentsMargins(0, 0, 0, 0);
    readOutsLayout->addWidget(readOuts_, 1);
    auto* verifyRow = new QHBoxLayout();
    verifyRow->addWidget(verifyButton_);
    verifyRow->addWidget(verified_, 1);
    readOutsLayout->addLayout(verifyRow);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("pgArchiv"));
    tabs_->addTab(daysPage, tr("Tage"));
    tabs_->addTab(readOutsPage, tr("Auslesungen"));

    // The chart keeps the height its date labels need; the table below scrolls.
    chartView_->setMinimumHeight(200);
    tabs_->setMinimumHeight(150);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(chartView_);
    split->addWidget(tabs_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    split->setSizes({240, 260});
    split->setChildrenCollapsible(false);
    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addLayout(second);
    page->addWidget(serverNote_);
    page->addWidget(split, 1);
    page->addWidget(total_);

    connect(machineBox_, &QComboBox::currentIndexChanged, this, &ArchivePage::MachineChosen);
    connect(from_, &DateField::dateChanged, this, &ArchivePage::DateEdited);
    connect(to_, &DateField::dateChanged, this, &ArchivePage::DateEdited);
    connect(settle_, &QTimer::timeout, this, &ArchivePage::ShowPeriod);
    connect(farm_, &QLineEdit::editingFinished, this, &ArchivePage::FarmEdited);
    connect(reportButton_, &QPushButton::clicked, this, &ArchivePage::SaveReportClick);
    connect(csvButton_, &QPushButton::clicked, this, &ArchivePage::SaveCsvClick);
    connect(verifyButton_, &QPushButton::clicked, this, &ArchivePage::VerifyClick);
    connect(complicationsButton_, &QPushButton::clicked, this, &ArchivePage::EditCurrentDay);
    connect(farmRecordsButton_, &QPushButton::clicked, this, &ArchivePage::FarmRecordsClick);
    // The button follows the text while it is typed, whereas the name is stored only when editing
    // is finished. EnableControls applies the same condition after a read, so the two have to be
    // changed together.
    connect(farm_, &QLineEdit::textChanged, this, [this](const QString& farm) {
        farmRecordsButton_->setEnabled(!ShowsServer() && !services_.lookOnly &&
                                       !farm.trimmed().isEmpty());
    });
    connect(drugLogButton_, &QPushButton::clicked, this, &ArchivePage::SaveDrugLogClick);
    // The note is edited in its cell; a double-click elsewhere in a row opens the day.
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() != ArchiveDayModel::Note) {
            // EditCurrentDay works from the table's current index, so the row clicked is made
            // current first.
            table_->setCurrentIndex(index);
            EditCurrentDay();
        }
    });
    connect(sourceBox_, &QComboBox::currentIndexChanged, this,
            [this](int index) { ShowServer(index == 1); });
    Refresh();
}

// Defined here, where DayChart is a complete type, since destroying the object behind dayChart_
// needs its full definition.
ArchivePage::~ArchivePage() = default;

QString ArchivePage::Serial() const {
    const ArchivedMachine* machine = Machine();
    return machine ? machine->serial : QString();
}

QDate ArchivePage::From() const {
    return from_->date();
}

QDate ArchivePage::To() const {
    return to_->date();
}

const std::vector<ArchivedDay>& ArchivePage::Days() const {
    return model_->Days();
}

// Maps the index in the box to machines_, which works because FillMachines adds the items in the
// same order. The result is null when nothing is chosen. The pointer goes stale as soon as an
// answer replaces machines_, so methods that start a read copy the serial or the whole machine
// first.
const ArchivedMachine* ArchivePage::Machine() const {
    const int index = machineBox_->currentIndex();
    return index >= 0 && index < int(machines_.size()) ? &machines_[size_t(index)] : nullptr;
}

// Reads the shown machine and period again, for example after complications were entered. Without
// a machine it asks with invalid dates, which yields the first machine and its default period.
void ArchivePage::Refresh() {
    // A read still under way (a machine just chosen) has not brought its period yet; its
    // request stands, not the dates of the machine shown before.
    if (reading_) {
        const Request pending = request_;
        ReadPage(pending.serial, pending.from, pending.to);
        return;
    }
    const QString chosen = Serial();
    ReadPage(chosen, chosen.isEmpty() ? QDate() : From(), chosen.isEmpty() ? QDate() : To());
}

// Refills the box from machines_ and selects the chosen serial; if it is not in the list, the
// first item stays selected. The signals are blocked because clearing and adding change the
// current index, which would call MachineChosen and start another read from within the answer to
// the last one.
void ArchivePage::FillMachines(const QString& chosen) {
    const QSignalBlocker blocked(machineBox_);
    machineBox_->clear();
    for (const ArchivedMachine& m : machines_) {
        machineBox_->addItem(tr("%1 (%2 bis %3, %4 Kastrationen)", nullptr, int(m.castrations))
                                 .arg(m.serial,
                                      services_.locale.toString(m.first, QLocale::ShortFormat),
                                      services_.locale.toString(m.last, QLocale::ShortFormat),
                                      services_.locale.toString(qlonglong(m.castrations))));
        if (m.serial == chosen) {
            machineBox_->setCurrentIndex(machineBox_->count() - 1);
        }
    }
}

// Brings the controls in line with the machine list, the archive shown and the farm text, so it
// has to run after all three have been set. The report stays possible for a look-only file but not
// for the server, whereas CSV, drug log and the chain check are open to both.
void ArchivePage::EnableControls() {
    const bool any = !machines_.empty();
    const bool server = ShowsServer();
    for (QWidget* w :
         std::initializer_list<QWidget*>{from_, to_, farm_, csvButton_, verifyButton_}) {
        w->setEnabled(any);
    }
    // The server's archive is only looked at: what is written goes into this computer's
    // archive and reaches the server with the sync.
    const bool onlyLooking = server || services_.lookOnly;
    farm_->setReadOnly(onlyLooking);
    reportButton_->setEnabled(any && !server);
    complicationsButton_->setEnabled(any && !onlyLooking);
    farmRecordsButton_->setEnabled(!onlyLooking && !farm_->text().trimmed().isEmpty());
    drugLogButton_->setEnabled(any);
    if (exportAction_) {
        exportAction_->setEnabled(any && !server);
    }
    table_->setEditTriggers(onlyLooking ? QAbstractItemView::NoEditTriggers
                                        : QAbstractItemView::DoubleClicked |
                                              QAbstractItemView::EditKeyPressed |
                                              QAbstractItemView::AnyKeyPressed);
}

// Passes the address on to the source and shows or hides the choice of archive. A blank address
// while the server is shown moves the box back to index 0, whose signal runs ShowServer and reads
// the local archive; serverSet_ is already false by then, so that read does not go to the server.
// A new address while the server is shown reads the page again.
void ArchivePage::SetServer(const QString& uri) {
    services_.source->SetServer(uri);
    serverSet_ = !uri.trimmed().isEmpty();
    if (!serverSet_) {
        if (sourceBox_->currentIndex() == 1) {
            sourceBox_->setCurrentIndex(0);
        }
        sourceBox_->setVisible(false);
        return;
    }
    sourceBox_->setVisible(true);
    if (ShowsServer()) {
        Refresh();
    }
}

bool ArchivePage::ShowsServer() const {
    return serverSet_ && sourceBox_->currentIndex() == 1;
}

ArchiveSource::Archive ArchivePage::Shown() const {
    return ShowsServer() ? ArchiveSource::Archive::Server : ArchiveSource::Archive::ThisComputer;
}

void ArchivePage::ShowServer(bool server) {
    // Without a server the request is turned down. If the box stood on the server, setting it back
    // sends its signal and runs this method again with false; if it already stood on 0, nothing
    // more happens.
    if (server && !serverSet_) {
        sourceBox_->setCurrentIndex(0);
        return;
    }
    {
        // This method is also the box's own slot, so the index is set without its signal;
        // otherwise a call from elsewhere would clear and read the page twice.
        const QSignalBlocker blocked(sourceBox_);
        sourceBox_->setCurrentIndex(server ? 1 : 0);
    }
    ++read_;  // an answer still under way is for the other archive
    // Has to be cleared before the Refresh below, which would otherwise repeat the pending request
    // with its serial and dates instead of starting afresh.
    reading_ = false;
    serverNote_->setVisible(server);
    // Nothing of one archive stays on the page while the other is read.
    machines_.clear();
    FillMachines(QString());
    farm_->clear();
    storedFarm_.clear();
    shownSerial_.clear();
    verified_->clear();
    ShowDays({});
    FillReadOuts({});
    EnableControls();
    // The machine box is empty by now, so this asks with an empty serial and invalid dates and
    // gets the first machine of the other archive with its default period.
    Refresh();
}

// Starts a read and returns at once; the widgets change when the answer comes. An invalid date or
// an empty serial leaves the choice to ReadPageContents. The number taken here travels with the
// request and is compared with read_ on return: if request 7 is overtaken by request 8, the answer
// to 7 changes nothing and emits no PageRead.
void ArchivePage::ReadPage(const QString& serial, QDate from, QDate to) {
    const int read = ++read_;
    reading_ = true;
    request_ = {serial, from, to};
    const bool server = ShowsServer();
    if (server) {
        serverNote_->setText(tr("Archiv-Server wird gelesen …"));
    }
    // The time is taken here and passed along by value, as are serial and dates, so that the
    // reading function needs nothing from the page while the window goes on.
    const QDateTime now = services_.clock->LocalNow();
    services_.source->Read(
        Shown(),
        [this, read, server, serial, from, to, now](
            ArchiveStore* archive, const QString& problem) -> std::function<void()> {
            // A failed read empties the page too, so that days of an earlier read do not stand
            // under a message that the server cannot be reached. PageRead is emitted in this case
            // as well, so it means that the read has ended, not that it brought something.
            if (!archive) {
                return [this, read, server, problem] {
                    if (read != read_) {
                        return;
                    }
                    reading_ = false;
                    if (server) {
                        serverNote_->setText(tr("Archiv-Server nicht erreichbar: %1").arg(problem));
                    }
                    shownSerial_.clear();
                    machines_.clear();
                    FillMachines(QString());
                    ShowDays({});
                    FillReadOuts({});
                    EnableControls();
                    emit PageRead();
                };
            }
            // Held by a shared pointer because std::function needs a copyable closure; copies then
            // share one set of contents instead of duplicating all days. The closure moves parts
            // out of it, so it is good for one run.
            auto page =
                std::make_shared<PageContents>(ReadPageContents(*archive, serial, from, to, now));
            // Asked after reading, since a connection can be open at the start and break midway.
            // What was read until then is still shown, with the note saying that the connection
            // was lost.
            const bool lost = !archive->IsOpen();
            return [this, read, server, page, lost] {
                if (read != read_) {
                    return;
                }
                reading_ = false;
                if (server) {
                    serverNote_->setText(
                        lost ? tr("Archiv-Server nicht erreichbar: die Verbindung brach beim Lesen "
                                  "ab")
                             : tr("Alle Rechner, wie sie der Archiv-Server hält; hier nur zum "
                                  "Ansehen. Betrieb, Bemerkungen und Nachweise entstehen im Archiv "
                                  "dieses Rechners und kommen mit dem Abgleich auf den Server."));
                }
                // Compared before shownSerial_ is overwritten in the next line. The result decides
                // whether the farm text is replaced and whether an earlier chain check is wiped.
                const bool sameMachine = page->serial == shownSerial_;
                shownSerial_ = page->serial;
                machines_ = std::move(page->machines);
                FillMachines(page->serial);
                // A farm being typed for the machine shown stays; it is stored once it is entered.
                if (!sameMachine || server) {
                    farm_->setText(page->farm);
                }
                // Updated even when the typed text is kept: FarmEdited compares against what the
                // archive holds, so a name still being typed counts as a change once it is
                // entered.
                storedFarm_ = page->farm;
                if (!sameMachine) {
                    verified_->clear();
                }
                // The order matters from here on. SetDates limits the fields by latest_, ShowDays
                // draws the chart from the dates in the fields, and OpenDays needs both lists
                // before they are moved away.
                latest_ = page->latest;
                SetDates(page->from, page->to);
                std::vector<OpenDay> open = OpenDays(page->days, page->readOuts);
                ShowDays(std::move(page->days), std::move(open));
                FillReadOuts(std::move(page->readOuts));
                EnableControls();
                emit PageRead();
            };
        });
}

// Selecting another index sends the box's signal and so starts the read through MachineChosen. If
// the machine is already the current one, true is returned without a new read. A serial not in the
// list leaves the choice unchanged and returns false.
bool ArchivePage::ChooseMachine(const QString& serial) {
    for (size_t i = 0; i < machines_.size(); ++i) {
        if (machines_[i].serial == serial) {
            machineBox_->setCurrentIndex(int(i));
            return true;
        }
    }
    return false;
}

// A period chosen for the former machine is given up: the invalid dates ask for the default period
// of the new one. The check result is cleared at once, without waiting for the answer, because it
// speaks of another machine.
void ArchivePage::MachineChosen() {
    periodChosen_ = false;
    verified_->clear();
    ReadPage(Serial(), QDate(), QDate());
}

// For a machine with a farm, since its last handover to that farm; it is read with the farm
// the archive holds.
void ArchivePage::DefaultPeriod() {
    ReadPage(Serial(), QDate(), QDate());
}

// Sets a period as if the user had chosen it, so a later change of the farm does not replace it.
// It is read at once, without the delay that typed dates have.
void ArchivePage::SetPeriod(QDate from, QDate to) {
    periodChosen_ = true;
    SetDates(from, to);
    ShowPeriod();
}

// Puts a period into both fields without starting a read. A pending timer is stopped, as it would
// read again for an edit that these dates have replaced, and an end before the start is raised to
// the start.
void ArchivePage::SetDates(QDate from, QDate to) {
    settle_->stop();
    const QSignalBlocker blockFrom(from_);
    const QSignalBlocker blockTo(to_);
    // "bis" takes no day after today: a report handed over up to a later day would leave the
    // castrations until then out of the next one.
    const QDate latest = latest_.isValid() ? std::min(latest_, LatestDate) : LatestDate;
    // The range is widened before the dates are set, because the fields still limit each other by
    // the former period. After 1 to 31 March the start may be at most 31 March, which would stand
    // in the way of 1 April. The mutual limits are drawn again at the end.
    from_->setDateRange(EarliestDate, latest);
    to_->setDateRange(EarliestDate, latest);
    from_->setDate(from);
    to_->setDate(std::max(to, from));
    from_->setMaximumDate(to_->date());
    to_->setMinimumDate(from_->date());
}

void ArchivePage::DateEdited() {
    periodChosen_ = true;
    // A read under way would put back the dates it asked for; the typed ones are read instead.
    ++read_;
    reading_ = false;
    {
        const QSignalBlocker blockFrom(from_);
        const QSignalBlocker blockTo(to_);
        // Each field limits the other, so the start cannot be moved past the end. The signals are
        // blocked because a date shifted by a new limit would call this method again.
        from_->setMaximumDate(to_->date());
        to_->setMinimumDate(from_->date());
    }
    settle_->start();
}

// Reached from the timer or from SetPeriod; stopping the timer keeps a pending edit from reading
// the same period a second time.
void ArchivePage::ShowPeriod() {
    settle_->stop();
    if (const ArchivedMachine* machine = Machine()) {
        ReadPage(machine->serial, From(), To());
    } else {
        ShowDays({});
    }
}

void ArchivePage::ShowDays(std::vector<ArchivedDay> days, std::vector<OpenDay> open) {
    // Counted before the list is moved into the model. Likewise the total and the chart below use
    // the model's days, as the parameter is empty after the move.
    const int openDays = int(open.size());
    model_->SetDays(std::move(days), std::move(open));
    QString total = DayTotalsText(SumDays(model_->Days()), services_.locale);
    if (openDays > 0) {
        total += QStringLiteral(". ") +
                 (openDays == 1 ? tr("1 Tag offen: Komplikationen oder Auslesung am Tag "
                                     "fehlen.")
                                : tr("%1 Tage offen: Komplikationen oder Auslesung am Tag "
                                     "fehlen.")
                                      .arg(services_.locale.toString(openDays)));
    }
    total_->setText(total);
    dayChart_->Show(model_->Days(), From(), To());
}

void ArchivePage::FillReadOuts(std::vector<ArchivedReadOut> readOuts) {
    // Newest first: the one a technician just made is the one to look for. Read-outs of several
    // laptops go by when they were made; each chain keeps its order.
    std::reverse(readOuts.begin(), readOuts.end());
    // The sort has to be stable: read-outs with the same PC time keep the reversed order from the
    // line above. If numbers 4 and 5 come in that order with the same time, 5 ends up above 4.
    std::stable_sort(
        readOuts.begin(), readOuts.end(), [](const ArchivedReadOut& a, const ArchivedReadOut& b) {
            return a.readOut.pcTime.toMSecsSinceEpoch() > b.readOut.pcTime.toMSecsSinceEpoch();
        });
    const QLocale& locale = services_.locale;
    // When the server took each read-out and from whom: its own word, on "alle Rechner" only.
    readOuts_->setColumnHidden(11, !ShowsServer());
    readOuts_->setRowCount(int(readOuts.size()));
    for (int row = 0; row < int(readOuts.size()); ++row) {
        const ArchivedReadOut& a = readOuts[size_t(row)];
        const ReadOut& r = a.readOut;
        const QString texts[] = {
            locale.toString(a.sequence),
            TimeText(r.pcTime, locale),
            TimeText(r.deviceTime, locale),
            ReadOutLogName(r.log),
            locale.toString(r.held),
            locale.toString(r.added),
            locale.toString(r.corrected),
            r.computer,
            r.user,
            r.toolVersion,
            LinkText(a.link),
            a.received.isValid()
                ? tr("%1 (Rolle %2)").arg(TimeText(a.received.toLocalTime(), locale), a.receivedBy)
                : QString()};
        for (int column = 0; column < 12; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            // The number of the read-out and the three counts in columns 4 to 6 are aligned to the
            // right, so that their digits stand under each other.
            if (column == 0 || (column >= 4 && column <= 6)) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            readOuts_->setItem(row, column, item);
        }
    }
}

// Setting the text from code does not send editingFinished, so the storing is called directly. It
// goes through the same checks as a name typed in.
void ArchivePage::SetFarm(const QString& farm) {
    farm_->setText(farm);
    FarmEdited();
}

// Stores the farm for the shown machine, including an empty one when the field was cleared.
// editingFinished can come twice for one entry, on Enter and on losing the focus; the comparison
// with storedFarm_ lets the second pass without a write. After a failed write storedFarm_ keeps
// its value, so that finishing the field again makes another attempt.
void ArchivePage::FarmEdited() {
    if (ShowsServer() || services_.lookOnly) {
        return;
    }
    const ArchivedMachine* machine = Machine();
    const QString farm = farm_->text().trimmed();
    if (!machine || farm == storedFarm_) {
        return;
    }
    if (const ArchiveOutcome stored = services_.store->SetFarm(machine->serial, farm); !stored.ok) {
        services_.dialogs->ShowError(stored.message);
        return;
    }
    storedFarm_ = farm;
    // The farm's handovers give the default period; a period the user chose stays.
    if (!periodChosen_) {
        DefaultPeriod();
    }
}

// Adds a note for the day in the given row and updates just that row, without reading the page
// again. A row outside the list, a missing machine or an archive that is only looked at gives
// false before anything is written.
bool ArchivePage::SetNote(int row, const QString& text) {
    const ArchivedMachine* machine = Machine();
    if (!machine || ShowsServer() || services_.lookOnly || row < 0 || row >= int(Days().size())) {
        return false;
    }
    const QDateTime now = services_.clock->LocalNow();
    // The time is stored with its fixed offset from UTC, so it keeps its meaning on a computer in
    // another time zone: 14:05 in a zone two hours ahead is kept as 14:05 +02:00.
    const DayNote note{Days()[size_t(row)].date, text.trimmed(), ThisUser(), ThisComputer(),
                       now.toOffsetFromUtc(now.offsetFromUtc())};
    if (const ArchiveOutcome stored = services_.store->AddNote(machine->serial, note); !stored.ok) {
        services_.dialogs->ShowError(stored.message);
        return false;
    }
    model_->SetNote(row, note);
    return true;
}

// Without a current row the index is -1 and the user is asked to choose a day first. With an empty
// table there is nothing to choose, and nothing is said.
void ArchivePage::EditCurrentDay() {
    const int row = table_->currentIndex().row();
    if (row >= 0 && row < int(Days().size())) {
        EditComplications(Serial(), Days()[size_t(row)].date);
    } else if (!Days().empty()) {
        services_.dialogs->ShowInformation(tr("Bitte zuerst einen Tag in der Tabelle wählen."));
    }
}

// Lets the user enter complications and a note for one day and returns whether the complications
// were stored. Cancelling the dialog writes nothing. Serial and date come from the caller, so the
// day need not be in the table shown.
bool ArchivePage::EditComplications(const QString& serial, QDate date) {
    if (serial.isEmpty() || !date.isValid() || ShowsServer() || services_.lookOnly) {
        return false;
    }
    ArchiveStore& store = *services_.store;
    Dialogs::DayEntry initial;
    initial.complications.date = date;
    // The dialog starts from the last entry found for the day, and in the same way from the last
    // note. Both are added as new entries below, not changed in place.
    if (const auto standing = store.Complications(serial, date, date); !standing.empty()) {
        initial.complications = standing.back();
    }
    if (const auto notes = store.Notes(serial, date, date); !notes.empty()) {
        initial.note = notes.back().text;
    }
    const QString title = tr("Gerät %1, %2").arg(serial, FullDate(date, services_.locale));
    const auto entered = services_.dialogs->AskComplications(
        title, initial, PersonsToChoose(PersonsDeadlines(store.PersonEvents()), store.Persons()));
    if (!entered) {
        return false;
    }
    const QDateTime now = services_.clock->LocalNow();
    const QDateTime written = now.toOffsetFromUtc(now.offsetFromUtc());
    DayComplications entry = entered->complications;
    // Date, user, computer and time are set here whatever the dialog returned, so an entry cannot
    // slip to another day or another name.
    entry.date = date;
    entry.user = ThisUser();
    entry.computer = ThisComputer();
    // Cut to whole seconds: 14:05:09.730 becomes 14:05:09. The note below takes the same time, so
    // that both entries of one dialog agree.
    entry.written = written.addMSecs(-written.time().msec());
    if (const ArchiveOutcome stored = store.AddComplications(serial, entry); !stored.ok) {
        services_.dialogs->ShowError(stored.message);
        return false;
    }
    // A note is added only if its text differs from the one the dialog opened with, so that
    // confirming complications does not repeat the old note. If this write fails, the error is
    // shown, but the result stays true and the page is read again, because the complications are
    // already stored.
    if (entered->note.trimmed() != initial.note) {
        const DayNote note{date, entered->note.trimmed(), entry.user, entry.computer,
                           entry.written};
        if (const ArchiveOutcome stored = store.AddNote(serial, note); !stored.ok) {
            services_.dialogs->ShowError(stored.message);
        }
    }
    Refresh();
    return true;
}

void ArchivePage::VerifyClick() {
    const ArchivedMachine* machine = Machine();
    if (!machine) {
        return;
    }
    const QLocale locale = services_.locale;
    // Runs inside the reading function, so it holds its own copy of the locale instead of reaching
    // into the page.
    const auto lines = [locale](const ChainCheck& check) {
        return ChainCheckLines(check, [&locale](const QDateTime& t) { return TimeText(t, locale); })
            .join(u'\n');
    };
    const bool server = ShowsServer();
    if (server) {
        verified_->setText(tr("Archiv-Server wird gelesen …"));
    }
    const QString serial = machine->serial;
    services_.source->Read(
        Shown(),
        [this, server, serial, lines](ArchiveStore* archive,
                                      const QString& problem) -> std::function<void()> {
            const QString text = archive  ? lines(CheckChain(*archive, serial))
                                 : server ? tr("Archiv-Server nicht erreichbar: %1").arg(problem)
                                          : problem;
            return [this, serial, text] {
                // The user may have chosen another machine while the chain was checked; its result
                // must not appear beside that one.
                if (Serial() == serial) {
                    verified_->setText(text);
                }
            };
        });
}

// Collects the report from the archive and hands it to WriteReport. Machine, farm, dates and the
// choice of detail are copied now, so the report matches what was on the page at the click even if
// the page changes during the read. The farm is the text in the field, not the archive's stored
// value.
void ArchivePage::SaveReportClick() {
    const ArchivedMachine* machine = Machine();
    if (!machine || ShowsServer()) {
        return;
    }
    const ArchivedMachine shown = *machine;
    const QString farm = farm_->text().trimmed();
    const QDate from = From();
    const QDate to = To();
    const QDateTime created = services_.clock->LocalNow();
    const bool detail = detailBox_->isChecked();
    services_.source->Read(
        Shown(),
        [this, shown, farm, from, to, created, detail](
            ArchiveStore* archive, const QString& problem) -> std::function<void()> {
            if (!archive) {
                return [this, problem] { services_.dialogs->ShowError(problem); };
            }
            auto data = std::make_shared<ArchiveReportData>(
                GatherArchiveReport(*archive, shown, farm, from, to, created, detail));
            return [this, data] { WriteReport(*data); };
        });
}

// Asks for a file, writes the PDF and only then deals with the handover. The order matters because
// a noted handover moves the start of the farm's next default period: after a cancelled dialog or
// a failed write, days would be left out of the next report although no report exists.
void ArchivePage::WriteReport(const ArchiveReportData& data) {
    const auto path = services_.dialogs->AskFile(
        Dialogs::FileDialog::SavePdf,
        SuggestedFileName(tr("Kastrationsnachweis", "file name"), data.serial,
                          PeriodInFileName(data.from, data.to), QStringLiteral("pdf")));
    if (!path) {
        return;
    }
    QString error;
    if (!WriteArchiveReportPdf(*path, data, services_.locale, &error)) {
        services_.dialogs->ShowError(error);
        return;
    }
    // Whatever is decided here, the file has been written, so FileSaved is emitted and the
    // document opened after each case, even when noting the handover failed.
    switch (DecideHandover(data)) {
        case HandoverDecision::ChainBroken:
            services_.dialogs->ShowError(ChainBrokenReportMessage(data));
            break;
        case HandoverDecision::EmptyPeriod:
            services_.dialogs->ShowInformation(EmptyPeriodReportMessage(data, services_.locale));
            break;
        case HandoverDecision::NoFarm:
            break;
        case HandoverDecision::Handover:
            // Another archive file is only looked at: its report is printed, no handover noted.
            if (services_.lookOnly) {
                break;
            }
            if (const ArchiveOutcome noted = RecordHandover(*services_.store, data); !noted.ok) {
                services_.dialogs->ShowError(HandoverNotNotedMessage(noted.message));
            }
            break;
    }
    emit FileSaved(*path);
    if (services_.openDocument) {
        services_.openDocument(*path);
    }
}

// A farm in the field takes precedence, and the request then carries no serial. With no farm it
// names the shown machine alone, and with neither both stay empty. The period is the one in the
// date fields.
ExportRequest ArchivePage::ExportChoice() const {
    ExportRequest request;
    if (const QString farm = farm_->text().trimmed(); !farm.isEmpty()) {
        request.farm = farm;
    } else if (!Serial().isEmpty()) {
        request.serials << Serial();
    }
    request.from = From();
    request.to = To();
    return request;
}

// Follows the same precedence as ExportChoice, so that the suggested name says what the file
// holds: the farm if one is entered, otherwise the serial.
QString ArchivePage::ExportChoiceName() const {
    const QString farm = farm_->text().trimmed();
    return SuggestedFileName(tr("Archiv", "file name"), farm.isEmpty() ? Serial() : farm,
                             PeriodInFileName(From(), To()), QStringLiteral("sqlite"));
}

void ArchivePage::SaveCsvClick() {
    const ArchivedMachine* machine = Machine();
    if (!machine) {
        return;
    }
    const QString serial = machine->serial;
    const QDate from = From();
    const QDate to = To();
    // Runs once the records are there. The service mode is asked at that point, not at the click,
    // so the lines follow the mode in force when they are built. If no file is chosen, they are
    // discarded.
    const auto save = [this, serial, from, to](const std::vector<CastrationRecord>& records) {
        const QStringList lines =
            BuildCastrationCsv(records, services_.clock->LocalNow().date(), serial,
                               services_.serviceMode(), services_.locale);
        if (const auto path = services_.dialogs->AskFile(
                Dialogs::FileDialog::SaveCSV,
                SuggestedFileName(tr("Kastrationen", "file name"), serial,
                                  PeriodInFileName(from, to), QStringLiteral("csv")))) {
            services_.saveLines(*path, lines);
        }
    };
    const bool server = ShowsServer();
    services_.source->Read(
        Shown(),
        [this, server, serial, from, to, save](ArchiveStore* archive,
                                               const QString& problem) -> std::function<void()> {
            if (!archive) {
                return [this, server, problem] {
                    services_.dialogs->ShowError(
                        server ? tr("Archiv-Server nicht erreichbar: %1").arg(problem) : problem);
                };
            }
            // Fetched anew from the archive rather than taken from the table, which holds days and
            // not the single castrations that the file lists.
            auto records = std::make_shared<std::vector<CastrationRecord>>(
                archive->Castrations(serial, from, to));
            return [save, records] { save(*records); };
        });
}

void ArchivePage::FarmRecordsClick() {
    const QString farm = farm_->text().trimmed();
    if (farm.isEmpty() || !services_.store) {
        return;
    }
    services_.dialogs->EditFarmRecords(*services_.store, farm, services_.clock->LocalNow().date());
}

void ArchivePage::SaveDrugLogClick() {
    const ArchivedMachine* machine = Machine();
    if (!machine) {
        return;
    }
    const QString serial = machine->serial;
    const QDate from = From();
    const QDate to = To();
    const QString farm = farm_->text().trimmed();
    const QDateTime created = services_.clock->LocalNow();
    const QLocale locale = services_.locale;
    // Asks for the file after the log has been built. A log without lines is written all the same,
    // and the message then tells why the file is empty.
    const auto save = [this, serial, from, to](const DrugLogDocument& log) {
        const auto path = services_.dialogs->AskFile(
            Dialogs::FileDialog::SaveDrugLog,
            SuggestedFileName(tr("Arzneimittelnachweis", "file name"), serial,
                              PeriodInFileName(from, to), QStringLiteral("csv")));
        if (!path) {
            return;
        }
        QString error;
        if (!WriteDrugLog(*path, log, services_.locale, &error)) {
            services_.dialogs->ShowError(error);
            return;
        }
        emit FileSaved(*path);
        if (log.lines.empty()) {
            emit Message(
                tr("Der Arzneimittelnachweis hat keine Zeile: kein Tag mit Kastrationen an "
                   "einem Betrieb mit eingetragenen Arzneimitteln."));
        }
    };
    const bool server = ShowsServer();
    services_.source->Read(
        Shown(),
        [this, server, serial, from, to, farm, created, locale, save](
            ArchiveStore* archive, const QString& problem) -> std::function<void()> {
            if (!archive) {
                return [this, server, problem] {
                    services_.dialogs->ShowError(
                        server ? tr("Archiv-Server nicht erreichbar: %1").arg(problem) : problem);
                };
            }
            // The farm typed in names the days of a machine entered for none.
            std::vector<FarmEntry> farms = archive->FarmHistory(serial);
            // The typed name counts only while the machine has no farm history at all. With an
            // empty history and a name in the field, that name is passed on; as soon as the
            // history has one entry, the text in the field has no effect on the log.
            const std::optional<QString> onlyFarm =
                farms.empty() && !farm.isEmpty() ? std::optional<QString>(farm) : std::nullopt;
            auto log = std::make_shared<DrugLogDocument>(
                DrugLogDocument{serial, from, to, created,
                                BuildDrugLog(ArchiveDays(*archive, serial, from, to), farms,
                                             archive->Medicines(), onlyFarm, locale)});
            return [save, log] { save(*log); };
        });
}

}  // namespace kv4100
