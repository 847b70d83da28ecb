#include "com/vantor/pelk/tirsa/api/core/LogControl.h"

#include <sstream>
#include <stdexcept>

#include "com/vantor/pelk/bexl/log/Control.h"
#include "com/vantor/pelk/bexl/log/Log.h"
#include "com/vantor/pelk/bexl/log/LogTypes.h"
#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/ApiStringTable.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/core/ApiClassRegistrar.h"
#include "com/vantor/pelk/tirsa/api/core/Namespaces.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"

namespace com::vantor::pelk::tirsa::api::core {

using bexl::type::StringOps;
namespace bl = bexl::log;

const char* const LogControl::CLASS_NAME = "LogControl";

namespace {

const char* const CONSTANT_TEXT = "BEXL Log Control interface.";

InstanceRef new_LogControl_instance(const SessionRef& session, const ClassDef&, const PropertySet&,
                                    const PropertySet&)
{
    return InstanceRef(new LogControl(session, bl::com_vantor_pelk_bexl_log_control));
}

void get_LogControl_instances(InstanceCollector& out, const SessionRef& session, const ClassDef&,
                              const PropertySet&)
{
    out.add(InstanceRef(new LogControl(session, bl::com_vantor_pelk_bexl_log_control)));
}

const ApiClassRegistrar LogControl_CLASS_REGISTRAR(&LogControl::classDef);

bool named(const std::string& name, const char* constant)
{
    return StringOps::compareIgnoreCase(name.c_str(), constant) == 0;
}

Value strings(const bl::Control::StringColl& texts)
{
    // Assigned also when empty: an empty list is a value, not a null.
    Value array(Type::TYPE_STRING_ARRAY);
    Value::ValueArray& elements = array.getArray();
    for (const std::string& text : texts)
        elements.push_back(Value(text, Type::TYPE_STRING));
    return array;
}

[[noreturn]] void translate_error(const std::exception& e)
{
    if (const auto* sys = dynamic_cast<const bexl::sys::system_error*>(&e))
        throw Exception(uint32_t(sys->error()), ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0, 0,
                        e.what(), *sys);
    if (dynamic_cast<const std::invalid_argument*>(&e) != nullptr)
        throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, 0, e.what());
    if (dynamic_cast<const std::logic_error*>(&e) != nullptr)
        throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, ERROR_FLAG_LOGICAL, 0, e.what());
    throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0, 0, e.what());
}

}  // namespace

const ClassDef& LogControl::classDef()
{
    static const meta::ClassDef cls(&VANTOR_Log::classDef(), tirsaMofNamespace() + CLASS_NAME,
                                    nullptr, nullptr, nullptr, &get_LogControl_instances,
                                    &defaultNamespace, &new_LogControl_instance, nullptr, 0);
    return cls;
}

LogControl::LogControl(SessionRef session, bl::Control& control)
    : InstanceOps(session), target(control), const_populated(false)
{
    std::ostringstream name;
    name << "LogControl:";
    if (&control == &bl::com_vantor_pelk_bexl_log_control)
        name << "default";
    else
        name << static_cast<const void*>(&control);
    name << ":" << session->getConfigSessionId();
    privilegedSetProperty(kStrApi_ElementName, Value(name.str(), Type::TYPE_STRING));
}

LogControl::~LogControl() {}

const ClassDef& LogControl::getClass() const
{
    return classDef();
}

void LogControl::privilegedPopulate()
{
    if (!const_populated) {
        privilegedSetProperty(kStrApi_Caption, Value(CONSTANT_TEXT, Type::TYPE_STRING));
        privilegedSetProperty(kStrApi_Description, Value(CONSTANT_TEXT, Type::TYPE_STRING));
        const_populated = true;
    }
    for (const char* name : {kStrApi_VantorSeverityId, kStrApi_VantorSeverityMask,
                             kStrApi_VantorModulesRequested, kStrApi_VantorModulesAvailable})
        interceptGetProperty(name);
}

void LogControl::interceptGetProperty(const std::string& name) const
{
    auto* self = const_cast<LogControl*>(this);
    bl::Control::StringColl texts;
    if (name.empty()) {
        self->assurePopulated();
    } else if (named(name, kStrApi_VantorSeverityId)) {
        self->privilegedSetProperty(name, Value(bl::getSeverityName(target.getSeverity()), Type::TYPE_STRING));
    } else if (named(name, kStrApi_VantorSeverityMask)) {
        target.getSeverityMask(texts);
        self->privilegedSetProperty(name, strings(texts));
    } else if (named(name, kStrApi_VantorModulesRequested)) {
        target.getModuleFilter(texts);
        self->privilegedSetProperty(name, strings(texts));
    } else if (named(name, kStrApi_VantorModulesAvailable)) {
        target.getModulesRegisteredStatic(texts);
        self->privilegedSetProperty(name, strings(texts));
    }
}

void LogControl::interceptSetProperty(const std::string& name, Value& value)
{
    if (!target.remoteControlAllowed())
        throw Exception(0, ERROR_CLASS_SECURITY, ERROR_FAMILY_ACCESS_DENIED, 0, 0,
                        "Remote logging control is not enabled.");
    try {
        if (named(name, kStrApi_VantorSeverityId)) {
            target.setSeverity(value.getString());
        } else if (named(name, kStrApi_VantorSeverityMask)) {
            target.setSeverityMask(bl::Severity_NONE, false);
            target.setSeverityMask(value.getStringArray(), true);
        } else if (named(name, kStrApi_VantorModulesRequested)) {
            for (const Value& element : value.getArray()) {
                const std::string& entry = element.getString();
                if (entry.empty() || entry == "+")
                    continue;
                if (entry[0] == '+')
                    target.setModuleFilter(entry.substr(1), true);
                else if (entry[0] == '-')
                    target.setModuleFilter(entry.substr(1), false);
                else
                    target.setModuleFilter(entry, true);
            }
        }
    } catch (const Exception&) {
        throw;
    } catch (const std::exception& e) {
        translate_error(e);
    }
}

}  // namespace com::vantor::pelk::tirsa::api::core
