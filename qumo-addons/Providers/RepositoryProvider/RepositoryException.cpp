#include "RepositoryException.h"

RepositoryException::RepositoryException(const WXNString& message)
    : WexaBaseException(WXNString("error"), WXNString("Repository Provider"),
                        WXNString("Repository Provider"), message, 0)
{
}
