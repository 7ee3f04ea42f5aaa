/*
 * Collects one event of a trained person and hands it back as a value. The constructor lays out
 * the fields by the kind of event and ties the OK button to the texts that must be filled. Event()
 * reads the widgets afterwards and leaves user, computer and time of writing for the caller to
 * set.
 */
#include "app/PersonEventDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/DateField.h"

namespace kv4100 {

PersonEventDialog::PersonEventDialog(PersonEventKind kind,
                                     const std::vector<PersonDeadlines>& persons, QDate today,
                                     const QLocale& locale, QWidget* parent)
    : QDialog(parent), kind_(kind) {
    setObjectName(QStringLiteral("dlgSachkundigePerson"));
    switch (kind) {
        case PersonEventKind::Certified:
            setWindowTitle(tr("Sachkundenachweis eintragen"));
            break;
        case PersonEventKind::Check:
            setWindowTitle(tr("Überprüfung der praktischen Fähigkeiten eintragen"));
            break;
        case PersonEventKind::Course:
            setWindowTitle(tr("Fortbildungsschulung eintragen"));
            break;
    }
    person_ = new QComboBox(this);
    person_->setEditable(true);
    // Enter in the field would otherwise add the typed name to the drop-down list.
    person_->setInsertPolicy(QComboBox::NoInsert);
    for (const PersonDeadlines& p : persons) {
        person_->addItem(p.name);
    }
    // The first item added to an empty box becomes the current one; clearing the text makes the
    // entry start without a person, and so with OK disabled.
    person_->setEditText(QString());
    person_->setAccessibleName(tr("Sachkundige Person"));
    date_ = new DateField(locale, this);
    date_->setDateRange(QDate(1990, 1, 1), today);
    date_->setDate(today);
    auto* form = new QFormLayout();
    form->addRow(tr("Sachkundige &Person:"), person_);
    if (kind == PersonEventKind::Certified) {
        certificate_ = new QLineEdit(this);
        certificate_->setAccessibleName(tr("Nr. des Sachkundenachweises"));
        form->addRow(tr("Nr. des &Sachkundenachweises:"), certificate_);
    }
    form->addRow(kind == PersonEventKind::Certified ? tr("&ausgestellt am:") : tr("&am:"), date_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // `certificate_` stays null for a check or a course, so there the name alone decides. Texts
    // count trimmed: a name of two blanks leaves OK disabled.
    const auto filled = [this, buttons] {
        buttons->button(QDialogButtonBox::Ok)
            ->setEnabled(!person_->currentText().trimmed().isEmpty() &&
                         (!certificate_ || !certificate_->text().trimmed().isEmpty()));
    };
    connect(person_, &QComboBox::editTextChanged, this, filled);
    if (certificate_) {
        connect(certificate_, &QLineEdit::textChanged, this, filled);
    }
    // No signal has reached the lambda yet, so this call sets the button's first state.
    filled();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

PersonEvent PersonEventDialog::Event() const {
    PersonEvent event;
    event.person = person_->currentText().trimmed();
    event.kind = kind_;
    event.date = date_->date();
    if (certificate_) {
        event.certificate = certificate_->text().trimmed();
    }
    return event;
}

}  // namespace kv4100
