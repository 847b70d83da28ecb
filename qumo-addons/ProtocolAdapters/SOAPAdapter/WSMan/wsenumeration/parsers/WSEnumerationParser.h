// WSEnumerationParser: the chain link that reads the WS-Enumeration body.
#ifndef WSENUMERATION_PARSER_H
#define WSENUMERATION_PARSER_H

#include "SOAPParser.h"

class WSEnumerationParser : public SOAPParser {
public:
    ~WSEnumerationParser() override {}
};

#endif
