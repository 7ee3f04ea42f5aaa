/*
 * Runs the main window in German and in English against a simulated device and inspects the texts
 * it shows and the files it writes. FilledWindow brings a window to a state with data on its
 * pages; its Walk() brings each visible page to the front and lets Collect() gather the texts into
 * a list of Shown records. One test compares the measured widths in that list, another looks for
 * German words in it, and a third looks at the buttons themselves. The English translator has to
 * be installed before a FilledWindow is built, and it must be removed again because the
 * application object outlives each test.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QAbstractSeries>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegendMarker>

#include "SimWindowFixture.h"
#include "app/WindowLayout.h"

namespace kv4100 {
namespace {

using namespace std::chrono_literals;

// Words of the German texts that no English text uses: one of them in the English window is a
// text left untranslated.
QSet<QString> GermanOnlyWords() {
    // In this translation file the source texts are the German ones and the translations the
    // English ones, so the words are sorted by the element they stand in.
    QFile file(QStringLiteral(KV4100_TS_FILE));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << KV4100_TS_FILE;
    QXmlStreamReader xml(&file);
    QSet<QString> german;
    QSet<QString> english;
    static const QRegularExpression word(QStringLiteral("[A-Za-zÄÖÜäöüß]{3,}"));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        QSet<QString>* into = xml.name() == u"source"        ? &german
                              : xml.name() == u"translation" ? &english
                              : xml.name() == u"numerusform" ? &english
                                                             : nullptr;
        if (!into) {
            continue;
        }
        // A translation with plural forms holds nested elements. Their text is read along with it,
        // where the reader's default mode would report an error and end the loop early.
        const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        for (auto it = word.globalMatch(text); it.hasNext();) {
            // Lower case makes "Heizung" and "heizung" one word; the lookup in
            // EnglishLeavesNoGermanWord lowers its words in the same way.
            into->insert(it.next().captured().toLower());
        }
    }
    // A word that occurs on both sides drops out, since finding it in the English window would
    // prove nothing.
    return german - english;
}

// What a person reads in a widget, and whether it must fit on one line in the widget's width.
struct Shown {
    QString where;
    QString text;
    // The fit test reports a text when `needed` is greater than `available`, so 0 can never be
    // reported.
    int needed = 0;     // width the text takes, 0 where it may scroll, wrap or elide
    int available = 0;  // width the widget gives it
};

// A button's text as drawn: the mnemonic's mark is not, "&&" is one "&".
QString Drawn(QString text) {
    // The doubled mark is parked as a control character while the single marks are removed,
    // otherwise both of its halves would go too: "Heizung && &Gas" becomes "Heizung & Gas".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    return text.replace(u'\x01', u'&');
}

// Widgets without an object name, such as those Qt creates inside its own widgets, are reported by
// their class name, so that a finding still says where it was.
QString NameOf(const QObject* object) {
    return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                          : object->objectName();
}

// Titles, axes and series of a chart are no widgets, so the child search in Collect() does not
// meet them. They are added without widths and therefore count for the language check only.
void AddChart(const QChart* chart, const QString& where, QList<Shown>& texts) {
    texts.append({where, chart->title()});
    for (const QAbstractAxis* axis : chart->axes()) {
        texts.append({where, axis->titleText()});
    }
    for (const QAbstractSeries* series : chart->series()) {
        texts.append({where, series->name()});
    }
}

// Every text of the visible widgets below `root`.
void Collect(QWidget* root, QList<Shown>& texts) {
    // The search goes down through all levels but leaves out `root` itself, which is why it is
    // appended.
    const QList<QWidget*> widgets = root->findChildren<QWidget*>();
    for (QWidget* w : widgets + QList<QWidget*>{root}) {
        // Widgets on a page that is not in front are not visible either. One call therefore covers
        // the current page and what surrounds the pages, and Walk() has to call once for each
        // page.
        if (!w->isVisible()) {
            continue;
        }
        const QString where = NameOf(w);
        texts.append({where + QStringLiteral(" (hint)"), w->toolTip()});
        const QFontMetrics metrics = w->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A label that wraps or has line breaks has no single line to measure and gets the
            // width 0.
            const bool oneLine = !label->wordWrap() && !label->text().contains(u'\n');
            texts.append(
                {where, label->text(), oneLine ? label->sizeHint().width() : 0, label->width()});
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            // This branch must stand before the one for QAbstractButton, which is a base of both
            // classes and would catch them. The size hint includes the box or circle beside the
            // text.
            texts.append({where, static_cast<QAbstractButton*>(w)->text(), w->sizeHint().width(),
                          w->width()});
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // A tool button that shows its picture only has no text to fit: its text is its
            // name for screen readers and gives its mnemonic.
            auto* tool = qobject_cast<QToolButton*>(w);
            const bool drawn = !button->text().isEmpty() &&
                               !(tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly);
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            // For a drawn text of 60 px beside a 16 px icon the need is 60 + (16 + 4) + 8 = 88 px.
            texts.append({where, button->text(),
                          drawn ? metrics.horizontalAdvance(Drawn(button->text())) + icon + 8 : 0,
                          button->width()});
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            texts.append({where, group->title(), metrics.horizontalAdvance(group->title()) + 16,
                          group->width()});
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // Inside the frame a line edit keeps 2 px on each side of its text.
            const int frame =
                edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
            // With a 2 px frame, an edit 100 px wide leaves 100 - 4 - 4 = 92 px for its text.
            texts.append({where, edit->text(), metrics.horizontalAdvance(edit->text()),
                          edit->width() - 2 * frame - 4});
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // The closed box is measured by its size hint; its entries are added without widths,
            // for the language check.
            texts.append({where, combo->currentText(), combo->sizeHint().width(), combo->width()});
            for (int i = 0; i < combo->count(); ++i) {
                texts.append({where, combo->itemText(i)});
            }
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            int needed = 0;
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->isTabVisible(i)) {
                    needed += tabs->tabRect(i).width();
                    texts.append({where, tabs->tabText(i)});
                }
            }
            texts.append({where + QStringLiteral(" (all tabs)"), QStringLiteral("…"), needed,
                          tabs->parentWidget()->width()});
        } else if (auto* table = qobject_cast<QTableView*>(w)) {
            const QAbstractItemModel* model = table->model();
            const QHeaderView* header = table->horizontalHeader();
            // A view may have no model yet; the condition then ends the loop before the first
            // column.
            for (int c = 0; model && c < model->columnCount(); ++c) {
                if (table->isColumnHidden(c)) {
                    continue;
                }
                const QString head = model->headerData(c, Qt::Horizontal).toString();
                // A stretching last column gives a wrapping note its width.
                const bool stretches =
                    header->stretchLastSection() && c == model->columnCount() - 1;
                // The head is measured with the header's own font, which may differ from that of
                // the cells.
                texts.append({where + QStringLiteral(" (head)"), head,
                              header->fontMetrics().horizontalAdvance(head) + 8,
                              header->sectionSize(c)});
                // The limit keeps the walk short on long tables; rows from the 201st on are not
                // looked at.
                for (int r = 0; r < std::min(model->rowCount(), 200); ++r) {
                    const QString text = model->data(model->index(r, c)).toString();
                    texts.append({where, text, stretches ? 0 : metrics.horizontalAdvance(text) + 6,
                                  table->columnWidth(c)});
                }
            }
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            for (int i = 0; i < std::min(list->count(), 50); ++i) {
                texts.append({where, list->item(i)->text()});
            }
        } else if (auto* log = qobject_cast<QPlainTextEdit*>(w)) {
            // Splitting the log lets a finding quote the one line concerned and not the whole log.
            for (const QString& line : log->toPlainText().split(u'\n')) {
                texts.append({where, line});
            }
        } else if (auto* chartView = qobject_cast<QChartView*>(w)) {
            AddChart(chartView->chart(), where, texts);
        } else if (auto* bar = qobject_cast<QStatusBar*>(w)) {
            texts.append({where, bar->currentMessage()});
        }
    }
}

// The window after a visit: connected, parameters read, both logs downloaded and one record of
// each chosen, the archive filled.
class FilledWindow {
  public:
    FilledWindow()
        : fx(QStringLiteral("fullspeed,activity=0,castrations=60,days=40"),
             {QStringLiteral("service")}, QLocale(QLocale::German), {},
             dir.filePath(QStringLiteral("archive.sqlite"))) {
        // The order matters: the downloads need the connection, and the rows chosen below exist
        // only once both downloads have ended.
        fx.Connect();
        fx.ReadAllParameters();
        fx.F().spAufzKLoad->click();
        fx.F().spAufzLoad->click();
        // A constructor cannot use the ASSERT macros, so a download that does not end is reported
        // here and the test goes on with what there is.
        EXPECT_TRUE(fx.RunUntil(
            [&] { return !fx.window->Castrations().Active() && !fx.window->Daily().Busy(); },
            600s));
        fx.F().lstAufz->setCurrentRow(0);
        fx.F().lstAufzK->setCurrentRow(0);
        // Until the window is shown none of its widgets counts as visible, and Collect() would
        // return nothing.
        fx.window->show();
    }

    // Each page in turn in front, with every text on it.
    QList<Shown> Walk() {
        QList<Shown> texts;
        // The caption belongs to no child widget and is added by hand.
        texts.append({QStringLiteral("caption"), fx.window->windowTitle()});
        QTabWidget& pages = *fx.F().pgMain;
        for (int i = 0; i < pages.count(); ++i) {
            if (!pages.isTabVisible(i)) {
                continue;
            }
            pages.setCurrentIndex(i);
            // The page gets time to fill and pending layout events are handled before its widths
            // are read.
            fx.Run(1s);
            QApplication::processEvents();
            // The archive page reads in a thread of its own; collecting earlier would miss the
            // texts still to come.
            if (pages.currentWidget() == fx.window->Archive()) {
                EXPECT_TRUE(WaitForRead(*fx.window->Archive()));
            }
            Collect(fx.window.get(), texts);
        }
        return texts;
    }

    // The bytes of every file the window writes: parameter file, both CSV files, printed report.
    QList<QByteArray> WrittenFiles() {
        const QString parameters = dir.filePath(QStringLiteral("p.kv4100"));
        const QString daily = dir.filePath(QStringLiteral("d.csv"));
        const QString castrations = dir.filePath(QStringLiteral("k.csv"));
        // The answers are handed out in this order, so the three save clicks below have to keep
        // it: parameters, daily records, castrations.
        fx.dialogs.files = {parameters, daily, castrations};
        fx.F().spParSave->click();
        fx.F().spAufzSave->click();
        fx.F().spAufzKSave->click();
        fx.F().spParPrint->click();
        EXPECT_TRUE(fx.dialogs.errors.isEmpty()) << fx.dialogs.errors.join(u'\n').toStdString();
        // Printing hands its report to the window's document opener, which the fixture records;
        // saving must open nothing.
        EXPECT_EQ(fx.opened.size(), 1);
        QList<QByteArray> contents;
        // The order of the contents is relied on by index in the test of the files. If no report
        // was opened, value(0) gives an empty path, and the failed open is reported instead of an
        // index out of range.
        for (const QString& path : {parameters, daily, castrations, fx.opened.value(0)}) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            contents.append(file.readAll());
        }
        // The window chose the place of the report, so removing `dir` need not remove it.
        QFile::remove(fx.opened.value(0));
        return contents;
    }

    // Declared before `fx`, whose construction takes the archive path from it. Members are
    // destroyed in reverse, so the window is gone before the directory with its archive is
    // deleted.
    QTemporaryDir dir;
    SimWindowFixture fx;
};

// The window in German and in English, each with the tool's own font.
class TranslatedWindow : public ::testing::TestWithParam<bool> {
  protected:
    // The parameter is true for English. This runs before the test body, so the window built there
    // already finds the translator.
    void SetUp() override {
        ApplyWindowFont();
        if (GetParam()) {
            ASSERT_TRUE(english_.load(QStringLiteral(":/i18n/kv4100_en.qm")));
            QCoreApplication::installTranslator(&english_);
        }
    }
    // For German nothing was installed, and the call then has no effect.
    void TearDown() override { QCoreApplication::removeTranslator(&english_); }

    // The application keeps only a pointer to an installed translator, so the object has to live
    // until TearDown().
    QTranslator english_;
};

TEST_P(TranslatedWindow, EveryTextFitsItsWidget) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the widths are those of the fonts the window is drawn with: offscreen under "
                    "wine that is DejaVu Sans at the Windows size, wider than Windows' own font";
#endif
    QStringList cut;
    // Walk() returns its list by value, with strings and numbers only, so the loop does not depend
    // on the window still existing.
    for (const Shown& shown : FilledWindow().Walk()) {
        if (shown.needed > shown.available && !shown.text.isEmpty()) {
            cut << QStringLiteral("%1: \"%2\" needs %3 px, has %4")
                       .arg(shown.where, shown.text)
                       .arg(shown.needed)
                       .arg(shown.available);
        }
    }
    // Widgets outside the pages are collected again with each page and would be listed once for
    // each.
    cut.removeDuplicates();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
}

TEST_P(TranslatedWindow, EnglishLeavesNoGermanWord) {
    if (!GetParam()) {
        GTEST_SKIP() << "German is the language the texts are written in";
    }
    const QSet<QString> german = GermanOnlyWords();
    // With a nearly empty word list the test would pass without checking anything.
    ASSERT_GT(german.size(), 100);
    // This has to stay the same pattern as in GermanOnlyWords(), or words would be cut differently
    // here and not be found in the set.
    static const QRegularExpression word(QStringLiteral("[A-Za-zÄÖÜäöüß]{3,}"));
    static const QRegularExpression umlaut(QStringLiteral("[ÄÖÜäöüß]"));
    QStringList left;
    for (const Shown& shown : FilledWindow().Walk()) {
        // A single umlaut or ß is enough: an untranslated "Sollwert Temperatur für Heizung" is
        // caught by its ü before a word is looked up.
        bool isGerman = shown.text.contains(umlaut);
        for (auto it = word.globalMatch(shown.text); it.hasNext() && !isGerman;) {
            isGerman = german.contains(it.next().captured().toLower());
        }
        if (isGerman) {
            left << shown.where + QStringLiteral(": ") + shown.text;
        }
    }
    left.removeDuplicates();
    EXPECT_TRUE(left.isEmpty()) << left.join(u'\n').toStdString();
}

// Alt with a letter presses one button: on no page do two buttons in view share a letter, and
// every button with a text has one (but the parameter page's clock button, whose letter the top
// bar's clock button has).
TEST_P(TranslatedWindow, ButtonsInViewHaveDifferentMnemonicsOnEachPage) {
    FilledWindow filled;
    QTabWidget& pages = *filled.fx.F().pgMain;
    QStringList clashes;
    QStringList without;
    for (int i = 0; i < pages.count(); ++i) {
        if (!pages.isTabVisible(i)) {
            continue;
        }
        pages.setCurrentIndex(i);
        // The map starts empty on each page, so two pages may use the same letter. Buttons outside
        // the pages are in view with each of them and are compared every time.
        QMap<QString, QString> pressedBy;
        for (QAbstractButton* b : filled.fx.window->findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || b->text().isEmpty()) {
                continue;
            }
            // "&Lesen" gives Alt+L; a text without a mark, or with "&&" only, gives an empty
            // sequence.
            const QString key = QKeySequence::mnemonic(b->text()).toString();
            const QString what = pages.tabText(i) + QStringLiteral(": ") + b->text();
            if (key.isEmpty()) {
                if (b->objectName() != u"spParZeit") {
                    without << what;
                }
            } else if (pressedBy.contains(key)) {
                clashes << what + QStringLiteral(" and ") + pressedBy[key];
            } else {
                // The first button keeps the letter, and each later one with the same letter is
                // reported against it.
                pressedBy[key] = b->text();
            }
        }
    }
    EXPECT_TRUE(clashes.isEmpty()) << clashes.join(u'\n').toStdString();
    EXPECT_TRUE(without.isEmpty()) << without.join(u'\n').toStdString();
}

// The files are the same bytes under either language: German titles, names and value texts,
// numbers and dates in the regional format.
TEST(TranslatedWindowFiles, AreTheSameInBothLanguages) {
    // Built and saved before the translator exists. The second window repeats the same steps from
    // the start, in a directory of its own.
    const QList<QByteArray> german = FilledWindow().WrittenFiles();
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(":/i18n/kv4100_en.qm")));
    QCoreApplication::installTranslator(&english);
    const QList<QByteArray> inEnglish = FilledWindow().WrittenFiles();
    // Removed before the comparisons, since a failing ASSERT leaves the test at once and the
    // translator would stay installed.
    QCoreApplication::removeTranslator(&english);
    ASSERT_EQ(german.size(), 4);
    ASSERT_EQ(inEnglish.size(), 4);
    for (int i = 0; i < 4; ++i) {
        // Two empty files would also compare equal.
        EXPECT_FALSE(german[i].isEmpty()) << i;
        EXPECT_EQ(german[i], inEnglish[i]) << i;
    }
    // Equality alone would also hold if both runs wrote English, so a German parameter name and a
    // German column title are looked for.
    EXPECT_TRUE(german[0].contains("Sollwert Temperatur für Heizung"))
        << german[0].left(300).toStdString();
    EXPECT_TRUE(german[3].contains("Bezeichnung"));
}

// Bool() yields false and true; the lambda turns them into the endings "German" and "English" of
// the test names.
INSTANTIATE_TEST_SUITE_P(Languages, TranslatedWindow, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "English" : "German"; });

}  // namespace
}  // namespace kv4100
