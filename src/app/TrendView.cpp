/*
 * Plots the samples of a ring it only reads as five lines and a row of pulse marks over a shared
 * time axis. Tick, a new span and the end of a pause all lead to Redraw, which picks the samples
 * in the span, thins them, fits the value axes and then replaces the points of each series.
 * Hovering a series writes its value to a label, and the chart can be saved as a picture through
 * the dialogs object.
 */
#include "app/TrendView.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QValueAxis>
#include <cmath>

#include "app/Dialogs.h"

namespace kv4100 {
namespace {

// More points than the chart is wide in pixels only cost drawing time.
constexpr int MaxPointsPerSeries = 1800;
// In minutes. The constructor selects index 1, which has to agree with the initial spanMinutes_ of
// 10.
constexpr int SpanChoices[] = {1, 10, 60};

QLineSeries* AddLine(QChart& chart, const QString& name, QColor colour, QAbstractAxis& x,
                     QAbstractAxis& y) {
    auto* series = new QLineSeries(&chart);
    series->setName(name);
    series->setColor(colour);
    // The series must belong to the chart before axes can be attached to it; the axes passed in
    // were added to the chart earlier.
    chart.addSeries(series);
    series->attachAxis(&x);
    series->attachAxis(&y);
    return series;
}

QValueAxis* AddValueAxis(QChart& chart, const QString& title, Qt::Alignment side) {
    auto* axis = new QValueAxis(&chart);
    axis->setTitleText(title);
    axis->setLabelFormat(QStringLiteral("%.0f"));
    chart.addAxis(axis, side);
    return axis;
}

// Fits one axis to all lists drawn against it, so that lines sharing a unit also share a scale.
void FitAxis(QValueAxis& axis, std::initializer_list<const QList<QPointF>*> lists) {
    double low = INFINITY;
    double high = -INFINITY;
    for (const QList<QPointF>* points : lists) {
        for (const QPointF& p : *points) {
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
    }
    // Without a single point low stays at infinity and high at minus infinity; the range then
    // starts from 0 to 1.
    if (!(low <= high)) {
        low = 0;
        high = 1;
    }
    // Five percent of room on both sides, but at least 1, so a flat line still gets a range: 200
    // to 240 becomes 198 to 242, a constant 50 becomes 49 to 51. applyNiceNumbers may then change
    // these limits.
    const double margin = std::max((high - low) * 0.05, 1.0);
    axis.setRange(std::floor(low - margin), std::ceil(high + margin));
    axis.applyNiceNumbers();
}

}  // namespace

TrendView::TrendView(const TrendRing& ring, Dialogs& dialogs,
                     std::function<QString()> suggestedName, QWidget* parent)
    : QWidget(parent), ring_(ring), dialogs_(dialogs), suggestedName_(std::move(suggestedName)) {
    chart_ = new QChart();
    chart_->legend()->setAlignment(Qt::AlignBottom);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    timeAxis_ = new QDateTimeAxis(chart_);
    timeAxis_->setFormat(QStringLiteral("HH:mm:ss"));
    timeAxis_->setTitleText(tr("Uhrzeit"));
    chart_->addAxis(timeAxis_, Qt::AlignBottom);
    celsiusAxis_ = AddValueAxis(*chart_, QStringLiteral("°C"), Qt::AlignLeft);
    milliVoltAxis_ = AddValueAxis(*chart_, QStringLiteral("mV"), Qt::AlignRight);
    milliAmpAxis_ = AddValueAxis(*chart_, QStringLiteral("mA"), Qt::AlignRight);
    // Replaces the whole-number format that AddValueAxis sets.
    milliAmpAxis_->setLabelFormat(QStringLiteral("%.1f"));
    heater_ =
        AddLine(*chart_, tr("Heizung °C"), QColor(0xD0, 0x30, 0x20), *timeAxis_, *celsiusAxis_);
    setPoint_ =
        AddLine(*chart_, tr("Sollwert °C"), QColor(0xD0, 0x30, 0x20), *timeAxis_, *celsiusAxis_);
    sensor_ =
        AddLine(*chart_, tr("Gassensor mV"), QColor(0x20, 0x60, 0xC0), *timeAxis_, *milliVoltAxis_);
    reference_ =
        AddLine(*chart_, tr("Referenz mV"), QColor(0x70, 0x70, 0x70), *timeAxis_, *milliVoltAxis_);
    current_ =
        AddLine(*chart_, tr("Strom mA"), QColor(0x20, 0x90, 0x40), *timeAxis_, *milliAmpAxis_);
    // The set point has the heater's colour, so the dashes tell them apart. The pen is copied
    // after AddLine has coloured it and keeps that colour.
    QPen dashed = setPoint_->pen();
    dashed.setStyle(Qt::DashLine);
    setPoint_->setPen(dashed);
    pulses_ = new QScatterSeries(chart_);
    pulses_->setName(tr("Kastrationsimpuls"));
    pulses_->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    pulses_->setMarkerSize(7);
    pulses_->setColor(Qt::black);
    chart_->addSeries(pulses_);
    pulses_->attachAxis(timeAxis_);
    // Pulses have no measured value; the temperature axis only gives Redraw a lower edge to place
    // them on.
    pulses_->attachAxis(celsiusAxis_);

    chartView_ = new QChartView(chart_, this);
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setAccessibleName(tr("Verlauf"));
    chartView_->setFocusPolicy(Qt::NoFocus);  // a picture: nothing to do for the keyboard
    span_ = new QComboBox(this);
    for (int minutes : SpanChoices) {
        span_->addItem(QStringLiteral("%1 min").arg(minutes), minutes);
    }
    // Selected before the signal is connected, so construction does not run SetSpanMinutes.
    span_->setCurrentIndex(1);
    span_->setToolTip(tr("Gezeigter Zeitraum"));
    span_->setAccessibleName(span_->toolTip());
    pause_ = new QPushButton(tr("&Anhalten"), this);
    pause_->setCheckable(true);
    pause_->setToolTip(tr("Die Anzeige anhalten; die Werte werden weiter gesammelt"));
    savePng_ = new QPushButton(tr("Als &PNG speichern"), this);
    savePng_->setToolTip(tr("Das Diagramm als Bild für einen Bericht speichern"));
    hover_ = new QLabel(this);
    hover_->setMinimumWidth(260);

    auto* bar = new QHBoxLayout();
    bar->addWidget(span_);
    bar->addWidget(pause_);
    bar->addWidget(savePng_);
    bar->addWidget(hover_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(bar);
    layout->addWidget(chartView_, 1);

    connect(span_, &QComboBox::currentIndexChanged, this,
            [this](int i) { SetSpanMinutes(span_->itemData(i).toInt()); });
    connect(pause_, &QPushButton::toggled, this, &TrendView::SetPaused);
    connect(savePng_, &QPushButton::clicked, this, &TrendView::SaveAsPng);
    const struct {
        QXYSeries* series;
        const char* unit;
        int decimals;
    } hovers[] = {{heater_, "°C", 1},
                  {setPoint_, "°C", 1},
                  {sensor_, "mV", 0},
                  {reference_, "mV", 0},
                  {current_, "mA", 1}};
    for (const auto& h : hovers) {
        // Copied into locals because the lambda outlives the loop and its table.
        QXYSeries* series = h.series;
        const QString unit = QString::fromUtf8(h.unit);
        const int decimals = h.decimals;
        connect(series, &QXYSeries::hovered, this,
                [this, series, unit, decimals](const QPointF& point, bool state) {
                    // The series name carries its unit for the legend; the first word alone,
                    // "Heizung" of "Heizung °C", avoids showing the unit twice.
                    ShowHover(series->name().section(u' ', 0, 0), unit, decimals, point, state);
                });
    }
    connect(pulses_, &QXYSeries::hovered, this, [this](const QPointF& point, bool state) {
        // The -1 selects the text without a value, since a mark's height is only its place on the
        // chart.
        ShowHover(tr("Kastrationsimpuls"), {}, -1, point, state);
    });
}

void TrendView::ShowHover(const QString& name, const QString& unit, int decimals,
                          const QPointF& point, bool state) {
    if (!state) {
        hover_->clear();
        return;
    }
    const QString time =
        QDateTime::fromMSecsSinceEpoch(qint64(point.x())).toString(QStringLiteral("HH:mm:ss,zzz"));
    if (decimals < 0) {
        hover_->setText(tr("%1 um %2").arg(name, time));
        return;
    }
    hover_->setText(
        tr("%1: %2 %3 um %4").arg(name, locale().toString(point.y(), 'f', decimals), unit, time));
}

QString TrendView::HoverText() const {
    return hover_->text();
}

void TrendView::Tick(MonoTime now) {
    // A skipped tick leaves lastRedraw_ alone, so a page shown again after more than a second is
    // redrawn at its next tick.
    if (paused_ || !isVisible() || now - lastRedraw_ < RedrawInterval) {
        return;
    }
    lastRedraw_ = now;
    Redraw();
}

void TrendView::SetSpanMinutes(int minutes) {
    spanMinutes_ = minutes;
    for (int i = 0; i < span_->count(); ++i) {
        // Changing the index re-enters this method through currentIndexChanged. The nested call
        // finds the index already right, which ends the recursion. A span that is not in the list
        // still applies but leaves the box as it was.
        if (span_->itemData(i).toInt() == minutes && span_->currentIndex() != i) {
            span_->setCurrentIndex(i);
        }
    }
    Redraw();
}

void TrendView::SetPaused(bool paused) {
    paused_ = paused;
    // setChecked emits toggled and so calls this method again; the comparison stops it there. It
    // also keeps the button right when code sets the pause.
    if (pause_->isChecked() != paused) {
        pause_->setChecked(paused);
    }
    pause_->setText(paused ? tr("&Weiter") : tr("&Anhalten"));
    if (!paused) {
        Redraw();
    }
}

void TrendView::Redraw() {
    QList<QPointF> heater, setPoint, sensor, reference, current, pulses;
    const int size = ring_.Size();
    // An empty ring has no newest sample to place the time window by, so the series are emptied
    // and the axes keep their ranges.
    if (size == 0) {
        for (QXYSeries* s : {static_cast<QXYSeries*>(heater_), static_cast<QXYSeries*>(setPoint_),
                             static_cast<QXYSeries*>(sensor_), static_cast<QXYSeries*>(reference_),
                             static_cast<QXYSeries*>(current_), static_cast<QXYSeries*>(pulses_)}) {
            s->clear();
        }
        return;
    }
    // The window ends at the newest sample, not at the present time; when samples stop arriving,
    // the picture stands still.
    const qint64 end = ring_.Newest().msecsSinceEpoch;
    const qint64 start = end - qint64(spanMinutes_) * 60000;
    int first = size;
    // Searching back from the newest sample visits only the part to be shown, plus one. It relies
    // on the ring being ordered by time.
    while (first > 0 && ring_.At(first - 1).msecsSinceEpoch >= start) {
        --first;
    }
    const int shown = size - first;
    // Rounded up to hold the limit: 1800 samples give a stride of 1, 1801 a stride of 2, and 36000
    // a stride of 20. The newest sample can add one point to the limit.
    const int stride = std::max(1, (shown + MaxPointsPerSeries - 1) / MaxPointsPerSeries);
    for (QList<QPointF>* list : {&heater, &setPoint, &sensor, &reference, &current}) {
        list->reserve(shown / stride + 1);
    }
    auto add = [](QList<QPointF>& list, double x, float y) {
        // NaN stands for a value that is absent; leaving it out keeps it from the series, and the
        // line joins its neighbours.
        if (!std::isnan(y)) {
            list.append(QPointF(x, y));
        }
    };
    for (int i = first; i < size; ++i) {
        const TrendSample& s = ring_.At(i);
        const double x = double(s.msecsSinceEpoch);
        // Taken before the thinning below, so no pulse in the span is lost to the stride.
        if (s.pulse) {
            pulses.append(QPointF(x, 0));  // placed on the axis below
        }
        // Every stride-th sample and always the newest.
        if ((i - first) % stride != 0 && i != size - 1) {
            continue;
        }
        add(heater, x, s.heaterCelsius);
        add(setPoint, x, s.setPointCelsius);
        add(sensor, x, s.sensorMilliVolt);
        add(reference, x, s.referenceMilliVolt);
        add(current, x, s.currentMilliAmp);
    }
    FitAxis(*celsiusAxis_, {&heater, &setPoint});
    FitAxis(*milliVoltAxis_, {&sensor, &reference});
    FitAxis(*milliAmpAxis_, {&current});
    for (QPointF& p : pulses) {
        // Possible only after FitAxis has settled the range; the marks then sit on the lower edge.
        p.setY(celsiusAxis_->min());
    }
    timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(start), QDateTime::fromMSecsSinceEpoch(end));
    // replace exchanges all points in one step, which spares an update of the chart for each
    // point.
    heater_->replace(heater);
    setPoint_->replace(setPoint);
    sensor_->replace(sensor);
    reference_->replace(reference);
    current_->replace(current);
    pulses_->replace(pulses);
}

// The order is part of the result: heater, set point, sensor, reference, current, pulses.
QList<int> TrendView::DrawnCounts() const {
    return {int(heater_->count()),    int(setPoint_->count()), int(sensor_->count()),
            int(reference_->count()), int(current_->count()),  int(pulses_->count())};
}

void TrendView::SaveAsPng() {
    const auto path = dialogs_.AskFile(Dialogs::FileDialog::SavePng,
                                       suggestedName_ ? suggestedName_() : QString());
    if (!path) {
        return;
    }
    // grab renders the view as it stands, so the picture has its present size and contents. The
    // format is PNG whatever suffix the path has.
    if (!chartView_->grab().save(*path, "PNG")) {
        dialogs_.ShowError(tr("Bild kann nicht gespeichert werden: %1").arg(*path));
        return;
    }
    emit FileSaved(*path);
}

}  // namespace kv4100
