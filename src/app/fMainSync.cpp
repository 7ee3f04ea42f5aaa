// The window's side of the practice's archive server: a sync at start, after every merge and
// every few minutes in a thread of its own, its state in the status line, and the dialog that
// sets the server's address.

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>

#include "app/ArchivePage.h"
#include "app/ElidedLabel.h"
#include "app/ServerSettingsDialog.h"
#include "app/ServicePage.h"
#include "app/fMain.h"
#include "sync/ServerSync.h"
#include "sync/SyncWorker.h"
#include "ui_fMain.h"

namespace kv4100 {
namespace {

// While the server is reachable a sync every few minutes brings what other laptops added; while
// it is not, the same tries again.
constexpr int SyncIntervalMs = 5 * 60 * 1000;
constexpr int ServerStatusWidest = 260;

}  // namespace

void TfrmMain::CreateServerSync() {
    sync_ = std::make_unique<SyncWorker>(archive_->Location());
    // As wide as it needs up to a third of the laptop's window; a longer line is cut, whole in
    // its tooltip and on the Log page.
    serverStatus_ = new ElidedLabel(ServerStatusWidest);
    serverStatus_->setObjectName(QStringLiteral("lbArchivServer"));
    serverButton_ = new QPushButton(tr("Archiv-Ser&ver …"));
    serverButton_->setObjectName(QStringLiteral("spArchivServer"));
    serverButton_->setFlat(true);
    ui_->stBar->addPermanentWidget(serverStatus_);
    ui_->stBar->addPermanentWidget(serverButton_);
    connect(serverButton_, &QPushButton::clicked, this, &TfrmMain::spArchivServerClick);
    connect(sync_.get(), &SyncWorker::Finished, this, &TfrmMain::ServerSyncFinished);
    connect(sync_.get(), &SyncWorker::Waiting, this, [this](const QString& status) {
        serverStatus_->setText(status);
        DoLog(status);
    });
    connect(&syncTimer_, &QTimer::timeout, this, [this] { sync_->Request(); });
    syncTimer_.setInterval(SyncIntervalMs);
    ApplyServer(ConfiguredServerUri(settings_.get()));
}

void TfrmMain::ApplyServer(const QString& uri) {
    sync_->SetServer(uri);
    if (archivePage_) {
        archivePage_->SetServer(uri);
    }
    if (uri.isEmpty()) {
        syncTimer_.stop();
        serverStatus_->clear();
        return;
    }
    serverStatus_->setText(tr("Archiv-Server: Abgleich …"));
    syncTimer_.start();
    // A second copy of the tool ends before this fires.
    QTimer::singleShot(0, this, [this] { sync_->Request(); });
}

void TfrmMain::RequestServerSync() {
    if (sync_) {
        sync_->Request();
    }
}

void TfrmMain::ServerSyncFinished(const QString& status, const QStringList& refused) {
    serverStatus_->setText(status);
    for (const QString& line : refused) {
        DoLog(line);
    }
    DoLog(status);
    // What other laptops brought shows on the archive and service pages.
    if (archivePage_) {
        archivePage_->Refresh();
    }
    if (servicePage_) {
        servicePage_->Refresh();
    }
}

void TfrmMain::spArchivServerClick() {
    const bool fromEnvironment = !qEnvironmentVariableIsEmpty(ArchiveServerVariable);
    ServerSettingsDialog dialog(sync_->Server(), fromEnvironment, this);
    if (dialog.exec() != QDialog::Accepted || fromEnvironment) {
        return;
    }
    if (settings_) {
        settings_->setValue(QLatin1String(ArchiveServerSetting), dialog.Uri());
    }
    ApplyServer(dialog.Uri());
}

SyncWorker* TfrmMain::ServerSync() {
    return sync_.get();
}

}  // namespace kv4100
