#include "ModifyInstanceOperation.h"

#include "AdapterUtils.h"
#include "CIMOMException.h"
#include "CWexaBaseObject.h"
#include "CWexaInstanceName.h"
#include "CreateModifyUtils.h"
#include "IWexaClass.h"
#include "IWexaNameSpacePath.h"
#include "IWexaProperty.h"
#include "IWexaRepository.h"
#include "MessageContext.h"
#include "SOAPEnvelope.h"
#include "WSManUtil.h"
#include "WXNGenericHTTPOStream.h"
#include "WexaProviderPluginManager.h"

namespace {

const char* const INIT_SOURCE = "ModifyInstanceOperation::initialize";
const char* const INVALID_VALUES = "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/InvalidValues";

bool listed(const WXNValSlist<WXNString>& names, const WXNString& name)
{
    WXNValSlistIterator<WXNString> it(names);
    while (it()) {
        if (it.key().equals(name))
            return true;
    }
    return false;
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
        WSManUtil::checkSelectorNames(requestMessage);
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
        SOAPString ignored;
        WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > it(*properties);
        while (it()) {
            const WXNString propertyName = it.key()->getName();
            bool writable = true;
            if (!cls.IsNull()) {
                const qumo::IPropertyDef* def = cls->findPropertyDef(propertyName, true);
                writable = def == nullptr || def->findQualifier("Write", true) != nullptr;
            }
            if (listed(keyNames, propertyName) || !writable) {
                AdapterUtils::log(INIT_SOURCE,
                                  WXNString("Ignoring property '") + propertyName + "' because it is non-writable",
                                  WexaTraceLog::WEXA_WARNING);
                if (!listed(keyNames, propertyName))
                    ignored += (ignored.empty() ? "" : ", ") + SOAPString(propertyName.data(), propertyName.length());
                continue;
            }
            propertyList->append(propertyName);
        }
        // Nothing the body asks to change could be: a 200 would report a
        // change that never happened.
        if (propertyList->isEmpty())
            CreateModifyUtils::sendException(
                requestMessage,
                ignored.empty() ? SOAPString("The representation has no property to change")
                                : "No property of the representation can be changed: " + ignored + " not writable",
                WXF_FAULT_INVALID_REPRESENTATION, INVALID_VALUES, 3);
        setPropertyList(propertyList);
        setInstance(WXNSmrPtr<IWexaObject>(new CWexaBaseObject(*name, properties)));
    } catch (const CIMOMException& e) {
        setErrorCode(1);
        AdapterUtils::log(INIT_SOURCE, e.getMessage(), WexaTraceLog::WEXA_ERROR);
    }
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
        WSManUtil::streamFault(mptr_responseSoapMessage, status, error.IsNull() ? WXNString("") : error->getMessage(),
                               3);
    }
    WSManUtil::streamXml(mptr_responseSoapMessage, ostr);
}
