#include "CWexaHelper.h"

#include "CWexaProviderException.h"
#include "CWexaType.h"
#include "IWexaTransaction.h"
#include "WXNLog.h"
#include "WXNSmartToken.h"
#include "WXNTokenizer.h"
#include "WexaProviderAuthorization.h"
#include "WexaTransactionInfo.h"

namespace {

const char* const listSource = "CWexaHelper::GetPropertyValueByName():WXNuint32 List";
const char* const userSource = "CWexaHelper::GetUserDescriptionFromTransaction()";

void trace(const char* source, const WXNString& text)
{
    WXNLog::log(source, text, WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

// Reads the value of a typed property: false unless the value's CIM type
// is the expected one.
bool typedValue(const WXNSmrPtr<IWexaObject>& object, const WXNString& propertyName,
                const WXNSmrPtr<IWexaType>& expected, WXNSmrPtr<IWexaValue>& value)
{
    if (!CWexaHelper::GetPropertyValueByName(object, propertyName, value))
        return false;
    return value->getType()->getName().compareTo(expected->getName(), 0) == 0;
}

// The list forms differ only in how an element converts.
template <class T, class Convert>
WXNboolean readList(const WXNSmrPtr<IWexaObject>& object, const WXNString& propertyName,
                    WXNValSlist<T>& value, Convert convert)
{
    WXNSmrPtr<IWexaValue> arrayValue;
    if (!CWexaHelper::GetPropertyValueByName(object, propertyName, arrayValue)) {
        value.clear();
        return false;
    }
    try {
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > array = arrayValue->getArray();
        if (array.IsNull()) {
            value.clear();
            return false;
        }
        WXNValSlistIterator<WXNSmrPtr<IWexaValue> > elements(*array);
        while (elements()) {
            const WXNSmrPtr<IWexaValue>& element = elements.key();
            if (element.IsNull()) {
                trace(listSource, "NULL entry found in list");
                continue;
            }
            value.append(convert(*element));
        }
        return true;
    } catch (const CWexaProviderException& e) {
        trace(listSource, e.getMessage());
    } catch (...) {
        trace(listSource, "Unknown Exception");
    }
    value.clear();
    return false;
}

}  // namespace

WXNboolean CWexaHelper::isAssociation(WXNSmrPtr<IWexaObject> object)
{
    if (object->getNumberOfProperties(true) != 2)
        return false;
    for (size_t i = 0; i < 2; ++i) {
        WXNSmrPtr<IWexaProperty> property = object->getPropertyAt(i, true);
        if (property.IsNull())
            return false;
        WXNSmrPtr<IWexaType> type = property->getType();
        if (type.IsNull() || !type->isReference())
            return false;
    }
    return true;
}

WXNString CWexaHelper::GetUserDescriptionFromTransaction(WXNSmrPtr<IWexaTransaction> wexaTran)
{
    if (wexaTran.IsNull())
        return WXNString();
    WXNString digest = wexaTran->getDigest();
    if (digest.isNull())
        return WXNString();
    WXNString description = WXNSmartToken(digest).getUserType();

    WXNSmrPtr<WexaTransactionInfo> info = wexaTran->getTransactionInfo();
    if (info.IsNull()) {
        trace(userSource, "Getting NULL pointer for wexaTransactionInfo instance");
        return description;
    }
    WXNSmrPtr<WexaProviderAuthorization> auth = info->getProviderAuthorization();
    if (auth.IsNull()) {
        trace(userSource, "Getting NULL pointer for WexaProviderAuthorization instance");
        return description;
    }
    description += auth->getUsername();
    return description;
}

WXNString CWexaHelper::GetSubjectDescription(WXNSmrPtr<IWexaTransaction> transaction)
{
    WXNString user;
    WXNString address;
    if (!transaction.IsNull()) {
        WXNSmrPtr<WexaTransactionInfo> info = transaction->getTransactionInfo();
        if (!info.IsNull()) {
            address = info->getIPAddress();
            WXNSmrPtr<WexaProviderAuthorization> auth = info->getProviderAuthorization();
            if (!auth.IsNull())
                user = auth->getUsername();
        }
    }
    WXNString description("by ");
    if (user.isNull()) {
        description += "<unknown>";
    } else {
        description += "'";
        description += user;
        description += "'";
    }
    if (!address.isNull()) {
        description += " (";
        description += address;
        description += ")";
    }
    return description;
}

WXNboolean CWexaHelper::GetPropertyValueByName(const WXNSmrPtr<IWexaObject>& object,
                                               const WXNString& propertyName,
                                               WXNSmrPtr<IWexaValue>& value)
{
    if (object.IsNull())
        return false;
    WXNSmrPtr<IWexaProperty> property = object->getPropertyByName(propertyName, true);
    if (property.IsNull())
        return false;
    WXNSmrPtr<IWexaValue> v = property->getValue();
    if (v.IsNull() || v->getType().IsNull())
        return false;
    value = v;
    return true;
}

WXNboolean CWexaHelper::GetPropertyValueByName(const WXNSmrPtr<IWexaObject>& object,
                                               const WXNString& propertyName, WXNString& value)
{
    WXNSmrPtr<IWexaValue> v;
    if (!GetPropertyValueByName(object, propertyName, v))
        return false;
    value = v->getAsString();
    return true;
}

WXNboolean CWexaHelper::GetPropertyValueByName(const WXNSmrPtr<IWexaObject>& object,
                                               const WXNString& propertyName, WXNsint32& value)
{
    WXNSmrPtr<IWexaValue> v;
    if (!typedValue(object, propertyName, CWexaType::sint32, v))
        return false;
    value = v->getAsInt();
    return true;
}

WXNboolean CWexaHelper::GetPropertyValueByName(const WXNSmrPtr<IWexaObject>& object,
                                               const WXNString& propertyName, WXNuint32& value)
{
    WXNSmrPtr<IWexaValue> v;
    if (!typedValue(object, propertyName, CWexaType::uint32, v))
        return false;
    value = v->getAsUInt();
    return true;
}

WXNboolean CWexaHelper::GetPropertyValueByName(const WXNSmrPtr<IWexaObject>& object,
                                               const WXNString& propertyName, WXNboolean& value)
{
    WXNSmrPtr<IWexaValue> v;
    if (!typedValue(object, propertyName, CWexaType::boolean, v))
        return false;
    value = v->getAsBool();
    return true;
}

WXNboolean CWexaHelper::GetPropertyValueByName(const WXNSmrPtr<IWexaObject>& object,
                                               const WXNString& propertyName,
                                               WXNValSlist<unsigned int>& value)
{
    return readList(object, propertyName, value,
                    [](const IWexaValue& element) { return element.getAsUInt(); });
}

WXNboolean CWexaHelper::GetPropertyValueByName(const WXNSmrPtr<IWexaObject>& object,
                                               const WXNString& propertyName,
                                               WXNValSlist<int>& value)
{
    return readList(object, propertyName, value,
                    [](const IWexaValue& element) { return element.getAsInt(); });
}

WXNboolean CWexaHelper::GetPropertyValueByName(const WXNSmrPtr<IWexaObject>& object,
                                               const WXNString& propertyName,
                                               WXNValSlist<WXNString>& value)
{
    return readList(object, propertyName, value,
                    [](const IWexaValue& element) { return element.getAsString(); });
}

WXNboolean CWexaHelper::GetParameterValueByName(const WXNParameterList& parameters,
                                                const WXNString& paramName,
                                                WXNSmrPtr<IWexaValue>& value)
{
    if (parameters.IsNull())
        return false;
    WXNValSlistIterator<WXNSmrPtr<IWexaActualParameter> > entries(*parameters);
    while (entries()) {
        const WXNSmrPtr<IWexaActualParameter>& parameter = entries.key();
        if (parameter.IsNull() || parameter->getName().compareTo(paramName, 0) != 0)
            continue;
        // A later entry of the same name may still carry the value.
        WXNSmrPtr<IWexaValue> v = parameter->getValue();
        if (!v.IsNull()) {
            value = v;
            return true;
        }
    }
    return false;
}

WXNsint32 CWexaHelper::CompareVersionStrings(const WXNString& version1,
                                             const WXNString& version2)
{
    WXNString digits1(version1);
    WXNString digits2(version2);
    digits1.replace('.', '0');
    digits2.replace('.', '0');
    bool numeric1 = digits1.isNumeric();
    bool numeric2 = digits2.isNumeric();
    if (!numeric1 && !numeric2)
        return 0;
    if (!numeric1)
        return -1;
    if (!numeric2)
        return 1;

    WXNTokenizer tokens1(version1);
    WXNTokenizer tokens2(version2);
    while (!tokens1.endOfString() && !tokens2.endOfString()) {
        WXNString t1 = tokens1(".");
        WXNString t2 = tokens2(".");
        if (t1 == t2)
            continue;
        int n1 = t1.atoi();
        int n2 = t2.atoi();
        if (n1 > n2)
            return 1;
        if (n2 > n1)
            return -1;
    }
    if (tokens1.endOfString() && tokens2.endOfString())
        return 0;
    return tokens1.endOfString() ? -1 : 1;
}
