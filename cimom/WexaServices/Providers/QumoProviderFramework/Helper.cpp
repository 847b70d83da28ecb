#include "Helper.h"

#include "Exception.h"
#include "MessageTable.h"

namespace qumo {
namespace pf {

namespace {

[[noreturn]] void raiseMissing(const char* where, const WXNString& name)
{
    throw Exception(where, MessageTable::E_PFPROVIDER_ERROR_MISSING_PARAMETER + " " + name,
                    MessageTable::E_PFPROVIDER_CODE_MISSING_PARAMETER);
}

}  // namespace

WXNParameter Helper::getParameterByName(const WXNString& name, const WXNParameterList& list)
{
    WXNValSlistIterator<WXNParameter> it(*list);
    while (it()) {
        if (name.compareTo(it.key()->getName(), 0) == 0)
            return it.key();
    }
    raiseMissing("qumo::pf::Helper::getParameterByName()", name);
}

bool Helper::getOptionalParameterByName(const WXNString& name, const WXNParameterList& list,
                                        WXNValue& value)
{
    try {
        value = getParameterByName(name, list)->getValue();
        return true;
    } catch (...) {
        return false;
    }
}

// An absent parameter, a null value or a refused reading all give the
// default: callers use this for parameters they may do without.
template <class T, class Read>
bool Helper::readOptional(const WXNString& name, const WXNParameterList& list, T& value,
                          const T& defaultValue, Read read)
{
    try {
        WXNValue found = getParameterByName(name, list)->getValue();
        value = read(*found);
        return true;
    } catch (...) {
        value = defaultValue;
        return false;
    }
}

bool Helper::getOptionalParameterByName(const WXNString& name, const WXNParameterList& list,
                                        int& value, int defaultValue)
{
    return readOptional(name, list, value, defaultValue,
                        [](const IWexaValue& v) { return v.getAsInt(); });
}

bool Helper::getOptionalParameterByName(const WXNString& name, const WXNParameterList& list,
                                        WXNuint8& value, WXNuint8 defaultValue)
{
    return readOptional(name, list, value, defaultValue,
                        [](const IWexaValue& v) { return WXNuint8(v.getAsUInt() & 0xFFu); });
}

bool Helper::getOptionalParameterByName(const WXNString& name, const WXNParameterList& list,
                                        WXNuint16& value, WXNuint16 defaultValue)
{
    return readOptional(name, list, value, defaultValue,
                        [](const IWexaValue& v) { return WXNuint16(v.getAsUInt() & 0xFFFFu); });
}

bool Helper::getOptionalParameterByName(const WXNString& name, const WXNParameterList& list,
                                        unsigned int& value, unsigned int defaultValue)
{
    return readOptional(name, list, value, defaultValue,
                        [](const IWexaValue& v) { return v.getAsUInt(); });
}

bool Helper::getOptionalParameterByName(const WXNString& name, const WXNParameterList& list,
                                        WXNuint64& value, WXNuint64 defaultValue)
{
    return readOptional(name, list, value, defaultValue,
                        [](const IWexaValue& v) { return v.getAsUInt64(); });
}

bool Helper::getOptionalParameterByName(const WXNString& name, const WXNParameterList& list,
                                        double& value, double defaultValue)
{
    return readOptional(name, list, value, defaultValue,
                        [](const IWexaValue& v) { return v.getAsDouble(); });
}

bool Helper::getOptionalParameterByName(const WXNString& name, const WXNParameterList& list,
                                        bool& value, bool defaultValue)
{
    return readOptional(name, list, value, defaultValue,
                        [](const IWexaValue& v) { return v.getAsBool(); });
}

bool Helper::getOptionalParameterByName(const WXNString& name, const WXNParameterList& list,
                                        WXNString& value, const WXNString& defaultValue)
{
    return readOptional(name, list, value, defaultValue,
                        [](const IWexaValue& v) { return v.getAsString(); });
}

bool Helper::updateParameter(WXNParameter parameter, const WXNString& name,
                             WXNParameterList& list)
{
    WXNValSlistIterator<WXNParameter> it(*list);
    while (it()) {
        if (name.compareTo(it.key()->getName(), 0) == 0) {
            it.remove();
            list->append(parameter);
            return true;
        }
    }
    return false;
}

void Helper::NullStringParameterHandler(const WXNString& name, const WXNString& value)
{
    if (value.isNull())
        raiseMissing("qumo::pf::Helper::NullStringParameterHandler()", name);
}

}  // namespace pf
}  // namespace qumo
