// CI_Dictionary: maps CI_Collectable keys to CI_Collectable values, hashing
// and comparing keys through their virtual hash and operator==.
//
// The dictionary stores pointers and owns neither keys nor values, except
// that removeAndDestroy deletes the removed value and clearAndDestroy
// deletes every key and value. A stored null value cannot be told from
// absence by findValue; findKey tells them apart.
//
// CI_DictionaryIterator stands before the first entry and has no operation
// that advances it; iterate the entries with a CI_TableIterator_U where a
// walk is needed.
//
// Not thread-safe: the owner serialises access.
#ifndef CI_DICTIONARY_H
#define CI_DICTIONARY_H

#include <stddef.h>

#include "CI_Collectable.h"
#include "CI_HashTable_U.h"
#include "CI_Table_U.h"
#include "dv_si_types.h"

class CI_DictionaryIterator;

class CI_Dictionary {
public:
    typedef CI_HashTable_U<CI_Collectable*, CI_Collectable*> table_t;

    explicit CI_Dictionary(size_t N);
    CI_Dictionary(CI_Dictionary const&) = delete;
    CI_Dictionary& operator=(CI_Dictionary const&) = delete;
    // Deletes the table; keys and values are not deleted.
    virtual ~CI_Dictionary();

    // Removes all entries; nothing is deleted.
    virtual void clear();
    // Deletes every key and every non-null value, then removes all entries.
    virtual void clearAndDestroy();
    // The removed entry's value, now the caller's; null when absent.
    virtual CI_Collectable* remove(CI_Collectable const* key);
    // Removes the entry and deletes its value (not its stored key).
    virtual void removeAndDestroy(CI_Collectable const* key);
    virtual void tune();
    // The stored key equal to key, or null.
    virtual CI_Collectable* findKey(CI_Collectable const* key) const;
    // The value stored under an equal key, or null.
    virtual CI_Collectable* findValue(CI_Collectable const* key) const;
    // Adds the pair, or replaces the value of an equal stored key (which
    // stays); returns key.
    virtual CI_Collectable* insertKeyAndValue(CI_Collectable* key, CI_Collectable* value);
    virtual dv_bool_t isEmpty() const;
    // Does nothing: the table grows by itself.
    virtual void resize(size_t);
    virtual size_t entries() const;

    // The stored key or null; value receives the stored value when found.
    CI_Collectable* findKeyAndValue(CI_Collectable const* key, CI_Collectable*& value) const;
    // The table does not expose its bucket count: the number of entries.
    size_t buckets() const;

private:
    table_t* base;

    friend class CI_DictionaryIterator;
};

class CI_DictionaryIterator {
public:
    explicit CI_DictionaryIterator(CI_Dictionary& d);
    CI_DictionaryIterator(CI_DictionaryIterator const&) = delete;
    CI_DictionaryIterator& operator=(CI_DictionaryIterator const&) = delete;
    ~CI_DictionaryIterator();

    // The entry the iterator stands on; CI_EUNBOUNDITER when it stands on
    // none.
    CI_Collectable* key() const;
    CI_Collectable* operator()() const;
    CI_Collectable* value() const;

private:
    CI_TableIterator_U<CI_Collectable*, CI_Collectable*>* base;
};

#endif
