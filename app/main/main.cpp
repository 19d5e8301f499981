// The Tabulix program.
#include <QApplication>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTextStream>

#include <cstdlib>

namespace {

struct DriverInfo {
    const char *name;
    const char *title;
};

constexpr DriverInfo kDrivers[] = {
    {"QSQLITE", "SQLite"},
    {"QPSQL", "PostgreSQL"},
    {"QMYSQL", "MySQL/MariaDB"},
    {"QIBASE", "Firebird/InterBase"},
    {"QODBC", "ODBC"},
};

// Lists the database drivers this installation can load.
void printDrivers(QTextStream &out)
{
    out << "Database drivers:\n";
    for (const auto &d : kDrivers) {
        const QString name = QString::fromLatin1(d.name);
        bool loads = false;
        if (QSqlDatabase::isDriverAvailable(name)) {
            const QString connection = QStringLiteral("tabulix-probe-") + name;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(name, connection);
                loads = db.isValid() && db.driver() != nullptr;
            }
            QSqlDatabase::removeDatabase(connection);
        }
        out << "  " << name.leftJustified(8) << ' ' << QString::fromLatin1(d.title).leftJustified(20)
            << (loads ? "available" : "not available") << '\n';
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tabulix"));
    QApplication::setOrganizationName(QStringLiteral("Tabulix"));
    QApplication::setApplicationVersion(QStringLiteral(TABULIX_VERSION));

    QTextStream out(stdout);
    out << "Tabulix " << QApplication::applicationVersion() << '\n';
    printDrivers(out);
    return 0;
}
