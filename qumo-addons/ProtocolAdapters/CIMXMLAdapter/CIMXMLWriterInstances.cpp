// The writer's instances and the elements that wrap them with their path.
#include "CIMXMLWriter.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
                            bool includeClassOrigin, bool embedded, bool touched)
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
    if (embedded) {
        lt(out, m);
        out.append("INSTANCE");
        attribute(out, m, "CLASSNAME", *className);
        gt(out, m);
    } else {
        out.append("<INSTANCE CLASSNAME=\"");
        const std::string& escaped = out.memo().escapedClassName(*className);
        out.append(escaped.data(), escaped.size());
        out.append("\">");
    }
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
            // The object's listed properties in the list's order, each once:
            // a look-up per property, not a search per listed name.
            const CIMXMLWriterMemo::ListedNames& listed = out.memo().listedNames(propertyList);
            const size_t count = listed.empty() ? 0 : object.getNumberOfProperties(true);
            const CWexaBaseObject* plain = CIMXMLModelAccess::object(object);
            std::vector<std::pair<size_t, size_t> > chosen;  // list position, index
            std::string folded;
            for (size_t i = 0; i < count; ++i) {
                const WXNSmrPtr<IWexaProperty> held =
                    plain != nullptr ? plain->storedPropertyAt(i) : object.getPropertyAt(i, true);
                if (held.IsNull())
                    continue;
                const auto found =
                    listed.find(CIMXMLWriterMemo::foldedName(held->getName(), folded));
                if (found != listed.end())
                    chosen.emplace_back(found->second, i);
            }
            std::sort(chosen.begin(), chosen.end());
            for (const auto& one : chosen)
                propertyByIndexOrName(out, object, WXNString::emptyString(), one.second,
                                      continueOnException, *dictionary, embedded, ownerPath);
        } else {
            const size_t count = object.getNumberOfProperties(true);
            const CWexaBaseObject* plain = touched ? nullptr : CIMXMLModelAccess::object(object);
            if (plain != nullptr)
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
// property and no class origin, as an enumeration writes it, after a head
// that says where its instance starts. The answers with a path write it
// too, cut there and around the namespace path that goes between its name
// and its instance.
const char namedInstanceForm = 0;

struct KeptHead {
    size_t instanceAt;  // from the named instance's start
    // Whether a query writes the object with its path: its name has keys
    // whose text is certain (a shared object does not change).
    bool withPath;
};

const char kNamedOpen[] = "<VALUE.NAMEDINSTANCE>\n";
const char kNamedClose[] = "</VALUE.NAMEDINSTANCE>\n";
const size_t kOpenLength = sizeof(kNamedOpen) - 1;
const size_t kCloseLength = sizeof(kNamedClose) - 1;
const size_t kHeadLength = sizeof(KeptHead);

// A named instance's text, its name, and its instance.
struct NamedParts {
    const char* named;
    const char* instance;
    const char* end;  // of the instance
    size_t namedLength() const { return static_cast<size_t>(end - named) + kCloseLength; }
    const char* name() const { return named + kOpenLength; }
    size_t nameLength() const { return static_cast<size_t>(instance - name()); }
    size_t instanceLength() const { return static_cast<size_t>(end - instance); }
};

KeptHead headOf(const std::string& kept)
{
    KeptHead head;
    std::memcpy(&head, kept.data(), kHeadLength);
    return head;
}

// The parts of a kept text.
NamedParts partsOf(const std::string& kept)
{
    NamedParts parts;
    parts.named = kept.data() + kHeadLength;
    parts.instance = parts.named + headOf(kept).instanceAt;
    parts.end = kept.data() + kept.size() - kCloseLength;
    return parts;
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
    std::string made;
    NamedParts parts;
    if (kept != nullptr) {
        out.memo().touchTextAhead(kept->data());
        parts = partsOf(*kept);
    } else {
        // Made as writeWrapped makes it, after room for the head.
        CIMXMLStream text;
        text.shareMemoOf(out);
        KeptHead head{};
        text.append(reinterpret_cast<const char*>(&head), kHeadLength);
        text.append(kNamedOpen);
        const IWexaInstanceName& name = *shared->storedInstanceName();
        instanceName(text, name, true, false);
        head.instanceAt = text.bytesWritten() - kHeadLength;
        const CWexaInstanceName* const plainName = CIMXMLModelAccess::name(name);
        head.withPath = plainName != nullptr && !name.isClass() && keyTextCertain(*plainName);
        instance(text, object, propertyList, continueOnException, cls, includeClassOrigin, false);
        text.append(kNamedClose);
        made = text.str();
        std::memcpy(&made[0], &head, kHeadLength);
        out.noteFailure(text.failures());
        parts = partsOf(made);
        // A text with a failure in it is written again the next time.
        if (text.failures() == 0) {
            shared->keepText(&namedInstanceForm, std::move(made));
            kept = shared->keptText(&namedInstanceForm);
            if (kept == nullptr) {
                // A change ended the sharing meanwhile.
                writeWrapped(out, wrapper, object, propertyList, continueOnException, cls,
                             includeClassOrigin);
                return;
            }
            parts = partsOf(*kept);
        }
    }
    if (wrapper == NAMED_INSTANCE) {
        out.append(parts.named, parts.namedLength());
        return;
    }
    const bool objectWithPath = wrapper == OBJECT_WITH_PATH;
    out.append(objectWithPath ? "<VALUE.OBJECTWITHPATH>\n" : "<VALUE.INSTANCEWITHPATH>\n");
    instancePath(out, *shared->storedInstanceName(), true, false, parts.name(),
                 parts.nameLength());
    out.append(parts.instance, parts.instanceLength());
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
    instance(out, object, propertyList, continueOnException, cls, includeClassOrigin, false, true);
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
    if (!embedded && continueOnException && !includeClassOrigin) {
        // A shared object's kept text says whether it has its path, without
        // a walk through its keys.
        const CWexaBaseObject* const shared = CIMXMLModelAccess::object(object);
        const std::string* const kept =
            shared != nullptr ? shared->keptText(&namedInstanceForm) : nullptr;
        if (kept != nullptr && headOf(*kept).withPath) {
            wrappedInstance(out, OBJECT_WITH_PATH, object, noPropertyList(), continueOnException,
                            cls, includeClassOrigin);
            return;
        }
    }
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
    if (hasPath && !embedded) {
        // The same element as an associators answer's, which may be copied
        // from a shared object's text.
        wrappedInstance(out, OBJECT_WITH_PATH, object, noPropertyList(), continueOnException, cls,
                        includeClassOrigin);
        return;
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
