// WSAddressingParser: the chain link that reads the WS-Addressing headers.
#ifndef WSADDRESSING_PARSER_H
#define WSADDRESSING_PARSER_H

#include "SOAPParser.h"

class WSAddressingParser : public SOAPParser {
public:
    ~WSAddressingParser() override {}
};

#endif
