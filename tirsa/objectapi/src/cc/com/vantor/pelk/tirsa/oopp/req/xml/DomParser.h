// com::vantor::pelk::tirsa::oopp::xml::parseDocument: the one DOM parser
// set-up for documents that come from another process (protocol messages,
// provider registration files). Namespaces on, no validation, no DOCTYPE,
// no external DTD or entity ever loaded, the parser's security manager on.
// The caller hands the document to the bindings' DOM-document form with
// dont_initialize. Thread-safe: every call makes its own parser. The XML
// runtime must be initialised by the caller.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_XML_DOMPARSER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_XML_DOMPARSER_H

#include <cstddef>
#include <string>

#include <xercesc/dom/DOMDocument.hpp>
#include <xsd/cxx/xml/dom/auto-ptr.hxx>

namespace com { namespace vantor { namespace pelk { namespace tirsa { namespace oopp { namespace xml {

// Documents nesting elements deeper than this are refused.
const std::size_t MAX_ELEMENT_DEPTH = 256;

// Parses size bytes of UTF-8 (or declared-encoding) text into a DOM document
// that the caller owns. Any error (not well-formed, a DOCTYPE, an encoding
// fault, an entity limit, MAX_ELEMENT_DEPTH) raises xsd::cxx::tree::parsing<char> whose
// diagnostics hold the parser's messages; no partial document is returned.
// systemId only names the text in those messages.
xsd::cxx::xml::dom::unique_ptr<xercesc::DOMDocument>
parseDocument(const char* data, std::size_t size, const std::string& systemId = std::string());

}}}}}}

#endif
