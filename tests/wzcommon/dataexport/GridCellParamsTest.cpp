/*
 * Checks the starting values and colour and bitmap handling of a grid cell's parameters, two field
 * type predicates, and the text a field gives to a grid cell. The first two tests need no data.
 * The last one posts a single record to an in-memory dataset and reads its fields back as cell
 * text.
 */
#include "platform/data/MemDataSet.h"
#include "platform/rtl/DateTime.h"
#include "wzcommon/dataexport/wzDBGridCellParams.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace tabulix;

TEST(GridCellParams, NewObjectAndBackColor)
{
    TDBGridCellParams p;
    EXPECT_EQ(p.ImageIndex(), -1);
    EXPECT_EQ(p.DataType, ftUnknown);
    EXPECT_FALSE(p.HasBitmap());
    EXPECT_FALSE(p.SpecialHighlight);
    EXPECT_FALSE(p.IsNull);
    EXPECT_EQ(p.Col(), -1);
    EXPECT_EQ(p.Row(), -1);

    // clNone reads back as clWindow, whereas a real colour such as clRed comes back unchanged.
    p.SetBackColor(clNone);
    EXPECT_EQ(p.BackColor(), clWindow);
    p.SetBackColor(clRed);
    EXPECT_EQ(p.BackColor(), clRed);

    p.Bitmap = QImage(4, 4, QImage::Format_RGB32);
    EXPECT_TRUE(p.HasBitmap());
    p.ReleaseBitmapHandle();
    EXPECT_FALSE(p.HasBitmap());
}

TEST(GridCellParams, FieldTypeRules)
{
    for (TFieldType t : {ftString, ftFixedChar, ftWideString, ftFixedWideChar})
        EXPECT_TRUE(IsStringFieldType(t)) << t;
    for (TFieldType t : {ftMemo, ftWideMemo, ftInteger, ftUnknown})
        EXPECT_FALSE(IsStringFieldType(t)) << t;
    // ftUnknown counts as binary, and so does ftFmtMemo although the plain memo types do not.
    for (TFieldType t : {ftUnknown, ftBlob, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftOraBlob})
        EXPECT_TRUE(IsGridBinaryFieldType(t)) << t;
    for (TFieldType t : {ftMemo, ftWideMemo, ftOraClob, ftBytes, ftString})
        EXPECT_FALSE(IsGridBinaryFieldType(t)) << t;
}

TEST(GridCellParams, FieldGridText)
{
    TMemDataSet ds;
    ds.AddFieldDef(QStringLiteral("memo"), ftMemo);
    ds.AddFieldDef(QStringLiteral("wide"), ftWideMemo);
    ds.AddFieldDef(QStringLiteral("day"), ftDate);
    ds.AddFieldDef(QStringLiteral("blob"), ftBlob);
    ds.AddFieldDef(QStringLiteral("name"), ftString, 20);
    ds.CreateDataSet();
    // The "name" field is left unset in this record, which gives the null case checked below.
    ds.Append();
    ds.Fields(0)->SetAsString(QStringLiteral("first line\r\nsecond line"));
    ds.Fields(1)->SetAsString(QStringLiteral("wide text"));
    ds.Fields(2)->SetValue(QDate(2024, 2, 29));
    ds.Fields(3)->SetAsBytes(QByteArray("\x01\x02", 2));
    ds.Post();

    // Memos give their whole text, not the "(MEMO)" marker of display texts.
    EXPECT_EQ(GetFieldGridText(ds.Fields(0)), QStringLiteral("first line\r\nsecond line"));
    EXPECT_EQ(GetFieldGridText(ds.Fields(1)), QStringLiteral("wide text"));
    // Comparing with DisplayText avoids fixing a date format here; the next check keeps two empty
    // texts from passing as equal.
    EXPECT_EQ(GetFieldGridText(ds.Fields(2)), ds.Fields(2)->DisplayText());
    EXPECT_FALSE(GetFieldGridText(ds.Fields(2)).isEmpty());
    EXPECT_EQ(GetFieldGridText(ds.Fields(3)), QStringLiteral("(BLOB)"));
    // QString equality treats null and empty alike, so either result passes.
    EXPECT_EQ(GetFieldGridText(ds.Fields(4)), QString());
    EXPECT_EQ(GetFieldGridText(nullptr), QString());
}
