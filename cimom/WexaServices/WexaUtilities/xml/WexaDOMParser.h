// WexaDOMParser: parses an XML file into a Xerces DOM tree, walks the tree
// handing every element to an overridable hook that may build an object
// for it, and writes the tree back as XML text.
//
// A parse never reads anything outside the named file: no external DTD,
// no external entity, and the entity-expansion limit stays in force.
// Parse failures are written to standard error and make parse() false.
//
// One object is used by one thread at a time. Each object holds one
// initialisation of the Xerces platform support for its lifetime.
#ifndef WEXA_DOM_PARSER_H
#define WEXA_DOM_PARSER_H

#include <ostream>

#include <xercesc/util/XercesDefs.hpp>

#include "IWexaObject.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMNode;
class ErrorHandler;
class XercesDOMParser;
class XMLFormatter;
XERCES_CPP_NAMESPACE_END

class WexaDOMParser
{
public:
    WexaDOMParser();
    virtual ~WexaDOMParser();

    // Creates the parser and its error handler unless already there.
    void createParser();
    void destroyParser();
    // True when the file parsed without error; createParser first.
    bool parse(const WXNString& XmlFile);
    void resetParser();

    XERCES_CPP_NAMESPACE::XercesDOMParser* getParser();
    // Null before a successful parse.
    XERCES_CPP_NAMESPACE::DOMDocument* getDOMDocument();

    // Elements get handleDOMElement, their children that result as parent;
    // the document's children get a null parent; other nodes are skipped
    // with their subtrees.
    void walkDOMTree(XERCES_CPP_NAMESPACE::DOMNode* node, WXNSmrPtr<IWexaObject> parent);
    virtual WXNSmrPtr<IWexaObject> handleDOMElement(XERCES_CPP_NAMESPACE::DOMNode* node,
                                                    WXNSmrPtr<IWexaObject> parent);

    // Writes the current document in its declared encoding (UTF-8 when it
    // declares none). Throws WXNXMLError when the text cannot be encoded.
    void saveDOMTree(std::ostream& ostr);

private:
    WexaDOMParser(const WexaDOMParser&);
    WexaDOMParser& operator=(const WexaDOMParser&);

    void _save(XERCES_CPP_NAMESPACE::DOMNode* node, XERCES_CPP_NAMESPACE::XMLFormatter& formatter);

    XERCES_CPP_NAMESPACE::XercesDOMParser* _parser;
    XERCES_CPP_NAMESPACE::ErrorHandler* _wexaErrHandler;
};

#endif
