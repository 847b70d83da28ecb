// Object writer of CIMUtil: values, arrays, instances, properties,
// parameters and class headers; the association test.
#include "CIMUtil.h"

#include "CIMUtilGuard.h"
#include "IWexaActualParameter.h"
#include "IWexaClass.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNLog.h"
#include "WXNNetException.h"
#include "WexaBaseException.h"

using cimutil::guarded;
using cimutil::Markup;
using cimutil::writeEscaped;

void CIMUtil::StreamValue(std::ostream& ostr, IWexaValue& value, bool continueOnException,
                          bool inEmbeddedObjectStyle)
{
    const Markup m(inEmbeddedObjectStyle);
    WXNSmrPtr<IWexaType> type = value.getType();
    if (type->isArray()) {
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > array = value.getArray();
        if (!array.IsNull()) {
            _streamArray(ostr, *array, continueOnException, inEmbeddedObjectStyle);
        } else {
            ostr << m.lt << "VALUE.ARRAY" << m.gt << '\n' << m.lt << "/VALUE.ARRAY" << m.gt << '\n';
        }
    } else if (type->isReference()) {
        WXNSmrPtr<IWexaInstanceName> target = value.getReference();
        if (target->getNumberOfKeyProperties() == 0) {
            ostr << m.lt << "VALUE" << m.gt << m.lt << "/VALUE" << m.gt << '\n';
        } else {
            StreamInstanceName(ostr, *target, WXNString(), WXNString(), continueOnException,
                               inEmbeddedObjectStyle);
        }
    } else if (type->isAtomic()) {
        ostr << m.lt << "VALUE" << m.gt;
        guarded(ostr, continueOnException, [&] { writeEscaped(ostr, value.toString()); });
        ostr << m.lt << "/VALUE" << m.gt << '\n';
    } else if (!type->getName().equalsIgnoreCase("void")) {
        WXNSmrPtr<IWexaObject> object = value.getObject();
        StreamValueNamedInstance(ostr, *object, WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > >(),
                                 continueOnException, inEmbeddedObjectStyle);
    }
}

void CIMUtil::_streamArray(std::ostream& ostr, const WXNValSlist<WXNSmrPtr<IWexaValue> >& array,
                           bool continueOnException, bool inEmbeddedObjectStyle)
{
    const Markup m(inEmbeddedObjectStyle);
    ostr << m.lt << "VALUE.ARRAY" << m.gt << '\n';
    guarded(ostr, continueOnException, [&] {
        WXNValSlistIterator<WXNSmrPtr<IWexaValue> > next(array);
        while (next()) {
            StreamValue(ostr, *next.key(), continueOnException, inEmbeddedObjectStyle);
        }
    });
    ostr << m.lt << "/VALUE.ARRAY" << m.gt << '\n';
}

void CIMUtil::StreamValueNamedInstance(
    std::ostream& ostr, IWexaObject& object,
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > propertyList, bool continueOnException,
    bool inEmbeddedObjectStyle)
{
    const Markup m(inEmbeddedObjectStyle);
    ostr << m.lt << "VALUE.NAMEDINSTANCE" << m.gt << '\n';
    WXNSmrPtr<IWexaInstanceName> name = object.getInstanceName();
    StreamInstanceName(ostr, *name, WXNString(), WXNString(), continueOnException,
                       inEmbeddedObjectStyle);
    StreamInstance(ostr, object, propertyList, continueOnException, inEmbeddedObjectStyle);
    ostr << m.lt << "/VALUE.NAMEDINSTANCE" << m.gt << '\n';
}

void CIMUtil::StreamValueObjectWithPath(
    std::ostream& ostr, IWexaObject& object,
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > propertyList, const WXNString& hostAddress,
    const WXNString& hostPort, bool inEmbeddedObjectStyle)
{
    const Markup m(inEmbeddedObjectStyle);
    ostr << m.lt << "VALUE.OBJECTWITHPATH" << m.gt << '\n';
    WXNSmrPtr<IWexaInstanceName> name = object.getInstanceName();
    StreamInstancePath(ostr, *name, hostAddress, hostPort, true, inEmbeddedObjectStyle);
    StreamInstance(ostr, object, propertyList, true, inEmbeddedObjectStyle);
    ostr << m.lt << "/VALUE.OBJECTWITHPATH" << m.gt << '\n';
}

void CIMUtil::StreamInstance(std::ostream& ostr, IWexaObject& object,
                             WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > propertyList,
                             bool continueOnException, bool inEmbeddedObjectStyle)
{
    const Markup m(inEmbeddedObjectStyle);
    ostr << m.lt << "INSTANCE CLASSNAME=" << m.quote;
    guarded(ostr, continueOnException, [&] { writeEscaped(ostr, object.getClassName()); });
    ostr << m.quote << m.gt << '\n';
    guarded(ostr, continueOnException, [&] {
        if (!propertyList.IsNull()) {
            // A property-name filter: its order, duplicates included.
            WXNValSlistIterator<WXNSmrPtr<IWexaValue> > next(*propertyList);
            while (next()) {
                const WXNString name = next.key()->getAsString();
                StreamPropertyByIndexOrName(ostr, object, name, -1, continueOnException,
                                            inEmbeddedObjectStyle);
            }
        } else {
            const size_t count = object.getNumberOfProperties(true);
            for (size_t i = 0; i < count; ++i) {
                StreamPropertyByIndexOrName(ostr, object, nullPropertyName, (int)i,
                                            continueOnException, inEmbeddedObjectStyle);
            }
        }
    });
    ostr << m.lt << "/INSTANCE" << m.gt << '\n';
}

void CIMUtil::StreamPropertyByIndexOrName(std::ostream& ostr, IWexaObject& object,
                                          const WXNString& propertyName, int index,
                                          bool continueOnException, bool inEmbeddedObjectStyle)
{
    try {
        WXNSmrPtr<IWexaProperty> property = index != -1
                                                ? object.getPropertyAt((size_t)index, true)
                                                : object.getPropertyByName(propertyName, true);
        if (!property.IsNull()) {
            StreamProperty(ostr, *property, continueOnException, inEmbeddedObjectStyle);
        }
    } catch (const WXNNetException& e) {
        throw WXNNetException(e);
    } catch (...) {
        if (!continueOnException) {
            throw;
        }
        // Always plain markup: the error must be readable whatever the style.
        ostr << "<PROPERTY NAME=\"";
        writeEscaped(ostr, propertyName);
        ostr << "\" TYPE=\"\">\n";
        cimutil::handleStreamFailure(ostr, true);
        ostr << "</PROPERTY>\n";
    }
}

void CIMUtil::StreamProperty(std::ostream& ostr, IWexaProperty& property,
                             bool continueOnException, bool inEmbeddedObjectStyle)
{
    const Markup m(inEmbeddedObjectStyle);
    guarded(ostr, continueOnException, [&] {
        WXNSmrPtr<IWexaValue> value = property.getValue();
        if (value.IsNull()) {
            return;
        }
        WXNSmrPtr<IWexaType> propertyType = property.getType();
        if (!propertyType.IsNull() && propertyType->isArray()) {
            ostr << m.lt << "PROPERTY.ARRAY NAME=" << m.quote;
            writeEscaped(ostr, property.getName());
            ostr << m.quote << " TYPE=" << m.quote << propertyType->getName() << m.quote << m.gt;
            StreamValue(ostr, *value, continueOnException, inEmbeddedObjectStyle);
            ostr << m.lt << "/PROPERTY.ARRAY" << m.gt << '\n';
            return;
        }
        // The element opened so far; closed even after a continued failure
        // so that the document stays well formed.
        const char* open = NULL;
        guarded(ostr, continueOnException, [&] {
            WXNSmrPtr<IWexaType> valueType = value->getType();
            const char* element = valueType->isReference() ? "PROPERTY.REFERENCE" : "PROPERTY";
            ostr << m.lt << element << " NAME=" << m.quote;
            open = element;
            writeEscaped(ostr, property.getName());
            ostr << m.quote << " TYPE=" << m.quote << valueType->getName() << m.quote << m.gt;
            StreamValue(ostr, *value, continueOnException, inEmbeddedObjectStyle);
        });
        if (open != NULL) {
            ostr << m.lt << "/" << open << m.gt << '\n';
        }
    });
}

void CIMUtil::StreamParameter(std::ostream& ostr, IWexaActualParameter& param, bool isIntrinsic,
                              bool continueOnException, bool inEmbeddedObjectStyle)
{
    WXNSmrPtr<IWexaValue> value = param.getValue();
    if (value.IsNull()) {
        return;
    }
    const Markup m(inEmbeddedObjectStyle);
    const char* element = isIntrinsic ? "IPARAMVALUE" : "PARAMVALUE";
    ostr << m.lt << element << " NAME=" << m.quote;
    writeEscaped(ostr, param.getName());
    ostr << m.quote << " TYPE=" << m.quote << param.getType()->getName() << m.quote << m.gt;
    StreamValue(ostr, *value, continueOnException, inEmbeddedObjectStyle);
    ostr << m.lt << "/" << element << m.gt << '\n';
}

void CIMUtil::StreamClass(std::ostream& ostr, IWexaClass& objectclass, bool IncludeClassHierarchy,
                          bool inEmbeddedObjectStyle)
{
    const Markup m(inEmbeddedObjectStyle);
    const WXNString name = objectclass.getName();
    ostr << m.lt << "CLASS NAME=" << m.quote;
    writeEscaped(ostr, name);
    ostr << m.quote;
    WXNSmrPtr<IWexaClass> base = objectclass.getBaseClass();
    if (!base.IsNull()) {
        ostr << " SuperClass=" << m.quote;
        writeEscaped(ostr, base->getName());
        ostr << m.quote;
        if (IncludeClassHierarchy) {
            ostr << " ClassHierarchy=" << m.quote;
            writeEscaped(ostr, name);
            ostr << ",";
            bool first = true;
            for (WXNSmrPtr<IWexaClass> ancestor = base; !ancestor.IsNull();
                 ancestor = ancestor->getBaseClass()) {
                if (!first) {
                    ostr << ",";
                }
                first = false;
                writeEscaped(ostr, ancestor->getName());
            }
            ostr << m.quote;
        }
    } else if (IncludeClassHierarchy) {
        ostr << " ClassHierarchy=" << m.quote;
        writeEscaped(ostr, name);
        ostr << m.quote;
    }
    ostr << m.gt << '\n' << m.lt << "/CLASS" << m.gt << '\n';
}

bool CIMUtil::isAssociation(WXNSmrPtr<IWexaObject>& object)
{
    if (object->getNumberOfProperties(true) != 2) {
        return false;
    }
    WXNSmrPtr<IWexaProperty> first = object->getPropertyAt(0, true);
    if (!first->getType()->isReference()) {
        return false;
    }
    WXNSmrPtr<IWexaProperty> second = object->getPropertyAt(1, true);
    return second->getType()->isReference();
}
