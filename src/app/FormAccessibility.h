#pragma once

namespace Ui {
class TfrmMain;
}

namespace kv4100 {

// For the keyboard and screen readers: every control of the form takes the label a user sees
// beside it as its accessible name (a lamp its label's caption, followed by its state; a list,
// the grid and the log their page's title), a unit beside a field becomes the field's
// description, and the read-only fields and the log leave the Tab order (a click still selects
// their text for copying). Call once after setupUi.
void MakeFormAccessible(Ui::TfrmMain& ui);

}  // namespace kv4100
