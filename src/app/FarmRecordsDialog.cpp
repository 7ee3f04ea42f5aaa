/*
 * Shows one farm's medicines and reviews from the archive store on two tabs and writes an entry as
 * soon as its button is pressed. Both add methods build a record from their form, stamp it with
 * user, computer and time, hand it to the store, show the outcome in problem_ and call Fill(),
 * which reads both lists back. Fill() keeps the medicines in current_ in the order of the table's
 * rows, and MedicineChosen() relies on that to copy a row into the form.
 */
#include "app/FarmRecordsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/DateField.h"
#include "app/DueTable.h"
#include "archive/MedicineRules.h"
#include "core/Provenance.h"

namespace kv4100 {
namespace {

// The row must exist already, as setItem() adds none; Fill() therefore sets the row count first.
// The table owns the items and deletes those they replace.
void SetRow(QTableWidget& table, int row, const QStringList& cells) {
    for (int column = 0; column < cells.size(); ++column) {
        table.setItem(row, column, new QTableWidgetItem(cells[column]));
    }
}

}  // namespace

FarmRecordsDialog::FarmRecordsDialog(ArchiveStore& store, const QString& farm, QDate today,
                                     const QLocale& locale, QWidget* parent)
    : QDialog(parent), store_(store), farm_(farm), today_(today), locale_(locale) {
    setWindowTitle(tr("Betrieb %1").arg(farm));
    setObjectName(QStringLiteral("dlgBetrieb"));

    medicines_ =
        ReadOnlyTable(8,
                      {tr("Arzneimittel"), tr("ab"), tr("Menge je Ferkel"), tr("Wartezeit (Tage)"),
                       tr("Lieferant"), tr("Beleg"), tr("Tierarzt"), tr("Hinweis")},
                      this);
    medicines_->setObjectName(QStringLiteral("grdArzneimittel"));
    medicines_->setAccessibleName(tr("Arzneimittel des Betriebs"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("edArzneimittel"));
    supplier_ = new QLineEdit(this);
    proof_ = new QLineEdit(this);
    vet_ = new QLineEdit(this);
    withdrawal_ = new QSpinBox(this);
    // -1 stands for "not given": the special text is shown for the range's minimum only, and
    // AddMedicine() leaves withdrawalDays unset for it. 0 is a real entry of no days, so the
    // minimum must stay one below it.
    withdrawal_->setRange(-1, 3650);
    withdrawal_->setSpecialValueText(tr("nicht angegeben"));
    withdrawal_->setValue(-1);
    dose_ = new QLineEdit(this);
    dose_->setObjectName(QStringLiteral("edDosis"));
    dose_->setPlaceholderText(tr("z. B. 0,5 ml"));
    since_ = new DateField(locale_, this);
    since_->setDate(today_);
    discontinued_ = new QCheckBox(tr("ab dann nicht mehr &verwendet"), this);
    addMedicine_ = new QPushButton(tr("Arzneimittel &eintragen"), this);
    addMedicine_->setObjectName(QStringLiteral("spArzneimittelEintragen"));
    auto* medicineForm = new QFormLayout();
    // addRow() makes each label the buddy of its field, so the letter after & jumps there. A
    // letter has to be unique within its page only: T and M serve on both tabs, since the labels
    // of a hidden page do not answer.
    medicineForm->addRow(tr("&Name:"), name_);
    medicineForm->addRow(tr("&Lieferant:"), supplier_);
    medicineForm->addRow(tr("&Beleg oder Nr. des Tierarzts:"), proof_);
    medicineForm->addRow(tr("&Tierarzt:"), vet_);
    medicineForm->addRow(tr("&Wartezeit (Tage):"), withdrawal_);
    medicineForm->addRow(tr("&Menge je Ferkel:"), dose_);
    medicineForm->addRow(tr("&gilt ab:"), since_);
    medicineForm->addRow(discontinued_);
    medicineForm->addRow(addMedicine_);
    auto* medicinePage = new QWidget(this);
    auto* medicineLayout = new QVBoxLayout(medicinePage);
    medicineLayout->addWidget(medicines_, 1);
    medicineLayout->addLayout(medicineForm);

    reviews_ = ReadOnlyTable(3, {tr("Datum"), tr("Tierarzt"), tr("Bemerkung")}, this);
    reviews_->setObjectName(QStringLiteral("grdBesprechungen"));
    reviews_->setAccessibleName(tr("Besprechungen der Komplikationen"));
    reviewDate_ = new DateField(locale_, this);
    // The upper end is the day passed in, not the computer's clock, so a dialog left open past
    // midnight still ends at the day it was opened with.
    reviewDate_->setDateRange(QDate(2000, 1, 1), today_);
    reviewDate_->setDate(today_);
    reviewVet_ = new QLineEdit(this);
    reviewVet_->setObjectName(QStringLiteral("edBesprechungTierarzt"));
    remark_ = new QLineEdit(this);
    addReview_ = new QPushButton(tr("Besprechung e&intragen"), this);
    addReview_->setObjectName(QStringLiteral("spBesprechungEintragen"));
    auto* reviewForm = new QFormLayout();
    reviewForm->addRow(tr("&Datum:"), reviewDate_);
    reviewForm->addRow(tr("Betreuungs&tierarzt:"), reviewVet_);
    reviewForm->addRow(tr("Be&merkung:"), remark_);
    reviewForm->addRow(addReview_);
    auto* reviewPage = new QWidget(this);
    auto* reviewLayout = new QVBoxLayout(reviewPage);
    reviewLayout->addWidget(new QLabel(tr("Die Komplikationen werden halbjährlich mit dem "
                                          "Betreuungstierarzt besprochen."),
                                       this));
    reviewLayout->addWidget(reviews_, 1);
    reviewLayout->addLayout(reviewForm);

    auto* tabs = new QTabWidget(this);
    tabs->addTab(medicinePage, tr("Arzneimittel"));
    tabs->addTab(reviewPage, tr("Besprechungen"));
    problem_ = new QLabel(this);
    problem_->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so its click arrives as rejected(). Entries stored before it stay
    // stored.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addWidget(problem_);
    layout->addWidget(buttons);

    connect(medicines_, &QTableWidget::itemSelectionChanged, this,
            &FarmRecordsDialog::MedicineChosen);
    connect(addMedicine_, &QPushButton::clicked, this, &FarmRecordsDialog::AddMedicine);
    connect(addReview_, &QPushButton::clicked, this, &FarmRecordsDialog::AddReview);
    // A medicine needs a name and a review its vet; a field holding only spaces counts as empty.
    // AddMedicine() and AddReview() rely on these disabled buttons and do not test the two fields
    // themselves.
    const auto filled = [this] {
        addMedicine_->setEnabled(!name_->text().trimmed().isEmpty());
        addReview_->setEnabled(!reviewVet_->text().trimmed().isEmpty());
    };
    connect(name_, &QLineEdit::textChanged, this, filled);
    connect(reviewVet_, &QLineEdit::textChanged, this, filled);
    // Run once by hand, since textChanged is not emitted for fields that start out empty.
    filled();
    resize(760, 520);
    Fill();
}

void FarmRecordsDialog::Fill() {
    current_ = CurrentMedicines(store_.Medicines(farm_), today_);
    {
        // Fewer rows can drop the selected one, and the table would then report a changed
        // selection and have MedicineChosen() run in the middle of the refill. The block ends with
        // this scope.
        const QSignalBlocker blocked(medicines_);
        medicines_->setRowCount(int(current_.size()));
        for (int row = 0; row < int(current_.size()); ++row) {
            const Medicine& m = current_[size_t(row)];
            // An unset withdrawal period shows as a dash, while an entered 0 shows as 0.
            SetRow(*medicines_, row,
                   {m.name, locale_.toString(m.since, QLocale::ShortFormat), m.dose,
                    m.withdrawalDays ? locale_.toString(*m.withdrawalDays) : QStringLiteral("–"),
                    m.supplier, m.proof, m.vet, m.inUse ? QString() : tr("nicht mehr verwendet")});
        }
        medicines_->resizeColumnsToContents();
    }
    const std::vector<FarmReview> reviews = store_.Reviews(farm_);
    reviews_->setRowCount(int(reviews.size()));
    // Newest first: the one that counts for the next half year.
    for (int row = 0; row < int(reviews.size()); ++row) {
        // Walks the list from its back: with three reviews, row 0 shows reviews[2] and row 2 shows
        // reviews[0]. This gives newest first only as long as the store returns them oldest first.
        const FarmReview& r = reviews[reviews.size() - 1 - size_t(row)];
        SetRow(*reviews_, row, {locale_.toString(r.date, QLocale::ShortFormat), r.vet, r.remark});
    }
    reviews_->resizeColumnsToContents();
}

void FarmRecordsDialog::MedicineChosen() {
    const QModelIndexList chosen = medicines_->selectionModel()->selectedRows();
    const int row = chosen.isEmpty() ? -1 : chosen.first().row();
    // With nothing selected the form keeps its contents, so clearing the selection does not lose
    // what was typed.
    if (row < 0 || row >= int(current_.size())) {
        return;
    }
    const Medicine& m = current_[size_t(row)];
    // Setting the name also fires textChanged, which enables the button for entering the medicine.
    name_->setText(m.name);
    supplier_->setText(m.supplier);
    proof_->setText(m.proof);
    vet_->setText(m.vet);
    withdrawal_->setValue(m.withdrawalDays.value_or(-1));
    dose_->setText(m.dose);
    // The row's own start date and its "no longer used" mark are not taken over: the form is
    // prepared for a change that applies from today, and nothing is stored until AddMedicine()
    // runs.
    since_->setDate(today_);
    discontinued_->setChecked(false);
}

void FarmRecordsDialog::AddMedicine() {
    const QString dose = dose_->text().trimmed();
    // The dose may be left empty, but text that ParseDose() cannot read stops the entry before
    // anything reaches the store, and the form stays as typed.
    if (!dose.isEmpty() && !ParseDose(dose)) {
        problem_->setText(tr("Die Menge je Ferkel ist eine Zahl mit Einheit, etwa \"0,5 ml\"; "
                             "\"%1\" ist keine.")
                              .arg(dose));
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    // Takes the milliseconds off, so 14:03:27.845 is recorded as 14:03:27.000. The clock is read
    // once, so that the part taken off belongs to the same moment.
    const Provenance here = ProvenanceAt(now.addMSecs(-now.time().msec()));
    Medicine m;
    m.farm = farm_;
    m.name = name_->text().trimmed();
    m.since = since_->date();
    m.supplier = supplier_->text().trimmed();
    m.proof = proof_->text().trimmed();
    m.vet = vet_->text().trimmed();
    if (withdrawal_->value() >= 0) {
        m.withdrawalDays = withdrawal_->value();
    }
    m.dose = dose;
    m.inUse = !discontinued_->isChecked();
    m.user = here.user;
    m.computer = here.computer;
    m.written = here.pcTime;
    const ArchiveOutcome stored = store_.AddMedicine(m);
    // An empty text on success also removes the message of an earlier failed attempt.
    problem_->setText(stored.ok ? QString() : stored.message);
    // Reads the lists back after a failure too, so that the tables show what the store holds and
    // not what was typed.
    Fill();
}

void FarmRecordsDialog::AddReview() {
    const QDateTime now = QDateTime::currentDateTime();
    const Provenance here = ProvenanceAt(now.addMSecs(-now.time().msec()));
    // Filled by position, in the order of the struct's members. Vet and remark are both text, so
    // swapping them would still compile.
    const FarmReview review{farm_,
                            reviewDate_->date(),
                            reviewVet_->text().trimmed(),
                            remark_->text().trimmed(),
                            here.user,
                            here.computer,
                            here.pcTime};
    const ArchiveOutcome stored = store_.AddReview(review);
    problem_->setText(stored.ok ? QString() : stored.message);
    if (stored.ok) {
        // Only the remark is cleared, and only once stored: after a failure it is still there for
        // another try. Date and vet stay in either case.
        remark_->clear();
    }
    Fill();
}

}  // namespace kv4100
