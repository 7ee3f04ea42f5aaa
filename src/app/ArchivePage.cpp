#include "app/ArchivePage.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include "app/ArchiveReport.h"
#include "app/SuggestedFileName.h"
#include "core/TextFile.h"
#include "records/CsvExport.h"

namespace kv4100 {
namespace {

constexpr int DefaultPeriodDays = 90;
// Beyond this many days a label per bar would overlap; the axis then names only the period.
constexpr int MostLabelledDays = 62;

QString PeriodInFileName(QDate from, QDate to) {
    return FileNameDay(from) + u'_' + FileNameDay(to);
}

}  // namespace

ArchivePage::ArchivePage(Services services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    machineBox_ = new QComboBox(this);
    machineBox_->setObjectName(QStringLiteral("cbArchivGeraet"));
    machineBox_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    from_ = new QDateEdit(this);
    to_ = new QDateEdit(this);
    for (QDateEdit* edit : {from_, to_}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(services_.locale.dateFormat(QLocale::ShortFormat));
        edit->setLocale(services_.locale);
    }
    reportButton_ = new QPushButton(tr("Nachweis als &PDF"), this);
    csvButton_ = new QPushButton(tr("Als &CSV speichern"), this);

    table_ = new QTableWidget(0, 4, this);
    table_->setObjectName(QStringLiteral("grdArchiv"));
    table_->setHorizontalHeaderLabels(
        {tr("Datum"), tr("Kastrationen"), tr("davon links"), tr("davon rechts")});
    table_->verticalHeader()->setVisible(false);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTabKeyNavigation(false);  // Tab leaves the table; arrows walk it
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->setMinimumWidth(330);
    total_ = new QLabel(this);

    chart_ = new QChart();
    chart_->legend()->hide();
    chart_->setMargins(QMargins(2, 2, 2, 2));
    chartView_ = new QChartView(chart_, this);
    chartView_->setRenderHint(QPainter::Antialiasing);
    table_->setAccessibleName(tr("Kastrationen pro Tag"));
    chartView_->setAccessibleName(table_->accessibleName());
    chartView_->setFocusPolicy(Qt::NoFocus);  // the table holds the same numbers

    auto* top = new QHBoxLayout();
    // Each field is named after its label, for screen readers.
    const auto labelled = [this, top](const QString& text, QWidget* field) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        field->setAccessibleName(QString(text).remove(u':'));
        top->addWidget(label);
        top->addWidget(field);
    };
    labelled(tr("Gerät:"), machineBox_);
    top->addSpacing(12);
    labelled(tr("von"), from_);
    labelled(tr("bis"), to_);
    top->addStretch();
    top->addWidget(reportButton_);
    top->addWidget(csvButton_);
    auto* left = new QVBoxLayout();
    left->addWidget(table_);
    left->addWidget(total_);
    auto* middle = new QHBoxLayout();
    middle->addLayout(left);
    middle->addWidget(chartView_, 1);
    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addLayout(middle, 1);

    connect(machineBox_, &QComboBox::currentIndexChanged, this, &ArchivePage::MachineChosen);
    connect(from_, &QDateEdit::dateChanged, this, &ArchivePage::ShowPeriod);
    connect(to_, &QDateEdit::dateChanged, this, &ArchivePage::ShowPeriod);
    connect(reportButton_, &QPushButton::clicked, this, &ArchivePage::SaveReportClick);
    connect(csvButton_, &QPushButton::clicked, this, &ArchivePage::SaveCsvClick);
    Refresh();
}

QString ArchivePage::Serial() const {
    const ArchivedMachine* machine = Machine();
    return machine ? machine->serial : QString();
}

QDate ArchivePage::From() const {
    return from_->date();
}

QDate ArchivePage::To() const {
    return to_->date();
}

const ArchivedMachine* ArchivePage::Machine() const {
    const int index = machineBox_->currentIndex();
    return index >= 0 && index < int(machines_.size()) ? &machines_[size_t(index)] : nullptr;
}

void ArchivePage::Refresh() {
    const QString chosen = Serial();
    machines_ = services_.store->Machines();
    {
        const QSignalBlocker blocked(machineBox_);
        machineBox_->clear();
        for (const ArchivedMachine& m : machines_) {
            machineBox_->addItem(tr("%1 (%2 bis %3, %4 Kastrationen)", nullptr, int(m.castrations))
                                     .arg(m.serial,
                                          services_.locale.toString(m.first, QLocale::ShortFormat),
                                          services_.locale.toString(m.last, QLocale::ShortFormat),
                                          services_.locale.toString(qlonglong(m.castrations))));
        }
    }
    const bool any = !machines_.empty();
    for (QWidget* w : std::initializer_list<QWidget*>{from_, to_, reportButton_, csvButton_}) {
        w->setEnabled(any);
    }
    if (!chosen.isEmpty()) {
        for (size_t i = 0; i < machines_.size(); ++i) {
            if (machines_[i].serial == chosen) {
                const QSignalBlocker blocked(machineBox_);
                machineBox_->setCurrentIndex(int(i));
                ShowPeriod();
                return;
            }
        }
    }
    MachineChosen();
}

void ArchivePage::ChooseMachine(const QString& serial) {
    for (size_t i = 0; i < machines_.size(); ++i) {
        if (machines_[i].serial == serial) {
            machineBox_->setCurrentIndex(int(i));
        }
    }
}

void ArchivePage::MachineChosen() {
    const ArchivedMachine* machine = Machine();
    const QDate last = machine ? machine->last : services_.clock->LocalNow().date();
    SetPeriod(last.addDays(1 - DefaultPeriodDays), last);
}

void ArchivePage::SetPeriod(QDate from, QDate to) {
    {
        const QSignalBlocker blockFrom(from_);
        const QSignalBlocker blockTo(to_);
        from_->setDate(from);
        to_->setDate(to);
    }
    ShowPeriod();
}

void ArchivePage::ShowPeriod() {
    const ArchivedMachine* machine = Machine();
    days_ = machine ? services_.store->DayCounts(machine->serial, From(), To())
                    : std::vector<ArchivedDay>();
    const QLocale& locale = services_.locale;
    table_->setUpdatesEnabled(false);
    table_->setRowCount(int(days_.size()));
    int total = 0;
    int left = 0;
    int right = 0;
    for (int row = 0; row < int(days_.size()); ++row) {
        const ArchivedDay& day = days_[size_t(row)];
        const QString texts[] = {locale.toString(day.date, QLocale::ShortFormat),
                                 locale.toString(day.castrations), locale.toString(day.left),
                                 locale.toString(day.right)};
        for (int column = 0; column < 4; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            if (column > 0) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            table_->setItem(row, column, item);
        }
        total += day.castrations;
        left += day.left;
        right += day.right;
    }
    table_->setUpdatesEnabled(true);
    total_->setText(
        tr("Summe: %1 Kastrationen (links %2, rechts %3)", nullptr, int(total))
            .arg(locale.toString(total), locale.toString(left), locale.toString(right)));
    ShowChart();
}

void ArchivePage::ShowChart() {
    chart_->removeAllSeries();
    for (QAbstractAxis* axis : chart_->axes()) {
        chart_->removeAxis(axis);
        delete axis;
    }
    const QDate from = From();
    const int dayCount = std::max<int>(0, int(from.daysTo(To())) + 1);
    auto* set = new QBarSet(tr("Kastrationen"));
    set->setColor(QColor(0, 110, 180));
    QStringList labels;
    labels.reserve(dayCount);
    QList<qreal> values(dayCount, 0);
    for (const ArchivedDay& day : days_) {
        const qint64 at = from.daysTo(day.date);
        if (at >= 0 && at < dayCount) {
            values[qsizetype(at)] = day.castrations;
        }
    }
    set->append(values);
    for (int i = 0; i < dayCount; ++i) {
        // Category labels must differ from one another, so the hidden ones are numbers.
        labels.append(dayCount <= MostLabelledDays
                          ? from.addDays(i).toString(QStringLiteral("dd.MM."))
                          : QString::number(i));
    }
    auto* series = new QBarSeries();
    series->setBarWidth(0.9);
    series->append(set);
    chart_->addSeries(series);
    auto* days = new QBarCategoryAxis();
    days->append(labels);
    days->setLabelsAngle(-90);
    days->setLabelsVisible(dayCount <= MostLabelledDays);
    days->setGridLineVisible(false);
    chart_->setTitle(tr("Kastrationen pro Tag, %1 bis %2")
                         .arg(services_.locale.toString(from, QLocale::ShortFormat),
                              services_.locale.toString(To(), QLocale::ShortFormat)));
    auto* counts = new QValueAxis();
    counts->setLabelFormat(QStringLiteral("%d"));
    chart_->addAxis(days, Qt::AlignBottom);
    chart_->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(days);
    series->attachAxis(counts);
    qreal most = 0;
    for (const qreal v : values) {
        most = std::max(most, v);
    }
    counts->setRange(0, std::max<qreal>(most, 1));
    counts->applyNiceNumbers();
}

void ArchivePage::SaveReportClick() {
    const ArchivedMachine* machine = Machine();
    if (!machine) {
        return;
    }
    const ArchiveReportData data{
        machine->serial, From(),        To(), services_.clock->LocalNow().date(),
        machine->first,  machine->last, days_};
    const auto path = services_.dialogs->AskFile(
        Dialogs::FileDialog::SavePdf,
        SuggestedFileName(tr("Kastrationsnachweis", "file name"), machine->serial,
                          PeriodInFileName(From(), To()), QStringLiteral("pdf")));
    if (!path) {
        return;
    }
    if (!WriteArchiveReportPdf(*path, data, services_.locale)) {
        services_.dialogs->ShowError(CannotWriteMessage(*path));
        return;
    }
    emit FileSaved(*path);
    if (services_.openDocument) {
        services_.openDocument(*path);
    }
}

void ArchivePage::SaveCsvClick() {
    const ArchivedMachine* machine = Machine();
    if (!machine) {
        return;
    }
    const QStringList lines =
        BuildCastrationCsv(services_.store->Castrations(machine->serial, From(), To()),
                           services_.clock->LocalNow().date(), machine->serial,
                           services_.serviceMode(), services_.locale);
    if (const auto path = services_.dialogs->AskFile(
            Dialogs::FileDialog::SaveCSV,
            SuggestedFileName(tr("Kastrationen", "file name"), machine->serial,
                              PeriodInFileName(From(), To()), QStringLiteral("csv")))) {
        services_.saveLines(*path, lines);
    }
}

}  // namespace kv4100
