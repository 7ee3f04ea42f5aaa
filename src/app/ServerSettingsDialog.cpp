/*
 * Edits one server address and lets OK through only while it is empty or can be parsed. Each
 * change of the text runs Check(), which shows the parser's reason, switches the button and makes
 * room for the message. The caller reads the result from Uri().
 */
#include "app/ServerSettingsDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "server/ServerAddress.h"

namespace kv4100 {

// The field and the labels are created without a parent; adding them to the dialog's layout makes
// the dialog their owner.
ServerSettingsDialog::ServerSettingsDialog(const QString& uri, bool fromEnvironment,
                                           QWidget* parent)
    : QDialog(parent), address_(new QLineEdit(uri)), problem_(new QLabel) {
    setWindowTitle(tr("Archiv-Server"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("&Adresse des Archiv-Servers der Praxis:"));
    label->setBuddy(address_);
    address_->setPlaceholderText(QStringLiteral("postgresql://anna@archiv.praxis:5432/kv4100"));
    address_->setReadOnly(fromEnvironment);
    address_->setMinimumWidth(420);
    auto* hint = new QLabel(
        fromEnvironment
            ? tr("Die Umgebungsvariable KV4100_ARCHIVE_SERVER legt die Adresse fest.")
            : tr("Leer lassen, wenn dieser Rechner nur sein eigenes Archiv führt. Das Kennwort "
                 "steht in ~/.pgpass (Windows: %APPDATA%\\postgresql\\pgpass.conf) oder in "
                 "PGPASSWORD, nie hier."));
    hint->setObjectName(QStringLiteral("lbServerHinweis"));
    hint->setWordWrap(true);
    problem_->setObjectName(QStringLiteral("lbServerProblem"));
    problem_->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Needed before the first Check(), which uses `ok_` without testing it.
    ok_ = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(label);
    layout->addWidget(address_);
    layout->addWidget(hint);
    layout->addWidget(problem_);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(address_, &QLineEdit::textChanged, this, &ServerSettingsDialog::Check);
    // The address passed in was set before the signal was connected, so it is checked here.
    Check();
}

QString ServerSettingsDialog::Uri() const {
    return address_->text().trimmed();
}

void ServerSettingsDialog::Check() {
    QString error;
    // An empty address skips the parser; `error` then stays empty and wipes an earlier reason.
    const bool ok = Uri().isEmpty() || ParseServerAddress(Uri(), &error).has_value();
    problem_->setText(error);
    problem_->setVisible(!ok);
    ok_->setEnabled(ok);
    // The wrapped lines of a reason need room the dialog's layout does not ask for by itself: a
    // shown dialog grows to hold them, below the hint.
    if (isVisible()) {
        // Makes the layout take in the new text and visibility before the height is asked for. The
        // dialog just grows: at a height of 200 with 240 needed it becomes 240, and it stays there
        // when the reason goes away.
        layout()->activate();
        const int needed = heightForWidth(width());
        if (needed > height()) {
            resize(width(), needed);
        }
    }
}

}  // namespace kv4100
