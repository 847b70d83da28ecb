// Sessions of the test provider for the filter tests, its CIM_X items by
// index, and a readable form of compiled trees and of outcomes, so that a
// table row states a whole answer.
#ifndef TIRSATEST_FILT_FILTERSUPPORT_H
#define TIRSATEST_FILT_FILTERSUPPORT_H

#include <functional>
#include <map>
#include <string>

#include "ProviderSupport.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/filt/Operators.h"
#include "com/vantor/pelk/tirsa/api/filt/QueryFilter.h"
#include "com/vantor/pelk/tirsa/api/filt/cql/CqlQueryParser.h"

namespace tirsatest::filt {

namespace api = com::vantor::pelk::tirsa::api;
namespace filt = com::vantor::pelk::tirsa::api::filt;
namespace cql = com::vantor::pelk::tirsa::api::filt::cql;
using api::Type;
using api::Value;

// A session of the test provider with count CIM_X items, its items by
// Count, kept for the test program's life.
class Items {
public:
    Items(const std::string& id, unsigned count)
        : settings(provider::providerSettings(id, dir.file(id), {{"x.count", std::to_string(count)}})),
          session(api::Session::getSession(id, settings))
    {
        api::Session::InstanceIteratorRef all =
            session->getInstances(provider::providerClass(session, "CIM_X"), api::PropertySet::EMPTY);
        while (all->hasNext()) {
            api::ConstInstanceRef one(all->next());
            byCount[one->getProperty("Count").getValue().getUint32()] = one;
        }
    }
    const api::Session& ses() const { return *session; }
    const api::SessionRef& ref() const { return session; }
    const api::ConstInstanceRef& at(unsigned i) const { return byCount.at(i); }
    std::size_t size() const { return byCount.size(); }

private:
    provider::TempDir dir;
    com::vantor::pelk::bexl::io::Properties settings;
    api::SessionRef session;
    std::map<unsigned, api::ConstInstanceRef> byCount;
};

// Twenty items, for the tables.
inline Items& few()
{
    static Items* items = new Items("filt1", 20);
    return *items;
}

// "E<family>:<detail>" for an object-layer failure, "X:<what>" for any
// other, else what body answered.
inline std::string outcome(const std::function<std::string()>& body)
{
    try {
        return body();
    } catch (const api::Exception& e) {
        return "E" + std::to_string(e.family()) + ":" + e.detail();
    } catch (const std::exception& e) {
        return std::string("X:") + e.what();
    }
}

std::string describe(const filt::BooleanExpression& e);
std::string describe(const filt::ValueExpression& e);

// The three pieces of a compiled query, "FROM ... WHERE ... SELECT ...".
inline std::string describeQuery(const std::string& query, const api::Session& session)
{
    filt::ConstSelectFilterRef select;
    filt::ConstFromFilterRef from;
    filt::ConstBooleanExpressionRef predicate;
    cql::CqlQueryParser::parse(query, session, select, from, predicate);
    std::string out = "FROM";
    for (const filt::ConstAliasRef& a : from->getFromSpecifiers())
        out += " " + describe(*a);
    if (predicate)
        out += " WHERE " + describe(*predicate);
    out += " SELECT";
    for (const filt::ConstAliasedPropertyRef& p : select->getSelectList())
        out += " " + describe(*p);
    return out;
}

inline std::string describe(const Value& v)
{
    const std::string type = std::string(Type::typeName(v.getType().getBase())) + (v.isArray() ? "[]" : "");
    if (v.isNull())
        return "null:" + type;
    if (v.getType() == Type::TYPE_STRING)
        return "'" + v.getString() + "'";
    return v.toString() + ":" + type;
}

inline std::string describe(const filt::ValueExpression& e)
{
    using namespace filt;
    if (auto* c = dynamic_cast<const ConstantValue*>(&e))
        return describe(c->getValue());
    if (auto* a = dynamic_cast<const AliasedProperty*>(&e))
        return "@" + a->getAlias() + "/" + describe(*a->getProperty());
    if (auto* s = dynamic_cast<const ScopedProperty*>(&e))
        return s->getPropertyScope().getName() + "::" + describe(*s->getProperty());
    if (auto* m = dynamic_cast<const EmbeddedProperty*>(&e))
        return m->getPropertyName() + "." + describe(*m->getEmbeddedProperty());
    if (auto* p = dynamic_cast<const SimpleProperty*>(&e))
        return p->getPropertyName();
    if (dynamic_cast<const ArrayProperty*>(&e))
        return "ARRAY";
    if (auto* x = dynamic_cast<const ArithmeticExpression*>(&e)) {
        const char* op = dynamic_cast<const AdditionOperation*>(x)         ? "+"
                         : dynamic_cast<const SubtractionOperation*>(x)    ? "-"
                         : dynamic_cast<const MultiplicationOperation*>(x) ? "*"
                                                                           : "/";
        return "(" + describe(*x->first()) + op + describe(*x->second()) + ")";
    }
    if (auto* b = dynamic_cast<const BooleanValueContainer*>(&e))
        return "BOOL(" + describe(*b->getBooleanExpression()) + ")";
    return "?";
}

inline std::string describe(const filt::BooleanExpression& e)
{
    using namespace filt;
    auto list = [](const char* name, const BooleanExpressionVector& subs) {
        std::string out = std::string(name) + "(";
        for (std::size_t i = 0; i < subs.size(); ++i)
            out += (i ? "," : "") + describe(*subs[i]);
        return out + ")";
    };
    if (auto* a = dynamic_cast<const AndExpression*>(&e))
        return list("AND", a->getSubExpressions());
    if (auto* o = dynamic_cast<const OrExpression*>(&e))
        return list("OR", o->getSubExpressions());
    if (auto* n = dynamic_cast<const NotExpression*>(&e))
        return "NOT(" + describe(*n->getSubExpression()) + ")";
    if (auto* al = dynamic_cast<const Alias*>(&e))
        return al->getClass().getName() + " " + al->getAlias();
    if (auto* i = dynamic_cast<const IsaExpression*>(&e))
        return "ISA(" + describe(*i->getSubexpression()) + "," + i->getClass().getName() + ")";
    if (auto* c = dynamic_cast<const CompareExpression*>(&e)) {
        const char* op = dynamic_cast<const EqualComparison*>(c)              ? "EQ"
                         : dynamic_cast<const NotEqualComparison*>(c)         ? "NE"
                         : dynamic_cast<const LessThanComparison*>(c)         ? "LT"
                         : dynamic_cast<const LessThanEqualComparison*>(c)    ? "LE"
                         : dynamic_cast<const GreaterThanComparison*>(c)      ? "GT"
                         : dynamic_cast<const GreaterThanEqualComparison*>(c) ? "GE"
                                                                              : "LIKE";
        return std::string(op) + "(" + describe(*c->first()) + "," + describe(*c->second()) + ")";
    }
    if (dynamic_cast<const IsExpression*>(&e))
        return "IS";
    if (dynamic_cast<const AnyExpression*>(&e))
        return "ANY";
    if (dynamic_cast<const EveryExpression*>(&e))
        return "EVERY";
    return "?";
}

}  // namespace tirsatest::filt

#endif
