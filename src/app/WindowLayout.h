#pragma once

class QMainWindow;

namespace Ui {
class TfrmMain;
}

namespace kv4100 {

// Builds the main window from its form: pictures, the form itself, then everything a form file
// cannot express (see CompleteForm and MakeFormAccessible) and the window's start position.
void BuildMainForm(QMainWindow& window, Ui::TfrmMain& ui);

// Registers the form's pictures. The application library is static, so its resources are not
// registered on their own; needed once before the first setupUi.
void LoadFormResources();

// The parts of the layout a form file cannot hold: the grid's column widths and fixed columns,
// the hidden Log tab and the anchors of InstallAnchors. Call once right after setupUi.
void CompleteForm(Ui::TfrmMain& ui);

// Keeps grpAufz stretched between the panel's edges (6 px each side) and spSetZeit at the right
// edge of the top bar while the window is resized.
void InstallAnchors(Ui::TfrmMain& ui);

// Makes both record headers just tall enough for their detail box plus 12 px: 156 for the daily
// log; 219 for the castration log, or 330 when service mode has made the box taller.
void ApplyHeaderHeights(Ui::TfrmMain& ui);

// Shows or hides the Parameter tab, the Log tab and the castration gas-sensor box. Switching it
// on also gives the castration detail box the gas-sensor box's height, so both stand side by
// side; switching it off only hides (the mode is chosen once at start).
void ApplyServiceMode(Ui::TfrmMain& ui, bool on);

// The window's fixed sizes were laid out for the Windows default font; the wider default fonts of
// Linux desktops would cut the edits' texts, so a point smaller is used there. Call once before
// the window is built.
void ApplyWindowFont();

}  // namespace kv4100
