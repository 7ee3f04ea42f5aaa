/*
 * Handles the archive's file operations for the window: backup, export, import and opening another
 * archive for viewing. The first three follow one path: SayBusy turns down a second operation, a
 * dialog asks for the file, Run does the work in a worker thread, and a handler back in this
 * object's thread reports the outcome. One worker exists at a time, guarded by busy_.
 * Independently, an hourly timer checks whether a backup is due and shows or hides the backup
 * button.
 */
#include "app/ArchiveFileActions.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>

#include "app/ArchiveViewer.h"
#include "app/BackupReminder.h"
#include "app/SuggestedFileName.h"
#include "archive/ArchiveBackup.h"
#include "archive/SqliteArchive.h"
#include "sync/ArchiveExport.h"
#include "sync/ArchiveImport.h"

namespace kv4100 {
namespace {

constexpr int ReminderCheckMs = 60 * 60 * 1000;
const char RemindedSetting[] = "archive/backupReminded";

}  // namespace

ArchiveFileActions::ArchiveFileActions(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    // Created without a parent: whoever places it in a window passes ownership to that window, and
    // the destructor deletes it if that did not happen.
    backupButton_ = new QPushButton(tr("Jetzt &sichern …"));
    backupButton_->setObjectName(QStringLiteral("spArchivSichern"));
    backupButton_->setFlat(true);
    backupButton_->setVisible(false);
    connect(backupButton_, &QPushButton::clicked, this, &ArchiveFileActions::Backup);
    // A window left open over midnight says it the next day.
    reminderTimer_.setInterval(ReminderCheckMs);
    connect(&reminderTimer_, &QTimer::timeout, this, &ArchiveFileActions::RemindOfBackup);
    reminderTimer_.start();
}

ArchiveFileActions::~ArchiveFileActions() {
    // A backup under way ends in its temporary file, which it removes; an import keeps what it
    // took, whole read-outs only.
    if (worker_) {
        // Destroying a QThread that still runs aborts the program, so closing waits for the work
        // to end. The outcome is then no longer reported, because the queued call is dropped
        // together with this object.
        worker_->wait();
    }
    // Put in the status line, the button goes with the window.
    if (!backupButton_->parent()) {
        delete backupButton_;
    }
}

// Runs work in a new thread and done afterwards in this object's thread. The shared result is
// written by the worker and read after its finished signal, so it needs no lock. Callers check
// SayBusy first; otherwise the wait below would block them until the earlier work ends.
template <typename Result>
void ArchiveFileActions::Run(std::function<Result()> work,
                             std::function<void(const Result&)> done) {
    // The finished signal is emitted shortly before the thread has really ended. wait() covers
    // that gap, since the reset below destroys the old QThread.
    if (worker_) {
        worker_->wait();  // ended already: its end was reported
    }
    auto result = std::make_shared<Result>();
    worker_.reset(QThread::create([work = std::move(work), result] { *result = work(); }));
    worker_->setObjectName(QStringLiteral("kv4100-archive-file"));
    connect(worker_.get(), &QThread::finished, this, [this, result, done = std::move(done)] {
        // Cleared before done runs, so that done and the receivers of Finished already find the
        // object free.
        busy_ = false;
        done(*result);
        emit Finished();
    });
    busy_ = true;
    worker_->start();
}

bool ArchiveFileActions::SayBusy() {
    if (busy_) {
        emit Message(tr("Eine Archivdatei wird noch geschrieben oder übernommen; bitte warten."));
    }
    return busy_;
}

// The message and its details go out as signals before the dialog opens, which then shows them
// joined in one text.
void ArchiveFileActions::ShowFailure(const QString& message, const QStringList& details) {
    emit Message(message);
    for (const QString& line : details) {
        emit Detail(line);
    }
    services_.dialogs->ShowError(details.isEmpty() ? message
                                                   : message + u'\n' + details.join(u'\n'));
}

void ArchiveFileActions::Backup() {
    if (SayBusy()) {
        return;
    }
    // Read once, before the dialog: this moment names the file and is later noted as the time of
    // the backup, even if the writing takes long.
    const QDateTime now = services_.clock->LocalNow();
    QString suggested = SuggestedFileName(tr("Archivsicherung", "file name"), QString(),
                                          FileNameDay(now.date()), QStringLiteral("sqlite"));
    const std::optional<BackupNote> last =
        services_.settings ? LastBackup(*services_.settings, services_.archivePath) : std::nullopt;
    // Suggests the folder of the last backup under a new file name, provided the folder can still
    // be reached; it may have been on a drive that is now unplugged.
    if (last && QFileInfo(QFileInfo(last->file).absolutePath()).isDir()) {
        suggested = QDir(QFileInfo(last->file).absolutePath()).filePath(suggested);
    }
    const auto target =
        services_.dialogs->AskFile(Dialogs::FileDialog::SaveArchiveBackup, suggested);
    if (!target) {
        return;
    }
    // The worker gets copies of both paths and so does not touch this object's members while it
    // runs.
    const QString archive = services_.archivePath;
    const QString file = QFileInfo(*target).absoluteFilePath();
    emit Message(tr("Das Archiv wird gesichert nach %1 …").arg(QDir::toNativeSeparators(file)));
    Run<ArchiveFileOutcome>(
        [archive, file] { return BackupArchive(archive, file, SqliteArchive::DefaultBusyTimeout); },
        [this, file, now](const ArchiveFileOutcome& outcome) {
            // After a failure neither the note nor the button changes, so the reminder stays in
            // force.
            if (!outcome.ok) {
                ShowFailure(outcome.message, outcome.details);
                return;
            }
            // Without settings the backup is not remembered, and the next hourly check again finds
            // no earlier one.
            if (services_.settings) {
                NoteBackup(*services_.settings, services_.archivePath, {now, file});
            }
            // Hidden at once instead of at the next hourly check.
            backupButton_->setVisible(false);
            emit Message(outcome.message);
        });
}

void ArchiveFileActions::Export(const ExportRequest& request, const QString& suggestedName) {
    if (SayBusy()) {
        return;
    }
    const auto target =
        services_.dialogs->AskFile(Dialogs::FileDialog::SaveArchiveExport, suggestedName);
    if (!target) {
        return;
    }
    const QString archive = services_.archivePath;
    const QString file = QFileInfo(*target).absoluteFilePath();
    emit Message(tr("Die Archivdatei für den Betrieb wird geschrieben: %1 …")
                     .arg(QDir::toNativeSeparators(file)));
    Run<ArchiveFileOutcome>(
        [archive, file, request] {
            // Opened inside the worker, so that this archive object is created, used and closed in
            // a single thread. The import does the same.
            SqliteArchive source(archive);
            return ExportArchive(source, request, file);
        },
        [this](const ArchiveFileOutcome& outcome) {
            if (!outcome.ok) {
                ShowFailure(outcome.message, outcome.details);
                return;
            }
            emit Message(outcome.message);
        });
}

void ArchiveFileActions::Import() {
    if (SayBusy()) {
        return;
    }
    const auto file = services_.dialogs->AskFile(Dialogs::FileDialog::ImportArchive, QString());
    if (!file) {
        return;
    }
    const QString archive = services_.archivePath;
    const QString path = QFileInfo(*file).absoluteFilePath();
    emit Message(tr("%1 wird übernommen …").arg(QDir::toNativeSeparators(path)));
    Run<ImportOutcome>(
        [archive, path] {
            SqliteArchive here(archive);
            return ImportArchive(here, path);
        },
        [this](const ImportOutcome& outcome) {
            // Checked before the result: an import that stopped halfway may already have stored
            // read-outs or entries, and the views have to reload for those too.
            if (outcome.readOuts > 0 || outcome.entries > 0) {
                emit ArchiveChanged();
            }
            if (outcome.result != ImportOutcome::Result::Done) {
                ShowFailure(outcome.message, outcome.details);
                return;
            }
            emit Message(outcome.message);
        });
}

void ArchiveFileActions::Open() {
    if (const auto file = services_.dialogs->AskFile(Dialogs::FileDialog::OpenArchive, QString())) {
        OpenForLooking(*file);
    }
}

// There is no SayBusy here, so another archive can be viewed while a worker is still running. The
// window is shown even if opening failed; the message then carries the reason.
ArchiveViewer* ArchiveFileActions::OpenForLooking(const QString& path) {
    ArchiveViewer::Services viewer;
    viewer.path = QFileInfo(path).absoluteFilePath();
    viewer.dialogs = services_.dialogs;
    viewer.clock = services_.clock;
    viewer.locale = services_.locale;
    viewer.openDocument = services_.openDocument;
    auto* window = new ArchiveViewer(std::move(viewer), services_.window);
    // The parent would otherwise embed the viewer in the main window; with this flag it is a
    // window of its own and is still deleted with its parent.
    window->setWindowFlag(Qt::Window);
    emit Message(window->Failure().isEmpty()
                     ? tr("Archiv %1 in einem eigenen Fenster geöffnet, nur zum Ansehen.")
                           .arg(QDir::toNativeSeparators(path))
                     : window->Failure());
    window->show();
    return window;
}

void ArchiveFileActions::RemindOfBackup() {
    const QDateTime now = services_.clock->LocalNow();
    std::optional<QDateTime> last;
    if (services_.settings) {
        if (const auto note = LastBackup(*services_.settings, services_.archivePath)) {
            last = note->when;
        }
    }
    // Both callbacks are optional; an unset one counts as false.
    const std::optional<QString> reminder =
        BackupReminder(last, now, services_.holdsRecords && services_.holdsRecords(),
                       services_.serverSet && services_.serverSet(), services_.locale);
    // The button follows every check, whereas the message below appears once a day. If a reminder
    // is due from Monday 09:00, the check at 10:00 just keeps the button visible, and the first
    // check on Tuesday sends the message again.
    backupButton_->setVisible(reminder.has_value());
    if (!reminder) {
        return;
    }
    // Kept in the settings, the date also prevents a second message after a restart on the same
    // day; remindedOn_ lasts just as long as this object. A missing or unreadable value gives an
    // invalid date, which differs from today, so the message is sent.
    const QDate reminded =
        services_.settings
            ? QDate::fromString(services_.settings->value(RemindedSetting).toString(), Qt::ISODate)
            : remindedOn_;
    if (reminded == now.date()) {
        return;
    }
    remindedOn_ = now.date();
    if (services_.settings) {
        services_.settings->setValue(RemindedSetting, now.date().toString(Qt::ISODate));
    }
    emit Message(*reminder);
}

}  // namespace kv4100
