#include "wzcommon/dataaccess/wzCrypt.h"

#include "platform/os/SecretStore.h"
#include "wzcommon/dataaccess/wzDBConnection.h"

namespace tabulix {

QString ProtectString(const QString &text)
{
    return ProtectSecret(text);
}

QString UnprotectString(const QString &text)
{
    return UnprotectSecret(text);
}

QByteArray ConnectionPasswordBinding(const TConnectionAttrs &attrs)
{
    // One line per part, each value as it stands: a line break cannot hide
    // one part in another, since every part has its own line.
    QStringList parts{QStringLiteral("tabulix connection password 1"), DbEngineToName(attrs.DBInterface()),
                      DBDrvToCode(attrs.DBDriver())};
    for (TConnectionParameter p :
         {cprDriverID, cprServer, cprPort, cprDatabase, cprDataSource, cprConnectionString, cprUserName})
        parts << QString(attrs.GetParamValue(p))
                     .replace(u'\\', QStringLiteral("\\\\"))
                     .replace(u'\n', QStringLiteral("\\n"));
    return parts.join(u'\n').toUtf8();
}

} // namespace tabulix
