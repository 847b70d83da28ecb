// RepositoryException: a file failure of the repository store (a directory
// that cannot be made, a persistence file that cannot be opened or written).
// Kind "error", place and source "Repository Provider", code 0. A plain value
// type; copies are as cheap and thread-safe as WexaBaseException's.
#ifndef REPOSITORY_EXCEPTION_H
#define REPOSITORY_EXCEPTION_H

#include "WXNString.h"
#include "WexaBaseException.h"

class RepositoryException : public WexaBaseException {
public:
    explicit RepositoryException(const WXNString& message);
};

#endif
