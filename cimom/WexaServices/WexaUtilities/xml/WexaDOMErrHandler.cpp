#include "WexaDOMErrHandler.h"

#include <iostream>

#include <xercesc/util/XMLString.hpp>

XERCES_CPP_NAMESPACE_USE

namespace {

// The message in the local code page; Xerces owns the buffer until released.
void writeMessage(std::ostream& out, const XMLCh* message)
{
    if (message == nullptr || *message == 0)
        return;
    char* local = XMLString::transcode(message);
    if (local != nullptr)
        out << local;
    XMLString::release(&local);
}

void report(const char* kind, const SAXParseException& exc)
{
    // The system identifier is left out: the quotes stay empty.
    std::cerr << kind << "\"\"" << ", line " << exc.getLineNumber() << ", column "
              << exc.getColumnNumber() << "\n   Message: ";
    writeMessage(std::cerr, exc.getMessage());
    std::cerr << std::endl;
}

} // namespace

WexaDOMErrHandler::~WexaDOMErrHandler() {}

void WexaDOMErrHandler::warning(const SAXParseException&) {}

void WexaDOMErrHandler::error(const SAXParseException& exc)
{
    report("Error at file ", exc);
    throw SAXParseException(exc);
}

void WexaDOMErrHandler::fatalError(const SAXParseException& exc)
{
    report("Fatal Error at file ", exc);
    throw SAXParseException(exc);
}

void WexaDOMErrHandler::resetErrors() {}
