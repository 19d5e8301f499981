/*
 * Asks the user for what an ADO connection still lacks, a driver or a corrected connection string,
 * and remembers which user name went with which database. GetUserADODriver collects the installed
 * drivers and formats, has ADODriverLines turn them into one list and passes that to
 * ChooseADODriver, which runs the dialog. Both dialogs go through ExecuteDialog and hand their
 * result out through captured locals, so the caller's variables change only after an OK. The user
 * names are kept in a list with the latest first, and the lookup relies on that order.
 */
#include "app/main/MainDataQuestions.h"

#include "app/dialogs/EnterFrm.h"
#include "app/dialogs/ListFrm.h"
#include "app/services/DialogKit.h"
#include "app/services/myutils.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/dataaccess/wzADOUtils.h"
#include "wzcommon/dataaccess/wzODBCUtils.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include <algorithm>

namespace tabulix {

namespace {

// The ADO driver lines' prefixes: ODBC drivers, then the desktop engine's
// ISAM formats.
const QString kOdbcDriverPrefix = QStringLiteral("ODBC:  ");
const QString kJetDriverPrefix = QStringLiteral("Jet:   ");

// Maroon, the colour of the opening error above the connection string.
constexpr QRgb kConnectionErrorColor = qRgb(128, 0, 0);

// Builds the start of an entry, so user "anna" of database "Sales" is stored as "{Sales}=anna".
// The closing brace keeps a lookup of "Sales" from matching an entry of "Sales2".
QString userNameKey(const QString &DBName)
{
    return u'{' + DBName + QStringLiteral("}=");
}

} // namespace

MainDataQuestions::MainDataQuestions(QWidget *Window) : m_window(Window)
{
}

// --- the remembered user names ------------------------------------------------------------

QString MainDataQuestions::FindDBUserName(const QString &DBName) const
{
    // Both sides are put in upper case, so the database name matches in any case, while the user
    // name is cut from the entry as it was stored.
    const QString key = userNameKey(DBName).toUpper();
    // A database can have several entries, one for each user name; the first hit is the one added
    // last.
    for (const QString &entry : m_userNames)
        if (entry.toUpper().startsWith(key))
            return entry.mid(key.size());
    return {};
}

// Keeps the newest pair in front without dropping other users of the same database. After adding
// "anna" and then "bob" for "Sales", FindDBUserName gives "bob"; adding "anna" again moves her
// entry back to the front.
void MainDataQuestions::AddDBUserName(const QString &DBName, const QString &UserName)
{
    const QString entry = userNameKey(DBName) + UserName;
    // The whole entry is compared, not just the database part. A pair that differs only in case
    // counts as present and keeps its earlier spelling.
    const auto found = std::find_if(m_userNames.cbegin(), m_userNames.cend(), [&entry](const QString &item) {
        return item.compare(entry, Qt::CaseInsensitive) == 0;
    });
    if (found == m_userNames.cend())
        m_userNames.prepend(entry);
    else
        m_userNames.move(found - m_userNames.cbegin(), 0);
}

// --- the ADO questions --------------------------------------------------------------------

QStringList MainDataQuestions::ADODriverLines(const QStringList &OdbcDrivers, const QStringList &IsamFormats)
{
    // ODBC lines must come first, because ChooseADODriver tells the two kinds apart by position
    // alone.
    QStringList lines;
    for (const QString &driver : OdbcDrivers)
        lines << kOdbcDriverPrefix + driver;
    for (const QString &format : IsamFormats)
        lines << kJetDriverPrefix + format;
    return lines;
}

void MainDataQuestions::GetUserADODriver(QObject *, int DriverListIndex, QString &SelectedDriver, bool &IsJetDriver,
                                         bool &Cancelled)
{
    TStringList odbc;
    GetODBCDriverList(odbc);
    TStringList isam;
    GetISAMFormatList(false, true, isam);
    const QStringList drivers = odbc.ToStringList();
    // The number of ODBC drivers marks where the Jet lines begin. On a cancel, SelectedDriver and
    // IsJetDriver keep the values they came with.
    Cancelled = !ChooseADODriver(ADODriverLines(drivers, isam.ToStringList()), int(drivers.size()), DriverListIndex,
                                 SelectedDriver, IsJetDriver);
}

bool MainDataQuestions::ChooseADODriver(const QStringList &Lines, int OdbcCount, int DriverListIndex,
                                        QString &SelectedDriver, bool &IsJetDriver)
{
    // Stays -1 unless the dialog itself ends in OK with a row selected.
    int chosen = -1;
    const QString prompt = GetLngText(20603, QStringLiteral("Select a driver:"));
    const int answer = ExecuteDialog(
        QStringLiteral("ADODriver"),
        [&] {
            // The QPointer turns null if the dialog is destroyed while exec runs, so it is tested
            // below before the list is read.
            QPointer<TListFrm> dialog = new TListFrm(m_window);
            TDialogDeleter guard(dialog);
            dialog->SetExpanded(false);
            dialog->setWindowTitle(GetLngText(20602, QStringLiteral("Database drivers")));
            dialog->Label1->setText(prompt);
            dialog->Label1->adjustSize();
            dialog->SetLines(Lines);
            dialog->OkBtn->setEnabled(false);
            // An index outside the list, such as -1, preselects nothing and leaves OK disabled at
            // the start.
            if (DriverListIndex >= 0 && DriverListIndex < Lines.size()) {
                dialog->ListBox1->setCurrentRow(DriverListIndex);
                dialog->OkBtn->setEnabled(true);
            }
            CenterFormOnOwner(dialog);
            const int result = dialog->exec();
            if (!dialog || result != mrOk || dialog->ListBox1->currentRow() < 0)
                return int(IDCANCEL);
            chosen = dialog->ListBox1->currentRow();
            return int(IDOK);
        },
        prompt);
    // The seam's OK keeps a preselected line.
    if (answer == IDOK && chosen < 0 && DriverListIndex >= 0 && DriverListIndex < Lines.size())
        chosen = DriverListIndex;
    if (answer != IDOK || chosen < 0)
        return false;
    // The line goes out with its prefix still on it. With three ODBC drivers, rows 0 to 2 are ODBC
    // and row 3 is the first Jet format.
    SelectedDriver = Lines.at(chosen);
    IsJetDriver = chosen >= OdbcCount;
    return true;
}

void MainDataQuestions::GetUserADOConnectionString(QObject *, const QString &LastErrorMessage,
                                                   QString &ConnectionString, bool &Cancelled)
{
    const QString openingError = GetLngText(31, QStringLiteral("Database opening error."));
    // A driver built for the other bitness cannot be loaded whatever the connection string says,
    // so the user gets a message and the question ends as cancelled.
    if (LastErrorMessage.contains(QLatin1String("architecture mismatch"), Qt::CaseInsensitive)) {
        PromptMessage(openingError + QStringLiteral("\n\n") + LastErrorMessage + QStringLiteral("\n\n")
                          + GetLngText(118, QStringLiteral("Consider using Tabulix %s-bit."))
                                .replace(QLatin1String("%s"), QStringLiteral("64")),
                      QString(), MB_OK, MB_ICONSTOP);
        Cancelled = true;
        return;
    }
    // An empty message means a plain request for the string; otherwise the dialog shows the error
    // and asks for a correction.
    const bool withError = !LastErrorMessage.isEmpty();
    const QString caption = withError ? GetLngText(20089, QStringLiteral("Error"))
                                      : GetLngText(4007, QStringLiteral("Connection string"));
    const QString prompt = withError ? GetLngText(119, QStringLiteral("Please check the connection string:"))
                                     : GetLngText(4007, QStringLiteral("Connection string")) + u':';
    // Starts as the caller's string, so an OK given without the dialog being run returns it
    // unchanged.
    QString edited = ConnectionString;
    const int answer = ExecuteDialog(
        QStringLiteral("ADOConnectionString"),
        [&] {
            QPointer<TEnterFrm> dialog = new TEnterFrm(m_window);
            TDialogDeleter guard(dialog);
            dialog->setWindowTitle(caption);
            const int width = dialog->width() * 2;
            int height = dialog->height();
            int shift = 0;
            if (withError) {
                auto *error = new QLabel(openingError + QStringLiteral("\n\n") + LastErrorMessage, dialog);
                error->setObjectName(QStringLiteral("ErrorLabel"));
                // Wrapping is set before the height is measured, so that a long message gets room
                // for all its lines.
                error->setWordWrap(true);
                QPalette palette = error->palette();
                palette.setColor(QPalette::WindowText, QColor(kConnectionErrorColor));
                error->setPalette(palette);
                error->setGeometry(8, 8, width - 16, error->heightForWidth(width - 16));
                // Everything below the label moves down by this amount and the dialog grows by the
                // same: a label 60 high gives a shift of 68. Without an error it stays 0.
                shift = error->height() + 8;
                height += shift;
            }
            dialog->setFixedSize(width, height);
            dialog->Label1->setText(prompt);
            dialog->Label1->adjustSize();
            dialog->Label1->move(dialog->Label1->x(), dialog->Label1->y() + shift);
            dialog->Edit1->setGeometry(8, dialog->Edit1->y() + shift, width - 16, dialog->Edit1->height());
            dialog->Edit1->setText(ConnectionString);
            // OK and Cancel side by side around the middle.
            const int gap = dialog->CancelBtn->x() - (dialog->OkBtn->x() + dialog->OkBtn->width());
            // The gap is measured before either button moves. Two buttons 75 wide with a gap of 10
            // make a pair of 160, which starts at 220 in a dialog 600 wide.
            const int pair = dialog->OkBtn->width() + gap + dialog->CancelBtn->width();
            const int left = (width - pair) / 2;
            const int top = dialog->OkBtn->y() + shift;
            dialog->OkBtn->move(left, top);
            dialog->CancelBtn->move(left + dialog->OkBtn->width() + gap, top);
            CenterFormOnOwner(dialog);
            const int result = dialog->exec();
            if (!dialog || result != mrOk)
                return int(IDCANCEL);
            edited = dialog->Edit1->text();
            return int(IDOK);
        },
        prompt);
    Cancelled = answer != IDOK;
    if (!Cancelled)
        ConnectionString = edited;
}

} // namespace tabulix
