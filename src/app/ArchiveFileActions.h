#pragma once

#include <QDate>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/Dialogs.h"
#include "archive/ExportSelection.h"
#include "core/Clock.h"

class QPushButton;
class QSettings;
class QWidget;

namespace kv4100 {

class ArchiveViewer;

// The window's work on the archive as a file of its own, for a farmer without a server: a
// checked backup (remembered, and asked for in the status line once a day when one is due), the
// export of some machines for their farm, another archive file taken in (a colleague's laptop,
// an export, the restore of a backup) and one opened for looking. Backups, exports and imports
// run in a thread of their own with a connection of their own, so that the window goes on while
// a large archive is copied; one at a time.
class ArchiveFileActions final : public QObject {
    Q_OBJECT

  public:
    struct Services {
        QString archivePath;
        Dialogs* dialogs = nullptr;
        QSettings* settings = nullptr;  // nothing: the last backup is not remembered
        const Clock* clock = nullptr;
        QLocale locale;
        QWidget* window = nullptr;  // the windows opened for looking stand beside it
        std::function<bool()> serverSet;
        std::function<bool()> holdsRecords;
        std::function<bool(const QString& path)> openDocument;
    };

    explicit ArchiveFileActions(Services services, QObject* parent = nullptr);
    ~ArchiveFileActions() override;

    void Backup();
    void Export(const ExportRequest& request, const QString& suggestedName);
    void Import();
    // Asks for an archive file and opens it for looking.
    void Open();
    ArchiveViewer* OpenForLooking(const QString& path);
    bool Busy() const { return busy_; }

    // When a backup is due: the line in the status line, once a day, and the button beside it
    // (hidden otherwise).
    void RemindOfBackup();
    QPushButton& BackupButton() { return *backupButton_; }

  signals:
    // A line for the status line and the Log page.
    void Message(const QString& text);
    // A line for the Log page alone: what a refused file or a failed check found.
    void Detail(const QString& text);
    // An import brought something.
    void ArchiveChanged();
    // A backup, export or import has ended.
    void Finished();

  private:
    template <typename Result>
    void Run(std::function<Result()> work, std::function<void(const Result&)> done);
    bool SayBusy();
    void ShowFailure(const QString& message, const QStringList& details);

    Services services_;
    std::unique_ptr<QThread> worker_;
    bool busy_ = false;
    QPushButton* backupButton_;
    QTimer reminderTimer_;
    QDate remindedOn_;  // without settings
};

}  // namespace kv4100
