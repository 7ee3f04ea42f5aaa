/*
 * Wires the main window to a scripted adapter and the caller's clock, then drives it with queued
 * frames and hand-fired ticks.
 */
#include "BenchWindow.h"

#include "WidgetInput.h"

namespace kv4100 {

BenchWindow::BenchWindow(const Clock& clock) : adapter_(new ScriptedAdapter) {
    TfrmMain::Services services;
    // Each call wraps the same raw pointer in a new owner, so this may run only once.
    services.createAdapter = [this] { return std::unique_ptr<TPCANBasic>(adapter_); };
    services.clock = &clock;
    services.locale = QLocale(QLocale::German, QLocale::Germany);
    services.arguments = {QStringLiteral("service")};
    services.openDocument = [](const QString&) { return true; };
    window_ = std::make_unique<TfrmMain>(std::move(services));
    window_->Timer1().stop();
    window_->Timer2().stop();
}

void BenchWindow::HearMainBoard() {
    // Queued before the tick, so that the tick finds it.
    adapter_->incoming.push_back(Frame(0x010, {0, 0, 0, 0, 0, 0, 0, 0}));
    FireTimer(window_->Timer1());
}

}  // namespace kv4100
