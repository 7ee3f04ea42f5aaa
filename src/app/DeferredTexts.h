#pragma once

#include <QString>
#include <vector>

class QLabel;
class QLineEdit;

namespace kv4100 {

// The texts that status frames give to edits and labels, kept until the end of the read pump.
// The boards repeat their values many times between two main ticks and the screen shows only
// the last one, so each field is laid out once a tick instead of once a frame.
class DeferredTexts {
  public:
    DeferredTexts() { pending_.reserve(16); }

    void Set(QLineEdit* edit, QString text) { Put(edit, nullptr, std::move(text)); }
    void Set(QLabel* label, QString text) { Put(nullptr, label, std::move(text)); }
    // Writes every waiting text whose field does not show it already.
    void Apply();

  private:
    struct Entry {
        QLineEdit* edit;
        QLabel* label;
        QString text;
    };
    void Put(QLineEdit* edit, QLabel* label, QString text);

    std::vector<Entry> pending_;
};

}  // namespace kv4100
