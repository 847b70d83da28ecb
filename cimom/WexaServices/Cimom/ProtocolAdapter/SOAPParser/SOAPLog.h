// SOAPLog: a debugging aid that writes a text and an end of line to standard
// output. Nothing in the server calls it.
#ifndef SOAPLOG_H
#define SOAPLOG_H

#include "SOAPTypes.h"

class SOAPLog {
public:
    static void log(const SOAPString& text);
    static void log(const SOAPStringPtr& text);
    static void log(const char* text);
};

#endif
