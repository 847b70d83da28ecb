// The simulated array's performance-data rules: the record of one rule
// (how one statistics property of one element type changes), the reader
// of the rules file that hands each accepted rule to the simulated
// session, and the random numbers the rules call for.
//
// The reader keeps nothing between calls; the session owns the records.
// RandomGenerator draws from the C library's one process-wide generator
// and reseeds it on construction, so concurrent users interleave draws.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_PDCCONFIGDATAPARSER_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_PDCCONFIGDATAPARSER_H

#include <cstdint>
#include <string>

#include "com/vantor/pelk/tirsa/api/SessionRef.h"

namespace com::vantor::pelk::tirsa::xmlreader {

class PerformanceDataConfiguration {
public:
    // Fields a rule leaves out read 0, but MaxValue, which reads all ones.
    PerformanceDataConfiguration() = default;
    PerformanceDataConfiguration(const PerformanceDataConfiguration&) = default;
    PerformanceDataConfiguration& operator=(const PerformanceDataConfiguration&) = default;

    void setPropertyName(const std::string& name) { propertyName = name; }
    void setElementType(int32_t type) { elementType = type; }
    void setRangeFrom(uint64_t value) { rangeFrom = value; }
    void setRangeTo(uint64_t value) { rangeTo = value; }
    void setLatency(int32_t value) { latency = value; }
    void setCounter(bool value) { counter = value; }
    void setInitialValue(uint64_t value) { initialValue = value; }
    void setMaxValue(uint64_t value) { maxValue = value; }

    std::string getPropertyName() const { return propertyName; }
    int32_t getElementType() const { return elementType; }
    uint64_t getRangeFrom() const { return rangeFrom; }
    uint64_t getRangeTo() const { return rangeTo; }
    int32_t getLatency() const { return latency; }
    bool isCounter() const { return counter; }
    uint64_t getInitialValue() const { return initialValue; }
    uint64_t getMaxValue() const { return maxValue; }

private:
    std::string propertyName;
    int32_t elementType = -1;
    uint64_t rangeFrom = 0;
    uint64_t rangeTo = 0;
    int32_t latency = 0;
    bool counter = false;
    uint64_t initialValue = 0;
    uint64_t maxValue = UINT64_MAX;
};

class PDCConfigDataParser {
public:
    // Hands every accepted rule of the file to the session, which must be
    // the simulated array's; a failure ends the reading, keeps the rules
    // handed over before it and is logged, never thrown.
    void parsePDCConfigData(api::SessionRef session, std::string path);
};

class RandomGenerator {
public:
    // Reseeds the C library's generator from the processor time.
    RandomGenerator();
    // minimum + rand() modulo the span of [minimum, maximum]; the whole
    // 64-bit range for minimum 0 and maximum all ones. Never above
    // minimum + RAND_MAX. Crossed bounds give all ones.
    uint64_t getRandomNumber(uint64_t minimum, uint64_t maximum, int unused);
    // The same in the signed 32-bit range; crossed bounds give -1.
    int32_t getRandomNumberInt(int32_t minimum, int32_t maximum, int unused);
};

}  // namespace com::vantor::pelk::tirsa::xmlreader

#endif
