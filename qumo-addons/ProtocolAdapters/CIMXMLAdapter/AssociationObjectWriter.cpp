#include "AssociationObjectWriter.h"

#include <optional>
#include <typeinfo>

#include "AdapterUtils.h"
#include "CIMXMLWriter.h"
#include "CIMXMLWriterMemo.h"
#include "CWexaNameSpacePath.h"
#include "CWexaValue.h"
#include "IWexaClass.h"
#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaObject.h"
#include "IWexaOperationHandlerContext.h"
#include "IWexaType.h"
#include "PortInfo.h"

namespace cimxmlpa {

void AssociationObjectWriter::write(CIMXMLStream& out, const WXNSmrPtr<IWexaValue>& item,
                                    IWexaOperationHandlerContext* context,
                                    const CIMXMLUtil::PropertyList& propertyList,
                                    bool includeClassOrigin, const char* source)
{
    out.memo().touchValueAhead(item.Get());
    // The model's own value lends its type without a counted copy.
    std::optional<WXNSmrPtr<IWexaType> > typeHeld;
    const IWexaValue& value = *item;
    const WXNSmrPtr<IWexaType>* type;
    if (typeid(value) == typeid(CWexaValue))
        type = &static_cast<const CWexaValue&>(value).storedType();
    else
        type = &typeHeld.emplace(value.getType());
    if (!type->IsNull() && (*type)->isClass()) {
        const WXNSmrPtr<IWexaClass> cls = item->getClass();
        WXNString host;
        if (context != nullptr)
            host = const_cast<qumo::PortInfo&>(context->getPortInfo()).getHostName();
        const WXNSmrPtr<IWexaNameSpacePath> path(new CWexaNameSpacePath(host, cls->getNamespace()));
        CIMXMLUtil::streamValueClassObjectWithPath(out, cls, path, propertyList, true, false,
                                                   includeClassOrigin, true);
        return;
    }
    const WXNSmrPtr<IWexaObject> instance = item->getObject();
    WXNSmrPtr<IWexaClass> cls;
    if (includeClassOrigin)
        cls = classOf(*instance, context, source);
    CIMXMLWriter::wrappedInstance(out, CIMXMLWriter::OBJECT_WITH_PATH, *instance, propertyList,
                                  true, cls, includeClassOrigin);
}

WXNSmrPtr<IWexaClass> AssociationObjectWriter::classOf(const IWexaObject& instance,
                                                       IWexaOperationHandlerContext* context,
                                                       const char* source)
{
    WXNSmrPtr<IWexaClass> cls;
    const WXNSmrPtr<IWexaInstanceName> name = instance.getInstanceName();
    if (!name.IsNull()) {
        const WXNSmrPtr<IWexaNameSpacePath> path = name->getNameSpacePath();
        if (path.IsNull())
            AdapterUtils::log(source, "Unable to find namespace from instance",
                              WexaTraceLog::WEXA_ERROR);
        else if (context != nullptr)
            cls = context->getClass(path->getLocalNameSpacePath(), instance.getClassName());
    }
    if (cls.IsNull())
        AdapterUtils::log(source, "Unable to get class metadata for " + instance.getClassName(),
                          WexaTraceLog::WEXA_ERROR);
    return cls;
}

}  // namespace cimxmlpa
