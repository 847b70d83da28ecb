// IndicationFilter: imports the indication filters, filter collections and
// memberships that the provider behind the bridge declares in its session
// into the server's "interop" namespace, once post-start-up has completed,
// so that clients can subscribe to them. Each instance is rewritten into
// the server's own class with server-side keys; those the server already
// has, or that repeat, are skipped. Lives for one run on the thread that
// completes post-start-up; takes no lock.
#ifndef QUMO_PROVIDER_TIRSA_MANAGER_INDICATIONFILTER_H
#define QUMO_PROVIDER_TIRSA_MANAGER_INDICATIONFILTER_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "IWexaClass.h"
#include "IWexaObject.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo::provider::tirsa::manager {

class Container;

class IndicationFilter {
public:
    enum Type {
        Type_IndicationFilter = 0,
        Type_FilterCollection = 1,
        Type_MemberCollection = 2,
        Type_Min = 0,
        Type_Max = 3
    };
    struct TypeInfo {
        const char* cim;
        const char* foreign;
        const char* native;
    };
    struct InstanceInfo {
        WXNSmrPtr<IWexaObject> sourceInstance;
        WXNSmrPtr<IWexaObject> targetInstance;
        uint32_t sourceCount = 0;
        uint32_t targetCount = 0;
    };
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > ObjectList;

    // Where the import reads and writes. The server's own client serves
    // it in process as the server's own call.
    class Server {
    public:
        virtual ~Server() = default;
        virtual ObjectList enumerateInstances(const WXNString& nameSpace, const WXNString& className) = 0;
        virtual void createInstance(const WXNString& nameSpace, const WXNSmrPtr<IWexaObject>& instance) = 0;
    };

    static const char* const p_interop;  // "interop"

    // What the server's own client may reach for the import: the standard
    // classes in "interop" for listing, the server's classes for creation.
    static bool reaches(const WXNString& nameSpace, const WXNString& className, bool creating);

    explicit IndicationFilter(Container& container);
    // The same over another server; for tests.
    IndicationFilter(Container& container, Server& server);
    ~IndicationFilter();
    IndicationFilter(const IndicationFilter&) = delete;
    IndicationFilter& operator=(const IndicationFilter&) = delete;

    // The three types in turn.
    void process();
    // All instances of the current type.
    void process2();
    // The server's instances of the current type into n_instances.
    void getTargets();
    // Rewrites n_instance and n_name, or drops the instance; 0 or 1.
    int normalize();
    // True when n_instance must not be created.
    bool duplicate();
    // Creates n_instance in the server; its CIM status, 0 for one that
    // exists already.
    int create();

    static const TypeInfo& getType(int type);
    const TypeInfo& getType() const { return getType(type); }

    // The state, for the importer's own steps and tests.
    WXNSmrPtr<IWexaObject> n_instance;
    WXNString n_name;
    WXNSmrPtr<IWexaClass> n_class;
    int type;
    std::map<std::string, InstanceInfo> n_instances;

private:
    // The server class of that name in the namespace; null when the
    // repository does not give it.
    WXNSmrPtr<IWexaClass> serverClass(const WXNString& nameSpace, const WXNString& className) const;
    // Whether the plug-in's own session has the class, in that namespace,
    // as a kind of the class named expected.
    bool sessionKindOf(const WXNString& nameSpace, const WXNString& className, const char* expected) const;

    Container& container;
    std::unique_ptr<Server> own;
    Server& server;
};

}  // namespace qumo::provider::tirsa::manager

#endif
