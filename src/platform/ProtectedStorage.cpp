/*
 * Holds the fixed list of secret keys, built on the first call and shared by reference afterwards.
 */
#include "platform/ProtectedStorage.h"

const QStringList &ProtectedStorage::keys()
{
    static const QStringList k{QStringLiteral("password"), QStringLiteral("uploadPass"),
                               QStringLiteral("deletePass"), QStringLiteral("deleteLeadPass"),
                               QStringLiteral("customerModePassword")};
    return k;
}
