// WSManagementParser: the chain link that reads the WS-Management headers.
#ifndef WSMANAGEMENT_PARSER_H
#define WSMANAGEMENT_PARSER_H

#include "SOAPParser.h"

class WSManagementParser : public SOAPParser {
public:
    ~WSManagementParser() override {}
};

#endif
