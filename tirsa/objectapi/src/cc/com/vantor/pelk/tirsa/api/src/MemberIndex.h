// The name index of a property or parameter set. Small sets are scanned;
// past SCAN_LIMIT members the positions are also kept by name hash, so that
// a set built from a long message costs no more than its size. An empty
// index always means "scan", which is right at any size, so a failure while
// indexing only drops the index. Hash must agree with the set's Match.
#ifndef COM_VANTOR_PELK_TIRSA_API_SRC_MEMBERINDEX_H
#define COM_VANTOR_PELK_TIRSA_API_SRC_MEMBERINDEX_H

#include <cstddef>
#include <string>
#include <functional>
#include <unordered_map>

#include "com/vantor/pelk/bexl/type/StringOps.h"

namespace com::vantor::pelk::tirsa::api::internal {

struct HashIgnoreCase {
    std::size_t operator()(const std::string& name) const
    {
        return bexl::type::StringOps::hashIgnoreCase(name);
    }
};

template <class Hash>
class MemberIndex {
public:
    // Up to this many members a scan is cheaper than hashing.
    static constexpr std::size_t SCAN_LIMIT = 16;

    // Position of the first member of data whose name matches, or npos.
    template <class Vector, class Match>
    std::size_t find(const Vector& data, const std::string& name, Match match) const
    {
        if (byHash.empty()) {
            for (std::size_t i = 0; i < data.size(); ++i)
                if (match(data[i].getName(), name))
                    return i;
            return npos;
        }
        std::size_t first = npos;
        const auto range = byHash.equal_range(Hash()(name));
        for (auto it = range.first; it != range.second; ++it)
            if (it->second < first && match(data[it->second].getName(), name))
                first = it->second;
        return first;
    }

    // Whether a member after position of data has the same name as it.
    template <class Vector, class Match>
    bool repeatedLater(const Vector& data, std::size_t position, Match match) const
    {
        const std::string& name = data[position].getName();
        if (byHash.empty()) {
            for (std::size_t i = position + 1; i < data.size(); ++i)
                if (match(data[i].getName(), name))
                    return true;
            return false;
        }
        const auto range = byHash.equal_range(Hash()(name));
        for (auto it = range.first; it != range.second; ++it)
            if (it->second > position && match(data[it->second].getName(), name))
                return true;
        return false;
    }

    // After data grew at its end from `from` members.
    template <class Vector>
    void appended(const Vector& data, std::size_t from)
    {
        if (data.size() <= SCAN_LIMIT)
            return;
        if (byHash.empty())
            from = 0;
        try {
            for (std::size_t i = from; i < data.size(); ++i)
                byHash.emplace(Hash()(data[i].getName()), i);
        } catch (...) {
            byHash.clear();
            throw;
        }
    }

    // After the member at position was erased from data.
    template <class Vector>
    void erased(const Vector& data, std::size_t position)
    {
        if (data.size() <= SCAN_LIMIT) {
            byHash.clear();
            return;
        }
        for (auto it = byHash.begin(); it != byHash.end();) {
            if (it->second == position) {
                it = byHash.erase(it);
                continue;
            }
            if (it->second > position)
                --it->second;
            ++it;
        }
    }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    std::unordered_multimap<std::size_t, std::size_t> byHash;
};

}  // namespace com::vantor::pelk::tirsa::api::internal

#endif
