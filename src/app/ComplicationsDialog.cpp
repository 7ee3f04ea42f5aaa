/*
 * Builds the form for a day's complications and keeps its tick box and its counts consistent.
 * Ticking the box zeroes the counts, and a count above zero clears the box; both changes also
 * decide whether OK is enabled. The caller runs the dialog and, once it is accepted, reads the
 * result through Entry() and Note(), which take it straight from the widgets.
 */
#include "app/ComplicationsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kv4100 {

ComplicationsDialog::ComplicationsDialog(const QString& title, const DayComplications& entry,
                                         const QString& note,
                                         const std::vector<TrainedPerson>& persons, QWidget* parent)
    : QDialog(parent), entry_(entry), persons_(persons) {
    setWindowTitle(tr("Komplikationen des Tages"));
    setObjectName(QStringLiteral("dlgKomplikationen"));
    auto* heading = new QLabel(title, this);
    heading->setWordWrap(true);

    none_ = new QCheckBox(tr("&keine Komplikationen"), this);
    none_->setObjectName(QStringLiteral("cbKeineKomplikationen"));
    auto* form = new QFormLayout();
    form->addRow(none_);
    for (const ComplicationKind kind : ComplicationKinds) {
        auto* count = new QSpinBox(this);
        count->setRange(0, 9999);
        count->setValue(entry.Count(kind));
        count->setObjectName(QStringLiteral("edKomplikation_") + ComplicationKey(kind));
        count->setAccessibleName(ComplicationName(kind));
        // The kind's numeric value is the index here and in Entry(), so the values in
        // ComplicationKinds must run from 0 without gaps to fit the array.
        counts_[size_t(kind)] = count;
        form->addRow(ComplicationName(kind) + u':', count);
        // Connected after setValue(), so filling in the stored counts doesn't trigger
        // CountChanged().
        connect(count, &QSpinBox::valueChanged, this, &ComplicationsDialog::CountChanged);
    }
    person_ = new QComboBox(this);
    person_->setObjectName(QStringLiteral("cbSachkundigePerson"));
    person_->setEditable(true);
    // Typed names never become rows, so a row's index stays the index into persons_ that
    // PersonChosen() relies on.
    person_->setInsertPolicy(QComboBox::NoInsert);
    for (const TrainedPerson& p : persons_) {
        person_->addItem(p.name);
    }
    // Must follow the addItem() calls: the first row added to an empty combo box becomes the
    // current one and would put its name in the field.
    person_->setEditText(entry.person);
    person_->setAccessibleName(tr("Sachkundige Person"));
    certificate_ = new QLineEdit(entry.certificate, this);
    certificate_->setObjectName(QStringLiteral("edSachkundenachweis"));
    certificate_->setAccessibleName(tr("Nr. des Sachkundenachweises"));
    note_ = new QLineEdit(note, this);
    note_->setObjectName(QStringLiteral("edTagBemerkung"));
    note_->setAccessibleName(tr("Bemerkungen"));
    form->addRow(tr("Sachkundige &Person:"), person_);
    form->addRow(tr("Nr. des &Sachkundenachweises:"), certificate_);
    form->addRow(tr("&Bemerkungen:"), note_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // A day entered before as without complications opens so; a new one opens empty and says
    // nothing until the person chooses.
    none_->setChecked(entry.written.isValid() && entry.None());
    connect(none_, &QCheckBox::toggled, this, &ComplicationsDialog::NoneToggled);
    // activated comes only from a user's choice, so a certificate already stored isn't overwritten
    // while the dialog is being set up.
    connect(person_, &QComboBox::activated, this, &ComplicationsDialog::PersonChosen);
    // Nothing is stored until the day says either "keine" or a count.
    const auto decided = [this, buttons] {
        bool any = none_->isChecked();
        for (const QSpinBox* count : counts_) {
            any = any || count->value() > 0;
        }
        buttons->button(QDialogButtonBox::Ok)->setEnabled(any);
    };
    connect(none_, &QCheckBox::toggled, this, decided);
    for (QSpinBox* count : counts_) {
        connect(count, &QSpinBox::valueChanged, this, decided);
    }
    // Sets the button's first state, since no signal has run the check yet.
    decided();
}

void ComplicationsDialog::NoneToggled(bool none) {
    if (!none) {
        return;
    }
    for (QSpinBox* count : counts_) {
        // Without the blocker, zeroing would undo the tick: with counts 2 and 3, setting the first
        // to 0 would call CountChanged(), which still finds the 3 and clears the box.
        const QSignalBlocker blocked(count);
        count->setValue(0);
    }
}

// Clearing the box calls NoneToggled(false), which returns at once, so the count just entered
// survives. Counts going back to zero don't tick the box again; OK is then disabled until the user
// decides.
void ComplicationsDialog::CountChanged() {
    for (const QSpinBox* count : counts_) {
        if (count->value() > 0) {
            none_->setChecked(false);
            return;
        }
    }
}

void ComplicationsDialog::PersonChosen(int index) {
    if (index >= 0 && index < int(persons_.size())) {
        certificate_->setText(persons_[size_t(index)].certificate);
    }
}

DayComplications ComplicationsDialog::Entry() const {
    // Starting from the original entry carries over whatever the dialog doesn't edit.
    DayComplications entry = entry_;
    for (const ComplicationKind kind : ComplicationKinds) {
        entry.SetCount(kind, counts_[size_t(kind)]->value());
    }
    entry.person = person_->currentText().trimmed();
    entry.certificate = certificate_->text().trimmed();
    return entry;
}

QString ComplicationsDialog::Note() const {
    return note_->text().trimmed();
}

}  // namespace kv4100
