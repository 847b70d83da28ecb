// A provider context, a class store with a small hierarchy and a scratch
// directory for the repository store tests.
#ifndef REPOSITORY_TEST_SUPPORT_H
#define REPOSITORY_TEST_SUPPORT_H

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <initializer_list>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "CWexaType.h"
#include "IManager.h"
#include "IProviderContext.h"
#include "ISMISSubscriptionManager.h"
#include "ProvListPropertyDef.h"
#include "ProvListQualifierDef.h"
#include "QumoConfigManager.h"
#include "SerialTestSupport.h"
#include "WexaProviderList.h"

namespace repotest {

using serialtest::str;

// Classes by name, each node linked to its base; unknown names give null,
// names listed in throwing raise the server's look-up exception.
class ClassStore : public IWexaRepository {
public:
    ClassStore()
    {
        add("CIM_Base", "");
        add("CIM_Sub", "CIM_Base");
        add("CIM_Other", "");
    }

    void add(const std::string& name, const std::string& base)
    {
        WXNSmrPtr<WexaProviderList> node(new WexaProviderList(
            WXNString(name.c_str()), WXNString("root/test"), WexaProviderList::PropertyDefList(),
            WexaProviderList::MethodDefList(), WexaProviderPluginManagerSaxQualifierList()));
        node->setBaseClass(base.empty() ? WXNSmrPtr<WexaProviderList>() : _nodes.at(base));
        _nodes[name] = node;
    }

    // A root class with string properties; those listed in keys carry the
    // qualifier Key with the value true, as a registration gives it.
    void addKeyed(const std::string& name, std::initializer_list<const char*> properties,
                  std::initializer_list<const char*> keys)
    {
        qumo::ProvListQualifierDef::insertDef("Key", "boolean", false, 0x8, 0,
                                              WXNSmrPtr<IWexaValue>());
        WexaProviderList::PropertyDefList defs(
            new WXNValSlist<WXNSmrPtr<qumo::IPropertyDef> >());
        for (const char* property : properties) {
            WexaProviderPluginManagerSaxQualifierList qualifiers;
            for (const char* key : keys) {
                if (std::string(key) != property)
                    continue;
                WXNSmrPtr<WexaProviderPluginManagerSaxProviderQualifier> qualifier(
                    new WexaProviderPluginManagerSaxProviderQualifier("Key"));
                qualifier->_values.append(
                    new WexaProviderPluginManagerSaxProviderQualifierValue("true"));
                qualifiers.append(qualifier);
            }
            defs->append(new qumo::ProvListPropertyDef(property, CWexaType::string, qualifiers));
        }
        WXNSmrPtr<WexaProviderList> node(new WexaProviderList(
            WXNString(name.c_str()), WXNString("root/test"), defs,
            WexaProviderList::MethodDefList(), WexaProviderPluginManagerSaxQualifierList()));
        node->setBaseClass(WXNSmrPtr<WexaProviderList>());
        _nodes[name] = node;
    }

    WXNSmrPtr<IWexaClass> getClass(WXNString nameSpace, WXNString className) override
    {
        if (throwing.count(str(className)))
            throw WexaBaseException(WXNString("error"), WXNString("getClass"), WXNString(),
                                    WXNString("Invalid class"), 5);
        std::map<std::string, WXNSmrPtr<WexaProviderList> >::const_iterator it =
            _nodes.find(str(className));
        if (str(nameSpace) != "root/test" || it == _nodes.end())
            return WXNSmrPtr<IWexaClass>();
        return it->second->getClassDef();
    }

    std::set<std::string> throwing;

private:
    std::map<std::string, WXNSmrPtr<WexaProviderList> > _nodes;
};

class TestContext : public qumo::IProviderContext {
public:
    TestContext() : classes(new ClassStore()), _operations(classes) {}

    void deliverIndication(const WXNString&, const WXNSmrPtr<IWexaObject>&) override {}
    void deliverLegacyIndication(const WXNSmrPtr<IWexaIndication>&) override {}
    WXNSmrPtr<qumo::profile::IManager> getProfileManager() override
    {
        return WXNSmrPtr<qumo::profile::IManager>();
    }
    WXNSmrPtr<IWexaRepository> getCimomOperationInterface() const override { return _operations; }
    WXNString getAdvertisedHostName() const override { return WXNString("advertised.example"); }
    qumo::IQumoServer& getQumoServer() const override
    {
        throw std::logic_error("the store does not use the server");
    }
    WXNString getListeningUrl() const override { return WXNString(); }
    void setListeningUrl(const WXNString&) override {}

    ClassStore* classes;

protected:
    WXNSmrPtr<qumo::ISMISSubscriptionManager> getSMISSubscriptionManager() override
    {
        return WXNSmrPtr<qumo::ISMISSubscriptionManager>();
    }

private:
    WXNSmrPtr<IWexaRepository> _operations;
};

// A fresh directory used as PELK_QUMO_DIR_BASE; removed with its contents.
class ScratchBase {
public:
    explicit ScratchBase(uint32_t maxInstances = 1000)
    {
        char pattern[] = "/tmp/repostoreXXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (made == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path = made;
        ::setenv("PELK_QUMO_DIR_BASE", path.c_str(), 1);
        QumoConfigManager::getInstance()->setUint32("Repository", "MaxInstanceCount",
                                                    maxInstances);
    }
    ~ScratchBase() { removeTree(path); }

    std::string reposDir() const { return path + "/QumoDefaultReposDir"; }

    static void removeTree(const std::string& dir)
    {
        DIR* d = ::opendir(dir.c_str());
        if (d == nullptr) {
            ::unlink(dir.c_str());
            return;
        }
        while (struct dirent* entry = ::readdir(d)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                removeTree(dir + "/" + name);
        }
        ::closedir(d);
        ::rmdir(dir.c_str());
    }

    std::string path;
};

inline std::set<std::string> filesIn(const std::string& dir)
{
    std::set<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr)
        return names;
    while (struct dirent* entry = ::readdir(d)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.insert(name);
    }
    ::closedir(d);
    return names;
}

inline std::string readWhole(const std::string& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeWhole(const std::string& path, const std::string& text)
{
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out << text;
}

inline bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// An instance of className in root/test with the key Id and one value.
inline WXNSmrPtr<IWexaObject> item(const char* className, const char* id,
                                   const char* payload = "v", const char* host = "hostA")
{
    return serialtest::instance(
        host, "root/test", className,
        {serialtest::prop("Id", serialtest::value(new CWexaValue(WXNString(id))), true),
         serialtest::prop("Payload", serialtest::value(new CWexaValue(WXNString(payload))))});
}

inline WXNSmrPtr<IWexaInstanceName> nameOf(const char* className, const char* id,
                                           const char* host = "hostA",
                                           const char* nameSpace = "root/test")
{
    return serialtest::instanceName(
        host, nameSpace, className,
        {serialtest::prop("Id", serialtest::value(new CWexaValue(WXNString(id))), true)});
}

inline std::string payloadOf(const WXNSmrPtr<IWexaObject>& inst)
{
    return str(inst->getPropertyByName(WXNString("Payload"))->getValue()->toString());
}

}  // namespace repotest

#endif
