// Builders, a class store and a server-log recorder for the instance
// document tests.
#ifndef SERIAL_TEST_SUPPORT_H
#define SERIAL_TEST_SUPPORT_H

#include <initializer_list>
#include <string>
#include <mutex>
#include <vector>

#include "CI_Exception.h"
#include "CWexaBaseObject.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "WexaProviderList.h"
#include "IWexaClass.h"
#include "IWexaRepository.h"
#include "ILogDestination.h"
#include "WXNLog.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace serialtest {

typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > PropertyList;
typedef WXNValSlist<WXNSmrPtr<IWexaValue> > ValueList;

inline std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

inline WXNSmrPtr<IWexaValue> value(IWexaValue* v) { return WXNSmrPtr<IWexaValue>(v); }

inline WXNSmrPtr<IWexaProperty> prop(const char* name, WXNSmrPtr<IWexaValue> v, bool isKey = false)
{
    return WXNSmrPtr<IWexaProperty>(new CWexaProperty(WXNString(name), v, isKey));
}

inline WXNSmrPtr<ValueList> valueList(std::initializer_list<WXNSmrPtr<IWexaValue> > values)
{
    WXNSmrPtr<ValueList> list(new ValueList());
    for (const WXNSmrPtr<IWexaValue>& v : values)
        list->append(v);
    return list;
}

inline WXNSmrPtr<PropertyList> propertyList(std::initializer_list<WXNSmrPtr<IWexaProperty> > props)
{
    WXNSmrPtr<PropertyList> list(new PropertyList());
    for (const WXNSmrPtr<IWexaProperty>& p : props)
        list->append(p);
    return list;
}

// Properties keep the order given, keys and non-keys mixed.
inline WXNSmrPtr<IWexaObject> instance(const char* host, const char* nameSpace,
                                       const char* className,
                                       std::initializer_list<WXNSmrPtr<IWexaProperty> > props)
{
    WXNSmrPtr<IWexaNameSpacePath> path(new CWexaNameSpacePath(host, nameSpace));
    return WXNSmrPtr<IWexaObject>(
        new CWexaBaseObject(path, WXNString(className), WXNString(), propertyList(props)));
}

inline WXNSmrPtr<IWexaInstanceName> instanceName(
    const char* host, const char* nameSpace, const char* className,
    std::initializer_list<WXNSmrPtr<IWexaProperty> > keys)
{
    WXNSmrPtr<IWexaNameSpacePath> path(new CWexaNameSpacePath(host, nameSpace));
    return WXNSmrPtr<IWexaInstanceName>(
        new CWexaInstanceName(WXNString(className), propertyList(keys), path));
}

// A class that carries only its name, as a registered root class does
// without definitions. Every node is kept: a class view lives as long as
// its node.
inline WXNSmrPtr<IWexaClass> namedClass(const WXNString& name)
{
    // Readers ask from several threads at once.
    static std::mutex lock;
    static std::vector<WXNSmrPtr<WexaProviderList> > nodes;
    WXNSmrPtr<WexaProviderList> node(new WexaProviderList(
        name, WXNString(), WexaProviderList::PropertyDefList(), WexaProviderList::MethodDefList(),
        WexaProviderPluginManagerSaxQualifierList()));
    node->setBaseClass(WXNSmrPtr<WexaProviderList>());
    std::lock_guard<std::mutex> guard(lock);
    nodes.push_back(node);
    return node->getClassDef();
}

// Knows every class unless told otherwise; remembers what it was asked.
class TestRepository : public IWexaRepository {
public:
    enum Answer { Known, Null, Throws };

    explicit TestRepository(Answer answer = Known) : _answer(answer) {}

    WXNSmrPtr<IWexaClass> getClass(WXNString nameSpace, WXNString className) override
    {
        asked.push_back(str(nameSpace) + ":" + str(className));
        if (_answer == Throws)
            throw WexaBaseException(WXNString("Repository"), WXNString("getClass"), WXNString(),
                                    WXNString("no such class"), 6);
        if (_answer == Null)
            return WXNSmrPtr<IWexaClass>();
        return namedClass(className);
    }

    std::vector<std::string> asked;

private:
    Answer _answer;
};

struct LoggedLine {
    std::string source;
    int severity;
    std::string text;
};

class RecordingDestination : public qumo::log::ILogDestination {
public:
    explicit RecordingDestination(std::vector<LoggedLine>* lines) : _lines(lines) {}
    void log(const char* source, Severity severity, uint32_t, const char* msg) override
    {
        _lines->push_back(LoggedLine{source ? source : "", severity, msg ? msg : ""});
    }
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}

private:
    std::vector<LoggedLine>* _lines;
};

// Records the server log for its own lifetime.
class ServerLogRecorder {
public:
    ServerLogRecorder()
    {
        closeServerLog();
        WXNLog::Initialize(WXNLog::CIMOMLOG, new RecordingDestination(&lines), "recorded");
    }
    ~ServerLogRecorder() { closeServerLog(); }

    std::vector<LoggedLine> lines;

private:
    static void closeServerLog()
    {
        try {
            WXNLog::close(WXNLog::CIMOMLOG);
        } catch (const WXNLog::LogNotInitializedException&) {
        }
    }
};

// The condition text of a failed class-library assertion, or a note saying
// why there is none.
template <class F>
std::string assertionText(F f)
{
    try {
        f();
    } catch (const CI_ExFatal& e) {
        if (e.getCode() != 51458)
            return "<CI_ExFatal with code " + std::to_string(e.getCode()) + ">";
        const char* text = e.getArg(1).data();
        return text ? text : "<no text>";
    } catch (...) {
        return "<other exception>";
    }
    return "<no exception>";
}

}  // namespace serialtest

#endif
