#pragma once

#include <QWidget>
#include <functional>

#include "core/Clock.h"
#include "diagnostics/TrendRing.h"

class QChart;
class QChartView;
class QComboBox;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QPushButton;
class QScatterSeries;
class QValueAxis;

namespace kv4100 {

class Dialogs;

// The "Verlauf" page: the live values of the last 1, 10 or 60 minutes from the trend ring. It
// redraws at most once a second and only while it is shown and not paused, so the frame path
// never waits for a chart.
class TrendView : public QWidget {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds RedrawInterval{1000};

    // `suggestedName` gives the name the save dialog offers for the picture.
    TrendView(const TrendRing& ring, Dialogs& dialogs, std::function<QString()> suggestedName,
              QWidget* parent = nullptr);

    // Called once per main tick; redraws when a second has passed since the last redraw.
    void Tick(MonoTime now);
    // Draws the ring now (a shown page, a changed span, the end of a pause).
    void Redraw();
    void SetSpanMinutes(int minutes);
    int SpanMinutes() const { return spanMinutes_; }
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }
    void SaveAsPng();
    // Points drawn of each series at the last redraw (heater first), and the pulse marks.
    QList<int> DrawnCounts() const;
    QString HoverText() const;
    QChartView& ChartView() { return *chartView_; }

  signals:
    void FileSaved(const QString& path);

  private:
    void ShowHover(const QString& name, const QString& unit, int decimals, const QPointF& point,
                   bool state);

    const TrendRing& ring_;
    Dialogs& dialogs_;
    std::function<QString()> suggestedName_;
    QChart* chart_;
    QChartView* chartView_;
    QComboBox* span_;
    QPushButton* pause_;
    QPushButton* savePng_;
    QLabel* hover_;
    QDateTimeAxis* timeAxis_;
    QValueAxis* celsiusAxis_;
    QValueAxis* milliVoltAxis_;
    QValueAxis* milliAmpAxis_;
    QLineSeries* heater_;
    QLineSeries* setPoint_;
    QLineSeries* sensor_;
    QLineSeries* reference_;
    QLineSeries* current_;
    QScatterSeries* pulses_;
    int spanMinutes_ = 10;
    bool paused_ = false;
    MonoTime lastRedraw_{};
};

}  // namespace kv4100
