#include "ValueData.h"

#include "SerialAssert.h"

namespace qumo {
namespace serial {

namespace {
const char* const kSource = "cimom/WexaServices/WexaUtilities/serial/ValueData";
}

ValueData::ValueData() : isArrayType(false) {}

ValueData::~ValueData() {}

void ValueData::setType(const WXNString& type)
{
    serialAssert(0 == typeString.length(), "0 == typeString.length()", kSource, __LINE__);
    typeString = type;
}

const WXNString& ValueData::getType() const { return typeString; }

void ValueData::setArray() { isArrayType = true; }

bool ValueData::isArray() const { return isArrayType; }

void ValueData::appendValueString(const WXNString& text)
{
    serialAssert(0 == arrayElements.entries(), "0 == arrayElements.size()", kSource, __LINE__);
    valueString += text;
}

void ValueData::addValueArrayElement(const WXNSmrPtr<ValueData>& element)
{
    serialAssert(0 == valueString.length(), "0 == valueString.length()", kSource, __LINE__);
    arrayElements.append(element);
}

const WXNString& ValueData::getValueString() const
{
    serialAssert(!isArray(), "! isArray()", kSource, __LINE__);
    return valueString;
}

const ValueData::ValueList& ValueData::getValueArray() const
{
    serialAssert(0 == valueString.length(), "0 == valueString.length()", kSource, __LINE__);
    return arrayElements;
}

}  // namespace serial
}  // namespace qumo
