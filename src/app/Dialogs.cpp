/*
 * Implements the questions and messages of the Dialogs interface with modal Qt windows. Each
 * method builds its dialog on parent_, waits for the user and returns the answer; those returning
 * an optional give nothing when the user cancels. File questions share one path: SettingsOf()
 * supplies title, suffix, filter and direction, and AskFile() sets up the dialog from them.
 */
#include "app/Dialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "app/ComplicationsDialog.h"
#include "app/FarmRecordsDialog.h"
#include "app/PersonEventDialog.h"

namespace kv4100 {
namespace {

// The pointers refer to string literals, so a copy of this struct stays valid for the whole run.
struct FileDialogSettings {
    const char* title;  // German; shown in the window's language
    const char* suffix;
    const char* filter;
    QFileDialog::AcceptMode mode;
};

FileDialogSettings SettingsOf(Dialogs::FileDialog which) {
    // There is no default case, so a compiler can warn when a new enumerator has no settings here.
    switch (which) {
        case Dialogs::FileDialog::SaveCSV:
            return {QT_TRANSLATE_NOOP("Dialogs", "Aufzeichnung sichern als"), "csv",
                    "*.csv (*.csv)", QFileDialog::AcceptSave};
        case Dialogs::FileDialog::SaveParam:
            return {QT_TRANSLATE_NOOP("Dialogs", "Parameter sichern als"), "kv4100",
                    "*.KV4100 (*.kv4100)", QFileDialog::AcceptSave};
        case Dialogs::FileDialog::SavePdf:
            return {QT_TRANSLATE_NOOP("Dialogs", "Nachweis sichern als"), "pdf", "*.pdf (*.pdf)",
                    QFileDialog::AcceptSave};
        case Dialogs::FileDialog::SaveServiceReport:
            return {QT_TRANSLATE_NOOP("Dialogs", "Servicebericht sichern als"), "pdf",
                    "*.pdf (*.pdf)", QFileDialog::AcceptSave};
        case Dialogs::FileDialog::SaveTrace:
            return {QT_TRANSLATE_NOOP("Dialogs", "CAN-Verkehr aufzeichnen in"), "log",
                    "*.log (*.log)", QFileDialog::AcceptSave};
        case Dialogs::FileDialog::SavePng:
            return {QT_TRANSLATE_NOOP("Dialogs", "Verlauf als Bild speichern"), "png",
                    "*.png (*.png)", QFileDialog::AcceptSave};
        case Dialogs::FileDialog::SaveArchiveBackup:
            return {QT_TRANSLATE_NOOP("Dialogs", "Archiv sichern als"), "sqlite",
                    "*.sqlite (*.sqlite)", QFileDialog::AcceptSave};
        case Dialogs::FileDialog::SaveArchiveExport:
            return {QT_TRANSLATE_NOOP("Dialogs", "Archivdatei für den Betrieb speichern als"),
                    "sqlite", "*.sqlite (*.sqlite)", QFileDialog::AcceptSave};
        case Dialogs::FileDialog::OpenArchive:
            return {QT_TRANSLATE_NOOP("Dialogs", "Archiv zum Ansehen öffnen"), "sqlite",
                    "*.sqlite (*.sqlite)", QFileDialog::AcceptOpen};
        case Dialogs::FileDialog::ImportArchive:
            return {QT_TRANSLATE_NOOP("Dialogs", "Archiv übernehmen aus"), "sqlite",
                    "*.sqlite (*.sqlite)", QFileDialog::AcceptOpen};
        case Dialogs::FileDialog::SaveDrugLog:
            // Two filters joined by ";;", which AskFile() splits. CSV comes first and matches the
            // suffix, so it applies until the user picks the other.
            return {QT_TRANSLATE_NOOP("Dialogs", "Arzneimittelnachweis sichern als"), "csv",
                    "*.csv (*.csv);;*.pdf (*.pdf)", QFileDialog::AcceptSave};
        case Dialogs::FileDialog::OpenParam:
            // Leaves the switch for the return below, which also gives the function a result on
            // every path.
            break;
    }
    return {QT_TRANSLATE_NOOP("Dialogs", "Parameter-Datei öffnen"), "kv4100", "*.KV4100 (*.kv4100)",
            QFileDialog::AcceptOpen};
}

}  // namespace

std::optional<QString> QtDialogs::AskFile(FileDialog which, const QString& suggestedName) {
    const FileDialogSettings s = SettingsOf(which);
    // The context must be the same "Dialogs" that marks the titles above, or the translation isn't
    // found and the German title appears.
    QFileDialog dialog(parent_, QCoreApplication::translate("Dialogs", s.title));
    dialog.setAcceptMode(s.mode);
    // Added to a typed name that has no suffix: "Mai" becomes "Mai.csv" for SaveCSV.
    dialog.setDefaultSuffix(QString::fromLatin1(s.suffix));
    dialog.setNameFilters(QString::fromLatin1(s.filter).split(QStringLiteral(";;")));
    // A file of the filter chosen takes its suffix: "*.pdf (*.pdf)" gives "pdf".
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) {
                         // The text up to the first blank is "*.csv" for "*.csv (*.csv)", and the
                         // part after its first dot is "csv". Without this, a name typed after
                         // switching from CSV to PDF would still end in ".csv".
                         dialog.setDefaultSuffix(filter.section(u' ', 0, 0).section(u'.', 1));
                     });
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setSizeGripEnabled(true);
    // Save dialogs ask before replacing a file; the open dialog takes existing files only.
    dialog.setFileMode(s.mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                         : QFileDialog::AnyFile);
    if (!suggestedName.isEmpty()) {
        dialog.selectFile(suggestedName);
    }
    // Cancelling and an empty selection are the same to the caller: no file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtDialogs::AskText(const QString& caption, const QString& prompt,
                                          const QString& initial) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent_, caption, prompt, QLineEdit::Normal, initial, &ok);
    // `ok` tells a cancelled dialog from an accepted empty text; the latter is returned as an
    // empty string, so callers must handle it.
    if (!ok) {
        return std::nullopt;
    }
    return text;
}

void QtDialogs::ShowError(const QString& text) {
    QMessageBox::critical(parent_, QStringLiteral("Kestrivon4100"), text);
}

void QtDialogs::ShowInformation(const QString& text) {
    QMessageBox::information(parent_, QStringLiteral("Kestrivon4100"), text);
}

bool QtDialogs::AskYesNo(const QString& caption, const QString& question) {
    // No is the default button, so a hasty Enter doesn't agree to anything, and any result other
    // than Yes counts as no.
    return QMessageBox::question(parent_, caption, question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

std::optional<Dialogs::DayEntry> QtDialogs::AskComplications(
    const QString& title, const DayEntry& initial, const std::vector<TrainedPerson>& persons) {
    ComplicationsDialog dialog(title, initial.complications, initial.note, persons, parent_);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // The entry and note are read from the widgets, so this has to happen while the local dialog
    // still exists.
    return DayEntry{dialog.Entry(), dialog.Note()};
}

std::optional<PersonEvent> QtDialogs::AskPersonEvent(PersonEventKind kind,
                                                     const std::vector<PersonDeadlines>& persons,
                                                     QDate today) {
    // QLocale() is the application's default locale, not one handed in by the caller.
    PersonEventDialog dialog(kind, persons, today, QLocale(), parent_);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Event();
}

void QtDialogs::EditFarmRecords(ArchiveStore& store, const QString& farm, QDate today) {
    // The dialog works on the caller's store by reference, which must outlive the exec() call. How
    // it was closed isn't reported back.
    FarmRecordsDialog dialog(store, farm, today, QLocale(), parent_);
    dialog.exec();
}

}  // namespace kv4100
