// The window's side of the archive as a file of its own: the page's "Archivdatei" menu, the
// reminder of a backup that is due in the status line, and what the work says there and in the
// Log.

#include <QPushButton>
#include <QStatusBar>

#include "app/ArchiveFileActions.h"
#include "app/ArchivePage.h"
#include "app/ServicePage.h"
#include "app/fMain.h"
#include "sync/SyncWorker.h"
#include "ui_fMain.h"

namespace kv4100 {

void TfrmMain::CreateArchiveFiles() {
    ArchiveFileActions::Services files;
    files.archivePath = archive_->Location();
    files.dialogs = dialogs_;
    files.settings = settings_.get();
    files.clock = &clock_;
    files.locale = services_.locale;
    files.window = this;
    files.serverSet = [this] { return sync_ && !sync_->Server().isEmpty(); };
    files.holdsRecords = [this] { return !archive_->Machines().empty(); };
    files.openDocument = services_.openDocument;
    archiveFiles_ = std::make_unique<ArchiveFileActions>(std::move(files));
    ui_->stBar->addPermanentWidget(&archiveFiles_->BackupButton());
    connect(archiveFiles_.get(), &ArchiveFileActions::Message, this, &TfrmMain::ShowStatus);
    connect(archiveFiles_.get(), &ArchiveFileActions::Detail, this, &TfrmMain::DoLog);
    connect(archiveFiles_.get(), &ArchiveFileActions::ArchiveChanged, this,
            &TfrmMain::ArchiveChanged);
    ArchiveFileActions* actions = archiveFiles_.get();
    connect(archivePage_, &ArchivePage::BackupAsked, actions, &ArchiveFileActions::Backup);
    connect(archivePage_, &ArchivePage::ImportAsked, actions, &ArchiveFileActions::Import);
    connect(archivePage_, &ArchivePage::OpenAsked, actions, &ArchiveFileActions::Open);
    connect(archivePage_, &ArchivePage::ExportAsked, this, [this] {
        archiveFiles_->Export(archivePage_->ExportChoice(), archivePage_->ExportChoiceName());
    });
    // After the start's own lines, and in a second copy of the tool not at all.
    QTimer::singleShot(0, actions, &ArchiveFileActions::RemindOfBackup);
}

}  // namespace kv4100
