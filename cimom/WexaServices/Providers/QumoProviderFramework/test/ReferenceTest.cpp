#include "Reference.h"

#include <functional>

#include <gtest/gtest.h>

#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "Exception.h"
#include "InstanceName.h"
#include "ReferenceType.h"

using qumo::pf::InstanceName;
using qumo::pf::Reference;
using qumo::pf::ReferenceType;

namespace {

WXNSmrPtr<WXNValSlist<WXNProperty> > keys(
    std::initializer_list<std::pair<const char*, const char*> > pairs)
{
    WXNSmrPtr<WXNValSlist<WXNProperty> > list(new WXNValSlist<WXNProperty>());
    for (const auto& p : pairs)
        list->append(WXNProperty(new CWexaProperty(p.first, WXNValue(new CWexaValue(WXNString(p.second))), true)));
    return list;
}

// Keys Name then CreationClassName: the sorted text puts the second first.
WXNInstanceName systemPath()
{
    return WXNInstanceName(new InstanceName(
        "CIM_ComputerSystem", keys({{"Name", "host1"}, {"CreationClassName", "CIM_ComputerSystem"}}),
        WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", "root/cimv2"))));
}

class PathObject : public IWexaObject {
public:
    explicit PathObject(const WXNInstanceName& path) : _path(path), _className(path->getClassname()) {}
    const WXNString& getClassName() const override { return _className; }
    const WXNInstanceName getInstanceName() const override { return _path; }

private:
    WXNInstanceName _path;
    WXNString _className;
};

void expectAccessViolation(const char* name, const std::function<void()>& call, const char* where,
                           const char* message)
{
    try {
        call();
        ADD_FAILURE() << name << " did not throw";
    } catch (const qumo::pf::Exception& e) {
        EXPECT_EQ(0x4503, e.getCode()) << name;
        EXPECT_EQ(WXNString(where), e.getWhere()) << name;
        EXPECT_EQ(WXNString(message), e.getMessage()) << name;
    }
}

void expectNullAccess(const char* name, const std::function<void()>& call)
{
    try {
        call();
        ADD_FAILURE() << name << " did not throw";
    } catch (const qumo::pf::Exception&) {
        ADD_FAILURE() << name << " threw the framework's exception";
    } catch (const WexaBaseException& e) {
        EXPECT_NE(nullptr, strstr(e.getMessage().data(), "Attempt to dereference a NULL pointer"))
            << name;
    }
}

}  // namespace

TEST(ReferenceTest, EmptyReferences)
{
    Reference fromPath{WXNInstanceName()};
    Reference fromObject{WXNObject()};
    CWexaValue untyped{WXNSmrPtr<IWexaInstanceName>()};
    Reference fromNullPathValue(untyped);
    const Reference* cases[] = {&fromPath, &fromObject, &fromNullPathValue};
    for (const Reference* r : cases) {
        EXPECT_TRUE(r->getType().IsNull());
        EXPECT_TRUE(r->toString().isNull());
        EXPECT_TRUE(r->getAsString().isNull());
        expectNullAccess("getReference", [r] { r->getReference(); });
        expectNullAccess("getObject", [r] { r->getObject(); });
        Reference copy(*r);
        EXPECT_TRUE(copy.getType().IsNull());
    }
}

TEST(ReferenceTest, PathAndObjectReferences)
{
    WXNInstanceName path = systemPath();
    Reference byPath(path);
    ASSERT_FALSE(byPath.getType().IsNull());
    const IWexaType& type = *byPath.getType();
    EXPECT_EQ(WXNString("CIM_ComputerSystem"), type.getName());
    EXPECT_TRUE(type.isReference());
    EXPECT_FALSE(type.isAtomic() || type.isArray() || type.isClass() || type.isObject());
    EXPECT_TRUE(static_cast<const ReferenceType&>(type).isInstanceNameRef());
    EXPECT_TRUE(byPath.getObject().IsNull());
    EXPECT_EQ(path.Get(), byPath.getReference().Get());
    EXPECT_EQ(path->toString(), byPath.toString());
    EXPECT_EQ(WXNString("host1"), byPath.getAsString()) << "first stored key, not first sorted";

    WXNObject object(new PathObject(path));
    Reference byObject(object);
    EXPECT_TRUE(static_cast<const ReferenceType&>(*byObject.getType()).isObjectRef());
    EXPECT_EQ(object.Get(), byObject.getObject().Get());
    EXPECT_EQ(path.Get(), byObject.getReference().Get());
    EXPECT_EQ(byPath.toString(), byObject.toString());
    EXPECT_EQ(WXNString("host1"), byObject.getAsString());
    EXPECT_TRUE(byPath == byObject) << "same type name and predicates, same text";

    // The inherited readings: 0 from the forms a reference leaves alone.
    EXPECT_EQ(0, byPath.getAsInt64());
    EXPECT_EQ(0.0f, byPath.getAsFloat());
    EXPECT_FALSE(byPath.isNumeric());
    EXPECT_TRUE(byPath.isAssigned());
    WXNInstanceName converted = byPath;
    EXPECT_EQ(path.Get(), converted.Get());
}

TEST(ReferenceTest, CopiesOwnTheirReferent)
{
    WXNSmrPtr<WXNValSlist<WXNProperty> > keyList = keys({{"Name", "host1"}});
    WXNInstanceName path(new InstanceName("CIM_ComputerSystem", keyList, WXNSmrPtr<IWexaNameSpacePath>()));
    Reference source(path);
    Reference copy(source);
    CWexaValue referenceValue(path);
    Reference fromValue(static_cast<const IWexaValue&>(referenceValue));
    EXPECT_NE(path.Get(), copy.getReference().Get());
    EXPECT_NE(path.Get(), fromValue.getReference().Get());
    EXPECT_TRUE(static_cast<const ReferenceType&>(*fromValue.getType()).isInstanceNameRef());
    WXNString before = source.toString();
    keyList->append(WXNProperty(new CWexaProperty("Extra", WXNValue(new CWexaValue(WXNString("x"))), true)));
    EXPECT_NE(before, source.toString()) << "the source shares the path";
    EXPECT_EQ(before, copy.toString());
    EXPECT_EQ(before, fromValue.toString());

    WXNObject object(new PathObject(systemPath()));
    Reference objectSource(object);
    Reference objectCopy(objectSource);
    EXPECT_NE(object.Get(), objectCopy.getObject().Get());
    EXPECT_TRUE(static_cast<const ReferenceType&>(*objectCopy.getType()).isObjectRef());
    EXPECT_EQ(objectSource.toString(), objectCopy.toString());
    CWexaValue embedded(object);
    Reference fromEmbedded(static_cast<const IWexaValue&>(embedded));
    EXPECT_TRUE(static_cast<const ReferenceType&>(*fromEmbedded.getType()).isObjectRef());
    EXPECT_NE(object.Get(), fromEmbedded.getObject().Get());
}

TEST(ReferenceTest, ConversionsFailWithTheirTexts)
{
    Reference r(systemPath());
    const Reference* p = &r;
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* where;
        const char* suffix;
    } cases[] = {
        {"getArray", [p] { p->getArray(); }, "qumo::pf::Reference::getArray()", "--non-array value as array"},
        {"getAsBool", [p] { p->getAsBool(); }, "qumo::pf::Reference::getAsBool()", "--non-bool value as bool"},
        {"getAsDouble", [p] { p->getAsDouble(); }, "qumo::pf::Reference::getAsDouble()", "--non-real64 value as real64"},
        {"getAsUInt64", [p] { p->getAsUInt64(); }, "qumo::pf::Reference::getAsUInt64()", "--non-uint64 value as uint64"},
        {"getAsUInt", [p] { p->getAsUInt(); }, "qumo::pf::Reference::getAsUInt()", "--non-uint32 value as uint32"},
        {"getAsInt", [p] { p->getAsInt(); }, "qumo::pf::Reference::getAsInt()", "--non-sint32 value as sint32"},
        {"operator int", [p] { (void)int(*p); }, "qumo::pf::Reference::getAsInt()", "--non-sint32 value as sint32"},
        {"operator bool", [p] { (void)bool(*p); }, "qumo::pf::Reference::getAsBool()", "--non-bool value as bool"},
    };
    for (const Case& c : cases)
        expectAccessViolation(c.name, c.call, c.where,
                              (WXNString("Accessing Value violation") + c.suffix).data());

    Reference empty{WXNInstanceName()};
    expectAccessViolation("empty getAsInt", [&empty] { empty.getAsInt(); },
                          "qumo::pf::Reference::getAsInt()",
                          "Accessing Value violation--non-sint32 value as sint32");

    CWexaValue number(42u, CWexaType::uint32);
    expectAccessViolation("from integer", [&number] { Reference bad(static_cast<const IWexaValue&>(number)); },
                          "qumo::pf::Reference::Reference", "Accessing Value violation");
}

TEST(ReferenceTest, ReferenceTypeKinds)
{
    struct Case {
        bool nameRef;
        bool objectRef;
        bool expectNameRef;
        bool expectObjectRef;
    } cases[] = {{false, false, false, false}, {true, false, true, false},
                 {false, true, false, true}, {true, true, false, true}};
    for (const Case& c : cases) {
        ReferenceType type("CIM_X", c.nameRef, c.objectRef);
        EXPECT_EQ(c.expectNameRef, type.isInstanceNameRef()) << c.nameRef << c.objectRef;
        EXPECT_EQ(c.expectObjectRef, type.isObjectRef()) << c.nameRef << c.objectRef;
        EXPECT_TRUE(type.isReference());
        EXPECT_FALSE(type.isImported());
        ReferenceType copy(type);
        EXPECT_EQ(type.isObjectRef(), copy.isObjectRef());
        EXPECT_EQ(WXNString("CIM_X"), copy.getName());
    }
    EXPECT_EQ(1u, ReferenceType::InstanceNameRef);
    EXPECT_EQ(2u, ReferenceType::ObjectRef);

    ReferenceType fromReference(static_cast<const IWexaType&>(ReferenceType("CIM_Y", false, true)));
    EXPECT_TRUE(fromReference.isInstanceNameRef());
    EXPECT_EQ(WXNString("CIM_Y"), fromReference.getName());
    expectAccessViolation("type from uint32", [] { ReferenceType bad(*CWexaType::uint32); },
                          "qumo::pf::ReferenceType::ReferenceType", "Accessing Value violation");
}
