#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

namespace kv4100 {

// The practice's archive server as the window remembers it: one address, checked as it is
// typed. The password is never asked for: it belongs in ~/.pgpass or PGPASSWORD.
class ServerSettingsDialog : public QDialog {
    Q_OBJECT

  public:
    // `uri`: the address remembered so far; `fromEnvironment`: KV4100_ARCHIVE_SERVER sets it, and
    // the field only shows it.
    ServerSettingsDialog(const QString& uri, bool fromEnvironment, QWidget* parent = nullptr);

    // The address as typed, trimmed; empty: no server.
    QString Uri() const;

  private:
    void Check();

    QLineEdit* address_;
    QLabel* problem_;
    QPushButton* ok_ = nullptr;
};

}  // namespace kv4100
