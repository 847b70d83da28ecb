// Comma-separated single numbers and ranges, handed out one by one.
#include "SparseIntegerList.h"

#include <sstream>
#include <string>

#include "WXNTokenizer.h"

namespace {

const char* const kBlanks = " \t\n";

uint32_t toNumber(const WXNString& part)
{
    std::istringstream in(std::string(part.data(), part.length()));
    uint32_t value = 0;
    in >> value;
    // Out of range, nothing readable, or something left after the number.
    if (in.fail() || !in.eof())
        throw SparseIntegerList::SparseIntegerListException(
            WXNString("Token could not be converted to an integer: ") + part);
    return value;
}

} // namespace

void SparseIntegerList::add(const char* text)
{
    WXNTokenizer fields{WXNString(text)};
    while (!fields.endOfString()) {
        WXNString field = fields(",");
        if (field.isNull())
            break;  // an empty field ends the list
        field.trim(kBlanks);

        WXNTokenizer parts(field);
        int count = 0;
        uint32_t min = 0;
        uint32_t max = 0;
        while (!parts.endOfString()) {
            WXNString part = parts("-");
            if (part.isNull())
                break;
            part.trim(kBlanks);
            uint32_t value = toNumber(part);
            if (count == 0) {
                min = max = value;
            } else if (count == 1) {
                max = value;
            } else {
                throw SparseIntegerListException(
                    WXNString("Invalid specification of range at or near ") + part);
            }
            ++count;
        }
        if (count == 2) {
            // Iterating a reversed range would run through the 32-bit space.
            if (min > max)
                throw SparseIntegerListException(
                    WXNString("Invalid specification of range at or near ") + field);
            addRange(min, max);
        } else if (count == 1) {
            addValue(min);
        }
    }
}

void SparseIntegerList::addValue(uint32_t v)
{
    _rangeList.push_back(rangeEntry{v, v});
}

void SparseIntegerList::addRange(uint32_t min, uint32_t max)
{
    _rangeList.push_back(rangeEntry{min, max});
}

SparseIntegerList::ConstIterator SparseIntegerList::begin() const
{
    return ConstIterator(_rangeList.begin(), _rangeList.end());
}

SparseIntegerList::ConstIterator SparseIntegerList::end() const
{
    return ConstIterator(_rangeList.end(), _rangeList.end());
}

SparseIntegerList::ConstIterator::ConstIterator(Position itr, Position endItr)
    : _currentValue(itr != endItr ? itr->_min : 0), _itr(itr), _endItr(endItr)
{
}

SparseIntegerList::ConstIterator SparseIntegerList::ConstIterator::operator++(int)
{
    ConstIterator before(*this);
    if (_itr == _endItr)
        return before;
    if (_currentValue == _itr->_max) {
        ++_itr;
        if (_itr != _endItr)
            _currentValue = _itr->_min;
    } else {
        ++_currentValue;
    }
    return before;
}
