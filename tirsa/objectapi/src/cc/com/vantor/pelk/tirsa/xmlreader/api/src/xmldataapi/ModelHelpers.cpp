#include "XMLDataApi.h"

#include <sstream>

#include "Instance/Instance.h"
#include "Session.h"
#include "XMLInstanceParser.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader::api {

namespace blog = com::vantor::pelk::bexl::log;

const char* const XMLDataApi::CLASS_NAME = "XMLDataApi";

// The instance's own cut, which the method handlers use too.
std::string XMLDataApi::split(const std::string& s, const std::string& d, uint8_t mode)
{
    return xmlreader::Instance::split(s, d, mode);
}

bool XMLDataApi::IsXMLInstanceAnAssociation(const XMLInstance& record)
{
    for (const XMLProperty& p : record.GetXMLPropertyVector())
        if (p.GetType() == "REFERENCE")
            return true;
    return false;
}

std::vector<XMLProperty> XMLDataApi::getProperties(const XMLInstance& record, bool keysOnly)
{
    std::vector<XMLProperty> out;
    for (const XMLProperty& p : record.GetXMLPropertyVector())
        if (!keysOnly || p.GetIsKey() == "TRUE")
            out.push_back(p);
    return out;
}

bool XMLDataApi::doesXMLPropMatchSource(const XMLProperty& prop, const tapi::SessionRef& session,
                                        const tapi::ConstInstanceRef& source,
                                        const std::string& role)
{
    if (!role.empty() && role != prop.GetName())
        return false;
    Session& ses = dynamic_cast<Session&>(*session);
    tapi::InstanceRef found = ses.GetInstanceRefFromInstIDMap(prop.GetValue());
    return found && source && found->equals(*source, tapi::Instance::COMPARE_KEYS);
}

void XMLDataApi::AddInstRefToMaps(const tapi::SessionRef& session,
                                  const tapi::InstanceRef& instance, const std::string& id)
{
    Session& ses = dynamic_cast<Session&>(*session);
    if ((Session::isSmis80version() && Session::isFarlInstance(id)) ||
        (!Session::isV2Supported() && Session::isCorvVTwoInstance(id))) {
        if (Query::debugOn())
            Query::debug("SKIP add to map " + id);
        return;
    }
    Load derived;
    ses.AddInstanceRefToInstIDMap(derived, id, instance);
    ses.AddInstanceRefToKeyPropsMap(derived, tapi::InstanceName::encode(instance), instance);
}

std::string XMLDataApi::makeXMLPropsInstanceId(const tapi::ClassDef& classDef,
                                               const std::vector<XMLProperty>& props)
{
    const std::string plus = Session::sharedText(Session::PLUS);
    std::string id = classDef.getName();
    for (const XMLProperty& p : props)
        if (p.GetIsKey() == "TRUE")
            id += plus + p.GetName() + "=" + p.GetValue();
    return id;
}

std::string XMLDataApi::makePropMapInstanceId(const tapi::ClassDef& classDef,
                                              const PropertyTextMap& map)
{
    const std::string plus = Session::sharedText(Session::PLUS);
    std::string id = classDef.getName();
    for (const auto& entry : map) {
        const tapi::PropertyDef* def = classDef.findProperty(entry.first, false);
        if (def != nullptr && def->isKey())
            id += plus + entry.first + "=" + entry.second;
    }
    return id;
}

bool XMLDataApi::KeyPropertiesMatch(const tapi::ClassDef& classDef, const PropertyTextMap& map,
                                    const std::vector<XMLProperty>& props)
{
    return makePropMapInstanceId(classDef, map) == makeXMLPropsInstanceId(classDef, props);
}

// ---- the query's building blocks

XMLDataApi::Query::Query(const tapi::SessionRef& session, tapi::InstanceCollector& collector,
                         const tapi::ConstInstanceRef& source, const tapi::ClassDef& assocClass,
                         const tapi::ClassDef& resultClass, const std::string& role,
                         const std::string& resultRole, const tapi::PropertySet& props)
    : session(session),
      ses(dynamic_cast<Session&>(*session)),
      collector(collector),
      source(source),
      assocClass(assocClass),
      resultClass(resultClass),
      role(role),
      resultRole(resultRole),
      props(props),
      sourceClass(source ? source->getClass().getName() : std::string()),
      resultClassName(resultClass.getName())
{
}

XMLDataApi::Query::Query(const Query& base, const std::string& resultName)
    : session(base.session),
      ses(base.ses),
      collector(base.collector),
      source(base.source),
      assocClass(base.assocClass),
      resultClass(tapi::Instance::classDef()),
      role(base.role),
      resultRole(base.resultRole),
      props(base.props),
      sourceClass(base.sourceClass),
      resultClassName(resultName)
{
}

std::string XMLDataApi::Query::prop(const std::string& name) const
{
    return prop(source, name);
}

std::string XMLDataApi::Query::prop(const tapi::ConstInstanceRef& instance,
                                    const std::string& name)
{
    return instance->getProperty(name).getValue().getString();
}

std::string XMLDataApi::Query::text(const tapi::ConstInstanceRef& instance, const char* name)
{
    try {
        const tapi::FoundProperty p = instance ? instance->findProperty(name) : nullptr;
        return p != nullptr && p->getValue() ? p->getValue().getString() : std::string();
    } catch (const tapi::Exception&) {
        return std::string();
    }
}

std::string XMLDataApi::Query::name() const
{
    return source->instanceName();
}

XMLDataApi::InstanceList XMLDataApi::Query::list(const std::string& key) const
{
    return ses.getStrVecRefMap(key);
}

tapi::InstanceRef XMLDataApi::Query::lookup(const std::string& text) const
{
    return ses.GetInstanceRefFromInstIDMap(text);
}

std::string XMLDataApi::Query::jobVol(const std::string& text) const
{
    return ses.GetInstanceRefFromJobVolRefMap(text);
}

const tapi::ClassDef* XMLDataApi::Query::findClass(const std::string& name) const
{
    return ses.findClass(name, true);
}

std::string XMLDataApi::Query::split(const std::string& s, uint8_t mode) const
{
    return XMLDataApi::split(s, Session::sharedText(Session::PLUS), mode);
}

namespace {

// The rules lock this thread holds shared.
thread_local std::shared_mutex* readingLock = nullptr;

}  // namespace

XMLDataApi::RulesReading::RulesReading(const Session& ses) : taken(nullptr)
{
    std::shared_mutex& lock = ses.rulesLock();
    // A nested query rides on the hold it finds; one of another session
    // inside a query reads without a hold.
    if (readingLock != nullptr)
        return;
    lock.lock_shared();
    readingLock = &lock;
    taken = &lock;
}

bool XMLDataApi::RulesReading::heldOn(const Session& ses)
{
    return readingLock == &ses.rulesLock();
}

XMLDataApi::RulesReading::~RulesReading()
{
    if (taken == nullptr)
        return;
    readingLock = nullptr;
    taken->unlock_shared();
}

void XMLDataApi::Query::writeShared(const std::function<bool()>& needed,
                                    const std::function<void()>& write) const
{
    if (!needed())
        return;
    std::shared_mutex& lock = ses.rulesLock();
    const bool holding = readingLock == &lock;
    if (holding)
        lock.unlock_shared();
    struct Back {
        std::shared_mutex& lock;
        bool holding;
        ~Back()
        {
            if (holding)
                lock.lock_shared();
        }
    } back{lock, holding};
    const std::unique_lock<std::shared_mutex> alone(lock);
    if (needed())
        write();
}

void XMLDataApi::Query::emit(const tapi::InstanceRef& x) const
{
    if (!x)
        return;
    if (debugOn()) {
        // The trace must not change what is handed over.
        std::string name;
        try {
            name = x->instanceName();
        } catch (const tapi::Exception&) {
            name = "(no name)";
        }
        debug("associator " + name);
    }
    collector.add(x);
}

void XMLDataApi::Query::emitEach(const InstanceList& list) const
{
    if (debugOn())
        debug("list of " + std::to_string(list.size()));
    for (const tapi::InstanceRef& x : list)
        emit(x);
}

bool XMLDataApi::Query::isA(const tapi::ConstInstanceRef& instance, const tapi::ClassDef* cls)
{
    return cls != nullptr && instance && instance->getClass().isA(*cls);
}

tapi::InstanceRef XMLDataApi::Query::newInstance(
    const tapi::ClassDef& cls,
    const std::vector<std::pair<std::string, std::string>>& stringKeys) const
{
    tapi::PropertySet keys(static_cast<unsigned>(stringKeys.size()));
    for (const auto& key : stringKeys) {
        const tapi::PropertyDef* def = cls.findProperty(key.first, false);
        if (def == nullptr)
            throw tapi::Exception(0, tapi::ERROR_CLASS_SOFTWARE, tapi::ERROR_FAMILY_NO_SUCH_PROPERTY,
                                  0, 0,
                                  "Property \"" + key.first + "\" not found in " + cls.getName());
        keys.add(tapi::Property(*def, tapi::Value(key.second, tapi::Type::TYPE_STRING)));
    }
    return cls.newInstance(session, keys, tapi::PropertySet::EMPTY);
}

bool XMLDataApi::Query::debugOn()
{
    return xmlreaderModule().isSeveritySatisfied(blog::Severity_DEBUG);
}

void XMLDataApi::Query::debug(const std::string& text)
{
    xmlreaderLog(blog::Severity_DEBUG, __FILE__, __LINE__, text);
}

void XMLDataApi::Query::logError(const std::string& label, const tapi::Exception& e)
{
    if (!xmlreaderModule().isSeveritySatisfied(blog::Severity_ERROR))
        return;
    std::ostringstream text;
    text << label << e.what() << " @\n" << static_cast<const bexl::sys::StackTrace&>(e);
    xmlreaderLog(blog::Severity_ERROR, __FILE__, __LINE__, text.str());
}

std::string XMLDataApi::Query::label(const char* head) const
{
    return head + sourceClass + " result " + resultClassName;
}

}  // namespace com::vantor::pelk::tirsa::xmlreader::api
