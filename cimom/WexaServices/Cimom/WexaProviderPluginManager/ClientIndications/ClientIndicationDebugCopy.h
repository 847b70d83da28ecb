// ClientIndicationDebugCopy: the optional copy of every ExportIndication
// body the loop-back listener receives, for diagnosis. Off unless the
// setting "ClientIndicationDebugCopies" (category "Log") gives a number of
// files; the copies then go to "CommunicationLog/ClientIndication" under
// the server's log directory as "LastIndication" + number + ".xml", the
// numbers running round that many files (at most 1000), so the directory
// never grows past the bound. Files are readable by the owner only.
//
// Process-wide: the running number is atomic, so concurrent requests take
// distinct numbers. write() never throws.
#ifndef CLIENT_INDICATION_DEBUG_COPY_H
#define CLIENT_INDICATION_DEBUG_COPY_H

#include <atomic>
#include <cstdint>
#include <string>

class ClientIndicationDebugCopy {
public:
    // The largest ring the setting may ask for.
    static const uint32_t MAX_FILES = 1000;

    // Writes the body when copies are on; the path written, else empty.
    static std::string write(const std::string& body);

    // The file name for a running number (1, 2, ...) in a ring of size
    // files: "LastIndication" and the number in the ring, at least three
    // digits wide.
    static std::string fileName(uint64_t number, uint32_t files);

private:
    ClientIndicationDebugCopy() = delete;

    static std::atomic<uint64_t> _counter;
};

#endif
