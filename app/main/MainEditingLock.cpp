/*
 * Switches report editing on and off for the main window and guards the way back on with a
 * password held in the settings store. The constructor ties the menu command to the toggle. When a
 * password is kept, the toggle has the window ask for it before it flips the CanEdit setting and
 * tells the window. Checking and storing go to the same store entry afresh at each call, so the
 * object holds no copy of the password. An empty entry means that no password is set, and any
 * input then passes the check.
 */
#include "app/main/MainEditingLock.h"

#include "app/main/MainCommands.h"
#include "app/services/AppStartup.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/foundation/wzMiscUtils.h"

#include <QAction>

#include <sodium.h>

namespace tabulix {

namespace {

const QString kSettingsSection = QStringLiteral("Settings");
const QString kEditValue = QStringLiteral("Edit");
// The prefix of the hashes crypto_pwhash_str makes.
const QString kHashPrefix = QStringLiteral("$argon2");

QString storedEditValue()
{
    TRegistryKey key(SettingsStoreFile(AppEnvironment().MajorVersion));
    return key.ReadString(kSettingsSection, kEditValue, QString());
}

bool sodiumReady()
{
    // The static runs sodium_init once, on first use, and keeps the outcome. The call returns 0 on
    // success and 1 when the library was already initialised, so only a negative result is a
    // failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

MainEditingLock::MainEditingLock(TMainSettings &settings, MainCommands &commands, IEditingLockWindow &window)
    : m_settings(settings), m_commands(commands), m_window(window)
{
    m_commands.Bind(MainCommands::TCommand::NDisableEditing, [this] { NDisableEditingClick(); });
    m_commands.Command(MainCommands::TCommand::NDisableEditing)->setEnabled(!m_window.CommandLineReadOnly());
}

bool MainEditingLock::EditingPasswordStored() const
{
    return !storedEditValue().isEmpty();
}

bool MainEditingLock::CheckEditingPassword(const QString &Password) const
{
    const QString stored = storedEditValue();
    if (stored.isEmpty())
        return true;
    if (stored.startsWith(kHashPrefix)) {
        // Without the library a hash cannot be checked; the answer is then no, and editing stays
        // locked.
        if (!sodiumReady())
            return false;
        const QByteArray hash = stored.toLatin1();
        const QByteArray plain = Password.toUtf8();
        return crypto_pwhash_str_verify(hash.constData(), plain.constData(), quint64(plain.size())) == 0;
    }
    // A password kept by an older version under the reversible scramble.
    return UnscramblePassword(stored) == Password;
}

void MainEditingLock::StoreEditingPassword(const QString &Password)
{
    QString value;
    if (!Password.isEmpty()) {
        if (!sodiumReady())
            throw Exception(QStringLiteral("The password could not be protected."));
        char hash[crypto_pwhash_STRBYTES];
        const QByteArray plain = Password.toUtf8();
        if (crypto_pwhash_str(hash, plain.constData(), quint64(plain.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE)
            != 0)
            throw Exception(QStringLiteral("The password could not be protected."));
        // The hash text carries its own salt and cost settings, so this one string is enough for
        // the later check.
        value = QString::fromLatin1(hash);
    }
    TRegistryKey key(SettingsStoreFile(AppEnvironment().MajorVersion));
    key.WriteString(kSettingsSection, kEditValue, value);
    if (!key.Flush())
        throw Exception(GetLngText(176, QStringLiteral("Unable to create file '%s'."))
                            .replace(QLatin1String("%s"), SettingsStoreFile(AppEnvironment().MajorVersion)));
}

void MainEditingLock::NDisableEditingClick()
{
    if (m_window.CommandLineReadOnly())
        return;
    QAction *item = m_commands.Command(MainCommands::TCommand::NDisableEditing);
    const bool wasDisabled = !m_settings.CanEdit;
    if (wasDisabled && EditingPasswordStored()) {
        const QString explanation = GetLngText(167, QStringLiteral("Report editing has been blocked."))
                                    + QLatin1Char(' ')
                                    + GetLngText(170,
                                                 QStringLiteral("In order to unblock it you must enter password."));
        if (!m_window.AskEditingPassword([this](const QString &typed) { return CheckEditingPassword(typed); },
                                         explanation)) {
            // A checkable action has already flipped its mark when the click arrives, so a
            // cancelled unlock puts it back.
            item->setChecked(true);
            return;
        }
    }
    // This is the toggle: a locked state gives true, an unlocked one false. The check mark shows
    // the opposite of CanEdit because the command stands for disabling.
    m_settings.CanEdit = wasDisabled;
    item->setChecked(!m_settings.CanEdit);
    m_window.EditingLockChanged();

    // Editing is already locked here, so answering no or cancelling the dialog keeps the lock,
    // with whatever password was stored before.
    if (!m_settings.CanEdit) {
        const bool stored = EditingPasswordStored();
        const QString question =
            stored
                ? GetLngText(169, QStringLiteral("Would you like to change password for report editing?"))
                : GetLngText(168, QStringLiteral("Would you like to set up password protection for report editing?"));
        if (PromptMessage(GetLngText(167, QStringLiteral("Report editing has been blocked.")) + QStringLiteral("\n\n")
                              + question,
                          QString(), MB_YESNO, MB_ICONEXCLAMATION)
            == IDYES) {
            QString password;
            if (m_window.AskNewEditingPassword(password))
                StoreEditingPassword(password);
        }
    }
}

} // namespace tabulix
