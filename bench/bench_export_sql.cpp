// Data scripts of long texts: 200 and 1,000 rows, each with a memo of 40,000
// characters (ASCII with quotes and line ends, Cyrillic, accented Latin in
// turn), exported as INSERTs for Firebird (pieces of at most 8,000 bytes
// joined as text blobs) and for Oracle (TO_CLOB pieces of at most 4,000
// bytes). Prints rows per second and the peak memory. Each script is read
// back once, outside the timings: each row's memo expression, evaluated,
// must give the memo again; else the program ends with status 1.

#include "bench/support/BenchMain.h"
#include "bench/support/BenchSupport.h"
#include "platform/data/MemDataSet.h"
#include "wzcommon/dataexport/wzExportSQL.h"

#include <QBuffer>

#include <memory>

using namespace tabulix;

namespace {

QString memoOf(int row)
{
    static const QString units[] = {QStringLiteral("it's a line of the memo\r\n"), QStringLiteral("Жизнь и 'слово' "),
                                    QStringLiteral("éàüç ôñ ")};
    QString text = QStringLiteral("%1 ").arg(row);
    const QString &unit = units[row % 3];
    while (text.size() < 40000)
        text += unit;
    text.truncate(40000);
    return text;
}

std::unique_ptr<TMemDataSet> table(int rows)
{
    auto ds = std::make_unique<TMemDataSet>();
    ds->AddFieldDef(QStringLiteral("id"), ftInteger, 0);
    ds->AddFieldDef(QStringLiteral("note"), ftMemo, 0);
    ds->CreateDataSet();
    for (int row = 1; row <= rows; ++row) {
        ds->Append();
        ds->FieldByName(QStringLiteral("id"))->SetValue(row);
        ds->FieldByName(QStringLiteral("note"))->SetValue(memoOf(row));
        ds->Post();
    }
    ds->First();
    return ds;
}

QByteArray script(TDataSet &ds, TDBDrv drv)
{
    TWZExport2SQL e;
    e.SetTargetDBType(drv);
    e.SetIncludeMemo(true);
    e.SetEncoding(QStringLiteral("UTF-8"));
    e.SetIncludeBOM(false);
    e.SetSrcDataset(&ds);
    e.CheckMappings();
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    e.ExportToStream(out);
    return out.data();
}

// The text a script's literal expression gives: quoted strings, CHR(n) and
// ASCII_CHAR(n), || between them, and the REPLACE, CAST and TO_CLOB of the
// long forms; a null string when the expression has any other shape.
class Evaluator {
public:
    explicit Evaluator(const QString &text) : m_text(text) {}
    QString all()
    {
        QString value = expression();
        skipBlanks();
        return m_ok && m_at == m_text.size() ? value : QString();
    }

private:
    void skipBlanks()
    {
        while (m_at < m_text.size() && m_text.at(m_at).isSpace())
            ++m_at;
    }
    bool take(QLatin1String word)
    {
        skipBlanks();
        if (!QStringView(m_text).mid(m_at).startsWith(word))
            return false;
        m_at += word.size();
        return true;
    }
    void need(QLatin1String word)
    {
        if (!take(word))
            m_ok = false;
    }
    QString expression()
    {
        QString value = term();
        while (m_ok && take(QLatin1String("||")))
            value += term();
        return value;
    }
    QString term()
    {
        skipBlanks();
        if (m_at < m_text.size() && m_text.at(m_at) == QLatin1Char('\'')) {
            QString value;
            for (++m_at; m_at < m_text.size(); ++m_at) {
                if (m_text.at(m_at) == QLatin1Char('\'')) {
                    if (m_at + 1 < m_text.size() && m_text.at(m_at + 1) == QLatin1Char('\'')) {
                        value += QLatin1Char('\'');
                        ++m_at;
                        continue;
                    }
                    ++m_at;
                    return value;
                }
                value += m_text.at(m_at);
            }
            m_ok = false;
            return value;
        }
        if (take(QLatin1String("ASCII_CHAR(")) || take(QLatin1String("CHR("))) {
            const qsizetype end = m_text.indexOf(QLatin1Char(')'), m_at);
            bool number = false;
            const int code = m_text.mid(m_at, end - m_at).toInt(&number);
            m_ok = m_ok && end > 0 && number;
            m_at = end + 1;
            return QString(QChar(code));
        }
        if (take(QLatin1String("REPLACE("))) {
            QString value = expression();
            need(QLatin1String(","));
            const QString from = expression();
            need(QLatin1String(","));
            const QString to = expression();
            need(QLatin1String(")"));
            m_ok = m_ok && !from.isEmpty();
            return value.replace(from, to);
        }
        if (take(QLatin1String("CAST("))) {
            const QString value = expression();
            need(QLatin1String("AS BLOB SUB_TYPE TEXT CHARACTER SET UTF8)"));
            return value;
        }
        if (take(QLatin1String("TO_CLOB(")) || take(QLatin1String("("))) {
            const QString value = expression();
            need(QLatin1String(")"));
            return value;
        }
        m_ok = false;
        return QString();
    }

    const QString &m_text;
    qsizetype m_at = 0;
    bool m_ok = true;
};

void checkScript(TDBDrv drv, const char *name)
{
    auto ds = table(30);
    QString memos;
    for (int row = 1; row <= 30; ++row)
        memos += memoOf(row);
    // Each row's statement ends its memo's expression with "<memo>);".
    const QString text = QString::fromUtf8(script(*ds, drv));
    QString joined;
    for (qsizetype at = text.indexOf(QLatin1String("VALUES (")); at >= 0;
         at = text.indexOf(QLatin1String("VALUES ("), at)) {
        at = text.indexOf(QLatin1String(", "), at) + 2;
        const qsizetype end = text.indexOf(QLatin1String(");"), at);
        joined += Evaluator(text.mid(at, end - at)).all();
        at = end;
    }
    tabulix::bench::require(joined == memos,
                            QStringLiteral("the %1 script's literals do not give the memos").arg(QLatin1String(name)));
}

void exportRows(benchmark::State &state, TDBDrv drv)
{
    const int rows = int(state.range(0));
    auto ds = table(rows);
    qint64 bytes = 0;
    for (auto _ : state)
        bytes = script(*ds, drv).size();
    tabulix::bench::require(bytes > qint64(rows) * 40000, QStringLiteral("a script is shorter than its memos"));
    state.SetItemsProcessed(state.iterations() * rows);
    tabulix::bench::reportPeakMemory(state);
}

void BM_FirebirdLongTexts(benchmark::State &state)
{
    exportRows(state, ddFB);
}

void BM_OracleLongTexts(benchmark::State &state)
{
    exportRows(state, ddORA);
}

BENCHMARK(BM_FirebirdLongTexts)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OracleLongTexts)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    tabulix::bench::BenchProgram program;
    program.Application = tabulix::bench::BenchApplication::Core;
    program.Prepare = [] {
        checkScript(ddFB, "Firebird");
        checkScript(ddORA, "Oracle");
        return true;
    };
    return tabulix::bench::runBenchmarkProgram(argc, argv, program);
}
