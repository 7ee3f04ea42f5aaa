/*
 * Lists the trained persons with their next due dates and enters new events for them. Refresh()
 * derives `persons_` from the store's events and rebuilds the table from it, so row i shows
 * `persons_[i]`. Enter() runs from a button's kind through the dialog and the store back to
 * Refresh(). The same `persons_` goes to the dialog as the persons already known.
 */
#include "app/PersonsPanel.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/DueTable.h"
#include "core/Provenance.h"

namespace kv4100 {

PersonsPanel::PersonsPanel(ArchiveStore& store, Dialogs& dialogs, const Clock& clock,
                           const QLocale& locale, QWidget* parent)
    : QWidget(parent), store_(store), dialogs_(dialogs), clock_(clock), locale_(locale) {
    // Marked as the machines' list marks a service past due or coming.
    table_ = ReadOnlyTable(5,
                           {tr("Sachkundige Person"), tr("Nachweis-Nr."), tr("Sachkunde seit"),
                            tr("nächste Überprüfung"), tr("nächste Fortbildung")},
                           this);
    table_->setObjectName(QStringLiteral("grdPersonen"));
    table_->setAccessibleName(tr("Sachkundige Personen"));
    auto* title = new QLabel(tr("Sachkundige &Personen:"), this);
    title->setBuddy(table_);
    auto* certified = new QPushButton(tr("Sach&kundenachweis …"), this);
    certified->setObjectName(QStringLiteral("spSachkundenachweis"));
    auto* check = new QPushButton(tr("Über&prüfung …"), this);
    check->setObjectName(QStringLiteral("spUeberpruefung"));
    auto* course = new QPushButton(tr("&Fortbildung …"), this);
    course->setObjectName(QStringLiteral("spFortbildung"));
    auto* row = new QHBoxLayout();
    row->addWidget(title);
    row->addStretch();
    row->addWidget(certified);
    row->addWidget(check);
    row->addWidget(course);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(row);
    layout->addWidget(table_, 1);
    connect(certified, &QPushButton::clicked, this, [this] { Enter(PersonEventKind::Certified); });
    connect(check, &QPushButton::clicked, this, [this] { Enter(PersonEventKind::Check); });
    connect(course, &QPushButton::clicked, this, [this] { Enter(PersonEventKind::Course); });
    // Reads the store at once, so it has to come after `table_` is built.
    Refresh();
}

void PersonsPanel::Refresh() {
    persons_ = PersonsDeadlines(store_.PersonEvents());
    const QDate today = clock_.LocalNow().date();
    const auto dateText = [this](QDate date) {
        return date.isValid() ? locale_.toString(date, QLocale::ShortFormat) : QStringLiteral("–");
    };
    table_->setRowCount(int(persons_.size()));
    for (int row = 0; row < int(persons_.size()); ++row) {
        const PersonDeadlines& p = persons_[size_t(row)];
        const QStringList cells = {p.name, p.certificate, dateText(p.certified),
                                   dateText(p.nextCheck), dateText(p.nextCourse)};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Just the two columns of next dates can be coloured. The others pass an invalid date
            // and stay plain as long as DueStateOf answers Later for it.
            const QDate due = column == NextCheck    ? p.nextCheck
                              : column == NextCourse ? p.nextCourse
                                                     : QDate();
            switch (DueStateOf(due, today)) {
                case DueState::Passed:
                    item->setBackground(PastDueColour);
                    item->setToolTip(tr("überfällig"));
                    break;
                case DueState::Soon:
                    item->setBackground(DueSoonColour);
                    item->setToolTip(tr("in 90 Tagen fällig"));
                    break;
                case DueState::Later:
                    break;
            }
            // The table owns the item and deletes the one it replaces, so repeated refreshes do
            // not pile up items.
            table_->setItem(row, column, item);
        }
    }
    table_->resizeColumnsToContents();
}

bool PersonsPanel::Enter(PersonEventKind kind) {
    // Read once, before the dialog opens: the entry's time of writing is when it was begun, and
    // its day is the dialog's today even if midnight passes meanwhile.
    const QDateTime now = clock_.LocalNow();
    std::optional<PersonEvent> event = dialogs_.AskPersonEvent(kind, persons_, now.date());
    // No event, or one without a name, ends here with the store and the table untouched.
    if (!event || event->person.isEmpty()) {
        return false;
    }
    // Cuts the time to whole seconds: 10:15:30.250 becomes 10:15:30.000.
    const Provenance here = ProvenanceAt(now.addMSecs(-now.time().msec()));
    event->user = here.user;
    event->computer = here.computer;
    event->written = here.pcTime;
    const ArchiveOutcome stored = store_.AddPersonEvent(*event);
    if (!stored.ok) {
        dialogs_.ShowError(stored.message);
    }
    // Runs after a failure too, so the table shows what the store holds; the return value tells
    // the two cases apart.
    Refresh();
    return stored.ok;
}

}  // namespace kv4100
