// com::vantor::pelk::tirsa::oopp::req::OoppXmlOps: turns protocol documents
// into text and back, and converts values, properties, parameters and
// exceptions between the object layer and the prop and exp elements. Base
// of every request, receiver and responder. serialize and deserialize hold
// the object's own lock; the conversions keep no state but the
// process-wide cache of name-only property definitions, which has its own
// lock. The XML runtime is initialised once by initialize() before any
// document is read or written.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_OOPPXMLOPS_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_OOPPXMLOPS_H

#include <memory>
#include <string>

#include "com/vantor/pelk/bexl/mt/CriticalSection.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/oopp/req/xml/oopp.hxx"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
class MethodDef;
class ParameterSet;
class PropertySet;
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::oopp::req {

class OoppXmlOps {
public:
    typedef xsd::cxx::tree::sequence<xml::v1::prop_type> prop_sequence;

    // At most this many name-only definitions are ever made.
    static constexpr std::size_t MAX_PROPERTY_DEFS = 65536;

    OoppXmlOps();
    OoppXmlOps(const OoppXmlOps&) = delete;
    OoppXmlOps& operator=(const OoppXmlOps&) = delete;
    ~OoppXmlOps();

    static void initialize();
    static void terminate();

    // SoftwareException, and nothing written, for text the wire cannot
    // carry: a C0 control character other than TAB, LF and CR, or bytes
    // that are not UTF-8.
    void serialize(const xml::v1::oopp_type& root, std::string& out) const;
    // True when serialize writes replies in the compact form of
    // xml::writeReply (not while tracing, which pretty-prints them).
    static bool repliesWrittenDirectly();
    // SoftwareException "internal error: oopp-xml de-serialization failed
    // unexpectedly: ..." for anything the reader refuses.
    void deserialize(const std::string& text, std::unique_ptr<xml::v1::oopp_type>& root) const;

    xml::v1::prop_type convertProperty(const api::Property& property) const;
    xml::v1::prop_type convertProperty(const std::string& name, const api::Value& value) const;
    void convertProperties(const api::PropertySet& properties, prop_sequence& out) const;
    xml::v1::prop_type convertParam(const api::Parameter& parameter) const;
    void convertParams(const api::ParameterSet& parameters, prop_sequence& out) const;
    xml::v1::exp_type convertException(const api::Exception& e) const;

    api::Property convertProperty(const xml::v1::prop_type& prop, const api::SessionRef& session) const;
    api::Property convertProperty(const xml::v1::prop_type& prop, const api::ClassDef& cls,
                                  const api::SessionRef& session) const;
    void convertProperties(const prop_sequence& props, api::PropertySet& out,
                           const api::SessionRef& session) const;
    void convertProperties(const prop_sequence& props, api::PropertySet& out, const api::ClassDef& cls,
                           const api::SessionRef& session) const;
    api::Parameter convertParam(const xml::v1::prop_type& prop, const api::MethodDef& method,
                                const api::SessionRef& session) const;
    void convertParams(const prop_sequence& props, api::ParameterSet& out, const api::MethodDef& method,
                       const api::SessionRef& session) const;
    // As convertParams, but a reference by name is not read from its
    // provider: the instance holds the name's keys and fills itself through
    // the session when first read. Reading a method's output reference may
    // change its target (a job advances when it is read), which the caller
    // did not ask for.
    void convertOutputParams(const prop_sequence& props, api::ParameterSet& out, const api::MethodDef& method,
                             const api::SessionRef& session) const;
    api::Exception convertException(const xml::v1::exp_type& e) const;

private:
    bexl::mt::CriticalSection locker;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
