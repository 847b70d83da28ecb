#include "PDCConfigDataParser.h"

#include <climits>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "XMLWrapper.h"
#include "XmlReaderLog.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/log/LogTypes.h"
#include "com/vantor/pelk/bexl/type/NumberOps.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Session.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {

namespace blog = com::vantor::pelk::bexl::log;
using bexl::type::NumberOps;
using bexl::type::StringOps;

void note(blog::Severity severity, unsigned int line, const std::string& text)
{
    xmlreaderLog(severity, __FILE__, line, text);
}

// C atoi (leading white space, a sign, the digits up to the first other
// character, 0 without digits), held to the 32-bit range where atoi's
// overflow is undefined.
int32_t toInt(const std::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

uint64_t toUint64(const std::string& text)
{
    uint64_t value = 0;
    NumberOps::parse(value, text);
    return value;
}

// The text of the first child element of that name, when there is one.
bool childText(const XMLNode& rule, const char* name, std::string& text)
{
    const XMLNode child = rule.GetFirstChild(name);
    if (!child())
        return false;
    text = child.GetText();
    return true;
}

const char* const CROSSED = "IllegalArgument for getRandomNumber method: max should be greater than min!";

}  // namespace

void PDCConfigDataParser::parsePDCConfigData(api::SessionRef session, std::string path)
{
    note(blog::Severity_INFO, __LINE__, "  PDC Config Data XML Parsing Started " + path);
    try {
        Session* simulated = dynamic_cast<Session*>(session.get());
        if (simulated == nullptr)
            throw std::invalid_argument("not the simulated array's session");
        XMLInterface xml;
        xml.Initialize(path, "root");
        xml.ReadFromFile();
        for (const XMLNode& rule : xml.GetRoot().GetChildren("")) {
            std::string name;
            int32_t type = -1;
            std::string text;
            childText(rule, "Property", name);
            if (childText(rule, "ElementType", text))
                type = toInt(text);
            if (name.empty() || type == -1) {
                note(blog::Severity_WARNING, __LINE__,
                     "Error in PDC Config Data for elementType: " + std::to_string(type) +
                         " property: " + name);
                continue;
            }
            std::unique_ptr<PerformanceDataConfiguration> record(new PerformanceDataConfiguration);
            record->setPropertyName(name);
            record->setElementType(type);
            if (childText(rule, "RangeFrom", text))
                record->setRangeFrom(toUint64(text));
            if (childText(rule, "RangeTo", text))
                record->setRangeTo(toUint64(text));
            if (childText(rule, "Latency", text))
                record->setLatency(toInt(text));
            record->setCounter(childText(rule, "Counter", text) &&
                               StringOps::compareIgnoreCase(text, "yes") == 0);
            if (childText(rule, "InitialValue", text))
                record->setInitialValue(toUint64(text));
            if (childText(rule, "MaxValue", text))
                record->setMaxValue(toUint64(text));
            // The rules as the file gives them: no change.
            Load load;
            simulated->pushToConfigDataMap(load, type, name, record.release());
        }
    } catch (const api::Exception& e) {
        std::ostringstream text;
        text << "parse pdc file : " << e.what() << " @\n"
             << static_cast<const bexl::sys::StackTrace&>(e);
        note(blog::Severity_ERROR, __LINE__, text.str());
    } catch (...) {
        note(blog::Severity_ERROR, __LINE__, "Unknown failure");
    }
    note(blog::Severity_INFO, __LINE__, "  PDC Config Data XML Parsing Completed ");
}

RandomGenerator::RandomGenerator()
{
    const uint64_t ticks = static_cast<uint64_t>(std::clock());
    std::srand(static_cast<unsigned int>(ticks * 10u + 1u));
}

uint64_t RandomGenerator::getRandomNumber(uint64_t minimum, uint64_t maximum, int)
{
    if (minimum > maximum) {
        note(blog::Severity_INFO, __LINE__, CROSSED);
        return UINT64_MAX;
    }
    const uint64_t r = static_cast<uint64_t>(std::rand());
    const uint64_t span = maximum - minimum + 1u;
    // A span of 0 is the whole 64-bit range, where r is its own remainder.
    return minimum + (span == 0 ? r : r % span);
}

int32_t RandomGenerator::getRandomNumberInt(int32_t minimum, int32_t maximum, int)
{
    if (minimum > maximum) {
        note(blog::Severity_INFO, __LINE__, CROSSED);
        return -1;
    }
    // The span may exceed the 32-bit range; the sum never leaves [minimum, maximum].
    const int64_t r = std::rand();
    const int64_t span = int64_t(maximum) - int64_t(minimum) + 1;
    const int64_t result = int64_t(minimum) + r % span;
    return static_cast<int32_t>(result > INT32_MAX ? INT32_MAX : result);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
