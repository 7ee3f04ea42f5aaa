/*
 * Shows the archive's machines by due date with the chosen one's parameter history, and writes the
 * service report of the current visit. Refresh() reads the machines into `due_`, fills the table
 * and hands over to ChooseMachine(), which ends in ShowHistory(). SetVisit() starts a visit and
 * WriteRecorded() adds the later writes to it; SaveReportClick() turns both into a PDF. Row i of
 * the machines table stands for `due_[i]`, so the two have to change together.
 */
#include "app/ServicePage.h"

#include <QColor>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/DueTable.h"
#include "app/PersonsPanel.h"
#include "app/SuggestedFileName.h"
#include "archive/MachineServiceStates.h"
#include "core/Provenance.h"
#include "params/ParDefs.h"

namespace kv4100 {
namespace {

const QString TechnicianKey = QStringLiteral("service/technician");

QString TimeText(const QDateTime& time, const QLocale& locale) {
    return time.isValid() ? locale.toString(time.date(), QLocale::ShortFormat) + u' ' +
                                time.time().toString(QStringLiteral("HH:mm:ss"))
                          : QStringLiteral("–");
}

// Each column as wide as its widest text, and never narrower than its head with room on both
// sides: the style's own fit of a short head leaves it touching the section's edge.
void FitColumns(QTableWidget& table) {
    table.resizeColumnsToContents();
    const QFontMetrics metrics = table.horizontalHeader()->fontMetrics();
    for (int column = 0; column < table.columnCount(); ++column) {
        const QTableWidgetItem* head = table.horizontalHeaderItem(column);
        // A head 70 pixels wide over texts that need 40 gives a column of 82. A column without a
        // head item keeps its fitted width.
        const int least = head ? metrics.horizontalAdvance(head->text()) + 12 : 0;
        table.setColumnWidth(column, std::max(table.columnWidth(column), least));
    }
}

QTableWidgetItem* Item(const QString& text, bool number = false) {
    auto* item = new QTableWidgetItem(text);
    if (number) {
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return item;
}

}  // namespace

// `store`, `dialogs` and `clock` are used without a test, so they must be set and outlive the
// page. `settings` and the three functions may be empty and are tested before use. The body reads
// `services_`, since the parameter has been moved from.
ServicePage::ServicePage(Services services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    machines_ = ReadOnlyTable(
        7,
        {tr("Gerät"), tr("zuletzt ausgelesen"), tr("Kastrationen 30 Tage"), tr("Service-Datum"),
         tr("bis zum Service"), tr("fällig etwa"), tr("Hinweis")},
        this);
    machines_->setObjectName(QStringLiteral("grdFaellig"));
    machines_->setAccessibleName(tr("Geräte nach Fälligkeit"));
    historyTable_ = ReadOnlyTable(8,
                                  {tr("Zeit"), tr("Nr."), tr("Parameter"), tr("alt"), tr("neu"),
                                   tr("durch"), tr("Rechner"), tr("Benutzer")},
                                  this);
    historyTable_->setObjectName(QStringLiteral("grdParamVerlauf"));
    historyTitle_ = new QLabel(this);
    historyTitle_->setObjectName(QStringLiteral("lbParamVerlauf"));
    historyTable_->setAccessibleName(tr("Parameterverlauf"));
    technician_ = new QLineEdit(this);
    technician_->setObjectName(QStringLiteral("edTechniker"));
    const QString remembered =
        services_.settings ? services_.settings->value(TechnicianKey).toString() : QString();
    // A remembered name wins; without settings, or with an empty value in them, the field starts
    // with ThisUser().
    technician_->setText(remembered.isEmpty() ? ThisUser() : remembered);
    reportButton_ = new QPushButton(tr("Service&bericht als PDF"), this);
    reportButton_->setObjectName(QStringLiteral("spServicebericht"));
    // SetVisit() enables it once a snapshot with a serial number arrives.
    reportButton_->setEnabled(false);
    reportButton_->setToolTip(tr("Erst nach dem Lesen aller Parameter des Geräts"));
    downloadHint_ = new QLabel(this);
    downloadHint_->setObjectName(QStringLiteral("lbServiceKastrationen"));
    downloadHint_->setWordWrap(true);
    downloadHint_->setVisible(false);

    auto* top = new QHBoxLayout();
    auto* dueTitle = new QLabel(tr("&Geräte nach Fälligkeit des Service:"), this);
    dueTitle->setBuddy(machines_);
    top->addWidget(dueTitle);
    top->addStretch();
    auto* technicianLabel = new QLabel(tr("&Techniker:"), this);
    technicianLabel->setBuddy(technician_);
    technician_->setAccessibleName(tr("Techniker"));
    top->addWidget(technicianLabel);
    top->addWidget(technician_);
    top->addWidget(reportButton_);

    auto* lower = new QWidget(this);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    historyTitle_->setBuddy(historyTable_);
    lowerLayout->addWidget(historyTitle_);
    lowerLayout->addWidget(historyTable_, 1);
    persons_ = new PersonsPanel(*services_.store, *services_.dialogs, *services_.clock,
                                services_.locale, this);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(machines_);
    split->addWidget(persons_);
    split->addWidget(lower);
    split->setChildrenCollapsible(false);
    split->setSizes({200, 120, 300});
    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addWidget(downloadHint_);
    page->addWidget(split, 1);

    connect(machines_, &QTableWidget::itemSelectionChanged, this, &ServicePage::MachineChosen);
    connect(technician_, &QLineEdit::editingFinished, this, &ServicePage::TechnicianEdited);
    connect(reportButton_, &QPushButton::clicked, this, &ServicePage::SaveReportClick);
    // Comes last because it fills both tables, the persons panel and the download hint, which must
    // all exist by then.
    Refresh();
}

ServicePage::~ServicePage() = default;

QString ServicePage::ChosenSerial() const {
    const int row = machines_->currentRow();
    // The current row is -1 while nothing is chosen; that, like a row beyond `due_`, gives an
    // empty serial.
    return row >= 0 && row < int(due_.size()) ? due_[size_t(row)].machine.serial : QString();
}

void ServicePage::Refresh() {
    // Taken before `due_` is replaced: the order can change, so the old row number might then name
    // another machine.
    const QString chosen = ChosenSerial();
    const QDate today = services_.clock->LocalNow().date();
    due_ = MachinesByDue(MachineServiceStates(*services_.store, today), today);
    const QLocale& locale = services_.locale;
    const QString none = QStringLiteral("–");
    {
        // Changing the rows can move the selection, and each such signal would read a history in
        // the middle of the rebuild. ChooseMachine() below shows it once instead.
        const QSignalBlocker blocked(machines_);
        machines_->setRowCount(int(due_.size()));
        for (int row = 0; row < int(due_.size()); ++row) {
            const DueMachine& d = due_[size_t(row)];
            const MachineServiceState& m = d.machine;
            const QStringList cells = {
                m.serial,
                TimeText(m.lastReadOut, locale),
                locale.toString(m.castrationsLast30Days),
                m.serviceDate ? locale.toString(*m.serviceDate, QLocale::ShortFormat) : none,
                m.remaining ? locale.toString(qlonglong(*m.remaining)) : none,
                d.dueBy ? locale.toString(*d.dueBy, QLocale::ShortFormat) : none,
                DueMarksText(d, locale)};
            for (int column = 0; column < cells.size(); ++column) {
                QTableWidgetItem* item =
                    Item(cells[column], column == Last30Days || column == Remaining);
                // Marks are bits and can be combined, so past due is tested first and wins over
                // the milder colour. The colour goes on every cell of the row.
                if (d.marks & PastDue) {
                    item->setBackground(PastDueColour);
                } else if (d.marks != NotDue) {
                    item->setBackground(DueSoonColour);
                }
                machines_->setItem(row, column, item);
            }
        }
        FitColumns(*machines_);
    }
    // Keeps the user's choice, or takes the machine due first if there was none. When the chosen
    // serial has left the list, no row matches and the history follows whatever row is current.
    ChooseMachine(chosen.isEmpty() && !due_.empty() ? due_.front().machine.serial : chosen);
    persons_->Refresh();
    // Without a visit, or without a function to ask, the hint stays hidden.
    const bool downloaded = !visit_ || !services_.castrationsDownloaded ||
                            services_.castrationsDownloaded(visit_->serial);
    if (!downloaded) {
        downloadHint_->setText(tr("Die Kastrationen des Geräts %1 sind bei diesem Besuch noch "
                                  "nicht heruntergeladen: der Servicebericht zählt nur, was das "
                                  "Archiv von früheren Auslesungen hält.")
                                   .arg(visit_->serial));
    }
    downloadHint_->setVisible(!downloaded);
}

void ServicePage::ChooseMachine(const QString& serial) {
    for (int row = 0; row < int(due_.size()); ++row) {
        if (due_[size_t(row)].machine.serial == serial) {
            // Both calls below can report a new selection, which would load the history before
            // ShowHistory() at the end does. The current cell is set as well because
            // ChosenSerial() goes by the current row, not by the selection.
            const QSignalBlocker blocked(machines_);
            machines_->selectRow(row);
            machines_->setCurrentCell(row, Serial);
            break;
        }
    }
    // Also reached when no row has the serial, so the history always matches the current row.
    ShowHistory();
}

void ServicePage::MachineChosen() {
    ShowHistory();
}

void ServicePage::ShowHistory() {
    const QString serial = ChosenSerial();
    // Without a chosen machine the store is not asked, and the table is emptied.
    history_ = serial.isEmpty() ? std::vector<ParamChange>()
                                : ArchivedParamHistory(*services_.store, serial);
    historyTitle_->setText(serial.isEmpty()
                               ? tr("&Parameterverlauf")
                               : tr("&Parameterverlauf des Geräts %1 (Einstellungen, die sich "
                                    "geändert haben)")
                                     .arg(serial));
    const QLocale& locale = services_.locale;
    historyTable_->setRowCount(int(history_.size()));
    // Newest first: the change a technician asks about is usually the last one.
    for (int row = 0; row < int(history_.size()); ++row) {
        // With five changes, row 0 shows `history_[4]` and row 4 shows `history_[0]`; a table row
        // is therefore no index into `history_`.
        const ParamChange& c = history_[history_.size() - 1 - size_t(row)];
        const QStringList cells = {
            TimeText(c.seen.pcTime, locale),
            QString::number(c.index),
            QCoreApplication::translate("ParDefs", ParDefs()[size_t(c.index)].Name),
            c.old ? ParamValueText(c.index, *c.old, locale) : QStringLiteral("?"),
            ParamValueText(c.index, c.value, locale),
            c.by == ChangedBy::Tool ? tr("Werkzeug") : tr("Maschine"),
            c.seen.computer,
            c.seen.user};
        for (int column = 0; column < cells.size(); ++column) {
            historyTable_->setItem(row, column, Item(cells[column], column == Index));
        }
    }
    FitColumns(*historyTable_);
}

void ServicePage::SetVisit(const ParamSnapshot& visit) {
    visit_ = visit;
    // The list belongs to one read-all: writes from before it must not be added to the new
    // snapshot.
    writesSince_.clear();
    reportButton_->setEnabled(!visit.serial.isEmpty());
    // Refresh() comes first so that the machine's row exists if the archive has just gained it;
    // ChooseMachine() then moves the choice from the earlier machine to the visited one.
    Refresh();
    ChooseMachine(visit.serial);
}

void ServicePage::WriteRecorded(const ParamWrite& write) {
    // A new serial number is written under the one the machine had.
    if (visit_ && write.serial == visit_->serial) {
        writesSince_.push_back(write);
    }
    // Also done for a write that is not kept for the report, such as one without a visit, since
    // the lists are read from the store and not from `writesSince_`.
    Refresh();
}

void ServicePage::TechnicianEdited() {
    if (services_.settings) {
        services_.settings->setValue(TechnicianKey, technician_->text().trimmed());
    }
}

void ServicePage::SaveReportClick() {
    if (!visit_ || visit_->serial.isEmpty()) {
        return;
    }
    // Remembers the name as it stands in the field, even if the click came without the field
    // reporting the end of editing.
    TechnicianEdited();
    // Gathered before the file is asked for, so the time spent in the file dialog does not alter
    // the report's contents.
    ServiceReportData data =
        GatherServiceReport(*services_.store, *visit_, services_.clock->LocalNow(), writesSince_);
    // With no function to ask, the castrations count as downloaded, just as in Refresh().
    data.castrationsDownloaded =
        !services_.castrationsDownloaded || services_.castrationsDownloaded(data.serial);
    data.technician = technician_->text().trimmed();
    // Runs on the gathered data, right before the dialog, and adds to it what the archive cannot
    // supply.
    if (services_.addLiveState) {
        services_.addLiveState(data);
    }
    const auto path = services_.dialogs->AskFile(
        Dialogs::FileDialog::SaveServiceReport,
        SuggestedFileName(tr("Servicebericht", "file name"), data.serial,
                          FileNameDay(data.created.date()), QStringLiteral("pdf")));
    // Giving no file ends the report without a message; the technician's name stays remembered.
    if (!path) {
        return;
    }
    QString error;
    if (!WriteServiceReportPdf(*path, data, services_.locale, &error)) {
        services_.dialogs->ShowError(error);
        return;
    }
    // Reached after a successful write only, so listeners and the opened document find a finished
    // file.
    emit FileSaved(*path);
    if (services_.openDocument) {
        services_.openDocument(*path);
    }
}

}  // namespace kv4100
