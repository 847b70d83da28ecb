// com::vantor::pelk::tirsa::oopp::meta::QumoPrgFileParser: turns a
// provider's registration document into the object layer's class
// definitions, for the proxy side that serves the provider's classes.
// The constructor reads the whole text (the document itself, not a file
// name); parse converts it, as often as asked, each time into a new set of
// definitions. Every failure is one api::Exception. A parser is used by one
// thread; what parse hands out outlives it.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_META_SRC_QUMOPRGFILEPARSER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_META_SRC_QUMOPRGFILEPARSER_H

#include <memory>
#include <string>
#include <vector>

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
}

namespace com::vantor::pelk::tirsa::oopp::xml::qumo_prg::v1 {
class WexaProviderType;
}

namespace com::vantor::pelk::tirsa::oopp::meta {

class QumoPrgFileParser {
public:
    static const char* const CLASS_NAME;  // "QumoPrgFileParser"

    // "failed to xml parse prg file: " and the reader's text when the
    // document cannot be read (not well-formed, a DOCTYPE, a required
    // element or attribute missing, a value outside its list).
    explicit QumoPrgFileParser(const std::string& text);
    virtual ~QumoPrgFileParser();

    // Appends the document's namespace to namespaces, and to classdefs its
    // classes in document order, each root class preceded by the object
    // layer's root it derives from (Instance, Association or Indication).
    // The classes become the caller's, freed through their destructor; the
    // roots stay the object layer's and are never freed. Both vectors are
    // left as they were when the document fails to convert: "failed to
    // convert prg file to tirsa api classes: " and the inner failure's text.
    void parse(std::vector<const api::ClassDef*>& classdefs,
               std::vector<std::string>& namespaces) const;

    QumoPrgFileParser(const QumoPrgFileParser&) = delete;
    QumoPrgFileParser& operator=(const QumoPrgFileParser&) = delete;

private:
    std::unique_ptr<xml::qumo_prg::v1::WexaProviderType> provider;
};

}  // namespace com::vantor::pelk::tirsa::oopp::meta

#endif
