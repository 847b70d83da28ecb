// The visitor tests' class world: the process-wide provider manager holding
// class trees built as the registration reader builds them, with the
// server's repository over it, and no provider loaded. Namespace "root/tav":
//   Tav_Plain                        no qualifiers; method Start
//   Tav_Creatable                    VANTOR_TIRSA_Create, VANTOR_Delete
//   Tav_Alt                          VANTOR_Create, VANTOR_TIRSA_Delete, write
//   Tav_Writable                     VANTOR_TIRSA_Write; methods Start, Stop
//   Tav_Child : Tav_Writable         nothing of its own; method Reset
//   Tav_PropWrite                    property Label carries Write
//   Tav_PropChild : Tav_PropWrite    inherits Label
//   Tav_Link                         Left, Right
// Namespace "root/empty" holds one class, Tav_Lonely.
//
// Use: visitortest::world(); it lives until the process ends.
#ifndef TAVRA_VISITOR_TEST_WORLD_H
#define TAVRA_VISITOR_TEST_WORLD_H

#include <initializer_list>
#include <string>

#include "CWexaRepository.h"
#include "CWexaType.h"
#include "IWexaRepository.h"
#include "ProvListQualifierDef.h"
#include "WexaBaseException.h"
#include "WexaProviderInfo.h"
#include "WexaProviderNameSpaceList.h"
#include "WexaProviderPluginManager.h"
#include "WexaProviderPluginManagerSaxRecords.h"

namespace visitortest {

inline std::string text(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

// The server's repository over the manager, which exists only after the
// repository is handed to it.
class ForwardingRepository : public IWexaRepository {
public:
    WexaProviderPluginManager* manager = nullptr;
    WXNSmrPtr<IWexaClass> getClass(WXNString nameSpace, WXNString className) override
    {
        return CWexaRepository(manager).getClass(nameSpace, className);
    }
};

// A class record as the registration reader makes it.
class ClassRecord {
public:
    ClassRecord(const char* name, const char* base = "")
        : record(new WexaProviderPluginManagerSaxProviderClass(name, base))
    {
    }
    ClassRecord& qualifier(const char* name)
    {
        record->_qualifiers.append(newQualifier(name));
        return *this;
    }
    ClassRecord& property(const char* name, const char* qualifierName = nullptr)
    {
        WXNSmrPtr<WexaProviderPluginManagerSaxProviderProperty> p(
            new WexaProviderPluginManagerSaxProviderProperty(name, "string"));
        if (qualifierName != nullptr)
            p->_qualifiers.append(newQualifier(qualifierName));
        record->_properties.append(p);
        return *this;
    }
    ClassRecord& method(const char* name)
    {
        record->_methods.append(WXNSmrPtr<WexaProviderPluginManagerSaxProviderMethod>(
            new WexaProviderPluginManagerSaxProviderMethod(name, "uint32")));
        return *this;
    }
    WXNSmrPtr<WexaProviderPluginManagerSaxProviderClass> record;

private:
    static WXNSmrPtr<WexaProviderPluginManagerSaxProviderQualifier> newQualifier(const char* name)
    {
        WXNSmrPtr<WexaProviderPluginManagerSaxProviderQualifier> q(
            new WexaProviderPluginManagerSaxProviderQualifier(name));
        q->_values.append(new WexaProviderPluginManagerSaxProviderQualifierValue("true"));
        return q;
    }
};

class World {
public:
    std::string failure;  // empty when the classes are registered

    World()
    {
        const uint32_t anyScope = 0x7FFFFFFF;
        for (const char* name : {"VANTOR_TIRSA_Create", "VANTOR_Create", "VANTOR_TIRSA_Delete", "VANTOR_Delete",
                                 "VANTOR_TIRSA_Write", "Write"})
            qumo::ProvListQualifierDef::insertDef(name, "boolean", false, anyScope, 0, WXNSmrPtr<IWexaValue>());
        _repository = new ForwardingRepository();
        _manager = new WexaProviderPluginManager(WXNSmrPtr<IWexaRepository>(_repository));
        _repository->manager = _manager;
        try {
            add("root/tav",
                {ClassRecord("Tav_Plain").property("Id").method("Start"),
                    ClassRecord("Tav_Creatable")
                        .qualifier("VANTOR_TIRSA_Create")
                        .qualifier("VANTOR_Delete")
                        .property("Id"),
                    ClassRecord("Tav_Alt")
                        .qualifier("VANTOR_Create")
                        .qualifier("VANTOR_TIRSA_Delete")
                        .qualifier("write"),
                    ClassRecord("Tav_Writable")
                        .qualifier("VANTOR_TIRSA_Write")
                        .property("Id")
                        .method("Start")
                        .method("Stop"),
                    ClassRecord("Tav_Child", "Tav_Writable").method("Reset"),
                    ClassRecord("Tav_PropWrite").property("Id").property("Label", "Write"),
                    ClassRecord("Tav_PropChild", "Tav_PropWrite"),
                    ClassRecord("Tav_Link").property("Left").property("Right")});
            add("root/empty", {ClassRecord("Tav_Lonely")});
        } catch (const WexaBaseException& e) {
            failure = text(e.getWhere()) + ": " + text(e.getMessage());
        }
    }

    // The class as the server's repository gives it.
    WXNSmrPtr<IWexaClass> classOf(const char* nameSpace, const char* className)
    {
        return _repository->getClass(nameSpace, className);
    }

private:
    void add(const char* nameSpace, std::initializer_list<ClassRecord> classes)
    {
        WXNSmrPtr<WexaProviderInfo> info(new WexaProviderInfo());
        info->setName("TavClasses");
        info->setNameSpace(nameSpace);
        WXNSmrPtr<WexaProviderClassList> list(new WexaProviderClassList(nameSpace));
        for (const ClassRecord& c : classes)
            WexaProviderNameSpaceList::registerClass(*list, *c.record, info, plainType);
        _manager->addClassList(list);
    }
    static WXNSmrPtr<IWexaType> plainType(const WXNString& name)
    {
        return WXNSmrPtr<IWexaType>(new CWexaType(name, true, false, false, false, false));
    }

    ForwardingRepository* _repository = nullptr;
    WexaProviderPluginManager* _manager = nullptr;  // process-wide, never freed
};

inline World& world()
{
    static World* w = new World();
    return *w;
}

}  // namespace visitortest

#endif
