/*
 * Gives the main form's fields, lamps, lists and progress bars the names that assistive tools read
 * out, mostly taken from the captions beside them, and takes read-only text out of the Tab order.
 * The texts are copied once, so MakeFormAccessible() has to run after the form is set up and its
 * captions are final; a caption changed later does not reach the names.
 */
#include "app/FormAccessibility.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/Shape.h"
#include "ui_fMain.h"

namespace kv4100 {
namespace {

// A label's text as a name: without the mnemonic mark and the closing colon.
QString NameOf(const QLabel& label) {
    // "&Heizung:" becomes "Heizung". Spaces are trimmed last, so a colon followed by a space would
    // stay.
    QString text = label.text();
    text.remove(u'&');
    if (text.endsWith(u':')) {
        text.chop(1);
    }
    return text.trimmed();
}

void NameField(QLineEdit* field, QLabel* label, QLabel* unit = nullptr) {
    // As its buddy, the field also gets the focus when the label's mnemonic is pressed.
    label->setBuddy(field);
    field->setAccessibleName(NameOf(*label));
    // The unit goes into the description, apart from the name, so the name stays the bare caption.
    if (unit) {
        field->setAccessibleDescription(unit->text());
    }
}

void NameLamp(Shape* lamp, QLabel* label) {
    lamp->SetCaption(NameOf(*label));
}

}  // namespace

void MakeFormAccessible(Ui::TfrmMain& f) {
    // The display's digits have no label of their own; they stand in the box "Display".
    f.edDispL->setAccessibleName(QCoreApplication::translate("FormAccessibility", "Display links"));
    f.edDispM->setAccessibleName(QCoreApplication::translate("FormAccessibility", "Display Mitte"));
    f.edDispR->setAccessibleName(
        QCoreApplication::translate("FormAccessibility", "Display rechts"));
    // The optional third argument is the label that shows the unit. It mostly has the number after
    // the caption's, but edAufzKDauerEingelegt has its caption in Label52 and its unit in Label51.
    NameField(f.edZaehlerSumme, f.Label47);
    NameField(f.edServiceRestAnz, f.Label42);
    NameField(f.edServiceDatum, f.Label46);
    NameField(f.edHeizTemp, f.Label1, f.Label2);
    NameField(f.edGasSensor, f.Label8, f.Label9);
    NameField(f.edGasVRef, f.Label10, f.Label11);
    NameField(f.edGasStrom, f.Label12, f.Label13);
    NameField(f.edGasID, f.Label14);
    NameField(f.edAufzNummer, f.Label32);
    NameField(f.edAufzDatum, f.Label41);
    NameField(f.edAufzZAnzahl, f.Label43);
    NameField(f.edAufzKNummer, f.Label44);
    NameField(f.edAufzKDatum, f.Label45);
    NameField(f.edAufzKDauerBegas, f.Label48, f.Label49);
    NameField(f.edAufzKDauerEingelegt, f.Label52, f.Label51);
    NameField(f.edAufzKKanal, f.Label50);
    NameField(f.edAufzKGasSensor, f.Label26, f.Label27);
    NameField(f.edAufzKGasVRef, f.Label28, f.Label29);
    NameField(f.edAufzKGasStrom, f.Label30, f.Label31);

    // Paired by hand because the label numbers do not follow the lamps: shGas1 to shGas5 run from
    // Label19 down to Label15, and shGas6 to shGas8 from Label22 down to Label20. A new lamp gets
    // its name only with an entry here.
    const struct {
        Shape* lamp;
        QLabel* label;
    } lamps[] = {
        {f.shCANDongle, f.lbCANDongle}, {f.shHaupt, f.lbHaupt},         {f.shDisplay, f.lbDisplay},
        {f.shHeizung, f.lbHeizung},     {f.shGassensor, f.lbGassensor}, {f.shDispHeiz, f.Label23},
        {f.shDispGas, f.Label24},       {f.shDispPuls, f.Label25},      {f.shHeiz1, f.Label3},
        {f.shHeiz2, f.Label4},          {f.shHeiz3, f.Label5},          {f.shHeiz4, f.Label6},
        {f.shHeiz5, f.Label7},          {f.shGas1, f.Label19},          {f.shGas2, f.Label18},
        {f.shGas3, f.Label17},          {f.shGas4, f.Label16},          {f.shGas5, f.Label15},
        {f.shGas6, f.Label22},          {f.shGas7, f.Label21},          {f.shGas8, f.Label20},
        {f.shAufzKGas1, f.Label37},     {f.shAufzKGas2, f.Label36},     {f.shAufzKGas3, f.Label35},
        {f.shAufzKGas4, f.Label34},     {f.shAufzKGas5, f.Label33},     {f.shAufzKGas6, f.Label40},
        {f.shAufzKGas7, f.Label39},     {f.shAufzKGas8, f.Label38},
    };
    for (const auto& l : lamps) {
        NameLamp(l.lamp, l.label);
    }

    // The tab's text is taken as it stands; a page that is not in pgMain would give an empty name.
    const auto pageTitle = [&f](QWidget* page) {
        return f.pgMain->tabText(f.pgMain->indexOf(page));
    };
    f.grdParam->setAccessibleName(pageTitle(f.tabParam));
    f.lstAufz->setAccessibleName(pageTitle(f.tabAufz));
    f.pgbAufzLoad->setAccessibleName(pageTitle(f.tabAufz));
    f.lstAufzK->setAccessibleName(pageTitle(f.tabAufzK));
    f.pgbAufzKLoad->setAccessibleName(pageTitle(f.tabAufzK));
    f.memLog->setAccessibleName(pageTitle(f.tabLog));

    // Nothing is typed into them: Tab passes them by, a click still lets the text be copied.
    for (QLineEdit* field : f.centralwidget->findChildren<QLineEdit*>()) {
        // Tested once, at this call: a field made read-only later keeps its place in the Tab
        // order.
        if (field->isReadOnly()) {
            field->setFocusPolicy(Qt::ClickFocus);
        }
    }
    f.memLog->setReadOnly(true);
    // Must follow setReadOnly(), which sets interaction flags of its own and would drop the
    // selection by keyboard.
    f.memLog->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Once a click has put the focus into the log, Tab still leads out of it.
    f.memLog->setTabChangesFocus(true);
    f.memLog->setFocusPolicy(Qt::ClickFocus);
}

}  // namespace kv4100
