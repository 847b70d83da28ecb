// WexaDOMFormatTarget: sends the bytes that an XMLFormatter produces to a
// standard output stream, unchanged. The stream is not owned and must
// outlive the target.
#ifndef WEXA_DOM_FORMAT_TARGET_H
#define WEXA_DOM_FORMAT_TARGET_H

#include <ostream>

#include <xercesc/framework/XMLFormatter.hpp>

class WexaDOMFormatTarget : public XERCES_CPP_NAMESPACE::XMLFormatTarget
{
public:
    explicit WexaDOMFormatTarget(std::ostream& ostr) : _ostr(ostr) {}
    virtual ~WexaDOMFormatTarget();

    virtual void writeChars(const XMLByte* const toWrite, const XMLSize_t count,
                            XERCES_CPP_NAMESPACE::XMLFormatter* const formatter);

private:
    WexaDOMFormatTarget(const WexaDOMFormatTarget&);
    WexaDOMFormatTarget& operator=(const WexaDOMFormatTarget&);

    std::ostream& _ostr;
};

#endif
