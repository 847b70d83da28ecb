// CWSManFaultCode: the fault table of the WS-Management adapter. For each
// WSManFaultCode it gives the SOAP 1.2 code value, the subcode with the
// prefix and namespace it is written in, and the English reason text sent
// to clients. Stateless; safe from any thread.
#ifndef CWSMAN_FAULT_CODE_H
#define CWSMAN_FAULT_CODE_H

#include <string>

#include "WSManFaultCode.h"

class CWSManFaultCode {
public:
    static std::string getCodeValue(WSManFaultCode code);
    static std::string getReason(WSManFaultCode code);
    // Sets prefix and ns to the subcode's group; leaves them alone for 0 and
    // for numbers outside the table.
    static std::string getSubcodeValue(WSManFaultCode code, std::string& prefix, std::string& ns);
};

#endif
