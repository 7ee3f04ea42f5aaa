#pragma once

#include <QStringList>
#include <vector>

class QListWidget;

namespace kv4100 {

// A record list on screen: one line per record of a finished download, in its order, each item
// with its record's slot in the device's ring as user data.
class ListWidgetView final {
  public:
    void SetList(QListWidget* list) { list_ = list; }
    void Clear();
    void Fill(const QStringList& lines, const std::vector<int>& listedSlots);
    // The line of the record from `slot` gets a new text.
    void ReplaceLine(int slot, const QString& text);

  private:
    QListWidget* list_ = nullptr;
};

}  // namespace kv4100
