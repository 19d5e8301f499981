#include "platform/data/FieldTypeInfo.h"

#include <gtest/gtest.h>

#include <QString>

namespace tabulix {
namespace {

// Every field type with the families it belongs to, one letter per family:
// D date and time, I integer, F float, N numeric, C char, S string, M memo,
// T text, X binary blob, Y binary, B blob, L boolean. The rows run in the
// enumeration's order so that a new type cannot be left out.
struct FamilyRow {
    TFieldType type;
    const char *families;
};

constexpr FamilyRow kFamilies[] = {
    {ftUnknown, ""},           {ftString, "CST"},         {ftSmallint, "IN"},        {ftInteger, "IN"},
    {ftWord, "IN"},            {ftBoolean, "L"},          {ftFloat, "FN"},           {ftCurrency, "FN"},
    {ftBCD, "FN"},             {ftDate, "D"},             {ftTime, "D"},             {ftDateTime, "D"},
    {ftBytes, "Y"},            {ftVarBytes, "Y"},         {ftAutoInc, "IN"},         {ftBlob, "XYB"},
    {ftMemo, "MTB"},           {ftGraphic, "XYB"},        {ftFmtMemo, "MTB"},        {ftParadoxOle, "XYB"},
    {ftDBaseOle, "XYB"},       {ftTypedBinary, "XYB"},    {ftCursor, ""},            {ftFixedChar, "CST"},
    {ftWideString, "CST"},     {ftLargeint, "IN"},        {ftADT, ""},               {ftArray, ""},
    {ftReference, ""},         {ftDataSet, ""},           {ftOraBlob, "XYB"},        {ftOraClob, "MTB"},
    {ftVariant, ""},           {ftInterface, ""},         {ftIDispatch, ""},         {ftGuid, "S"},
    {ftTimeStamp, "D"},        {ftFMTBcd, "FN"},          {ftFixedWideChar, "CST"},  {ftWideMemo, "MTB"},
    {ftOraTimeStamp, "D"},     {ftOraInterval, ""},       {ftLongWord, "IN"},        {ftShortint, "IN"},
    {ftByte, "IN"},            {ftExtended, "FN"},        {ftConnection, ""},        {ftParams, ""},
    {ftStream, "Y"},           {ftTimeStampOffset, ""},  {ftObject, ""},            {ftSingle, "FN"},
};

struct Family {
    char letter;
    bool (*test)(TFieldType);
};

constexpr Family kFamilyTests[] = {
    {'D', IsDateTimeDataType}, {'I', IsIntegerDataType},    {'F', IsFloatDataType}, {'N', IsNumericDataType},
    {'C', IsCharDataType},     {'S', IsStringDataType},     {'M', IsMemoDataType},  {'T', IsTextDataType},
    {'X', IsBinaryBlobDataType}, {'Y', IsBinaryDataType},   {'B', IsBlobDataType},  {'L', IsBooleanDataType},
};

TEST(FieldTypeInfoTest, EveryTypeBelongsToExactlyItsFamilies)
{
    ASSERT_EQ(std::size(kFamilies), std::size_t(FieldTypeCount));
    for (int i = 0; i < FieldTypeCount; ++i) {
        const FamilyRow &row = kFamilies[i];
        ASSERT_EQ(int(row.type), i) << "row " << i << " is out of order";
        const QString expected = QString::fromLatin1(row.families);
        for (const Family &family : kFamilyTests)
            EXPECT_EQ(family.test(row.type), expected.contains(QLatin1Char(family.letter)))
                << "type " << i << ", family " << family.letter;
    }
}

} // namespace
} // namespace tabulix
