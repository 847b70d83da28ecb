// The collectable dictionary over a hash table of collectable pointers.
#include "CI_Dictionary.h"

CI_Dictionary::CI_Dictionary(size_t N) : base(new table_t(N, 16)) {}

CI_Dictionary::~CI_Dictionary()
{
    delete base;
}

void CI_Dictionary::clear()
{
    base->removeAll();
}

void CI_Dictionary::clearAndDestroy()
{
    {
        CI_TableIterator_U<CI_Collectable*, CI_Collectable*> it(*base);
        while (it.next()) {
            // The walk reads only the table's slots, never the objects.
            delete it.key();
            delete it.value();
        }
    }
    base->removeAll();
}

CI_Collectable* CI_Dictionary::remove(CI_Collectable const* key)
{
    CI_Collectable* k = const_cast<CI_Collectable*>(key);
    CI_Collectable* v = nullptr;
    if (!base->remove(k, v))
        return nullptr;
    return v;
}

void CI_Dictionary::removeAndDestroy(CI_Collectable const* key)
{
    CI_Collectable* v = remove(key);
    delete v;
}

void CI_Dictionary::tune()
{
    size_t n = entries();
    size_t b = buckets();
    if (b > 3 * n || b < n / 2)
        resize(2 * n);
}

CI_Collectable* CI_Dictionary::findKey(CI_Collectable const* key) const
{
    CI_Collectable* v = nullptr;
    return findKeyAndValue(key, v);
}

CI_Collectable* CI_Dictionary::findValue(CI_Collectable const* key) const
{
    CI_Collectable* v = nullptr;
    findKeyAndValue(key, v);
    return v;
}

CI_Collectable* CI_Dictionary::findKeyAndValue(CI_Collectable const* key,
                                               CI_Collectable*& value) const
{
    CI_Collectable* k = const_cast<CI_Collectable*>(key);
    CI_Collectable* stored = nullptr;
    CI_Collectable* v = nullptr;
    if (!base->get(k, v, stored))
        return nullptr;
    value = v;
    return stored;
}

CI_Collectable* CI_Dictionary::insertKeyAndValue(CI_Collectable* key, CI_Collectable* value)
{
    base->add(key, value);
    return key;
}

dv_bool_t CI_Dictionary::isEmpty() const
{
    return base->isEmpty();
}

void CI_Dictionary::resize(size_t) {}

size_t CI_Dictionary::entries() const
{
    return base->size();
}

size_t CI_Dictionary::buckets() const
{
    return base->size();
}

CI_DictionaryIterator::CI_DictionaryIterator(CI_Dictionary& d)
    : base(new CI_TableIterator_U<CI_Collectable*, CI_Collectable*>(*d.base))
{
}

CI_DictionaryIterator::~CI_DictionaryIterator()
{
    delete base;
}

CI_Collectable* CI_DictionaryIterator::key() const
{
    return base->key();
}

CI_Collectable* CI_DictionaryIterator::operator()() const
{
    return base->key();
}

CI_Collectable* CI_DictionaryIterator::value() const
{
    return base->value();
}
