// The writer's common parts: type kinds, the failure rule, the message
// frame and the path elements.
#include "CIMXMLWriter.h"

#include <cstring>
#include <optional>

#include "AdapterException.h"
#include "AdapterUtils.h"
#include "CIMXMLModelAccess.h"
#include "CIMXMLWriterMemo.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "WXNCIMStrings.h"
#include "WXNNetException.h"
#include "WexaBaseException.h"

namespace cimxmlpa {

namespace {

struct KindRow {
    const WXNSmrPtr<IWexaType>* type;
    const char* name;
    size_t nameLength;
    CIMXMLWriter::TypeKind kind;
};

#define KIND_ROW(type, name, kind) {&CWexaType::type, name, sizeof(name) - 1, CIMXMLWriter::kind}

// The shared descriptors first: most values carry one of them.
const KindRow kKinds[] = {
    KIND_ROW(string, "string", KIND_STRING),
    KIND_ROW(uint32, "uint32", KIND_UNSIGNED),
    KIND_ROW(uint64, "uint64", KIND_UNSIGNED),
    KIND_ROW(uint16, "uint16", KIND_UNSIGNED),
    KIND_ROW(uint8, "uint8", KIND_UNSIGNED),
    KIND_ROW(sint32, "sint32", KIND_SIGNED),
    KIND_ROW(sint64, "sint64", KIND_SIGNED),
    KIND_ROW(sint16, "sint16", KIND_SIGNED),
    KIND_ROW(sint8, "sint8", KIND_SIGNED),
    KIND_ROW(boolean, "boolean", KIND_BOOLEAN),
    KIND_ROW(datetime, "datetime", KIND_DATETIME),
    KIND_ROW(real32, "real32", KIND_REAL),
    KIND_ROW(real64, "real64", KIND_REAL),
    KIND_ROW(char16, "char16", KIND_CHAR16),
};

#undef KIND_ROW

const size_t kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

const KindRow* sharedRow(const IWexaType& type)
{
    // The descriptors' addresses, taken once: they never change, and
    // reading them through their handles cost two loads per row.
    struct Addresses {
        const IWexaType* of[kKindCount];
        Addresses()
        {
            for (size_t i = 0; i < kKindCount; ++i)
                of[i] = kKinds[i].type->Get();
        }
    };
    static const Addresses addresses;
    for (size_t i = 0; i < kKindCount; ++i) {
        if (addresses.of[i] == &type)
            return &kKinds[i];
    }
    return nullptr;
}

}  // namespace

bool CIMXMLWriter::sharedType(const IWexaType& type, TypeKind& kind, const char*& name,
                              size_t& nameLength)
{
    const KindRow* row = sharedRow(type);
    if (row == nullptr)
        return false;
    kind = row->kind;
    name = row->name;
    nameLength = row->nameLength;
    return true;
}

CIMXMLWriter::TypeKind CIMXMLWriter::kindOf(const IWexaType& type)
{
    if (const KindRow* row = sharedRow(type))
        return row->kind;
    const WXNString name = type.getName();
    for (const KindRow& row : kKinds) {
        if (name.equalsIgnoreCase(row.name))
            return row.kind;
    }
    return KIND_OTHER;
}

void CIMXMLWriter::typeName(CIMXMLStream& out, const IWexaType& type, const Markup& m)
{
    if (const KindRow* row = sharedRow(type))
        out.append(row->name, row->nameLength);
    else
        text(out, type.getName(), m);
}

CIMXMLWriter::PathHolder CIMXMLWriter::pathOf(const IWexaObject& object)
{
    const WXNSmrPtr<IWexaInstanceName> name = object.getInstanceName();
    return name.IsNull() ? PathHolder() : name->getNameSpacePath();
}

const CIMXMLWriter::PathHolder* CIMXMLWriter::storedPathOf(const IWexaObject& object)
{
    const CWexaBaseObject* plain = CIMXMLModelAccess::object(object);
    if (plain == nullptr || plain->storedInstanceName().IsNull())
        return nullptr;
    const CWexaInstanceName* name = CIMXMLModelAccess::name(*plain->storedInstanceName());
    return name != nullptr ? &name->storedNameSpacePath() : nullptr;
}

const CIMXMLUtil::OriginDictionary& CIMXMLWriter::noDictionary()
{
    // Never destroyed: replies may still be written while the process ends.
    static const CIMXMLUtil::OriginDictionary* const none = new CIMXMLUtil::OriginDictionary();
    return *none;
}

WXNString CIMXMLWriter::failureText()
{
    try {
        throw;
    } catch (const WexaBaseException& e) {
        WXNString text = e.getType();
        text += " Exception thrown in '";
        text += e.getWhere();
        text += "': ";
        text += e.getMessage();
        return text;
    } catch (...) {
        return WXNString("Unknown Exception thrown.");
    }
}

void CIMXMLWriter::failed(CIMXMLStream& out, bool continueOnException, const char* source)
{
    try {
        throw;
    } catch (const WXNNetException& e) {
        throw WXNNetException(e);
    } catch (...) {
        if (!continueOnException)
            throw;
        AdapterUtils::log(source, failureText(), WexaTraceLog::WEXA_ERROR);
        out.noteFailure();
        CIMXMLUtil::streamError(out, 1, WXNString());
    }
}

// ---- frame ------------------------------------------------------------

void CIMXMLWriter::messageHeader(CIMXMLStream& out, const WXNString& msgId,
                                 const WXNString& cimVersion, const WXNString& dtdVersion)
{
    const Markup m(false);
    out.append(WXNCIMStrings::XMLHEADER, std::strlen(WXNCIMStrings::XMLHEADER));
    out.append("\n<CIM");
    // Echoed from the request, so escaped.
    attribute(out, m, "CIMVERSION", cimVersion);
    attribute(out, m, "DTDVERSION", dtdVersion);
    out.append("><MESSAGE");
    attribute(out, m, "ID", msgId);
    out.append(" PROTOCOLVERSION=\"1.0\">\n");
}

// ---- paths ------------------------------------------------------------

namespace {

void writeNameSpacePath(CIMXMLStream& out, const IWexaNameSpacePath& path,
                        const CWexaNameSpacePath* plain, bool continueOnException, bool embedded);

}  // namespace

void CIMXMLWriter::nameSpacePath(CIMXMLStream& out, const IWexaNameSpacePath& path,
                                 bool continueOnException, bool embedded)
{
    // The model's own path is read in place; another implementation's
    // answers are held in writeNameSpacePath.
    const CWexaNameSpacePath* const plain = CIMXMLModelAccess::path(path);
    if (plain == nullptr) {
        writeNameSpacePath(out, path, nullptr, continueOnException, embedded);
        return;
    }
    const WXNString& host =
        plain->storedHost().isNull() ? advertisedHostName() : plain->storedHost();
    CIMXMLWriterMemo& memo = out.memo();
    if (const std::string* kept =
            memo.nameSpacePathText(host, plain->storedNameSpaces(), embedded)) {
        out.append(kept->data(), kept->size());
        return;
    }
    CIMXMLStream text;
    writeNameSpacePath(text, path, plain, continueOnException, embedded);
    std::string written = text.str();
    out.append(written.data(), written.size());
    memo.keepNameSpacePathText(host, plain->storedNameSpaces(), embedded, std::move(written));
}

namespace {

void writeNameSpacePath(CIMXMLStream& out, const IWexaNameSpacePath& path,
                        const CWexaNameSpacePath* plain, bool continueOnException, bool embedded)
{
    typedef CIMXMLWriter W;
    const Markup m(embedded);
    W::openTag(out, m, "NAMESPACEPATH");
    out.appendChar('\n');
    W::openTag(out, m, "HOST");
    W::guarded(out, continueOnException, [&] {
        WXNString held;
        const WXNString& host = plain != nullptr ? plain->storedHost() : (held = path.getHost());
        W::text(out, host.isNull() ? W::advertisedHostName() : host, m);
    });
    W::closeTag(out, m, "HOST");
    out.appendChar('\n');
    W::openTag(out, m, "LOCALNAMESPACEPATH");
    out.appendChar('\n');
    W::guarded(out, continueOnException, [&] {
        const size_t count = path.getNumberOfNameSpaces();
        for (size_t i = 0; i < count; ++i) {
            W::lt(out, m);
            out.append("NAMESPACE NAME=");
            W::quote(out, m);
            W::guarded(out, continueOnException, [&] {
                if (plain != nullptr && i < plain->storedNameSpaces().entries())
                    W::text(out, plain->storedNameSpaces().at(i), m);
                else
                    W::text(out, path.getNameSpaceAt(i), m);
            });
            W::quote(out, m);
            out.appendChar('/');
            W::gt(out, m);
            out.appendChar('\n');
        }
    });
    W::closeTag(out, m, "LOCALNAMESPACEPATH");
    out.appendChar('\n');
    W::closeTag(out, m, "NAMESPACEPATH");
    out.appendChar('\n');
}

}  // namespace

namespace {

WXNSmrPtr<IWexaNameSpacePath> requirePath(const IWexaInstanceName& name, const char* function)
{
    WXNSmrPtr<IWexaNameSpacePath> path = name.getNameSpacePath();
    if (path.IsNull())
        throw AdapterException("InvalidData", "CIMXMLUtil", function, "NameSpacePath missing", 1);
    return path;
}

}  // namespace

void CIMXMLWriter::classPath(CIMXMLStream& out, const IWexaInstanceName& name,
                             bool continueOnException)
{
    const WXNSmrPtr<IWexaNameSpacePath> path = requirePath(name, "StreamClassPath");
    const Markup m(false);
    out.append("<CLASSPATH>\n");
    nameSpacePath(out, *path, continueOnException, false);
    out.append("<CLASSNAME NAME=\"");
    text(out, name.getClassname(), m);
    out.append("\" />\n</CLASSPATH>\n");
}

void CIMXMLWriter::instancePath(CIMXMLStream& out, const IWexaInstanceName& name,
                                bool continueOnException, bool embedded,
                                const char* nameText, size_t nameLength)
{
    // The model's own name lends its path without a counted copy.
    const CWexaInstanceName* const plain = CIMXMLModelAccess::name(name);
    std::optional<PathHolder> pathHeld;
    const PathHolder* path = plain != nullptr ? &plain->storedNameSpacePath() : nullptr;
    if (path == nullptr || path->IsNull())
        path = &pathHeld.emplace(requirePath(name, "StreamInstancePath"));
    const Markup m(embedded);
    openTag(out, m, "INSTANCEPATH");
    out.appendChar('\n');
    nameSpacePath(out, **path, continueOnException, embedded);
    if (nameText != nullptr)
        out.append(nameText, nameLength);
    else
        instanceName(out, name, continueOnException, embedded);
    closeTag(out, m, "INSTANCEPATH");
    out.appendChar('\n');
}

void CIMXMLWriter::objectPath(CIMXMLStream& out, const IWexaInstanceName& name,
                              bool continueOnException)
{
    // Refused before the start tag, so a reply that goes on after the
    // failure stays well-formed. The model's own name is asked without a
    // counted copy of its path.
    const bool isClass = name.isClass();
    const CWexaInstanceName* const plain = CIMXMLModelAccess::name(name);
    if (plain == nullptr || plain->storedNameSpacePath().IsNull())
        requirePath(name, isClass ? "StreamClassPath" : "StreamInstancePath");
    out.append("<OBJECTPATH>\n");
    if (isClass)
        classPath(out, name, continueOnException);
    else
        instancePath(out, name, continueOnException, false);
    out.append("</OBJECTPATH>\n");
}

void CIMXMLWriter::instanceName(CIMXMLStream& out, const IWexaInstanceName& name,
                                bool continueOnException, bool embedded)
{
    const Markup m(embedded);
    // The model's own name is read in place; another implementation's
    // answers are held here.
    const CWexaInstanceName* const plain = CIMXMLModelAccess::name(name);
    lt(out, m);
    out.append("INSTANCENAME CLASSNAME=");
    quote(out, m);
    // Held only for another implementation's name: an empty string made
    // and released per name is a cost of every instance written.
    std::optional<WXNString> classNameHeld;
    const WXNString* className = &WXNString::emptyString();
    guarded(out, continueOnException, [&] {
        if (plain != nullptr) {
            className = &plain->storedClassName();
        } else {
            className = &classNameHeld.emplace(name.getClassname());
        }
        if (embedded) {
            text(out, *className, m);
        } else {
            const std::string& escaped = out.memo().escapedClassName(*className);
            out.append(escaped.data(), escaped.size());
        }
    });
    quote(out, m);
    gt(out, m);
    out.appendChar('\n');

    const size_t keys = name.getNumberOfKeyProperties();
    std::optional<PathHolder> pathHeld;
    const PathHolder* path = nullptr;
    if (keys != 0) {
        if (plain != nullptr) {
            path = &plain->storedNameSpacePath();
        } else {
            pathHeld.emplace(name.getNameSpacePath());
            path = &*pathHeld;
        }
    }
    for (size_t i = 0; i < keys; ++i) {
        std::optional<WXNSmrPtr<IWexaProperty> > keyHeld;
        const IWexaProperty* key;
        if (plain != nullptr) {
            key = plain->storedKeyProperties().at(i).operator->();
        } else {
            keyHeld.emplace(name.getKeyPropertyAt(i));
            key = keyHeld->operator->();
        }
        if (plain != nullptr && !embedded && directKey(out, *className, *key, i, *path))
            continue;
        std::optional<WXNSmrPtr<IWexaValue> > keyValueHeld;
        const WXNSmrPtr<IWexaValue>* keyValue;
        if (const CWexaProperty* plainKey = CIMXMLModelAccess::property(*key)) {
            keyValue = &plainKey->storedValue();
        } else {
            keyValueHeld.emplace(key->getValue());
            keyValue = &*keyValueHeld;
        }
        if (keyValue->IsNull())
            continue;
        std::optional<WXNSmrPtr<IWexaType> > typeHeld;
        const IWexaValue& keyValueObject = **keyValue;
        const CWexaValue* const ownKeyValue =
            typeid(keyValueObject) == typeid(CWexaValue)
                ? static_cast<const CWexaValue*>(&keyValueObject)
                : nullptr;
        if (ownKeyValue == nullptr)
            typeHeld.emplace((*keyValue)->getType());
        const WXNSmrPtr<IWexaType>& type =
            ownKeyValue != nullptr ? ownKeyValue->storedType() : *typeHeld;
        lt(out, m);
        out.append("KEYBINDING NAME=");
        quote(out, m);
        const WXNString* keyName = &WXNString::emptyString();
        guarded(out, continueOnException, [&] {
            keyName = &key->getName();
            text(out, *keyName, m);
        });
        const bool referenceQualified =
            out.memo().isReferenceQualified(*path, *className, *keyName);
        quote(out, m);
        gt(out, m);
        if (referenceQualified) {
            // An instance path in a string key: its text, escaped once more.
            lt(out, m);
            out.append("KEYVALUE VALUETYPE=");
            quote(out, m);
            out.append("string");
            quote(out, m);
            out.append(" TYPE=");
            quote(out, m);
            out.append("string");
            quote(out, m);
            gt(out, m);
            CIMXMLStream inner;
            inner.shareMemoOf(out);
            instancePath(inner, *(*keyValue)->getReference(), continueOnException, embedded);
            const std::string pathText = inner.str();
            out.appendEscaped(pathText.data(), pathText.size(), 1);
            closeTag(out, m, "KEYVALUE");
        } else if (type->isReference()) {
            openTag(out, m, "VALUE.REFERENCE");
            instancePath(out, *(*keyValue)->getReference(), continueOnException, embedded);
            closeTag(out, m, "VALUE.REFERENCE");
        } else {
            lt(out, m);
            out.append("KEYVALUE VALUETYPE=");
            quote(out, m);
            bool typeKnown = false;
            TypeKind kind = KIND_OTHER;
            guarded(out, continueOnException, [&] {
                kind = kindOf(*type);
                const char* valueType = kind == KIND_STRING || kind == KIND_DATETIME ||
                                                kind == KIND_CHAR16
                                            ? "string"
                                        : kind == KIND_BOOLEAN ? nullptr
                                                               : "numeric";
                if (valueType == nullptr)
                    typeName(out, *type, m);
                else
                    out.append(valueType, std::strlen(valueType));
                typeKnown = true;
            });
            quote(out, m);
            out.append(" TYPE=");
            quote(out, m);
            if (typeKnown)
                typeName(out, *type, m);
            quote(out, m);
            gt(out, m);
            guarded(out, continueOnException, [&] {
                valueText(out, **keyValue, typeKnown ? kind : kindOf(*type), m.text);
            });
            closeTag(out, m, "KEYVALUE");
        }
        closeTag(out, m, "KEYBINDING");
        out.appendChar('\n');
    }
    closeTag(out, m, "INSTANCENAME");
    out.appendChar('\n');
}

}  // namespace cimxmlpa
