// The writer's instances and the elements that wrap them with their path.
#include "CIMXMLWriter.h"

#include <optional>

#include "CIMXMLModelAccess.h"
#include "CIMXMLWriterMemo.h"

namespace cimxmlpa {

void CIMXMLWriter::instance(CIMXMLStream& out, IWexaObject& object,
                            const CIMXMLUtil::PropertyList& propertyList,
                            bool continueOnException, const WXNSmrPtr<IWexaClass>& cls,
                            bool includeClassOrigin, bool embedded)
{
    const Markup m(embedded);
    std::optional<CIMXMLUtil::OriginDictionary> dictionaryHeld;
    const CIMXMLUtil::OriginDictionary* dictionary = &noDictionary();
    if (includeClassOrigin && !cls.IsNull()) {
        dictionaryHeld.emplace(new ClassOriginDictionary(cls));
        dictionary = &*dictionaryHeld;
    }

    const WXNString* className = &WXNString::emptyString();
    guarded(out, continueOnException, [&] { className = &object.getClassName(); });
    lt(out, m);
    out.append("INSTANCE");
    attribute(out, m, "CLASSNAME", *className);
    gt(out, m);
    out.appendChar('\n');

    guarded(out, continueOnException, [&] {
        // Every property asks the same namespace: find it once.
        std::optional<PathHolder> ownerPathHeld;
        const PathHolder* ownerPath = storedPathOf(object);
        if (ownerPath == nullptr) {
            ownerPathHeld.emplace(pathOf(object));
            ownerPath = &*ownerPathHeld;
        }
        if (!propertyList.IsNull()) {
            WXNValSlistIterator<WXNString> next(*propertyList);
            while (next()) {
                propertyByIndexOrName(out, object, next.key(), CIMXMLUtil::BY_NAME,
                                      continueOnException, *dictionary, embedded, ownerPath);
            }
        } else {
            const size_t count = object.getNumberOfProperties(true);
            if (const CWexaBaseObject* plain = CIMXMLModelAccess::object(object))
                CIMXMLModelAccess::touchProperties(*plain, count);
            for (size_t i = 0; i < count; ++i) {
                propertyByIndexOrName(out, object, WXNString::emptyString(), i,
                                      continueOnException, *dictionary, embedded, ownerPath);
            }
        }
    });
    closeTag(out, m, "INSTANCE");
    out.appendChar('\n');
}

void CIMXMLWriter::wrappedInstance(CIMXMLStream& out, Wrapper wrapper, IWexaObject& object,
                                   const CIMXMLUtil::PropertyList& propertyList,
                                   bool continueOnException, const WXNSmrPtr<IWexaClass>& cls,
                                   bool includeClassOrigin)
{
    switch (wrapper) {
    case NAMED_INSTANCE:
        out.append("<VALUE.NAMEDINSTANCE>\n");
        break;
    case INSTANCE_WITH_PATH:
        out.append("<VALUE.INSTANCEWITHPATH>\n");
        break;
    case OBJECT_WITH_PATH:
        out.append("<VALUE.OBJECTWITHPATH>\n");
        break;
    }
    // An object without a name fails here, to the caller.
    std::optional<WXNSmrPtr<IWexaInstanceName> > nameHeld;
    const WXNSmrPtr<IWexaInstanceName>* nameHolder;
    if (const CWexaBaseObject* plain = CIMXMLModelAccess::object(object)) {
        out.memo().touchAhead(plain);
        // The name's keys are among the properties: one touch for both.
        CIMXMLModelAccess::touchProperties(*plain, plain->getNumberOfProperties(true));
        nameHolder = &plain->storedInstanceName();
    } else {
        nameHeld.emplace(object.getInstanceName());
        nameHolder = &*nameHeld;
    }
    const IWexaInstanceName& name = **nameHolder;
    if (wrapper == NAMED_INSTANCE)
        instanceName(out, name, true, false);
    else
        instancePath(out, name, wrapper == OBJECT_WITH_PATH ? continueOnException : true, false);
    instance(out, object, propertyList, continueOnException, cls, includeClassOrigin, false);
    switch (wrapper) {
    case NAMED_INSTANCE:
        out.append("</VALUE.NAMEDINSTANCE>\n");
        break;
    case INSTANCE_WITH_PATH:
        out.append("</VALUE.INSTANCEWITHPATH>\n");
        break;
    case OBJECT_WITH_PATH:
        out.append("</VALUE.OBJECTWITHPATH>\n");
        break;
    }
}

void CIMXMLWriter::object(CIMXMLStream& out, IWexaObject& object, bool continueOnException,
                          const WXNSmrPtr<IWexaClass>& cls, bool includeClassOrigin,
                          bool embedded)
{
    const Markup m(embedded);
    const WXNSmrPtr<IWexaInstanceName> name = object.getInstanceName();
    const bool isClass = name.IsNull() || name->isClass();
    const bool hasPath = !isClass && !name->toKeyString().isNull();
    if (hasPath)
        openTag(out, m, "VALUE.OBJECTWITHPATH");
    else
        openTag(out, m, "VALUE.OBJECT");
    out.appendChar('\n');
    if (!isClass) {
        if (hasPath)
            instancePath(out, *name, continueOnException, embedded);
        instance(out, object, CIMXMLUtil::PropertyList(), continueOnException, cls,
                 includeClassOrigin, embedded);
    }
    if (hasPath)
        closeTag(out, m, "VALUE.OBJECTWITHPATH");
    else
        closeTag(out, m, "VALUE.OBJECT");
    out.appendChar('\n');
}

}  // namespace cimxmlpa
