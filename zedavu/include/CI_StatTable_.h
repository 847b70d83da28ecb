// CI_StatTable_: the common form of the statistics tables: a hash table from
// a key to a record that the table owns.
//
// clearAll deletes every record and empties the table, and so does the
// destructor; storing under a key that is present releases the record it
// replaces. A table is not copyable (it owns its records). Not thread-safe:
// one thread at a time.
#ifndef CI_STATTABLE__H
#define CI_STATTABLE__H

#include "CI_HashTable_U.h"

template <class K, class R>
class CI_StatTable_ : public CI_HashTable_U<K, R const*> {
public:
    CI_StatTable_() {}
    CI_StatTable_(CI_StatTable_ const&) = delete;
    CI_StatTable_& operator=(CI_StatTable_ const&) = delete;
    ~CI_StatTable_() override { clearAll(); }

    void clearAll()
    {
        CI_TableIterator_U<K, R const*> it(*this);
        while (it.next())
            delete it.value();
        if (!this->isEmpty())
            this->removeAll();
    }

    // Takes over rec and stores it under k. A record stored under k before
    // is released; when storing fails, rec is released and the failure
    // passes on.
    void store(K const& k, R* rec)
    {
        R const* old = nullptr;
        dv_bool_t had = this->get(k, old);
        try {
            this->add(k, rec);
        } catch (...) {
            delete rec;
            throw;
        }
        if (had && old != rec)
            delete old;
    }
};

#endif
