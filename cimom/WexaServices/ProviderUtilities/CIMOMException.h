// CIMOMException: thrown by the object manager's own code (the provider
// manager, the repository); type "CIMOM", no who, no error instances.
#ifndef CIMOM_EXCEPTION_H
#define CIMOM_EXCEPTION_H

#include <ostream>

#include "WXNCIMStatus.h"
#include "WexaBaseException.h"

class CIMOMException : public WexaBaseException {
public:
    CIMOMException(const WXNString& where, const WXNString& message, int code);
    CIMOMException(const CIMOMException& other);
    ~CIMOMException() override;

    // Writes "where: message" and a line end, flushing os.
    std::ostream& operator<<(std::ostream& os) const;
};

#endif
