// Class metadata for the generator's tests, as the server has it: a
// registration file read by a real provider manager (which becomes the
// process-wide one while it lives), its classes looked up through the
// server's class repository. The manager logs: the caller has set up the
// server log.
#ifndef WSDL_TEST_SUPPORT_H
#define WSDL_TEST_SUPPORT_H

#include <string>

#include "CimWriterTestUtil.h"
#include "CWexaRepository.h"
#include "IWexaClass.h"
#include "QumoConfigManager.h"
#include "WexaProviderPluginManager.h"
#include "wxn_test_util.h"

namespace wsdltest {

inline std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

const char* const Namespace = "root/wt";


// The qualifier definitions every test registration carries.
inline std::string qualifierDefs()
{
    std::string defs;
    const struct {
        const char* name;
        const char* type;
        const char* array;
    } all[] = {{"Key", "boolean", "false"},       {"Required", "boolean", "false"},
               {"In", "boolean", "false"},        {"Out", "boolean", "false"},
               {"MaxLen", "uint32", "false"},     {"ValueMap", "string", "true"},
               {"Description", "string", "false"}};
    for (const auto& q : all)
        defs += std::string("<QualifierDef Name=\"") + q.name + "\" Type=\"" + q.type + "\" IsArray=\"" +
                q.array + "\"><Scope><ScopeValue>any</ScopeValue></Scope></QualifierDef>";
    return "<QualifierDefList>" + defs + "</QualifierDefList>";
}

// The repository of the manager, which it only knows once it exists.
class LateRepository : public IWexaRepository {
public:
    WexaProviderPluginManager* manager = nullptr;
    WXNSmrPtr<IWexaClass> getClass(WXNString nameSpace, WXNString className) override
    {
        return CWexaRepository(manager).getClass(nameSpace, className);
    }
};

// The classes of the ClassList body, registered in root/wt; or those of a
// whole registration file of the namespace.
class Classes {
public:
    explicit Classes(const std::string& classes)
        : Classes("<WexaProvider><Name Value=\"WtProvider\"/><NAMESPACE Value=\"root/wt\"/>"
                  "<Vendor Value=\"T\"/><PROTOCOLINTERFACE Value=\"CIM\"/><APIMAPPING Value=\"Native\"/>"
                  "<Location Value=\"none\"/>" +
                      qualifierDefs() + "<ClassList>" + classes + "</ClassList></WexaProvider>",
                  Namespace)
    {
    }
    Classes(const std::string& registration, const std::string& nameSpace)
        : _nameSpace(nameSpace), _repository(new LateRepository()), manager(WXNSmrPtr<IWexaRepository>(_repository))
    {
        _repository->manager = &manager;
        // The manager asks the environment's context handler whether to
        // load a provider: the shipped one.
        QumoConfigManager::getInstance()->setString("QumoContextManager", "PluginName", "context_handler");
        _dir.write("Wt_prg.xml", registration);
        manager.loadProvider(_dir.path().c_str(), "Wt_prg.xml");
    }
    WXNSmrPtr<IWexaClass> get(const char* name) { return _repository->getClass(_nameSpace.c_str(), name); }
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > list(const char* name)
    {
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > l(new WXNValSlist<WXNSmrPtr<IWexaClass> >());
        l->append(get(name));
        return l;
    }

private:
    wxntest::TempDir _dir;
    std::string _nameSpace;
    LateRepository* _repository;

public:
    WexaProviderPluginManager manager;
};

// A property element of a ValueMap.
inline std::string valueMap(const std::string& name, const std::string& type,
                            std::initializer_list<const char*> entries)
{
    std::string values;
    for (const char* e : entries)
        values += std::string("<Value>") + e + "</Value>";
    return "<Property Name=\"" + name + "\" Type=\"" + type + "\"><Qualifier Name=\"ValueMap\">" + values +
           "</Qualifier></Property>";
}

}  // namespace wsdltest

#endif
