#include "wzcommon/dataaccess/wzCrypt.h"

#include "platform/os/SecretStore.h"

namespace tabulix {

QString ProtectString(const QString &text)
{
    return ProtectSecret(text);
}

QString UnprotectString(const QString &text)
{
    return UnprotectSecret(text);
}

} // namespace tabulix
