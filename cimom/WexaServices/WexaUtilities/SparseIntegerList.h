// SparseIntegerList: unsigned numbers written as single values and ranges,
// "5988-5990, 5999". Values come out range after range in the order they
// were added; nothing is sorted or merged and duplicates stay. Built and
// read by one thread.
#ifndef SPARSEINTEGERLIST_H
#define SPARSEINTEGERLIST_H

#include <cstdint>
#include <vector>

#include "WXNString.h"

class SparseIntegerList {
public:
    struct rangeEntry {
        uint32_t _min;
        uint32_t _max;
    };

    class SparseIntegerListException {
    public:
        explicit SparseIntegerListException(const WXNString& msg) : _msg(msg) {}
        const WXNString& getMessage() const { return _msg; }

    private:
        WXNString _msg;
    };

    class ConstIterator {
    public:
        uint32_t operator*() const { return _currentValue; }
        ConstIterator operator++(int);
        bool operator!=(const ConstIterator& other) const { return _itr != other._itr; }
        bool operator==(const ConstIterator& other) const { return _itr == other._itr; }

    private:
        friend class SparseIntegerList;
        typedef std::vector<rangeEntry>::const_iterator Position;
        ConstIterator(Position itr, Position endItr);

        uint32_t _currentValue;
        Position _itr;
        Position _endItr;
    };

    SparseIntegerList() {}

    // Parses "n", "n-m" fields separated by commas; an empty field ends the
    // list. Throws SparseIntegerListException for text that is no number,
    // a field with three numbers, or a range whose first number is the
    // greater; fields before the bad one stay added.
    void add(const char* text);
    void addValue(uint32_t v);
    void addRange(uint32_t min, uint32_t max);

    ConstIterator begin() const;
    ConstIterator end() const;

private:
    std::vector<rangeEntry> _rangeList;
};

#endif // SPARSEINTEGERLIST_H
