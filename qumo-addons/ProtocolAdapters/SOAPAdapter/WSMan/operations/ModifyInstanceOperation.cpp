#include "ModifyInstanceOperation.h"

#include "AdapterUtils.h"
#include "CIMValueText.h"
#include "CIMOMException.h"
#include "CWexaBaseObject.h"
#include "CWexaInstanceName.h"
#include "CreateModifyUtils.h"
#include "IQualifier.h"
#include "IWexaClass.h"
#include "IWexaNameSpacePath.h"
#include "IWexaOperationHandler.h"
#include "IWexaOperationHandlerContext.h"
#include "IWexaProperty.h"
#include "IWexaRepository.h"
#include "IWexaValue.h"
#include "LocalGetInstanceOperation.h"
#include "MessageContext.h"
#include "SOAPEnvelope.h"
#include "WSManUtil.h"
#include "WXNGenericHTTPOStream.h"
#include "WexaProviderPluginManager.h"

namespace {

const char* const INIT_SOURCE = "ModifyInstanceOperation::initialize";
const char* const INVALID_VALUES = "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/InvalidValues";
const char* const KEY = "a key";
const char* const READ_ONLY = "read-only";

bool listed(const WXNValSlist<WXNString>& names, const WXNString& name)
{
    WXNValSlistIterator<WXNString> it(names);
    while (it()) {
        if (it.key().equals(name))
            return true;
    }
    return false;
}

// The client may write a property whose definition carries Write, and not
// Write(false); every property when the class is not known.
bool writable(const WXNSmrPtr<IWexaClass>& cls, const WXNString& name)
{
    if (cls.IsNull())
        return true;
    const qumo::IPropertyDef* def = cls->findPropertyDef(name, true);
    if (def == nullptr)
        return true;
    const qumo::IQualifier* write = def->findQualifier("Write", true);
    return write != nullptr && (!write->hasValue() || write->getValue().getAsBool());
}

WXNSmrPtr<IWexaValue> valueOf(const WXNSmrPtr<IWexaObject>& object, const WXNString& name)
{
    WXNSmrPtr<IWexaProperty> property = object->getPropertyByName(name, true);
    return property.IsNull() ? WXNSmrPtr<IWexaValue>() : property->getValue();
}

bool isDatetime(const IWexaValue& value)
{
    const WXNSmrPtr<IWexaType> type = value.getType();
    return !type.IsNull() && CIMValueText::typeOf(type->getName()) == CIMValueText::datetime;
}

// The body's value is the stored one: the same text of the same type, or
// the same text where the two sides type a value differently; datetimes
// the same instant, whatever offset or form each is written in.
bool sameValue(const WXNSmrPtr<IWexaValue>& sent, const WXNSmrPtr<IWexaValue>& stored)
{
    if (sent.IsNull() || stored.IsNull())
        return sent.IsNull() && stored.IsNull();
    if (isDatetime(*sent) && isDatetime(*stored) && sent->getType()->isArray() == stored->getType()->isArray()) {
        if (!sent->isAssigned() || !stored->isAssigned())
            return sent->isAssigned() == stored->isAssigned();
        if (!sent->getType()->isArray())
            return CIMValueText::sameDatetime(sent->getAsString(), stored->getAsString());
        const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > a = sent->getArray();
        const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > b = stored->getArray();
        if (a.IsNull() || b.IsNull() || a->entries() != b->entries())
            return a.IsNull() && b.IsNull();
        WXNValSlistIterator<WXNSmrPtr<IWexaValue> > x(*a), y(*b);
        while (x() && y()) {
            if (!sameValue(x.key(), y.key()))
                return false;
        }
        return true;
    }
    return *sent == *stored || sent->getAsString() == stored->getAsString();
}

}  // namespace

ModifyInstanceOperation::ModifyInstanceOperation(IWexaOperationHandlerContext* context,
                                                 WXNSmrPtr<SOAPMessage>& requestMessage,
                                                 const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaModifyInstanceOperationBase(context), mptr_requestSoapMessage(requestMessage)
{
    try {
        initialize(requestMessage);
    } catch (const SOAPException&) {
        throw;
    } catch (...) {
        // A request missing what must be read (its header model, the body)
        // is the sender's error.
        throw WSManUtil::createCodeException(requestMessage, WSMAN_FAULT_INVALID_PARAMETER, 3,
                                             WSManUtil::describeCurrentException());
    }
    setAuthorization(token);
}

ModifyInstanceOperation::~ModifyInstanceOperation() {}

void ModifyInstanceOperation::initialize(WXNSmrPtr<SOAPMessage>& requestMessage)
{
    try {
        WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(requestMessage);
        WXNSmrPtr<WSManagementInfo> info = context->getWsManInfo();
        const WXNString nameSpace = WSManUtil::soapStringPtrToWXNString(context->getCimNameSpace());
        setNameSpace(nameSpace);
        const WXNString className = WSManUtil::soapStringPtrToWXNString(info->getTargetCIMClass());
        setClassName(className);

        WSManUtil::PropertyListPtr keys = WSManUtil::wsmanSelectorSetToPropertyList(info);
        WSManUtil::checkSelectorNames(requestMessage, true);
        WXNValSlist<WXNString> keyNames;
        WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > keyIt(*keys);
        while (keyIt()) {
            keyIt.key()->setKey(true);
            keyNames.append(keyIt.key()->getName());
        }
        WXNSmrPtr<IWexaInstanceName> name(new CWexaInstanceName(className, keys, WXNSmrPtr<IWexaNameSpacePath>()));
        if (name->isClass()) {
            setErrorCode(4);
            return;
        }
        setInstanceName(name);

        CreateModifyUtils utils;
        WSManUtil::PropertyListPtr properties =
            utils.bodyInstanceSetToPropertyList(nameSpace, className, requestMessage, info);

        WXNSmrPtr<IWexaClass> cls;
        WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
        if (manager != nullptr) {
            WXNSmrPtr<IWexaRepository> repo = manager->getRepository();
            if (!repo.IsNull())
                cls = repo->getClass(nameSpace, className);
        }

        WXNSmrPtr<WXNValSlist<WXNString> > propertyList(new WXNValSlist<WXNString>());
        bool readOnly = false;
        WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > it(*properties);
        while (it()) {
            const WXNString propertyName = it.key()->getName();
            const bool key = listed(keyNames, propertyName);
            if (key || !writable(cls, propertyName)) {
                // Kept out of the change; the stored value is compared with
                // it before the change is handed on.
                AdapterUtils::log(INIT_SOURCE,
                                  WXNString("Ignoring property '") + propertyName + "' because it is non-writable",
                                  WexaTraceLog::WEXA_WARNING);
                m_guarded.push_back({it.key(), key ? KEY : READ_ONLY});
                readOnly = readOnly || !key;
                continue;
            }
            propertyList->append(propertyName);
        }
        // A representation with no property but its keys asks for nothing.
        if (propertyList->isEmpty() && !readOnly)
            CreateModifyUtils::sendException(requestMessage, "The representation has no property to change",
                                             WXF_FAULT_INVALID_REPRESENTATION, INVALID_VALUES, 3);
        setPropertyList(propertyList);
        setInstance(WXNSmrPtr<IWexaObject>(new CWexaBaseObject(*name, properties)));
    } catch (const CIMOMException& e) {
        setErrorCode(1);
        AdapterUtils::log(INIT_SOURCE, e.getMessage(), WexaTraceLog::WEXA_ERROR);
    }
}

void ModifyInstanceOperation::callHandler(const WXNSmrPtr<WexaOperationBase>& self)
{
    if (!m_guarded.empty()) {
        WXNSmrPtr<qumo::LocalGetInstanceOperation> local(new qumo::LocalGetInstanceOperation(
            getNameSpace(), getInstanceName(), getAuthorization(), false, WXNSmrPtr<WXNValSlist<WXNString> >()));
        WXNSmrPtr<IWexaGetInstanceOperation> read;
        ForceCopySmrPtr(read, local);
        getOperationHandlerContext()->getOperationHandler().handleGetInstance(read);
        local->signalProcessCompletion();
        if (local->getErrorCode() != 0) {
            // The instance that cannot be read cannot be changed either.
            WXNSmrPtr<WexaBaseException> error = local->getErrorContext();
            if (error.IsNull())
                setErrorCode(local->getErrorCode());
            else
                setErrorContext(*error);
            return;
        }
        const WXNSmrPtr<IWexaObject> stored = local->getInstance();
        if (stored.IsNull()) {
            setErrorCode(1);
            return;
        }
        for (const Guarded& guarded : m_guarded) {
            const WXNString& name = guarded.property->getName();
            if (sameValue(guarded.property->getValue(), valueOf(stored, name)))
                continue;
            m_refused += (m_refused.empty() ? "Property '" : "; property '") + SOAPString(name.data(), name.length()) +
                         "' is " + guarded.why + " and cannot be changed";
        }
        if (!m_refused.empty())
            return;
    }
    WexaModifyInstanceOperationBase::callHandler(self);
}

bool ModifyInstanceOperation::isValid() const
{
    return getErrorCode() == 0;
}

void ModifyInstanceOperation::writeResponse(WXNGenericHTTPOStream& ostr)
{
    const int status = getErrorCode();
    try {
        mptr_responseSoapMessage = WSManUtil::makeResponseFromRequest(mptr_requestSoapMessage);
    } catch (const SOAPException&) {
        throw;
    } catch (...) {
        throw WSManUtil::createCodeException(mptr_requestSoapMessage, WSMAN_FAULT_INTERNAL_ERROR, 4,
                                             WSManUtil::describeCurrentException());
    }
    if (status != 0) {
        WXNSmrPtr<WexaBaseException> error = getErrorContext();
        WSManUtil::streamFault(mptr_responseSoapMessage, status, error, 3);
    }
    if (!m_refused.empty())
        CreateModifyUtils::sendException(mptr_requestSoapMessage, m_refused, WXF_FAULT_INVALID_REPRESENTATION,
                                         INVALID_VALUES, 3);
    WSManUtil::streamXml(mptr_responseSoapMessage, ostr);
}
