// The DOM forms of the protocol's documents, which the direct reply writer
// and reader are held against: the text the DOM serializer writes for a
// tree in the compact layout (a CR as its reference, as the library writes
// it), and the tree the DOM parser and the bindings read from a text.
#ifndef OOPP_TEST_OOPPDOMTEXT_H
#define OOPP_TEST_OOPPDOMTEXT_H

#include <memory>
#include <string>

#include <xercesc/framework/XMLFormatter.hpp>
#include <xsd/cxx/tree/error-handler.hxx>
#include <xsd/cxx/xml/dom/serialization-source.hxx>

#include "com/vantor/pelk/tirsa/oopp/req/xml/DomParser.h"
#include "com/vantor/pelk/tirsa/oopp/req/xml/oopp.hxx"

namespace oopptest {

// False when the serializer fails.
inline bool domText(const com::vantor::pelk::tirsa::oopp::xml::v1::oopp_type& root, std::string& text)
{
    class Target : public xercesc::XMLFormatTarget {
    public:
        explicit Target(std::string& t) : text(t) {}
        void writeChars(const XMLByte* const bytes, const XMLSize_t count, xercesc::XMLFormatter* const) override
        {
            for (XMLSize_t i = 0; i < count; ++i) {
                if (bytes[i] == '\r')
                    text += "&#xD;";
                else
                    text += static_cast<char>(bytes[i]);
            }
        }

    private:
        std::string& text;
    };
    xml_schema::namespace_infomap map;
    map[""].name = "http://www.vantor.com/qumo/tirsa/oopp-xml/1";
    const unsigned long flags = xml_schema::flags::dont_initialize | xml_schema::flags::no_xml_declaration |
                                xml_schema::flags::dont_pretty_print;
    xml_schema::dom::unique_ptr<xercesc::DOMDocument> doc =
        com::vantor::pelk::tirsa::oopp::xml::v1::oopp(root, map, flags);
    Target target(text);
    xsd::cxx::tree::error_handler<char> handler;
    return xsd::cxx::xml::dom::serialize(target, *doc, std::string("UTF-8"), handler, flags);
}

// Throws what the parser or the bindings throw.
inline std::unique_ptr<com::vantor::pelk::tirsa::oopp::xml::v1::oopp_type> domTree(const std::string& text)
{
    return com::vantor::pelk::tirsa::oopp::xml::v1::oopp(
        com::vantor::pelk::tirsa::oopp::xml::parseDocument(text.data(), text.size()),
        xml_schema::flags::dont_initialize | xml_schema::flags::dont_validate | xml_schema::flags::own_dom);
}

}  // namespace oopptest

#endif
