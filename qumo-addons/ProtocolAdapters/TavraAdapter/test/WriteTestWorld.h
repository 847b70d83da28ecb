// The write tests' class world: typed classes registered with the
// process-wide provider manager as the registration reader registers them,
// the server's repository over it, no provider loaded.
//   root/wr      Wr_Thing: Id (Key), one property of each CIM type, Tags
//                (string[]), Emb and Embs (EmbeddedInstance), Ref and Refs
//                (references), Other (marked Reference); method Ping(N
//                sint64, Words string[], Target REF, Emb EmbeddedInstance)
//                Wr_Part: Id (Key), Label; method Reset()
//   root/sub/deep  Wr_Deep: Id (Key)
// And a request read from raw HTTP text through the adapter's parse and
// mapping, whose operations run against the recording handler.
//
// Use: writetest::world(); it lives until the process ends.
#ifndef TAVRA_WRITE_TEST_WORLD_H
#define TAVRA_WRITE_TEST_WORLD_H

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "AtomSaxHandler.h"
#include "CWexaRepository.h"
#include "Constants.h"
#include "IWexaRepository.h"
#include "ProvListQualifierDef.h"
#include "SpineTestSupport.h"
#include "TavraOperation.h"
#include "WexaBaseException.h"
#include "WexaProviderInfo.h"
#include "WexaProviderNameSpaceList.h"
#include "WexaProviderPluginManager.h"
#include "WexaProviderPluginManagerEndHandler.h"
#include "WexaProviderPluginManagerSaxRecords.h"

namespace writetest {

using spinetest::text;

class ForwardingRepository : public IWexaRepository {
public:
    WexaProviderPluginManager* manager = nullptr;
    WXNSmrPtr<IWexaClass> getClass(WXNString nameSpace, WXNString className) override
    {
        return CWexaRepository(manager).getClass(nameSpace, className);
    }
};

typedef std::pair<const char*, const char*> Qualifier;  // name, value

inline WXNSmrPtr<WexaProviderPluginManagerSaxProviderQualifier> qualifierOf(const Qualifier& q)
{
    WXNSmrPtr<WexaProviderPluginManagerSaxProviderQualifier> made(
        new WexaProviderPluginManagerSaxProviderQualifier(q.first));
    made->_values.append(new WexaProviderPluginManagerSaxProviderQualifierValue(q.second));
    return made;
}

class ClassRecord {
public:
    ClassRecord(const char* name, const char* base = "")
        : record(new WexaProviderPluginManagerSaxProviderClass(name, base))
    {
    }
    ClassRecord& property(const char* name, const char* type,
                          std::initializer_list<Qualifier> qualifiers = {})
    {
        WXNSmrPtr<WexaProviderPluginManagerSaxProviderProperty> p(
            new WexaProviderPluginManagerSaxProviderProperty(name, type));
        for (const Qualifier& q : qualifiers)
            p->_qualifiers.append(qualifierOf(q));
        record->_properties.append(p);
        return *this;
    }
    ClassRecord& key(const char* name) { return property(name, "string", {{"Key", "true"}}); }
    // Parameters: (name, type, qualifier name or nullptr, its value).
    struct Parameter {
        const char* name;
        const char* type;
        const char* qualifier;
        const char* value;
    };
    ClassRecord& method(const char* name, std::initializer_list<Parameter> parameters)
    {
        WXNSmrPtr<WexaProviderPluginManagerSaxProviderMethod> m(
            new WexaProviderPluginManagerSaxProviderMethod(name, "uint32"));
        for (const Parameter& p : parameters) {
            WXNSmrPtr<WexaProviderPluginManagerSaxProviderParameter> made(
                new WexaProviderPluginManagerSaxProviderParameter(p.name, p.type));
            if (p.qualifier != nullptr)
                made->_qualifiers.append(qualifierOf({p.qualifier, p.value}));
            m->_parameters.append(made);
        }
        record->_methods.append(m);
        return *this;
    }
    WXNSmrPtr<WexaProviderPluginManagerSaxProviderClass> record;
};

class World {
public:
    std::string failure;  // empty when the classes are registered

    World()
    {
        const uint32_t anyScope = 0x7FFFFFFF;
        for (const char* name : {"Key", "VANTOR_ObjectRef"})
            qumo::ProvListQualifierDef::insertDef(name, "boolean", false, anyScope, 0, WXNSmrPtr<IWexaValue>());
        for (const char* name : {"EmbeddedInstance", "Reference"})
            qumo::ProvListQualifierDef::insertDef(name, "string", false, anyScope, 0, WXNSmrPtr<IWexaValue>());
        tavra::parsers::AtomSaxHandler::initialize();
        _repository = new ForwardingRepository();
        _manager = new WexaProviderPluginManager(WXNSmrPtr<IWexaRepository>(_repository));
        _repository->manager = _manager;
        try {
            add("root/wr",
                {ClassRecord("Wr_Part").key("Id").property("Label", "string").method("Reset", {}),
                 ClassRecord("Wr_Thing")
                     .key("Id")
                     .property("B", "boolean")
                     .property("S8", "sint8")
                     .property("U8", "uint8")
                     .property("S16", "sint16")
                     .property("U16", "uint16")
                     .property("S32", "sint32")
                     .property("U32", "uint32")
                     .property("S64", "sint64")
                     .property("U64", "uint64")
                     .property("R32", "real32")
                     .property("R64", "real64")
                     .property("When", "datetime")
                     .property("C", "char16")
                     .property("Txt", "string")
                     .property("Tags", "string[]")
                     .property("Nums", "sint64[]")
                     .property("Emb", "string", {{"EmbeddedInstance", "Wr_Part"}})
                     .property("Embs", "string[]", {{"EmbeddedInstance", "Wr_Part"}})
                     .property("Ref", "REF Wr_Part")
                     .property("Refs", "REF Wr_Part[]")
                     .property("Other", "string", {{"VANTOR_ObjectRef", "true"}})
                     .method("Ping", {{"N", "sint64", nullptr, nullptr},
                                      {"Words", "string[]", nullptr, nullptr},
                                      {"Target", "REF Wr_Part", nullptr, nullptr},
                                      {"Part", "string", "EmbeddedInstance", "Wr_Part"}})});
            add("root/sub/deep", {ClassRecord("Wr_Deep").key("Id")});
        } catch (const WexaBaseException& e) {
            failure = text(e.getWhere()) + ": " + text(e.getMessage());
        }
    }

private:
    void add(const char* nameSpace, std::initializer_list<ClassRecord> classes)
    {
        WXNSmrPtr<WexaProviderInfo> info(new WexaProviderInfo());
        info->setName("WrClasses");
        info->setNameSpace(nameSpace);
        WXNSmrPtr<WexaProviderClassList> list(new WexaProviderClassList(nameSpace));
        for (const ClassRecord& c : classes)
            WexaProviderNameSpaceList::registerClass(*list, *c.record, info,
                                                     WexaProviderPluginManagerEndHandler::typeFromName);
        _manager->addClassList(list);
    }

    ForwardingRepository* _repository = nullptr;
    WexaProviderPluginManager* _manager = nullptr;  // process-wide, never freed
};

inline World& world()
{
    static World* w = new World();
    return *w;
}

const std::string SCHEMA = tavra::atom::Constants::QUMO_SCHEMA_URI;
const std::string ATOM_NS = "http://www.w3.org/2005/Atom";
const std::string BASE = "/qumo/tavra/root/wr";

// An Atom entry whose content holds the instance element of the class
// (namespace and class as one path), with inner as its children.
inline std::string atomEntry(const std::string& classPath, const std::string& inner)
{
    return "<atom:entry xmlns:atom='" + ATOM_NS + "'><atom:content type='application/xml'><q:I xmlns:q='" +
           SCHEMA + classPath + "'>" + inner + "</q:I></atom:content></atom:entry>";
}

// An instance element for use inside another (embedded instance, reference).
inline std::string inner(const std::string& classPath, const std::string& children)
{
    return "<p:I xmlns:p='" + SCHEMA + classPath + "'>" + children + "</p:I>";
}

// One request as the adapter reads and maps it.
class Request {
public:
    Request(const std::string& method, const std::string& target, const std::string& body,
            const std::string& headers = "Content-Type: application/atom+xml\r\n")
        : raw(spinetest::httpText(method, target, headers, body)),
          parsed((world(), raw.request), raw.data()), mapped(parsed)
    {
        raw.out.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
    }

    template <class Operation>
    WXNSmrPtr<WexaOperationBase> process()
    {
        WXNSmrPtr<WexaOperationBase> op = tavra::newTavraOperation<Operation>(
            &raw.context, WXNSmrPtr<qumo::security::ISecurityToken>(), mapped);
        op->process(raw.out, op);
        return op;
    }
    std::string out() const { return raw.out.text(); }

    spinetest::RawRequest raw;
    TavraHttpRequest parsed;
    CimOverTavraHttpRequest mapped;
};

}  // namespace writetest

#endif
