// What the Atom and JSON visitor tests share: an in-memory class repository
// behind the process-wide provider manager (qualifiers, methods, keys, base
// classes, any class name), an operation handler that answers the
// visitors' own operations from tables, a socket bound to loopback for the
// absolute links, one request read from raw HTTP text, and the rendering
// of results into the HTTP answer, with the volatile parts (time stamps,
// ids, entity tags) replaced by fixed words.
//
// Classes of namespace "root/tav":
//   Tav_Base                      Name (Key), Note
//   Tav_Thing : Tav_Base          VANTOR_Create; methods Reset, Stop
//   Tav_Other                     Id (Key); no qualifiers, no methods
//   Tav_Link                      Left REF Tav_Thing, Right REF Tav_Other
//   Tav_Box                       Item (embedded object)
#ifndef TAVRA_ATOM_VISITOR_TEST_SUPPORT_H
#define TAVRA_ATOM_VISITOR_TEST_SUPPORT_H

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "CWexaActualParameter.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "CimOverTavraHttpRequest.h"
#include "IMethodDef.h"
#include "IOpenAssociatorInstancesOperation.h"
#include "IPropertyDef.h"
#include "IPullInstancesWithPathOperation.h"
#include "IQualifier.h"
#include "IWexaAssociatorNamesOperation.h"
#include "IWexaAssociatorsOperation.h"
#include "IWexaReferencesOperation.h"
#include "IWexaRepository.h"
#include "InstanceTagDigest.h"
#include "OperationTestSupport.h"
#include "QumoConfigManager.h"
#include "SpineTestSupport.h"
#include "TavraHttpRequest.h"
#include "VisitorConfig.h"
#include "WXNSocket.h"
#include "WexaProviderPluginManager.h"

namespace avtest {

using spinetest::text;
typedef WXNSmrPtr<qumo::security::ISecurityToken> Token;
typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > Properties;

const char* const NS = "root/tav";

// ---- classes ----------------------------------------------------------

template <class T, class Item>
class ListIterator : public qumo::Iterator<T> {
public:
    explicit ListIterator(std::vector<const Item*> items) : _items(std::move(items)) {}
    bool hasNext() const override { return _next < _items.size(); }
    T next() override { return *_items[_next++]; }

private:
    std::vector<const Item*> _items;
    size_t _next = 0;
};

class NameIterator : public qumo::Iterator<WXNString> {
public:
    explicit NameIterator(std::vector<std::string> names) : _names(std::move(names)) {}
    bool hasNext() const override { return _next < _names.size(); }
    WXNString next() override { return _names[_next++].c_str(); }

private:
    std::vector<std::string> _names;
    size_t _next = 0;
};

// Qualifiers count by presence only; nothing reads them.
class PresentQualifier : public qumo::IQualifier {
public:
    const qumo::IQualifierDef& getDefinition() const override { throw unused(); }
    bool hasValue() const override { return false; }
    const IWexaValue& getValue() const override { throw unused(); }
    const IWexaClass& getClassOrigin() const override { throw unused(); }

private:
    static WexaBaseException unused() { return WexaBaseException("", "avtest", "", "not in the tests", 1); }
};

class Qualified {
public:
    std::vector<std::string> qualifiers;

    qumo::StringIteratorRef names() const { return qumo::StringIteratorRef(new NameIterator(qualifiers)); }
    const qumo::IQualifier* find(const WXNString& name) const
    {
        for (const std::string& q : qualifiers) {
            if (name.compareTo(q.c_str(), 0) == 0)
                return &_present;
        }
        return nullptr;
    }

private:
    PresentQualifier _present;
};

class PropertyDef : public qumo::IPropertyDef {
public:
    PropertyDef(const char* name, WXNSmrPtr<IWexaType> type, const IWexaClass& origin,
                std::vector<std::string> qualifiers)
        : _name(name), _type(type), _origin(origin)
    {
        _qualified.qualifiers = std::move(qualifiers);
    }
    const WXNString& getName() const override { return _name; }
    const IWexaType& getType() const override { return *_type; }
    const IWexaClass& getClassOrigin() const override { return _origin; }
    qumo::StringIteratorRef getQualifierNames(bool) const override { return _qualified.names(); }
    IQualifierIteratorRef getQualifiers(bool) const override { return IQualifierIteratorRef(); }
    const qumo::IQualifier* findQualifier(const WXNString& name, bool) const override
    {
        return _qualified.find(name);
    }

private:
    WXNString _name;
    WXNSmrPtr<IWexaType> _type;
    const IWexaClass& _origin;
    Qualified _qualified;
};

class MethodDef : public qumo::IMethodDef {
public:
    MethodDef(const char* name, const IWexaClass& origin) : _name(name), _origin(origin) {}
    const WXNString& getName() const override { return _name; }
    const IWexaType& getType() const override { return *CWexaType::uint32; }
    qumo::StringIteratorRef getParameterDefNames() const override
    {
        return qumo::StringIteratorRef(new NameIterator({}));
    }
    IParameterDefIteratorRef getParameterDefs() const override { return IParameterDefIteratorRef(); }
    const qumo::IParameterDef* findParameterDef(const WXNString&) const override { return nullptr; }
    const IWexaClass& getClassOrigin() const override { return _origin; }
    qumo::StringIteratorRef getQualifierNames(bool) const override
    {
        return qumo::StringIteratorRef(new NameIterator({}));
    }
    IQualifierIteratorRef getQualifiers(bool) const override { return IQualifierIteratorRef(); }
    const qumo::IQualifier* findQualifier(const WXNString&, bool) const override { return nullptr; }

private:
    WXNString _name;
    const IWexaClass& _origin;
};

class Class : public IWexaClass {
public:
    Class(const char* nameSpace, const char* name, WXNSmrPtr<IWexaClass> base)
        : _nameSpace(nameSpace), _name(name), _base(base)
    {
    }

    Class& property(const char* name, WXNSmrPtr<IWexaType> type, std::vector<std::string> qualifiers = {})
    {
        _properties.emplace_back(new PropertyDef(name, type, *this, std::move(qualifiers)));
        return *this;
    }
    Class& method(const char* name)
    {
        _methods.emplace_back(new MethodDef(name, *this));
        return *this;
    }
    Class& qualifier(const char* name)
    {
        _qualified.qualifiers.push_back(name);
        return *this;
    }

    WXNString getName() const override { return _name; }
    WXNString getNamespace() const override { return _nameSpace; }
    WXNSmrPtr<IWexaClass> getBaseClass() const override { return _base; }
    StringIteratorRef getPropertyDefNames(bool) const override { return StringIteratorRef(); }
    IPropertyDefIteratorRef getPropertyDefs(bool inherited) const override
    {
        return IPropertyDefIteratorRef(
            new ListIterator<const qumo::IPropertyDef&, qumo::IPropertyDef>(propertyDefs(inherited)));
    }
    const qumo::IPropertyDef* findPropertyDef(const WXNString& name, bool inherited) const override
    {
        for (const qumo::IPropertyDef* p : propertyDefs(inherited)) {
            if (p->getName().equals(name))
                return p;
        }
        return nullptr;
    }
    StringIteratorRef getMethodDefNames(bool) const override { return StringIteratorRef(); }
    IMethodDefIteratorRef getMethodDefs(bool inherited) const override
    {
        return IMethodDefIteratorRef(new ListIterator<const qumo::IMethodDef&, qumo::IMethodDef>(methodDefs(inherited)));
    }
    const qumo::IMethodDef* findMethodDef(const WXNString&, bool) const override { return nullptr; }
    bool isA(const IWexaClass& other) const override
    {
        return _name.equalsIgnoreCase(other.getName()) || (!_base.IsNull() && _base->isA(other));
    }
    bool hasFullMetadata() const override { return true; }
    StringIteratorRef getQualifierNames(bool) const override { return _qualified.names(); }
    IQualifierIteratorRef getQualifiers(bool) const override { return IQualifierIteratorRef(); }
    const qumo::IQualifier* findQualifier(const WXNString& name, bool) const override
    {
        return _qualified.find(name);
    }

private:
    std::vector<const qumo::IPropertyDef*> propertyDefs(bool inherited) const
    {
        std::vector<const qumo::IPropertyDef*> all;
        if (inherited && !_base.IsNull())
            all = static_cast<const Class&>(*_base).propertyDefs(true);
        for (const auto& p : _properties)
            all.push_back(p.get());
        return all;
    }
    std::vector<const qumo::IMethodDef*> methodDefs(bool inherited) const
    {
        std::vector<const qumo::IMethodDef*> all;
        if (inherited && !_base.IsNull())
            all = static_cast<const Class&>(*_base).methodDefs(true);
        for (const auto& m : _methods)
            all.push_back(m.get());
        return all;
    }

    WXNString _nameSpace;
    WXNString _name;
    WXNSmrPtr<IWexaClass> _base;
    Qualified _qualified;
    std::vector<std::unique_ptr<PropertyDef> > _properties;
    std::vector<std::unique_ptr<MethodDef> > _methods;
};

class Repository : public IWexaRepository {
public:
    Class& add(const char* name, const char* base = nullptr)
    {
        WXNSmrPtr<IWexaClass> baseClass;
        if (base != nullptr)
            baseClass = getClass(NS, base);
        Class* added = new Class(NS, name, baseClass);
        _classes[name] = WXNSmrPtr<IWexaClass>(added);
        return *added;
    }
    WXNSmrPtr<IWexaClass> getClass(WXNString nameSpace, WXNString className) override
    {
        if (!nameSpace.equals(NS))
            throw WexaBaseException("repository", "getClass", "", "Invalid namespace", 3);
        auto found = _classes.find(text(className));
        if (found == _classes.end())
            throw WexaBaseException("repository", "getClass", "", "Invalid class", 6);
        return found->second;
    }

private:
    std::map<std::string, WXNSmrPtr<IWexaClass> > _classes;
};

// The process-wide manager over the repository; ancestry from the classes.
class Manager : public WexaProviderPluginManager {
public:
    explicit Manager(Repository* repository)
        : WexaProviderPluginManager(WXNSmrPtr<IWexaRepository>(repository)), _repository(*repository)
    {
    }
    bool isChildOf(const WXNString& nameSpace, const WXNString& child, const WXNString& parent) override
    {
        WXNSmrPtr<IWexaClass> cls = _repository.getClass(nameSpace, child);
        for (; !cls.IsNull(); cls = cls->getBaseClass()) {
            if (cls->getName().equalsIgnoreCase(parent))
                return true;
        }
        return false;
    }

private:
    Repository& _repository;
};

inline WXNSmrPtr<IWexaType> refTo(const char* className)
{
    return WXNSmrPtr<IWexaType>(new CWexaType(className, false, true, false, false, false));
}

inline Repository& classes()
{
    static Repository* repository = [] {
        Repository* r = new Repository();
        r->add("Tav_Base").property("Name", CWexaType::string, {"Key"}).property("Note", CWexaType::string);
        r->add("Tav_Thing", "Tav_Base")
            .qualifier("VANTOR_Create")
            .method("Reset")
            .method("Stop")
            .property("Count", CWexaType::uint64)
            .property("Peer", refTo("Tav_Other"));
        r->add("Tav_Other").property("Id", CWexaType::string, {"key"});
        r->add("Tav_Link").property("Left", refTo("Tav_Thing")).property("Right", refTo("Tav_Other"));
        r->add("Tav_Box").property(
            "Item", WXNSmrPtr<IWexaType>(new CWexaType("Tav_Other", false, false, false, false, true)));
        new Manager(r);  // process-wide, never freed
        return r;
    }();
    return *repository;
}

// ---- instances and values ---------------------------------------------

inline WXNSmrPtr<IWexaValue> str(const std::string& s)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(s.data(), s.size())));
}

inline WXNSmrPtr<IWexaProperty> prop(const char* name, WXNSmrPtr<IWexaValue> value, bool key = false)
{
    return WXNSmrPtr<IWexaProperty>(new CWexaProperty(name, value, key));
}

// An instance of root/tav with the given properties (keys among them).
inline WXNSmrPtr<IWexaObject> instance(const char* className, std::vector<WXNSmrPtr<IWexaProperty> > properties,
                                       const char* nameSpace = NS)
{
    Properties list(new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
    for (auto& p : properties)
        list->append(p);
    return WXNSmrPtr<IWexaObject>(new CWexaObject(
        WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", nameSpace)), className, "", list));
}

inline WXNSmrPtr<IWexaValue> refValue(const WXNSmrPtr<IWexaObject>& object)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(object->getInstanceName()));
}

inline WXNSmrPtr<IWexaObject> other(const char* id) { return instance("Tav_Other", {prop("Id", str(id), true)}); }

inline WXNSmrPtr<IWexaObject> thing(const char* name)
{
    return instance("Tav_Thing", {prop("Name", str(name), true), prop("Note", str("n"))});
}

inline WXNSmrPtr<IWexaValue> array(std::vector<WXNSmrPtr<IWexaValue> > values, WXNSmrPtr<IWexaType> type)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > list(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
    for (auto& v : values)
        list->append(v);
    return WXNSmrPtr<IWexaValue>(new CWexaValue(list, type));
}

// ---- the operation handler --------------------------------------------

// Answers the visitors' operations from its tables and logs each call:
//   AssociatorNames of a class: the names of associated[class];
//   References of a class: the classes references[class];
//   Associators (result class R): values of related[R];
//   OpenAssociatorInstances (result class R): the context "ctx-R";
//   PullInstancesWithPath: up to MaxObjectCount of related[R].
class Handler : public optest::RecordingHandler {
public:
    std::map<std::string, std::vector<std::string> > associated;
    std::map<std::string, std::vector<std::string> > references;
    std::map<std::string, std::vector<WXNSmrPtr<IWexaObject> > > related;
    std::vector<std::string> log;

    void handleAssociatorNames(const WXNSmrPtr<IWexaAssociatorNamesOperation>& op) override
    {
        const std::string source = text(op->getSourceInstance()->getClassname());
        log.push_back("AssociatorNames " + source);
        WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaInstanceName> > > writer = op->getResponse();
        op->allowComplete();
        for (const std::string& name : associated[source])
            writer->add(WXNSmrPtr<IWexaInstanceName>(
                            new CWexaInstanceName(name.c_str(), Properties(), WXNSmrPtr<IWexaNameSpacePath>())),
                        true);
    }
    void handleReferences(const WXNSmrPtr<IWexaReferencesOperation>& op) override
    {
        const std::string source = text(op->getSourceInstance()->getClassname());
        log.push_back("References " + source);
        WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaValue> > > writer = op->getResponse();
        op->allowComplete();
        for (const std::string& name : references[source])
            writer->add(WXNSmrPtr<IWexaValue>(new CWexaValue(classes().getClass(NS, name.c_str()))), true);
    }
    void handleAssociators(const WXNSmrPtr<IWexaAssociatorsOperation>& op) override
    {
        const std::string resultClass = text(op->getResultClass());
        log.push_back("Associators " + text(op->getSourceInstance()->getClassname()) + " " + resultClass +
                      tokenOf(op->getAuthorization()));
        WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaValue> > > writer = op->getResponse();
        op->allowComplete();
        for (const WXNSmrPtr<IWexaObject>& o : related[resultClass])
            writer->add(WXNSmrPtr<IWexaValue>(new CWexaValue(o)), true);
    }
    void handleOpenAssociatorInstances(const WXNSmrPtr<IOpenAssociatorInstancesOperation>& op) override
    {
        const std::string resultClass = text(op->getResultClass());
        log.push_back("Open " + resultClass + " max " + std::to_string(op->getMaxObjectCount()) +
                      (op->isOperationTimeoutPresent() ? " timeout" : " no timeout") +
                      tokenOf(op->getAuthorization()));
        op->setEnumerationContext(("ctx-" + resultClass).c_str());
    }
    void handlePullInstancesWithPath(const WXNSmrPtr<IPullInstancesWithPathOperation>& op) override
    {
        const std::string context = text(op->getEnumerationContext());
        log.push_back("Pull " + context + " max " + std::to_string(op->getMaxObjectCount()) +
                      tokenOf(op->getAuthorization()));
        WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > > writer = op->getResponse();
        op->allowComplete();
        const std::vector<WXNSmrPtr<IWexaObject> >& all = related[context.substr(4)];
        for (size_t i = 0; i < all.size() && i < op->getMaxObjectCount(); ++i)
            writer->add(all[i], true);
    }

    Token token;  // the caller's token the tests give the visitors

private:
    std::string tokenOf(const Token& t) const { return t == token && !t.IsNull() ? " as caller" : " as other"; }
};

class CallerToken : public qumo::security::ISecurityToken {
public:
    bool getAttributeByName(WXNString const&, WXNString&) override { return false; }
    WXNString toString() const override { return "caller"; }
};

class Context : public optest::FakeContext {
public:
    Handler relations;
    IWexaOperationHandler& getOperationHandler() override { return relations; }
};

// A TCP socket bound to 127.0.0.1: the address of absolute links.
class LoopbackSocket {
public:
    LoopbackSocket()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socket.reset(new WXNSocket(fd, 5000));
        port = std::to_string(socket->getSockPort());
        base = "http://127.0.0.1:" + port;
    }
    std::unique_ptr<WXNSocket> socket;
    std::string port;
    std::string base;
};

// ---- one rendering ----------------------------------------------------

struct Answer {
    std::string head;  // status line and headers
    std::string body;
};

// Reads the GET request for target, maps it, builds the response
// configuration as the adapter does, lets fill visit the results and ends
// the visitor (of type V), which sends the answer.
template <class V>
Answer render(const std::string& target, const std::function<void(V&)>& fill, Context& context,
              WXNSocket* socket,
              const std::function<void(tavra::visitors::VisitorConfig&)>& prepare = nullptr)
{
    classes();
    spinetest::RawRequest raw(spinetest::httpText("GET", target));
    TavraHttpRequest request(raw.request, raw.data());
    CimOverTavraHttpRequest cimRequest(request);
    tavra::visitors::VisitorConfig config(raw.out, cimRequest);
    config.setOpHandlerContext(&context);
    config.setWXNSocket(socket);
    config.setTok(context.relations.token);
    config.setPropertyList(cimRequest.getPropertyList());
    if (prepare)
        prepare(config);
    {
        V visitor(config);
        fill(visitor);
    }
    const std::string all = raw.out.text();
    // The in-memory stream ends the head with the last header line.
    const size_t type = all.find("Content-Type: ");
    const size_t split = type == std::string::npos ? std::string::npos : all.find('\n', type);
    if (split == std::string::npos)
        return Answer{all, ""};
    return Answer{all.substr(0, split), all.substr(split + 1)};
}

// Time stamps, "urn:uuid:" ids and entity tags replaced by TIME, ID, ETAG.
inline std::string stable(const std::string& document)
{
    static const std::regex time("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z");
    static const std::regex id("urn:uuid:[0-9a-fA-F-]+");
    static const std::regex atomTag("gd:etag=\"[^\"]*\"");
    static const std::regex jsonTag("\"gd\\$etag\" : \"[^\"]*\"");
    std::string s = std::regex_replace(document, time, "TIME");
    s = std::regex_replace(s, id, "ID");
    s = std::regex_replace(s, atomTag, "gd:etag=\"ETAG\"");
    return std::regex_replace(s, jsonTag, "\"gd$$etag\" : \"ETAG\"");
}

// count instances of Tav_Other whose entity tag inputs differ in length
// (empty, around and beyond a digest block, cut by a NUL) and content, with
// their tags made one by one; a feed's tags must be these, in order.
struct TaggedInstances {
    std::vector<WXNSmrPtr<IWexaObject> > objects;
    std::vector<std::string> tags;
};

inline TaggedInstances taggedInstances(size_t count)
{
    TaggedInstances made;
    tavra::InstanceTagDigest digest;
    for (size_t i = 0; i < count; ++i) {
        std::string note;
        switch (i % 5) {
        case 0:
            break;
        case 1:
            note = std::string("ab\0c", 4) + std::to_string(i);
            break;
        case 2:
            note = std::string(i * 13 % 200, static_cast<char>('a' + i % 26));
            break;
        case 3:
            note = "<&> \"" + std::to_string(i);
            break;
        default:
            note = "caf\xC3\xA9 " + std::string(1500 + i, 'z');
            break;
        }
        const WXNSmrPtr<IWexaValue> number(new CWexaValue(static_cast<WXNuint32>(i), CWexaType::uint32));
        WXNSmrPtr<IWexaObject> object = instance(
            "Tav_Other",
            {prop("Id", str("k" + std::to_string(i)), true), prop("Note", str(note)), prop("N", number)});
        const WXNString tag = digest.tagOf(*object);
        made.tags.push_back(tag.data() == nullptr ? std::string() : std::string(tag.data(), tag.length()));
        made.objects.push_back(object);
    }
    return made;
}

// The entity tags of a document's entries, in order.
inline std::vector<std::string> entryTags(const std::string& document)
{
    std::vector<std::string> tags;
    for (const std::string opening : {"gd:etag=\"", "\"gd$etag\" : \""}) {
        for (size_t at = document.find(opening); at != std::string::npos; at = document.find(opening, at + 1)) {
            const size_t from = at + opening.size();
            tags.push_back(document.substr(from, document.find('"', from) - from));
        }
    }
    return tags;
}

// document with its entry identifiers and time stamps blanked, in one
// pass, so that two renderings of one large feed compare.
inline std::string withoutIdsAndTimes(std::string document)
{
    const auto digits = [&](size_t at, size_t n) {
        for (size_t i = at; i < at + n; ++i) {
            if (document[i] < '0' || document[i] > '9')
                return false;
        }
        return true;
    };
    static const std::string uuid = "urn:uuid:";
    for (size_t at = document.find(uuid); at != std::string::npos; at = document.find(uuid, at + 1))
        document.replace(at + uuid.size(), std::min<size_t>(36, document.size() - at - uuid.size()), 36, 'X');
    for (size_t i = 0; i + 20 <= document.size(); ++i) {
        if (document[i + 4] == '-' && document[i + 10] == 'T' && document[i + 19] == 'Z' && digits(i, 4) &&
            digits(i + 5, 2) && digits(i + 8, 2) && digits(i + 11, 2) && digits(i + 14, 2) && digits(i + 17, 2))
            document.replace(i, 20, 20, 'T');
    }
    return document;
}

// count instances of Tav_Thing, each with a reference (which numbers an
// internal prefix) and a text.
inline std::vector<WXNSmrPtr<IWexaObject> > referringInstances(size_t count)
{
    std::vector<WXNSmrPtr<IWexaObject> > objects;
    for (size_t i = 0; i < count; ++i) {
        const std::string name = "t" + std::to_string(i);
        objects.push_back(instance("Tav_Thing", {prop("Name", str(name), true), prop("Note", str("n" + name)),
                                                 prop("Peer", refValue(other(name.c_str())))}));
    }
    return objects;
}

// The state of one visitor test, rendering through a visitor of type V:
// relationship links and paged expansion off (reset, for SetUp), a handler
// context and a loopback socket. Free of the test framework, so the
// benchmark can include this header.
template <class V>
class VisitorFixture {
public:
    static QumoConfigManager* settings() { return QumoConfigManager::getInstance(); }

    void reset()
    {
        optest::recordServerLog();
        settings()->setBool("QUMO", "TavraGenerateRelationshipLinks", false);
        settings()->setSint32("QUMO", "TavraExpandedFeedPagination", 0);
    }
    Answer show(const std::string& target, const std::function<void(V&)>& fill,
                const std::function<void(tavra::visitors::VisitorConfig&)>& prepare = nullptr)
    {
        return render<V>(target, fill, context, loopback.socket.get(), prepare);
    }
    // The document with the volatile parts fixed and the server's address
    // replaced by "BASE".
    std::string golden(const Answer& answer)
    {
        return std::regex_replace(stable(answer.body), std::regex(loopback.base), "BASE");
    }
    // What is sent for a document whose configuration turns to append
    // output before the visitor ends, as the adapter drops a begun document
    // after a failure.
    Answer takenBackBeforeItsEnd()
    {
        tavra::visitors::VisitorConfig* used = nullptr;
        WXNSmrPtr<IWexaObject> object = thing("a");
        return show(
            "/qumo/tavra/root/tav/instances/Tav_Thing/Name::a",
            [&](V& v) {
                v.visit(*object);
                used->setAppendOutput(true);
            },
            [&](tavra::visitors::VisitorConfig& config) { used = &config; });
    }

    Context context;
    LoopbackSocket loopback;
};

// How often what stands in text.
inline size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A golden text written over several lines: line breaks and the
// indentation after them removed.
inline std::string oneLine(const std::string& golden)
{
    return std::regex_replace(golden, std::regex("\n *"), "");
}

// The text as Python's json.dumps(ensure_ascii=False) quotes it.
inline std::string quoted(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char code[8];
                snprintf(code, sizeof(code), "\\u%04x", c);
                out += code;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// Runs /usr/bin/python3 with the script on the document; its output.
inline std::string python(const std::string& script, const std::string& document)
{
    char path[] = "/tmp/tav_doc_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return "no temporary file";
    FILE* file = fdopen(fd, "w");
    fwrite(document.data(), 1, document.size(), file);
    fclose(file);
    std::string command = "/usr/bin/python3 -c '" + script + "' " + path + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, n);
    pclose(pipe);
    std::remove(path);
    return output;
}

}  // namespace avtest

#endif
