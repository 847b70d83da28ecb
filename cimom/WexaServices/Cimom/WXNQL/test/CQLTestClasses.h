// A small in-memory class repository for the query library's tests and fuzz
// entries: classes with a base class and typed property definitions, served
// per namespace through the process-wide provider manager. Property names
// are looked up with case respected, as the server's class metadata does.
#ifndef CQL_TEST_CLASSES_H
#define CQL_TEST_CLASSES_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CWexaType.h"
#include "ILogDestination.h"
#include "IPropertyDef.h"
#include "IWexaClass.h"
#include "IWexaRepository.h"
#include "WexaBaseException.h"
#include "WXNLog.h"
#include "WexaProviderPluginManager.h"

namespace cqltest {

class PropertyDef : public qumo::IPropertyDef {
public:
    PropertyDef(const char* name, WXNSmrPtr<IWexaType> type, const IWexaClass& origin)
        : _name(name), _type(type), _origin(origin)
    {
    }
    const WXNString& getName() const override { return _name; }
    const IWexaType& getType() const override { return *_type; }
    const IWexaClass& getClassOrigin() const override { return _origin; }
    qumo::StringIteratorRef getQualifierNames(bool) const override
    {
        return qumo::StringIteratorRef();
    }
    IQualifierIteratorRef getQualifiers(bool) const override { return IQualifierIteratorRef(); }
    const qumo::IQualifier* findQualifier(const WXNString&, bool) const override { return nullptr; }

private:
    WXNString _name;
    WXNSmrPtr<IWexaType> _type;
    const IWexaClass& _origin;
};

class Class : public IWexaClass {
public:
    Class(const char* name, WXNSmrPtr<IWexaClass> base) : _name(name), _base(base) {}

    Class& property(const char* name, WXNSmrPtr<IWexaType> type)
    {
        _properties.emplace_back(new PropertyDef(name, type, *this));
        return *this;
    }

    WXNString getName() const override { return _name; }
    WXNString getNamespace() const override { return WXNString(); }
    WXNSmrPtr<IWexaClass> getBaseClass() const override { return _base; }
    StringIteratorRef getPropertyDefNames(bool) const override { return StringIteratorRef(); }
    IPropertyDefIteratorRef getPropertyDefs(bool) const override
    {
        return IPropertyDefIteratorRef();
    }
    const qumo::IPropertyDef* findPropertyDef(const WXNString& name, bool inherited) const override
    {
        for (const auto& p : _properties) {
            if (p->getName().equals(name))
                return p.get();
        }
        if (inherited && !_base.IsNull())
            return _base->findPropertyDef(name, true);
        return nullptr;
    }
    StringIteratorRef getMethodDefNames(bool) const override { return StringIteratorRef(); }
    IMethodDefIteratorRef getMethodDefs(bool) const override { return IMethodDefIteratorRef(); }
    const qumo::IMethodDef* findMethodDef(const WXNString&, bool) const override { return nullptr; }
    bool isA(const IWexaClass&) const override { return false; }
    bool hasFullMetadata() const override { return true; }
    StringIteratorRef getQualifierNames(bool) const override { return StringIteratorRef(); }
    IQualifierIteratorRef getQualifiers(bool) const override { return IQualifierIteratorRef(); }
    const qumo::IQualifier* findQualifier(const WXNString&, bool) const override { return nullptr; }

private:
    WXNString _name;
    WXNSmrPtr<IWexaClass> _base;
    std::vector<std::unique_ptr<PropertyDef> > _properties;
};

// Class names are matched ignoring case; a namespace it does not hold
// raises an exception, as the server's repository does.
class Repository : public IWexaRepository {
public:
    Class& add(const char* nameSpace, const char* name, const char* base = nullptr)
    {
        WXNSmrPtr<IWexaClass> baseClass;
        if (base != nullptr)
            baseClass = getClass(nameSpace, base);
        Class* added = new Class(name, baseClass);
        _classes[upper(nameSpace)][upper(name)] = WXNSmrPtr<IWexaClass>(added);
        return *added;
    }

    WXNSmrPtr<IWexaClass> getClass(WXNString nameSpace, WXNString className) override
    {
        auto ns = _classes.find(upper(nameSpace));
        if (ns == _classes.end())
            throw WexaBaseException("repository", "getClass", "", "Invalid namespace", 3);
        auto cls = ns->second.find(upper(className));
        return cls == ns->second.end() ? WXNSmrPtr<IWexaClass>() : cls->second;
    }

private:
    static std::string upper(const WXNString& text)
    {
        std::string s(text.isNull() ? "" : text.data());
        for (char& c : s)
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        return s;
    }

    std::map<std::string, std::map<std::string, WXNSmrPtr<IWexaClass> > > _classes;
};

// While it lives, the repository serves the process-wide provider manager.
class InstalledRepository {
public:
    explicit InstalledRepository(Repository* repository)
        : _repository(repository), _manager(new WexaProviderPluginManager(_repository))
    {
    }

private:
    WXNSmrPtr<IWexaRepository> _repository;
    std::unique_ptr<WexaProviderPluginManager> _manager;
};

// Records the server log's lines for its own lifetime.
class ServerLog {
public:
    ServerLog()
    {
        close();
        WXNLog::Initialize(WXNLog::CIMOMLOG, new Destination(&lines), "recorded");
    }
    ~ServerLog() { close(); }

    bool has(const std::string& text) const
    {
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    std::vector<std::string> lines;

private:
    class Destination : public qumo::log::ILogDestination {
    public:
        explicit Destination(std::vector<std::string>* lines) : _lines(lines) {}
        void log(const char* source, Severity, uint32_t, const char* msg) override
        {
            _lines->push_back(std::string(source ? source : "") + ": " + (msg ? msg : ""));
        }
        Severity getSeverity() const override { return LOGSEV_TRACE; }
        void setSeverity(Severity) override {}

    private:
        std::vector<std::string>* _lines;
    };

    static void close()
    {
        try {
            WXNLog::close(WXNLog::CIMOMLOG);
        } catch (...) {
        }
    }
};

}  // namespace cqltest

#endif
