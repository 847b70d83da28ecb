// Object writer of CIMUtil: values, arrays, instances, properties,
// parameters and class headers; the association test.
#include "CIMUtil.h"

#include <sstream>
#include <string>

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

namespace {

typedef WXNValSlist<WXNSmrPtr<IWexaValue> > ValueList;

// How the elements of an array are written.
enum ArrayForm {
    VALUES,           // VALUE.ARRAY, each element as CIMUtil::StreamValue writes it
    REFERENCES,       // VALUE.REFARRAY, each reference in a VALUE.REFERENCE
    EMBEDDED_OBJECTS  // VALUE.ARRAY, each object an embedded instance in a VALUE
};

bool holdsReferences(const ValueList& array)
{
    if (array.entries() == 0) {
        return false;
    }
    WXNSmrPtr<IWexaValue> first = array.at(0);
    if (first.IsNull()) {
        return false;
    }
    WXNSmrPtr<IWexaType> type = first->getType();
    return !type.IsNull() && type->isReference();
}

// VALUE.REFERENCE holding the bare INSTANCENAME of the target. A missing
// target fails before anything is written.
void streamValueReference(std::ostream& ostr, IWexaValue& value, bool continueOnException,
                          bool inEmbeddedObjectStyle)
{
    WXNSmrPtr<IWexaInstanceName> target = value.getReference();
    IWexaInstanceName& name = *target;
    const Markup m(inEmbeddedObjectStyle);
    ostr << m.lt << "VALUE.REFERENCE" << m.gt;
    CIMUtil::StreamInstanceName(ostr, name, WXNString(), WXNString(), continueOnException,
                                inEmbeddedObjectStyle);
    ostr << m.lt << "/VALUE.REFERENCE" << m.gt << '\n';
}

// VALUE holding the object as the text of an INSTANCE element. A missing
// object fails before anything is written.
void streamEmbeddedInstance(std::ostream& ostr, IWexaValue& value, bool continueOnException,
                            bool inEmbeddedObjectStyle)
{
    WXNSmrPtr<IWexaObject> object = value.getObject();
    IWexaObject& instance = *object;
    const Markup m(inEmbeddedObjectStyle);
    ostr << m.lt << "VALUE" << m.gt;
    if (!inEmbeddedObjectStyle) {
        CIMUtil::StreamInstance(ostr, instance, WXNSmrPtr<ValueList>(), continueOnException, true);
    } else {
        // A document deeper than the style reaches: written in embedded-object
        // style, then escaped once more as a whole. Rare enough for a buffer.
        std::ostringstream inner;
        CIMUtil::StreamInstance(inner, instance, WXNSmrPtr<ValueList>(), continueOnException, true);
        const std::string text = inner.str();
        cimutil::writeEscapedAgain(ostr, text.data(), text.size());
    }
    ostr << m.lt << "/VALUE" << m.gt << '\n';
}

void streamArray(std::ostream& ostr, const ValueList& array, ArrayForm form,
                 bool continueOnException, bool inEmbeddedObjectStyle)
{
    const Markup m(inEmbeddedObjectStyle);
    const char* element = form == REFERENCES ? "VALUE.REFARRAY" : "VALUE.ARRAY";
    ostr << m.lt << element << m.gt << '\n';
    guarded(ostr, continueOnException, [&] {
        WXNValSlistIterator<WXNSmrPtr<IWexaValue> > next(array);
        while (next()) {
            // A NULL element keeps its place, as VALUE.NULL: an empty VALUE
            // would be read back as an empty string.
            if (next.key().IsNull() || !next.key()->isAssigned()) {
                ostr << m.lt << "VALUE.NULL/" << m.gt << '\n';
                continue;
            }
            IWexaValue& value = *next.key();
            if (form == REFERENCES && value.getType()->isReference()) {
                streamValueReference(ostr, value, continueOnException, inEmbeddedObjectStyle);
            } else if (form == EMBEDDED_OBJECTS && value.getType()->isObject()) {
                streamEmbeddedInstance(ostr, value, continueOnException, inEmbeddedObjectStyle);
            } else {
                CIMUtil::StreamValue(ostr, value, continueOnException, inEmbeddedObjectStyle);
            }
        }
    });
    ostr << m.lt << "/" << element << m.gt << '\n';
}

// The array of an array value; a null array is written empty.
void streamArrayValue(std::ostream& ostr, IWexaValue& value, ArrayForm form,
                      bool continueOnException, bool inEmbeddedObjectStyle)
{
    WXNSmrPtr<ValueList> array = value.getArray();
    if (array.IsNull()) {
        streamArray(ostr, ValueList(), form, continueOnException, inEmbeddedObjectStyle);
        return;
    }
    if (form == VALUES && holdsReferences(*array)) {
        form = REFERENCES;
    }
    streamArray(ostr, *array, form, continueOnException, inEmbeddedObjectStyle);
}

}  // namespace

void CIMUtil::StreamValue(std::ostream& ostr, IWexaValue& value, bool continueOnException,
                          bool inEmbeddedObjectStyle)
{
    const Markup m(inEmbeddedObjectStyle);
    WXNSmrPtr<IWexaType> type = value.getType();
    if (type->isArray()) {
        streamArrayValue(ostr, value, type->isReference() ? REFERENCES : VALUES, continueOnException,
                         inEmbeddedObjectStyle);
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
        guarded(ostr, continueOnException, [&] { writeEscaped(ostr, value.toString(), m); });
        ostr << m.lt << "/VALUE" << m.gt << '\n';
    } else if (!type->getName().equalsIgnoreCase("void")) {
        WXNSmrPtr<IWexaObject> object = value.getObject();
        StreamValueNamedInstance(ostr, *object, WXNSmrPtr<ValueList>(), continueOnException,
                                 inEmbeddedObjectStyle);
    }
}

void CIMUtil::_streamArray(std::ostream& ostr, const WXNValSlist<WXNSmrPtr<IWexaValue> >& array,
                           bool continueOnException, bool inEmbeddedObjectStyle)
{
    streamArray(ostr, array, holdsReferences(array) ? REFERENCES : VALUES, continueOnException,
                inEmbeddedObjectStyle);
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
    guarded(ostr, continueOnException, [&] { writeEscaped(ostr, object.getClassName(), m); });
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
            // Embedded instances travel as strings marked as such.
            const bool objects = propertyType->isObject();
            ostr << m.lt << "PROPERTY.ARRAY NAME=" << m.quote;
            writeEscaped(ostr, property.getName(), m);
            ostr << m.quote << " TYPE=" << m.quote;
            if (objects) {
                ostr << "string" << m.quote << " EmbeddedObject=" << m.quote << "instance";
            } else {
                ostr << propertyType->getName();
            }
            ostr << m.quote << m.gt;
            if (objects) {
                streamArrayValue(ostr, *value, EMBEDDED_OBJECTS, continueOnException,
                                 inEmbeddedObjectStyle);
            } else {
                StreamValue(ostr, *value, continueOnException, inEmbeddedObjectStyle);
            }
            ostr << m.lt << "/PROPERTY.ARRAY" << m.gt << '\n';
            return;
        }
        // The element opened so far; closed even after a continued failure
        // so that the document stays well formed.
        const char* open = NULL;
        guarded(ostr, continueOnException, [&] {
            WXNSmrPtr<IWexaType> valueType = value->getType();
            if (valueType->isReference()) {
                ostr << m.lt << "PROPERTY.REFERENCE NAME=" << m.quote;
                open = "PROPERTY.REFERENCE";
                writeEscaped(ostr, property.getName(), m);
                ostr << m.quote << m.gt;
                streamValueReference(ostr, *value, continueOnException, inEmbeddedObjectStyle);
                return;
            }
            ostr << m.lt << "PROPERTY NAME=" << m.quote;
            open = "PROPERTY";
            writeEscaped(ostr, property.getName(), m);
            ostr << m.quote << " TYPE=" << m.quote;
            if (valueType->isObject()) {
                ostr << "string" << m.quote << " EmbeddedObject=" << m.quote << "instance" << m.quote
                     << m.gt;
                streamEmbeddedInstance(ostr, *value, continueOnException, inEmbeddedObjectStyle);
            } else {
                ostr << valueType->getName() << m.quote << m.gt;
                StreamValue(ostr, *value, continueOnException, inEmbeddedObjectStyle);
            }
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
    writeEscaped(ostr, param.getName(), m);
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
    writeEscaped(ostr, name, m);
    ostr << m.quote;
    WXNSmrPtr<IWexaClass> base = objectclass.getBaseClass();
    if (!base.IsNull()) {
        ostr << " SuperClass=" << m.quote;
        writeEscaped(ostr, base->getName(), m);
        ostr << m.quote;
        if (IncludeClassHierarchy) {
            ostr << " ClassHierarchy=" << m.quote;
            writeEscaped(ostr, name, m);
            ostr << ",";
            bool first = true;
            for (WXNSmrPtr<IWexaClass> ancestor = base; !ancestor.IsNull();
                 ancestor = ancestor->getBaseClass()) {
                if (!first) {
                    ostr << ",";
                }
                first = false;
                writeEscaped(ostr, ancestor->getName(), m);
            }
            ostr << m.quote;
        }
    } else if (IncludeClassHierarchy) {
        ostr << " ClassHierarchy=" << m.quote;
        writeEscaped(ostr, name, m);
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
