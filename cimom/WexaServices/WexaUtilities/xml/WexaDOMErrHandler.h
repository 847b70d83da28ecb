// WexaDOMErrHandler: the error handler that WexaDOMParser gives its DOM
// parser. Errors and fatal errors are written to standard error and then
// stop the parse by throwing a copy of the parse exception; warnings are
// ignored. Holds no state, so one object may serve any number of parses.
#ifndef WEXA_DOM_ERR_HANDLER_H
#define WEXA_DOM_ERR_HANDLER_H

#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>

class WexaDOMErrHandler : public XERCES_CPP_NAMESPACE::ErrorHandler
{
public:
    WexaDOMErrHandler() {}
    virtual ~WexaDOMErrHandler();

    virtual void warning(const XERCES_CPP_NAMESPACE::SAXParseException& exc);
    virtual void error(const XERCES_CPP_NAMESPACE::SAXParseException& exc);
    virtual void fatalError(const XERCES_CPP_NAMESPACE::SAXParseException& exc);
    virtual void resetErrors();
};

#endif
