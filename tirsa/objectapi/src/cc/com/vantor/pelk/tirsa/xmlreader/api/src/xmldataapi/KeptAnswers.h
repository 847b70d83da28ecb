// Kept answers of the association service. An associators or references
// answer is kept as it was handed on, per query (its kind, the source
// instance, the association and result classes, the roles and the
// constraints), for as long as nothing it was worked out from has changed:
// the identifier map, the session's lists and other maps, the association
// records, the values of the simulated instances, the instance cache, the
// record lists and the modes. Each has a change count (the record lists a
// signature) that is read before the answer is worked out and again after
// it; the answer is kept only when they agree, and served only while they
// still do, so no answer outlives a change. An answer that gave statistics
// fresh values, or that its collector stopped, is not kept.
//
// Bound: MAX_KEPT_MEMBERS instance references (a pointer each) over all
// answers and MAX_KEPT_ANSWERS answers, all of the present state: an answer
// of an earlier state goes when one of a later state is kept, and the
// oldest go first. The answers hold their instances and their source.
// They live in the session's RecordIndex, read and replaced under its
// class lock, and go with the session's instances. The instances handed on
// from a kept answer are the session's own, as an enumeration's are.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_API_KEPTANSWERS_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_API_KEPTANSWERS_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

// First: it opens this namespace with the object layer's names in reach.
#include "XMLDataApi.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"

namespace com::vantor::pelk::tirsa::xmlreader::api {

// Whatever may change which records a class's enumeration looks at: the
// record groups, their sizes and last records, and the modes.
struct Signature {
    std::size_t list = 0;
    bool smis80 = false;
    bool v2 = false;

    bool operator==(const Signature& other) const
    {
        return list == other.list && smis80 == other.smis80 && v2 == other.v2;
    }
};
// Under the session's class lock.
Signature signatureOf(Session& session);

// The state an answer was worked out from.
struct AnswerStamp {
    uint64_t idMap = 0;
    uint64_t relations = 0;
    uint64_t values = 0;
    bool persist = false;
    uint64_t cache = 0;
    Signature signature;

    bool operator==(const AnswerStamp& other) const
    {
        return idMap == other.idMap && relations == other.relations && values == other.values &&
               persist == other.persist && cache == other.cache && signature == other.signature;
    }
};
AnswerStamp stampOf(Session& session);

// One query. The source is known by its address, which the kept answer
// holds; the constraints by their text.
struct AnswerKey {
    bool references = false;
    const tapi::Instance* source = nullptr;
    const tapi::ClassDef* assocClass = nullptr;
    const tapi::ClassDef* resultClass = nullptr;
    std::string role;
    std::string resultRole;
    std::string constraints;

    bool operator<(const AnswerKey& other) const;
};
AnswerKey answerKey(bool references, const tapi::ConstInstanceRef& source,
                    const tapi::ClassDef& assocClass, const tapi::ClassDef& resultClass,
                    const std::string& role, const std::string& resultRole,
                    const tapi::PropertySet& constraints);

class KeptAnswers {
public:
    static constexpr std::size_t MAX_KEPT_MEMBERS = 1 << 20;
    static constexpr std::size_t MAX_KEPT_ANSWERS = 4096;

    struct Kept {
        AnswerStamp stamp;
        tapi::ConstInstanceRef source;
        std::vector<tapi::InstanceRef> members;
    };

    // The answer kept for the key, whatever its stamp; null for none.
    std::shared_ptr<const Kept> find(const AnswerKey& key) const;
    void keep(const AnswerKey& key, std::shared_ptr<const Kept> answer);

private:
    std::map<AnswerKey, std::shared_ptr<const Kept>> answers;
    std::deque<AnswerKey> order;
    std::size_t members = 0;
};

// Hands on what it is given and notes it, and whether the collector
// stopped.
class Keeping : public tapi::InstanceCollector {
public:
    explicit Keeping(tapi::InstanceCollector& out) : out(out) {}
    bool add(const tapi::InstanceRef& instance) override;

    std::vector<tapi::InstanceRef> members;
    bool refused = false;

private:
    tapi::InstanceCollector& out;
};

// The session's kept answers (under its class lock), made on first need.
std::shared_ptr<KeptAnswers>& keptAnswersOf(Session& session);

// Hands the kept answer of the key on to out when its stamp is the state
// now; false (nothing handed on) otherwise.
bool serveKept(Session& session, const AnswerKey& key, tapi::InstanceCollector& out);
// Keeps what keeping noted, unless the state moved from before.
void keepAnswer(Session& session, const AnswerKey& key, const AnswerStamp& before,
                const tapi::ConstInstanceRef& source, Keeping& keeping);

}  // namespace com::vantor::pelk::tirsa::xmlreader::api

#endif
