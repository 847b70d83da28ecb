// com::vantor::pelk::tirsa::xmlreader::api::XMLDataApi: the association
// service of the simulated array. Static functions only, no state: the
// instances of a class built from the instance records, the associators of
// a simulated instance (a chain of class-pair rules over the session's
// lists and maps, then the association records of the data files), its
// references, and the statistics values of simulated statistics
// instances. Everything it reads or changes lives in the session, whose map
// operations lock for themselves; no lock is held here across a nested
// associators query, so a rule that asks its own session again cannot
// deadlock. What it makes there (an element of the data it builds, the
// lists and records that relate it) is a load (Change.h): it is no part of
// any change, and no change's failure takes it back.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_API_XMLDATAAPI_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_API_XMLDATAAPI_H

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "OpenSet.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
class Exception;
class Instance;
class InstanceCollector;
class PropertySet;
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::xmlreader {
class Session;
class XMLInstance;
class XMLProperty;
}  // namespace com::vantor::pelk::tirsa::xmlreader

namespace com::vantor::pelk::tirsa::xmlreader::api {

// Inside xmlreader, "api::" finds this namespace first; through the
// directive it still reaches every name of the object layer's api.
using namespace com::vantor::pelk::tirsa::api;
namespace tapi = com::vantor::pelk::tirsa::api;

class XMLDataApi {
public:
    static const char* const CLASS_NAME;  // "XMLDataApi"

    typedef std::vector<tapi::InstanceRef> InstanceList;
    // Property name to value text, in ascending name order.
    typedef std::map<std::string, std::string> PropertyTextMap;

    XMLDataApi() = delete;

    // --- entry points of the session ---

    // The instances of the class (plain name) built from the instance
    // records, each built once and then reused.
    static void AddInstances(tapi::InstanceCollector& collector, const tapi::SessionRef& session,
                             const std::string& className);
    // Of those, the ones named as wanted is (an instance of that class), in
    // the same order; only the records that can give one are worked on
    // once an earlier call has seen them all. A null or unnamed wanted
    // asks for all.
    static void AddInstances(tapi::InstanceCollector& collector, const tapi::SessionRef& session,
                             const std::string& className, const tapi::ConstInstanceRef& wanted);
    // The associated instances of source, in the order found, each once and
    // never source itself: through no class and in no role the class-pair
    // rules' findings (runRules), then the other ends of its associations
    // (getLinks) through the association class, in the roles named; of
    // that answer only the instances of the result class or its
    // subclasses.
    static void getAssociators(const tapi::SessionRef& session, tapi::InstanceCollector& collector,
                               const tapi::ConstInstanceRef& source,
                               const tapi::ClassDef& assocClass, const tapi::ClassDef& resultClass,
                               const std::string& role, const std::string& resultRole,
                               const tapi::PropertySet& props);
    // The association instances that refer to source, in the order found,
    // each once: the reference rules' for the result class, the run-time
    // synchronizations that name it at either end, then those of its
    // associations (getLinks); of that class or a subclass.
    static void getReferences(const tapi::SessionRef& session, tapi::InstanceCollector& collector,
                              const tapi::ConstInstanceRef& source,
                              const tapi::ClassDef& remoteClass, const tapi::ClassDef& resultClass,
                              const std::string& role, const tapi::PropertySet& props);
    // True when the record holds a "REFERENCE" property.
    static bool IsXMLInstanceAnAssociation(const XMLInstance& record);
    // Fresh statistics values for a simulated statistics or port instance,
    // changed in place; other instances pass unchanged.
    static tapi::InstanceRef randomizeProperties(const tapi::InstanceRef& instance,
                                                 const tapi::SessionRef& session);

    // --- model helpers ---

    // Cuts s at every d and picks by mode: 0 the first two pieces joined by
    // d, 1 the second, 2 the fourth (else the third), 3 the third, 4 the
    // third onwards joined by d; empty when the pieces are too few or the
    // mode is above 4.
    static std::string split(const std::string& s, const std::string& d, uint8_t mode);
    // The text with the session's separator written as "+", as the
    // records (and the names registered from them) write it.
    static std::string recordText(const std::string& text);
    // The record's properties in record order, all or the keys only.
    static std::vector<XMLProperty> getProperties(const XMLInstance& record, bool keysOnly);
    // Whether a reference property of an association record points at
    // source (a non-empty role admits only the property of that name).
    static bool doesXMLPropMatchSource(const XMLProperty& prop, const tapi::SessionRef& session,
                                       const tapi::ConstInstanceRef& source,
                                       const std::string& role);
    // Registers a built instance under id and under its encoded name, unless
    // the family is hidden.
    static void AddInstRefToMaps(const tapi::SessionRef& session, const tapi::InstanceRef& instance,
                                 const std::string& id);
    static std::string makeXMLPropsInstanceId(const tapi::ClassDef& classDef,
                                              const std::vector<XMLProperty>& props);
    static std::string makePropMapInstanceId(const tapi::ClassDef& classDef,
                                             const PropertyTextMap& map);
    static bool KeyPropertiesMatch(const tapi::ClassDef& classDef, const PropertyTextMap& map,
                                   const std::vector<XMLProperty>& props);

    // --- the associators query and its building blocks ---

    // One associators query as the rules see it. Holds references to the
    // caller's arguments; lives for one call of getAssociators.
    class Query {
    public:
        Query(const tapi::SessionRef& session, tapi::InstanceCollector& collector,
              const tapi::ConstInstanceRef& source, const tapi::ClassDef& assocClass,
              const tapi::ClassDef& resultClass, const std::string& role,
              const std::string& resultRole, const tapi::PropertySet& props);
        // The base query as the rules see one for the result class of that
        // name; the rules read the name only, so no class is looked up.
        Query(const Query& base, const std::string& resultName);
        Query(const Query&) = delete;
        Query& operator=(const Query&) = delete;

        const tapi::SessionRef& session;
        // The simulated session behind session.
        Session& ses;
        tapi::InstanceCollector& collector;
        const tapi::ConstInstanceRef& source;
        const tapi::ClassDef& assocClass;
        const tapi::ClassDef& resultClass;
        const std::string& role;
        const std::string& resultRole;
        const tapi::PropertySet& props;
        // The plain names of the source's class and of the result class.
        const std::string sourceClass;
        const std::string resultClassName;

        // The source's property as a string; Exception when it has none.
        std::string prop(const std::string& name) const;
        // The same of another instance.
        static std::string prop(const tapi::ConstInstanceRef& instance, const std::string& name);
        // The instance's string property; empty for a null instance, one
        // without the property or a value that is no string.
        static std::string text(const tapi::ConstInstanceRef& instance, const char* name);
        // The source's name text.
        std::string name() const;
        // A copy of the session's list under key, empty when none.
        InstanceList list(const std::string& key) const;
        // The instance registered under text, or a null reference.
        tapi::InstanceRef lookup(const std::string& text) const;
        // The job-to-volume text under text, empty when none.
        std::string jobVol(const std::string& text) const;
        // The class of that name in any namespace, case ignored; null when
        // unknown.
        const tapi::ClassDef* findClass(const std::string& name) const;
        // split at the session's separator.
        std::string split(const std::string& s, uint8_t mode) const;
        // A write into instances other queries may be reading: when needed
        // says so, it is asked again alone (no other query reading the
        // model), and write is called if it still says so.
        void writeShared(const std::function<bool()>& needed,
                         const std::function<void()>& write) const;
        // Hands x to the collector when present.
        void emit(const tapi::InstanceRef& x) const;
        // Hands every present entry to the collector, in order.
        void emitEach(const InstanceList& list) const;
        // Whether the instance's class is cls or derives from it; false for
        // a null class or instance.
        static bool isA(const tapi::ConstInstanceRef& instance, const tapi::ClassDef* cls);
        // A new instance of cls with these string keys, in this order;
        // built through the class's factory with no further properties.
        tapi::InstanceRef newInstance(
            const tapi::ClassDef& cls,
            const std::vector<std::pair<std::string, std::string>>& stringKeys) const;
        // Whether DEBUG records are written, and one record.
        static bool debugOn();
        static void debug(const std::string& text);
        // An ERROR record: label, the exception's text, " @", a line break
        // and its stack trace.
        static void logError(const std::string& label, const tapi::Exception& e);
        // "associators <source class> result <result class>".
        std::string label(const char* head = "associators ") const;
    };

    // A query's hold of its session's rules lock, shared: the outermost on
    // a thread takes it, nested queries on that session ride on it, and a
    // rule's writeShared trades it for the lock alone while it writes.
    class RulesReading {
    public:
        explicit RulesReading(const Session& ses);
        ~RulesReading();
        RulesReading(const RulesReading&) = delete;
        RulesReading& operator=(const RulesReading&) = delete;
        // Whether the calling thread holds ses's rules lock shared.
        static bool heldOn(const Session& ses);

    private:
        std::shared_mutex* taken;  // null: riding on an outer hold, or none
    };

    // The rules of the chain in order; each answers true when it ended the
    // query. Run inside getAssociators' one handler for the object layer's
    // Exception; after them (and after a caught failure) the generic path.
    static bool associatorRulesA(const Query& q);

    // --- rules B, the chain for every result class, randomisation ---
    // The rules after A41; true when the query ends. An Exception of the
    // last rule leaves for the caller.
    static bool getAssociatorsRulesB(const Query& q);
    // The chain once for each result class the rules recognise (and for
    // none), all into q's collector: the rules' whole unnarrowed answer,
    // whatever q's result class. A failure ends that run only.
    static void runRules(const Query& q);
    // Builds every element the rules make (processors, their ports and
    // endpoints, pool elements, capabilities, collections) for the
    // instances the session holds, and for what that builds, until nothing
    // new is registered; run once when the session sets up, so that
    // enumerations list them from the first request on.
    static void buildRuleElements(const tapi::SessionRef& session);

    // --- associations as the array keeps them ---

    // One association of a source: its class, the role the source plays,
    // the instance at its other end and that end's role. record is the
    // data files' (or the session's) association record it comes from;
    // null for one that the session's lists give.
    struct Link {
        const tapi::ClassDef* assocClass;
        std::string role;
        tapi::InstanceRef end;
        std::string endRole;
        const XMLInstance* record;
    };
    typedef std::vector<Link> LinkList;
    // The associations of source of the class through or a subclass, in
    // which it plays role (any role when empty), once each: the
    // association records that name it, then the volumes made at run time
    // with their pools and systems. Reads names and maps only.
    static LinkList getLinks(const Query& q, const tapi::ClassDef& through,
                             const std::string& role);
    // The associations of group masking that the groups' and views' lists
    // give: a view and its groups, a volume and its views, the group
    // masking service and what it changes, a job and the view or group it
    // made or changed. getLinks adds them to the rest.
    static LinkList maskingLinks(const Query& q, const tapi::ClassDef& through);
    // Builds, once, the elements that rules make on first use and list for
    // later queries (a system's processors, a processor's front-end
    // ports), handing them to q's collector.
    static void buildListedElements(const Query& q);
    // The association instance of a link: the record's (built once and
    // registered, as the instance lists build it), or one made afresh.
    static tapi::InstanceRef linkInstance(const Query& q, const Link& link);
    // The instance built from a record of the class, or the one an earlier
    // query built and registered under the record's name.
    static tapi::InstanceRef recordInstance(const tapi::SessionRef& session,
                                            const tapi::ClassDef& cls, const XMLInstance& record);
    // The reference rules for the association class through: true when one
    // of them answered (into q's collector).
    static bool referenceRules(const Query& q, const tapi::ClassDef& through);
    // Hands each instance on to out once, leaving out null ones, the
    // source (when given) and, when a class is given that is not generic,
    // those whose class is neither it nor a subclass of it; statistics
    // instances get fresh values on addFresh (randomizeProperties).
    class Answer : public tapi::InstanceCollector {
    public:
        Answer(tapi::InstanceCollector& out, const tapi::Instance* source,
               const tapi::ClassDef* cls);
        bool add(const tapi::InstanceRef& instance) override;
        // add, after fresh statistics values for an instance it takes.
        bool addFresh(const tapi::InstanceRef& instance, const tapi::SessionRef& session);
        // Room for count more instances.
        void expect(std::size_t count);
        // Whether an instance it handed on got fresh statistics values.
        bool refreshed() const { return freshGiven; }

    private:
        // Whether the instance goes on; its name is computed only for one
        // that may.
        bool takes(const tapi::InstanceRef& instance, std::string& name, std::size_t& hash);
        void note(const tapi::InstanceRef& instance, const std::string& name, std::size_t hash);
        // Whether instances of the class are given fresh statistics values:
        // those related to a statistics or port class either way.
        bool freshened(const tapi::ClassDef& of, const tapi::SessionRef& session);

        // A name handed on: its hash and the instance (in held) that has it.
        struct Named {
            std::size_t hash;
            const tapi::Instance* instance;
        };
        // Whether an instance of that name was handed on.
        bool named(const std::string& name, std::size_t hash) const;
        void place(const Named& entry);
        void growNames(std::size_t size);

        struct PointerHash {
            std::size_t operator()(const tapi::Instance* p) const;
        };

        tapi::InstanceCollector& out;
        std::string sourceName;
        std::size_t sourceHash = 0;
        const tapi::ClassDef* cls;
        // The last class tested against cls, and its answer.
        const tapi::ClassDef* lastClass = nullptr;
        bool lastOfClass = false;
        // What was handed on, by object (held here, so that no other takes
        // its address meanwhile) and by name (an open table of the names'
        // hashes, each with its instance to compare names with).
        OpenSet<const tapi::Instance*, PointerHash> objects{nullptr};
        std::vector<tapi::InstanceRef> held;
        std::vector<Named> names;
        std::size_t namesUsed = 0;
        bool statisticsLooked = false;
        std::vector<const tapi::ClassDef*> statistics;
        const tapi::ClassDef* lastFreshClass = nullptr;
        bool lastFresh = false;
        bool freshGiven = false;
        std::unordered_map<const tapi::ClassDef*, bool> freshByClass;
    };
    // Whether the class is the object layer's generic instance or
    // association class, which a client's query without a class names.
    static bool isGeneric(const tapi::ClassDef& cls);

    // --- the ends of an association class ---

    // What an enumeration of an association class asks for references:
    // the elements that can be an end of one of its instances, as the
    // rules and the association records make them (no other element's
    // references name one). Every element of the classes of everyOf and
    // of the classes under them, and the elements of the names of named.
    struct Ends {
        std::vector<const tapi::ClassDef*> everyOf;
        std::set<std::string> named;

        // A null class adds nothing.
        void every(const tapi::ClassDef* cls);
        // The element's name; nothing for one without a name.
        void name(const tapi::ConstInstanceRef& element);
        // The names of the elements the association's references refer to.
        void referredBy(const tapi::ConstInstanceRef& association);
    };
    static Ends referenceEnds(const tapi::SessionRef& session, const tapi::ClassDef& through);
    // Its parts, each beside what it follows: the reference rules' ends
    // (References.cpp), the ends of the associations the array keeps
    // (Links.cpp) and of group masking's (MaskingLinks.cpp). q has no
    // source; through is its result class.
    static void ruleEnds(const Query& q, const tapi::ClassDef& through, Ends& ends);
    static void linkEnds(const Query& q, const tapi::ClassDef& through, Ends& ends);
    static void maskingEnds(const Query& q, const tapi::ClassDef& through, Ends& ends);

    // --- references, instance lists ---
    // The key properties of a record for classDef, values converted to the
    // definitions' types ("+" read as the separator); records that fail are
    // left out. Takes the caller's session reference: a reference made and
    // dropped here would ask the registry to release idle sessions.
    static tapi::PropertySet makeKeyPropertySet(const tapi::ClassDef& classDef,
                                                const std::vector<XMLProperty>& properties,
                                                const tapi::SessionRef& session);

private:
    // The volumes of the groups listed under groupsKey (a system's groups,
    // or a view's device groups) and of their child groups, by name: for
    // linkEnds and maskingEnds.
    static void listedVolumes(const Query& q, const std::string& groupsKey, Ends& ends);
};

}  // namespace com::vantor::pelk::tirsa::xmlreader::api

#endif
