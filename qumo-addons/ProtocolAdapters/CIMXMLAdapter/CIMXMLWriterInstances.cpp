// The writer's instances and the elements that wrap them with their path.
#include "CIMXMLWriter.h"

#include <optional>
#include <string>

#include "CIMXMLModelAccess.h"
#include "CIMXMLWriterMemo.h"
#include "CWexaType.h"
#include "CWexaValue.h"

namespace cimxmlpa {

namespace {

// A scalar of one of these shared types prints as key text without fail.
bool printsWithoutFail(const IWexaType* type)
{
    return type == CWexaType::string.Get() || type == CWexaType::datetime.Get() ||
           type == CWexaType::uint32.Get() || type == CWexaType::sint32.Get() ||
           type == CWexaType::uint64.Get() || type == CWexaType::sint64.Get() ||
           type == CWexaType::uint16.Get() || type == CWexaType::sint16.Get() ||
           type == CWexaType::uint8.Get() || type == CWexaType::sint8.Get() ||
           type == CWexaType::boolean.Get() || type == CWexaType::real32.Get() ||
           type == CWexaType::real64.Get();
}

// Whether the name's key text is sure to come out without failing: every
// key is the model's own property holding no value or a plain scalar. Such
// a name with keys always has a key text, so the text need not be built to
// know it. Anything else (a null key, references, arrays, char16, other
// implementations) builds the text, failures included, as before.
bool keyTextCertain(const CWexaInstanceName& name)
{
    WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > next(name.storedKeyProperties());
    while (next()) {
        const IWexaProperty* key = next.key().Get();
        if (key == nullptr)
            return false;
        const CWexaProperty* plainKey = CIMXMLModelAccess::property(*key);
        if (plainKey == nullptr)
            return false;
        const IWexaValue* value = plainKey->storedValue().Get();
        if (value == nullptr)
            continue;
        if (typeid(*value) != typeid(CWexaValue))
            return false;
        const CWexaValue& plainValue = static_cast<const CWexaValue&>(*value);
        if (plainValue.isAssigned() && !printsWithoutFail(plainValue.storedType().Get()))
            return false;
    }
    return true;
}

// Every property; made once, since even a null handle costs an allocation.
const CIMXMLUtil::PropertyList& noPropertyList()
{
    // Never destroyed: replies may still be written while the process ends.
    static const CIMXMLUtil::PropertyList* const none = new CIMXMLUtil::PropertyList();
    return *none;
}

}  // namespace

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

namespace {

// The object's name, read without a counted copy from the value model's
// own objects (held in held otherwise), whose parts are asked for ahead of
// use: the name's keys are among the properties, so one touch serves both.
const WXNSmrPtr<IWexaInstanceName>* touchedName(
    CIMXMLStream& out, IWexaObject& object, std::optional<WXNSmrPtr<IWexaInstanceName> >& held)
{
    if (const CWexaBaseObject* plain = CIMXMLModelAccess::object(object)) {
        out.memo().touchAhead(plain);
        CIMXMLModelAccess::touchProperties(*plain, plain->getNumberOfProperties(true));
        return &plain->storedInstanceName();
    }
    held.emplace(object.getInstanceName());
    return &*held;
}

// The form whose text a shared object keeps: a named instance with every
// property and no class origin, as an enumeration writes it. The answers
// with a path write it too, cut around the namespace path that goes
// between its name and its instance.
const char namedInstanceForm = 0;

const char kNamedOpen[] = "<VALUE.NAMEDINSTANCE>\n";
const char kNamedClose[] = "</VALUE.NAMEDINSTANCE>\n";
// Where a named instance's text goes from its name to its instance. The
// nested INSTANCENAME of a reference key always closes before
// "</INSTANCEPATH>", and every other '<' of a name is escaped, so the first
// of these is that boundary.
const char kNameEnd[] = "</INSTANCENAME>\n<INSTANCE CLASSNAME=";
const size_t kNameCloseLength = sizeof("</INSTANCENAME>\n") - 1;

// A named instance's text: where its name starts, where its instance
// starts, and where the instance ends.
struct NamedParts {
    const char* name;
    const char* instance;
    const char* end;
};

// The parts of a kept text; false where it is not a whole named instance.
bool partsOf(const std::string& text, NamedParts& parts)
{
    const size_t open = sizeof(kNamedOpen) - 1;
    const size_t close = sizeof(kNamedClose) - 1;
    if (text.size() < open + close || text.compare(0, open, kNamedOpen) != 0 ||
        text.compare(text.size() - close, close, kNamedClose) != 0)
        return false;
    const size_t at = text.find(kNameEnd, open, sizeof(kNameEnd) - 1);
    if (at == std::string::npos || at + kNameCloseLength > text.size() - close)
        return false;
    parts.name = text.data() + open;
    parts.instance = text.data() + at + kNameCloseLength;
    parts.end = text.data() + text.size() - close;
    return true;
}

}  // namespace

void CIMXMLWriter::wrappedInstance(CIMXMLStream& out, Wrapper wrapper, IWexaObject& object,
                                   const CIMXMLUtil::PropertyList& propertyList,
                                   bool continueOnException, const WXNSmrPtr<IWexaClass>& cls,
                                   bool includeClassOrigin)
{
    const CWexaBaseObject* shared = nullptr;
    if (propertyList.IsNull() && !includeClassOrigin && continueOnException) {
        shared = CIMXMLModelAccess::object(object);
        if (shared != nullptr && !shared->isShared())
            shared = nullptr;
    }
    // An object without a name fails in writeWrapped, to the caller.
    if (shared == nullptr || shared->storedInstanceName().IsNull()) {
        writeWrapped(out, wrapper, object, propertyList, continueOnException, cls,
                     includeClassOrigin);
        return;
    }
    // The next object's memory is asked for while this one's text is copied.
    out.memo().touchAhead(shared);
    const std::string* kept = shared->keptText(&namedInstanceForm);
    if (wrapper == NAMED_INSTANCE && kept != nullptr) {
        out.append(kept->data(), kept->size());
        return;
    }
    std::string made;
    NamedParts parts;
    if (kept == nullptr) {
        // Made as writeWrapped makes it, its parts marked on the way.
        CIMXMLStream text;
        text.shareMemoOf(out);
        text.append(kNamedOpen);
        instanceName(text, *shared->storedInstanceName(), true, false);
        const size_t name = text.bytesWritten();
        instance(text, object, propertyList, continueOnException, cls, includeClassOrigin, false);
        const size_t end = text.bytesWritten();
        text.append(kNamedClose);
        made = text.str();
        parts.name = made.data() + sizeof(kNamedOpen) - 1;
        parts.instance = made.data() + name;
        parts.end = made.data() + end;
        out.noteFailure(text.failures());
        if (wrapper == NAMED_INSTANCE) {
            out.append(made.data(), made.size());
            // A text with a failure in it is written again the next time.
            if (text.failures() == 0)
                shared->keepText(&namedInstanceForm, std::move(made));
            return;
        }
        if (text.failures() == 0)
            shared->keepText(&namedInstanceForm, made);
    } else if (!partsOf(*kept, parts)) {
        writeWrapped(out, wrapper, object, propertyList, continueOnException, cls,
                     includeClassOrigin);
        return;
    }
    const bool objectWithPath = wrapper == OBJECT_WITH_PATH;
    out.append(objectWithPath ? "<VALUE.OBJECTWITHPATH>\n" : "<VALUE.INSTANCEWITHPATH>\n");
    instancePath(out, *shared->storedInstanceName(), true, false, parts.name,
                 static_cast<size_t>(parts.instance - parts.name));
    out.append(parts.instance, static_cast<size_t>(parts.end - parts.instance));
    out.append(objectWithPath ? "</VALUE.OBJECTWITHPATH>\n" : "</VALUE.INSTANCEWITHPATH>\n");
}

void CIMXMLWriter::writeWrapped(CIMXMLStream& out, Wrapper wrapper, IWexaObject& object,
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
    const WXNSmrPtr<IWexaInstanceName>* nameHolder = touchedName(out, object, nameHeld);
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
    // As wrappedInstance.
    std::optional<WXNSmrPtr<IWexaInstanceName> > nameHeld;
    const WXNSmrPtr<IWexaInstanceName>* nameHolder = touchedName(out, object, nameHeld);
    const WXNSmrPtr<IWexaInstanceName>& name = *nameHolder;
    const bool isClass = name.IsNull() || name->isClass();
    bool hasPath = false;
    if (!isClass) {
        const CWexaInstanceName* plain = CIMXMLModelAccess::name(*name);
        hasPath = (plain != nullptr && keyTextCertain(*plain)) || !name->toKeyString().isNull();
    }
    if (hasPath)
        openTag(out, m, "VALUE.OBJECTWITHPATH");
    else
        openTag(out, m, "VALUE.OBJECT");
    out.appendChar('\n');
    if (!isClass) {
        if (hasPath)
            instancePath(out, *name, continueOnException, embedded);
        instance(out, object, noPropertyList(), continueOnException, cls, includeClassOrigin,
                 embedded);
    }
    if (hasPath)
        closeTag(out, m, "VALUE.OBJECTWITHPATH");
    else
        closeTag(out, m, "VALUE.OBJECT");
    out.appendChar('\n');
}

}  // namespace cimxmlpa
