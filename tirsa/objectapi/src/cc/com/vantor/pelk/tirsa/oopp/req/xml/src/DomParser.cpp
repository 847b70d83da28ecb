#include "com/vantor/pelk/tirsa/oopp/req/xml/DomParser.h"

#include <memory>

#include <xercesc/dom/DOMConfiguration.hpp>
#include <xercesc/dom/DOMError.hpp>
#include <xercesc/dom/DOMErrorHandler.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSException.hpp>
#include <xercesc/dom/DOMLSParser.hpp>
#include <xercesc/dom/DOMLSParserFilter.hpp>
#include <xercesc/dom/DOMNodeFilter.hpp>
#include <xercesc/dom/DOMLSResourceResolver.hpp>
#include <xercesc/dom/DOMLocator.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xsd/cxx/tree/exceptions.hxx>
#include <xsd/cxx/xml/string.hxx>

namespace com { namespace vantor { namespace pelk { namespace tirsa { namespace oopp { namespace xml {

namespace {

namespace xc = xercesc;
using Diagnostics = xsd::cxx::tree::diagnostics<char>;
using Error = xsd::cxx::tree::error<char>;

// Collects every warning and error; the parse fails if any error came.
class Collector : public xc::DOMErrorHandler {
public:
    bool handleError(const xc::DOMError& e) override {
        const xc::DOMLocator* loc = e.getLocation();
        const bool warning = e.getSeverity() == xc::DOMError::DOM_SEVERITY_WARNING;
        if (!warning) {
            failed = true;
        }
        std::string uri = loc && loc->getURI() ? xsd::cxx::xml::transcode<char>(loc->getURI()) : std::string();
        std::string msg = e.getMessage() ? xsd::cxx::xml::transcode<char>(e.getMessage()) : std::string();
        diagnostics.push_back(Error(warning ? xsd::cxx::tree::severity::warning : xsd::cxx::tree::severity::error,
                                    uri, loc ? loc->getLineNumber() : 0, loc ? loc->getColumnNumber() : 0, msg));
        return true;  // keep going: more diagnostics, still a failure
    }

    Diagnostics diagnostics;
    bool failed = false;
};

// Never resolves anything: no DTD, schema or entity is fetched from a file
// or the network, whatever the document names.
class NoResolver : public xc::DOMLSResourceResolver {
public:
    xc::DOMLSInput* resolveResource(const XMLCh*, const XMLCh*, const XMLCh*, const XMLCh*,
                                    const XMLCh*) override {
        static const XMLByte empty[1] = {0};
        return new xc::Wrapper4InputSource(new xc::MemBufInputSource(empty, 0, "empty"));
    }
};

// The parser's cost per start tag grows with the depth of the element
// stack: bound the depth, far above what either schema nests.
class DepthLimit : public xc::DOMLSParserFilter {
public:
    FilterAction startElement(xc::DOMElement*) override
    {
        if (++depth > MAX_ELEMENT_DEPTH) {
            exceeded = true;
            return FILTER_INTERRUPT;
        }
        return FILTER_ACCEPT;
    }
    FilterAction acceptNode(xc::DOMNode*) override
    {
        --depth;
        return FILTER_ACCEPT;
    }
    xc::DOMNodeFilter::ShowType getWhatToShow() const override { return xc::DOMNodeFilter::SHOW_ELEMENT; }

    std::size_t depth = 0;
    bool exceeded = false;
};

struct ParserRelease {
    void operator()(xc::DOMLSParser* p) const { p->release(); }
};

}  // namespace

xsd::cxx::xml::dom::unique_ptr<xc::DOMDocument>
parseDocument(const char* data, std::size_t size, const std::string& systemId) {
    static const XMLCh ls[] = {xc::chLatin_L, xc::chLatin_S, xc::chNull};
    xc::DOMImplementation* impl = xc::DOMImplementationRegistry::getDOMImplementation(ls);
    std::unique_ptr<xc::DOMLSParser, ParserRelease> parser(
        impl->createLSParser(xc::DOMImplementationLS::MODE_SYNCHRONOUS, nullptr));
    xc::DOMConfiguration* conf = parser->getDomConfig();

    Collector errors;
    NoResolver resolver;
    xc::SecurityManager security;  // entity expansion limit, its default 50000
    DepthLimit depth;
    parser->setFilter(&depth);

    conf->setParameter(xc::XMLUni::fgDOMComments, false);
    conf->setParameter(xc::XMLUni::fgDOMDatatypeNormalization, true);
    conf->setParameter(xc::XMLUni::fgDOMEntities, false);
    conf->setParameter(xc::XMLUni::fgDOMNamespaces, true);
    conf->setParameter(xc::XMLUni::fgDOMElementContentWhitespace, true);
    conf->setParameter(xc::XMLUni::fgDOMValidate, false);
    conf->setParameter(xc::XMLUni::fgDOMValidateIfSchema, false);
    conf->setParameter(xc::XMLUni::fgXercesSchema, false);
    conf->setParameter(xc::XMLUni::fgXercesSchemaFullChecking, false);
    conf->setParameter(xc::XMLUni::fgXercesLoadExternalDTD, false);
    conf->setParameter(xc::XMLUni::fgXercesLoadSchema, false);
    conf->setParameter(xc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
    conf->setParameter(xc::XMLUni::fgDOMDisallowDoctype, true);
    conf->setParameter(xc::XMLUni::fgXercesSecurityManager, &security);
    conf->setParameter(xc::XMLUni::fgDOMResourceResolver, static_cast<xc::DOMLSResourceResolver*>(&resolver));
    conf->setParameter(xc::XMLUni::fgDOMErrorHandler, static_cast<xc::DOMErrorHandler*>(&errors));
    conf->setParameter(xc::XMLUni::fgXercesUserAdoptsDOMDocument, true);

    const std::string& name = systemId.empty() ? std::string("oopp-xml") : systemId;
    xc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(data), size, name.c_str(), false);
    xc::Wrapper4InputSource input(&source, false);

    xsd::cxx::xml::dom::unique_ptr<xc::DOMDocument> doc;
    try {
        doc.reset(parser->parse(&input));
    } catch (const xc::XMLException& e) {
        errors.failed = true;
        errors.diagnostics.push_back(Error(xsd::cxx::tree::severity::error, name, 0, 0,
                                           xsd::cxx::xml::transcode<char>(e.getMessage())));
    } catch (const xc::DOMException& e) {
        errors.failed = true;
        errors.diagnostics.push_back(Error(xsd::cxx::tree::severity::error, name, 0, 0,
                                           e.getMessage() ? xsd::cxx::xml::transcode<char>(e.getMessage())
                                                          : std::string("DOM error")));
    }
    if (depth.exceeded) {
        errors.failed = true;
        errors.diagnostics.push_back(Error(xsd::cxx::tree::severity::error, name, 0, 0,
                                           "elements nested deeper than " + std::to_string(MAX_ELEMENT_DEPTH)));
    }
    if (errors.failed || !doc) {
        throw xsd::cxx::tree::parsing<char>(errors.diagnostics);
    }
    return doc;
}

}}}}}}
