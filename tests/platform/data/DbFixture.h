#pragma once

// The table of every column family that the database tests share: the same
// columns and rows made on SQLite, PostgreSQL, MariaDB and Firebird.

#include "tests/platform/data/DbServers.h"

#include <QVariant>

#include <iterator>

namespace tabulix::test::family {

// Kinds a field type belongs to; drivers differ in the exact type (a
// SQLite integer is 64-bit) but not in the kind.
enum Kind { kInt, kDecimal, kFloat, kString, kFixed, kMemo, kDate, kTime, kStamp, kBool, kBlob, kOther };

struct Column {
    const char *name;
    const char *type; // family understood by DbSession::typeOf
    Kind kind;
};

inline const Column kColumns[] = {
    {"id", "integer not null primary key", kInt},
    {"i_small", "smallint", kInt},
    {"i_big", "bigint", kInt},
    {"n_amount", "numeric(12,2)", kDecimal},
    {"f_double", "double", kFloat},
    {"s_name", "varchar(40)", kString},
    {"c_code", "char(4)", kFixed},
    {"w_text", "wide", kString},
    {"m_memo", "memo", kMemo},
    {"d_date", "date", kDate},
    {"t_time", "time", kTime},
    {"ts_stamp", "timestamp", kStamp},
    {"b_flag", "boolean", kBool},
    {"bl_data", "blob", kBlob},
};
constexpr int kColumnCount = int(std::size(kColumns));
constexpr int kRows = 40;

// The fixture's value of a column in a row (rows count from 1); every tenth
// cell of a nullable column is null.
QVariant cell(int row, int col);

// Compares a dataset value with the fixture's.
bool sameValue(const QVariant &got, const QVariant &want, int col);

// Makes the table and fills it with the fixture's rows.
void createFixture(DbSession &db, const QString &table);

} // namespace tabulix::test::family
