// Storage-system providers that stand in for the real ones in the setup
// pages' tests (libsetupstoragesubstitutes.so, never installed). One
// framework provider, "SetupStorageSubstitutes", serves in
// "root/vantor/qumo":
//
//   WexaDir_LocalSystemInfo, WexaDir_DomainInfo, WexaSec_IPFilter and
//   WexaSec_TrustedClient   instances made from the fixture file at start;
//   WexaDir_WriteService     one instance whose modifyLocalDirectory records
//                            each call and answers the success object the
//                            fixture names at the time of the call.
//
// The fixture is "$QUMO_SETUP_STORAGE_DIR/storage.txt", lines "key=value":
// the LocalSystemInfo texts by their property names (an absent one leaves
// the instance without that property), "domainID" (no line: no domain
// instance), "filtering" ("true"/"false"; no line: no filter instance),
// "trusted" ("local,<address>", "domain,<address>" or "none,<address>",
// one instance each, in order), and the answer "success", "why", "where".
// Each call appends one line to "$QUMO_SETUP_STORAGE_DIR/calls.txt":
// "addOnlyIfSystemExists=<b> domainID=<d>" and, for every entry,
// " | <property>=<value>" in the entry's order.
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "CWexaNameSpacePath.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "Class.h"
#include "Helper.h"
#include "Instance.h"
#include "InstanceManager.h"
#include "InstanceName.h"
#include "Provider.h"
#include "WexaProviderArgument.h"

namespace {

const char kNameSpace[] = "root/vantor/qumo";
typedef std::vector<std::pair<std::string, std::string> > Lines;
typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > Properties;

std::string fixtureDir()
{
    const char* dir = getenv("QUMO_SETUP_STORAGE_DIR");
    return dir != nullptr ? dir : "";
}

Lines readFixture()
{
    Lines lines;
    std::ifstream in(fixtureDir() + "/storage.txt");
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            lines.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return lines;
}

const std::string* lookup(const Lines& lines, const std::string& key)
{
    for (const auto& l : lines)
        if (l.first == key)
            return &l.second;
    return nullptr;
}

std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

WXNProperty property(const std::string& name, const WXNValue& value, bool isKey = false)
{
    return WXNProperty(new CWexaProperty(name.c_str(), value, isKey));
}

WXNValue text(const std::string& value)
{
    return WXNValue(new CWexaValue(WXNString(value.c_str())));
}

WXNValue boolean(bool value)
{
    return WXNValue(new CWexaValue(value, CWexaType::boolean));
}

WXNSmrPtr<IWexaNameSpacePath> nameSpacePath()
{
    return WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", kNameSpace));
}

// An instance with a fixed key "Name" and the given further properties.
class FixedInstance : public qumo::pf::Instance {
public:
    FixedInstance(qumo::pf::InstanceManager& owner, const char* className, const std::string& name)
        : Instance(owner), _className(className)
    {
        WXNProperty key = property("Name", text(name), true);
        _properties.push_back(key);
        WXNSmrPtr<WXNValSlist<WXNProperty> > keys(new WXNValSlist<WXNProperty>());
        keys->append(key);
        setInstanceName(WXNInstanceName(new qumo::pf::InstanceName(_className, keys, nameSpacePath())));
    }
    void add(const std::string& name, const WXNValue& value) { _properties.push_back(property(name, value)); }

    const WXNString& getClassName() const override { return _className; }
    size_t getNumberOfProperties(bool) const override { return _properties.size(); }
    WXNProperty getPropertyAt(size_t i, bool) override
    {
        return i < _properties.size() ? _properties[i] : WXNProperty();
    }
    WXNProperty getPropertyByName(const WXNString& name, bool) override
    {
        for (const WXNProperty& p : _properties)
            if (p->getName().equalsIgnoreCase(name))
                return p;
        return WXNProperty();
    }

private:
    WXNString _className;
    std::vector<WXNProperty> _properties;
};

// The write service: records each modifyLocalDirectory and answers what
// the fixture says then.
class WriteService : public FixedInstance {
public:
    explicit WriteService(qumo::pf::InstanceManager& owner)
        : FixedInstance(owner, "WexaDir_WriteService", "local")
    {
    }

    WXNValue executeMethod(const WXNString& method, WXNParameterList in, WXNParameterList&,
                           const WXNTransaction&) override
    {
        if (!method.equalsIgnoreCase("modifyLocalDirectory"))
            return WXNValue();
        std::string line;
        WXNSmrPtr<IWexaActualParameter> only = qumo::pf::Helper::getParameterByName("addOnlyIfSystemExists", in);
        WXNSmrPtr<IWexaActualParameter> domain = qumo::pf::Helper::getParameterByName("domainID", in);
        WXNSmrPtr<IWexaActualParameter> entries = qumo::pf::Helper::getParameterByName("entriesToAdd", in);
        line += "addOnlyIfSystemExists=";
        line += only.IsNull() || only->getValue().IsNull() ? "?" : (only->getValue()->getAsBool() ? "true" : "false");
        line += " domainID=";
        line += domain.IsNull() || domain->getValue().IsNull() ? "?" : str(domain->getValue()->getAsString());
        if (!entries.IsNull() && !entries->getValue().IsNull()) {
            WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > list = entries->getValue()->getArray();
            for (uint64_t i = 0; !list.IsNull() && i < list->entries(); ++i) {
                WXNSmrPtr<IWexaObject> entry = list->at(i)->getObject();
                line += " | class=" + (entry.IsNull() ? std::string("?") : str(entry->getClassName()));
                for (size_t p = 0; !entry.IsNull() && p < entry->getNumberOfProperties(true); ++p) {
                    WXNSmrPtr<IWexaProperty> prop = entry->getPropertyAt(p, true);
                    line += " " + str(prop->getName()) + "=" +
                            (prop->getValue().IsNull() ? std::string() : str(prop->getValue()->getAsString()));
                }
            }
        }
        {
            std::lock_guard<std::mutex> guard(_lock);
            std::ofstream out(fixtureDir() + "/calls.txt", std::ios::app);
            out << line << "\n";
        }
        const Lines fixture = readFixture();
        const std::string* success = lookup(fixture, "success");
        const std::string* why = lookup(fixture, "why");
        const std::string* where = lookup(fixture, "where");
        WXNSmrPtr<Properties> p(new Properties());
        p->append(property("success", boolean(success != nullptr && *success == "true")));
        p->append(property("why", text(why != nullptr ? *why : "")));
        p->append(property("where", text(where != nullptr ? *where : "")));
        return WXNValue(new CWexaValue(WXNObject(
            new CWexaObject(nameSpacePath(), "WexaDir_ModifyResult", "", p))));
    }

private:
    std::mutex _lock;
};

const char* const kClasses[] = {"WexaDir_LocalSystemInfo", "WexaDir_DomainInfo",
                                "WexaDir_WriteService",    "WexaSec_IPFilter",
                                "WexaSec_TrustedClient"};
const char* const kSystemTexts[] = {"systemName",  "providerInfo",  "systemID",     "localNodeName",
                                    "localNodeIP", "localPort",     "localSecurePort",
                                    "peerNodeIP",  "peerNodeName",  "peerPort",     "peerSecurePort"};

class SetupStorageSubstitutes : public qumo::pf::Provider {
public:
    SetupStorageSubstitutes()
    {
        qumo::pf::InstanceManager& manager = getInstanceManager();
        for (const char* name : kClasses)
            manager.registerClass(WXNSmrPtr<qumo::pf::Class>(
                new qumo::pf::Class(name, nullptr, nullptr, false, nullptr)));
        const Lines fixture = readFixture();
        FixedInstance* system = new FixedInstance(manager, "WexaDir_LocalSystemInfo", "local");
        for (const char* name : kSystemTexts)
            if (const std::string* value = lookup(fixture, name))
                system->add(name, text(*value));
        manager.registerInstance(WXNSmrPtr<qumo::pf::Instance>(system));
        if (const std::string* id = lookup(fixture, "domainID")) {
            FixedInstance* domain = new FixedInstance(manager, "WexaDir_DomainInfo", "domain");
            domain->add("domainID", text(*id));
            manager.registerInstance(WXNSmrPtr<qumo::pf::Instance>(domain));
        }
        if (const std::string* state = lookup(fixture, "filtering")) {
            FixedInstance* filter = new FixedInstance(manager, "WexaSec_IPFilter", "filter");
            filter->add("IsIPFilteringEnabled", boolean(*state == "true"));
            manager.registerInstance(WXNSmrPtr<qumo::pf::Instance>(filter));
        }
        int n = 0;
        for (const auto& l : fixture) {
            if (l.first != "trusted")
                continue;
            const size_t comma = l.second.find(',');
            const std::string scope = l.second.substr(0, comma);
            FixedInstance* tc =
                new FixedInstance(manager, "WexaSec_TrustedClient", "tc" + std::to_string(n++));
            tc->add("ipaddress", text(comma == std::string::npos ? "" : l.second.substr(comma + 1)));
            tc->add("appliesToLocal", boolean(scope == "local"));
            tc->add("appliesToAll", boolean(scope == "domain"));
            manager.registerInstance(WXNSmrPtr<qumo::pf::Instance>(tc));
        }
        manager.registerInstance(WXNSmrPtr<qumo::pf::Instance>(new WriteService(manager)));
    }

    WXNTransaction startTransaction(WXNSmrPtr<WexaTransactionInfo>) override { return WXNTransaction(); }
    void endTransaction(WXNTransaction) override {}
    void startup() override {}
    void postStartup() override {}
    void shutdown() override {}
    bool getVersion(WXNString& version) override
    {
        version = "1.0.0";
        return true;
    }
    WXNString getProviderName() override { return WXNString("SetupStorageSubstitutes"); }
    void logAuditInfo(const WXNValue&, const WXNTransaction&, const WXNInstanceName&,
                      const WXNString&) override
    {
    }
};

std::mutex g_lock;
SetupStorageSubstitutes* g_provider = nullptr;

}  // namespace

extern "C" __attribute__((visibility("default"))) qumo::IProvider* getWexaSetupStorageSubstitutes(
    WexaProviderArgument*)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_provider == nullptr)
        g_provider = new SetupStorageSubstitutes();
    return g_provider;
}

extern "C" __attribute__((visibility("default"))) void deleteWexaSetupStorageSubstitutes()
{
    std::lock_guard<std::mutex> guard(g_lock);
    delete g_provider;
    g_provider = nullptr;
}
