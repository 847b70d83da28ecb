#include "PropertyData.h"

#include "SerialAssert.h"

namespace qumo {
namespace serial {

namespace {
const char* const kSource = "cimom/WexaServices/WexaUtilities/serial/PropertyData";
}

PropertyData::PropertyData() : isKey(false) {}

PropertyData::~PropertyData() {}

void PropertyData::setName(const WXNString& name) { nameString = name; }

const WXNString& PropertyData::getName() const { return nameString; }

void PropertyData::setValueData(const WXNSmrPtr<ValueData>& value) { valueData = value; }

const WXNSmrPtr<ValueData>& PropertyData::getValueData() const { return valueData; }

void PropertyData::setIsKey(const WXNString& text)
{
    if (text.equalsIgnoreCase("true"))
        isKey = true;
    else if (text.equalsIgnoreCase("false"))
        isKey = false;
    else
        serialAssert(false, "! \"Recognized value for isKey attribute\"", kSource, __LINE__);
}

bool PropertyData::getIsKey() const { return isKey; }

}  // namespace serial
}  // namespace qumo
