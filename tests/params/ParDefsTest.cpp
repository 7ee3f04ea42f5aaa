/*
 * Pins down the parameter table: row numbers, sample texts and scales, and which rows may be
 * edited.
 */
#include <gtest/gtest.h>

#include "params/ParDefs.h"

namespace kv4100 {
namespace {

TEST(ParDefs, RowsCarryTheirIndexAndTheDocumentedTexts) {
    // Rows are looked up by position, so row i has to carry the number i.
    for (int i = 0; i < ParamCount; ++i) {
        EXPECT_EQ(ParDefs()[i].Nr, i);
    }
    EXPECT_EQ(ParamGridTexts(8, QString()),
              ParamGridRow({QStringLiteral("8"), QStringLiteral("Sollwert Temperatur für Heizung"),
                            QString(), QStringLiteral("°C")}));
    EXPECT_EQ(ParDefs()[8].Scale, 0.1);
    EXPECT_EQ(ParDefs()[8].TypeCode, 11);

    const TParDefRec& row19 = ParDefs()[19];
    EXPECT_EQ(QString::fromUtf8(row19.Name),
              QStringLiteral("Zeit Verzögerung Einschalten nachdem Heiztemperatur erreicht"));
    // Type 11 occurs with both scales, so the type code alone does not tell how a raw value is
    // shown.
    EXPECT_EQ(row19.Scale, 1.0);
    EXPECT_EQ(row19.TypeCode, 11);

    // A row without texts still shows its number.
    EXPECT_EQ(ParamGridTexts(60, QString()),
              ParamGridRow({QStringLiteral("60"), QString(), QString(), QString()}));
}

TEST(ParDefs, EditableExactlyTheDocumentedNineteen) {
    std::vector<int> editable;
    for (int i = 0; i < ParamCount; ++i) {
        if (ParDefs()[i].Editable) {
            editable.push_back(i);
        }
    }
    const std::vector<int> expected = {8,  9,  10, 11, 12, 13, 14, 15, 19, 20,
                                       23, 24, 25, 26, 27, 28, 29, 30, 31};
    // The rows were collected in rising order, so an extra one shows as well as a missing one.
    EXPECT_EQ(editable, expected);
}

}  // namespace
}  // namespace kv4100
