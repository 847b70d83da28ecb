// WXNValMap: hash map with a hash function chosen by its user.
//
// The bucket count is fixed at construction and the map never rehashes;
// each bucket is a WXNValSlist of items, created on the first insert into
// it and freed with its last item. Keys compare with the key type's ==
// (case-sensitive for WXNString). The map owns its items; no locking.
#ifndef WXNVALMAP_H
#define WXNVALMAP_H

#include <cstdint>

#include "WXNValSlist.h"

class WXNString;

template <class K, class V> class WXNValMapIterator;

template <class K, class V>
class WXNValMapItem {
public:
    WXNValMapItem(const K& key, const V& data) : _key(key), _data(data) {}

    K _key;
    V _data;
};

template <class K, class V>
class WXNValMap {
public:
    typedef uint32_t (*HashFunction)(const K&);

    WXNValMap(HashFunction hashFunc, uint32_t hashSize)
        : _hashFunc(hashFunc), _entries(0), _hashSize(hashSize), _hashBuckets(nullptr)
    {
        _hashBuckets = newBuckets(_hashSize);
    }

    WXNValMap(const WXNValMap& other)
        : _hashFunc(other._hashFunc), _entries(0), _hashSize(other._hashSize),
          _hashBuckets(nullptr)
    {
        _hashBuckets = newBuckets(_hashSize);
        *this = other;
    }

    WXNValMap& operator=(const WXNValMap& other)
    {
        if (this == &other)
            return *this;
        if (_entries != 0 || _hashSize != other._hashSize) {
            clear();
            delete[] _hashBuckets;
            _hashBuckets = nullptr;
            _hashSize = other._hashSize;
            _hashBuckets = newBuckets(_hashSize);
        }
        _entries = other._entries;
        _hashFunc = other._hashFunc;
        for (uint64_t b = 0; b < _hashSize; ++b) {
            const Bucket* src = other._hashBuckets[b];
            if (src == nullptr)
                continue;
            Bucket* dst = new Bucket;
            _hashBuckets[b] = dst;
            WXNValSlistIterator<Item*> it(*src);
            while (it())
                dst->append(new Item(it.key()->_key, it.key()->_data));
        }
        return *this;
    }

    ~WXNValMap()
    {
        clear();
        delete[] _hashBuckets;
    }

    bool insert(const K& key, const V& value)
    {
        remove(key);
        uint64_t b = bucketOf(key);
        if (_hashBuckets[b] == nullptr)
            _hashBuckets[b] = new Bucket;
        _hashBuckets[b]->append(new Item(key, value));
        ++_entries;
        return true;
    }

    bool find(const K& key, V& value) const
    {
        const Item* item = findItem(key);
        if (item == nullptr)
            return false;
        value = item->_data;
        return true;
    }

    bool contains(const K& key) const { return findItem(key) != nullptr; }

    V& operator[](const K& key)
    {
        Item* item = findItem(key);
        if (item == nullptr) {
            insert(key, V());
            item = findItem(key);
        }
        return item->_data;
    }

    bool remove(const K& key)
    {
        uint64_t b = bucketOf(key);
        Bucket* bucket = _hashBuckets[b];
        if (bucket == nullptr)
            return false;
        WXNValSlistIterator<Item*> it(*bucket);
        while (it()) {
            if (it.key()->_key == key) {
                delete it.remove();
                --_entries;
                if (bucket->isEmpty()) {
                    delete bucket;
                    _hashBuckets[b] = nullptr;
                }
                return true;
            }
        }
        return false;
    }

    void clear()
    {
        for (uint64_t b = 0; b < _hashSize; ++b) {
            Bucket* bucket = _hashBuckets[b];
            if (bucket == nullptr)
                continue;
            WXNValSlistIterator<Item*> it(*bucket);
            while (it())
                delete it.key();
            delete bucket;
            _hashBuckets[b] = nullptr;
        }
        _entries = 0;
    }

    uint64_t entries() const { return _entries; }
    bool isEmpty() const { return _entries == 0; }

private:
    typedef WXNValMapItem<K, V> Item;
    typedef WXNValSlist<Item*> Bucket;
    friend class WXNValMapIterator<K, V>;

    static Bucket** newBuckets(uint64_t n)
    {
        Bucket** buckets = new Bucket*[n];
        for (uint64_t b = 0; b < n; ++b)
            buckets[b] = nullptr;
        return buckets;
    }

    uint64_t bucketOf(const K& key) const { return _hashFunc(key) % _hashSize; }

    Item* findItem(const K& key) const
    {
        const Bucket* bucket = _hashBuckets[bucketOf(key)];
        if (bucket == nullptr)
            return nullptr;
        WXNValSlistIterator<Item*> it(*bucket);
        while (it()) {
            if (it.key()->_key == key)
                return it.key();
        }
        return nullptr;
    }

    HashFunction _hashFunc;
    uint64_t _entries;
    uint64_t _hashSize;
    Bucket** _hashBuckets;
};

// Walks the items bucket by bucket, each bucket in insertion order.
template <class K, class V>
class WXNValMapIterator {
public:
    explicit WXNValMapIterator(const WXNValMap<K, V>& map)
        : _map(map), _current(nullptr), _reachedEnd(false), _currentHashBucket(0),
          _currentHashBucketEntry(0), _currentHashBucketIterator(nullptr) {}

    ~WXNValMapIterator() { delete _currentHashBucketIterator; }

    WXNValMapIterator(const WXNValMapIterator&) = delete;
    WXNValMapIterator& operator=(const WXNValMapIterator&) = delete;

    bool operator++()
    {
        if (_reachedEnd)
            return false;
        uint64_t from;
        if (_current == nullptr) {
            from = 0;
        } else {
            const Bucket* bucket = _map._hashBuckets[_currentHashBucket];
            if (bucket != nullptr && bucket->entries() > uint64_t(_currentHashBucketEntry) + 1) {
                (*_currentHashBucketIterator)();
                ++_currentHashBucketEntry;
                _current = _currentHashBucketIterator->key();
                return true;
            }
            from = uint64_t(_currentHashBucket) + 1;
        }
        for (uint64_t b = from; b < _map._hashSize; ++b) {
            const Bucket* bucket = _map._hashBuckets[b];
            if (bucket == nullptr || bucket->isEmpty())
                continue;
            delete _currentHashBucketIterator;
            _currentHashBucketIterator = nullptr;
            _currentHashBucketIterator = new WXNValSlistIterator<Item*>(*bucket);
            (*_currentHashBucketIterator)();
            _currentHashBucket = uint32_t(b);
            _currentHashBucketEntry = 0;
            _current = _currentHashBucketIterator->key();
            return true;
        }
        delete _currentHashBucketIterator;
        _currentHashBucketIterator = nullptr;
        _current = nullptr;
        _reachedEnd = true;
        return false;
    }
    bool operator()() { return ++(*this); }

    K key() const { return _current->_key; }
    V value() const { return _current->_data; }

private:
    typedef WXNValMapItem<K, V> Item;
    typedef WXNValSlist<Item*> Bucket;

    const WXNValMap<K, V>& _map;
    Item* _current;
    bool _reachedEnd;
    uint32_t _currentHashBucket;
    uint32_t _currentHashBucketEntry;
    WXNValSlistIterator<Item*>* _currentHashBucketIterator;
};

// Hash functions for the usual key types.
uint32_t hashKeyWXNString(const WXNString& key);
uint32_t hashKeyWXNStringToLower(const WXNString& key);
uint32_t hashKeyWXNuint32(const uint32_t& key);
uint32_t hashKeyPFInstance(const uint64_t& key);

#endif // WXNVALMAP_H
