// Reading the body of a CIM-XML HTTP response on the client side, plain or
// chunked.
#include "CIMUtil.h"

#include <cctype>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "WXNCIMMessage.h"
#include "WXNHTTPResponse.h"
#include "WXNSocketIStream.h"

namespace {

const std::streamsize BLOCK = 4096;

// Leading hexadecimal digits of a chunk-size line, as a signed 32-bit
// reader would see them: anything from 0x80000000 up is negative.
long chunkSize(const WXNString& line)
{
    unsigned long long size = 0;
    const char* p = line.isNull() ? "" : line.data();
    for (; isxdigit(static_cast<unsigned char>(*p)); ++p) {
        const int digit = isdigit(static_cast<unsigned char>(*p))
                              ? *p - '0'
                              : tolower(static_cast<unsigned char>(*p)) - 'a' + 10;
        size = size * 16 + (unsigned long long)digit;
        if (size > 0xffffffffULL) {
            return -1;
        }
    }
    return size > 0x7fffffffULL ? -1 : (long)size;
}

enum ChunkResult { CHUNKS_DONE, CHUNKS_NEGATIVE, CHUNKS_TRUNCATED };

// Reads a chunked body; each block goes to collect when given, else to
// echo when given, else nowhere.
ChunkResult readChunks(std::istream* istr, std::string* collect, std::ostream* echo)
{
    WXNString sizeLine = CIMUtil::readLine(istr);
    if (sizeLine.isNull() && !*istr) {
        return CHUNKS_TRUNCATED;
    }
    long size = chunkSize(sizeLine);
    char buffer[BLOCK];
    for (;;) {
        if (size == 0) {
            CIMUtil::readLine(istr);
            return CHUNKS_DONE;
        }
        if (size < 0) {
            return CHUNKS_NEGATIVE;
        }
        long left = size;
        while (left > 0) {
            istr->read(buffer, left < BLOCK ? left : BLOCK);
            const std::streamsize got = istr->gcount();
            if (got <= 0) {
                return CHUNKS_TRUNCATED;
            }
            if (collect != NULL) {
                collect->append(buffer, (size_t)got);
            } else if (echo != NULL) {
                echo->write(buffer, got);
            }
            left -= (long)got;
        }
        CIMUtil::readLine(istr);
        sizeLine = CIMUtil::readLine(istr);
        if (sizeLine.isNull() && !*istr) {
            return CHUNKS_TRUNCATED;
        }
        size = chunkSize(sizeLine);
    }
}

}  // namespace

bool CIMUtil::ReadResponseData(std::istream* istr, WXNHTTPResponse& response,
                               WXNString& dataBuffer, bool& negativeContentLength,
                               bool displayData, bool outputXMLRawData, WXNCIMMessage** message,
                               bool compatibilityMode, bool isStdOutput)
{
    negativeContentLength = false;
    const WXNString* encoding = response.getTransferEncoding();
    const bool chunked = encoding != NULL && encoding->equalsIgnoreCase("chunked");
    long contentLength = response.getContentLength();
    std::string body;

    if (chunked && displayData && !outputXMLRawData) {
        WXNSocketIStream* socket = dynamic_cast<WXNSocketIStream*>(istr);
        if (socket != NULL) {
            socket->readChunkLength();
            *message = new WXNCIMMessage(*istr, compatibilityMode, isStdOutput);
            return true;
        }
        // Any other stream: take the chunks apart here, then parse.
        ChunkResult result = readChunks(istr, &body, NULL);
        if (result != CHUNKS_DONE) {
            negativeContentLength = result == CHUNKS_NEGATIVE;
            return false;
        }
        std::istringstream plain(body);
        *message = new WXNCIMMessage(plain, compatibilityMode, isStdOutput);
        return true;
    }

    if (chunked) {
        ChunkResult result =
            readChunks(istr, displayData ? NULL : &body,
                       displayData && outputXMLRawData ? &std::cout : NULL);
        if (result == CHUNKS_NEGATIVE) {
            negativeContentLength = true;
            return false;
        }
        if (result == CHUNKS_TRUNCATED) {
            return false;
        }
    } else {
        char buffer[BLOCK];
        bool gotBytes = true;
        while (contentLength != 0 && gotBytes) {
            if (contentLength < 0) {
                negativeContentLength = true;
                return false;
            }
            istr->read(buffer, contentLength < BLOCK ? contentLength : BLOCK);
            const std::streamsize got = istr->gcount();
            gotBytes = got > 0;
            if (gotBytes) {
                body.append(buffer, (size_t)got);
                contentLength -= (long)got;
            }
        }
    }

    if (contentLength > 0) {
        return false;
    }
    dataBuffer = WXNString(body.c_str());
    return true;
}
