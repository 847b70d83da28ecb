// IPFilterDatabase: the database file of one IP filter, the saving of a
// filter's switch in the settings, and the logging, raising, list editing
// and singleton creation both filters do alike; shared by the trusted-client
// and the quarantine filter, which differ only in names and texts.
//
// The file is a US-ASCII XML document without attributes or indentation:
// the XML declaration, the root start tag, one "ipaddress" element per
// entry (start tag, text, end tag), and the root end tag, each on a line of
// its own ended by a line feed. It lies in the server's base directory
// (setting "BaseDir" of category "QUMO"); when that is unset or relative
// there is no path, and reading and writing fail.
//
// A write replaces the whole file through a synced temporary file in the
// same directory and a rename, so that a crash leaves either the old file
// or the new one, never a torn one that would keep the filter from loading.
// After each successful write the context handler, when one is configured,
// is told the file's path (fileChangeNotification), so that the
// environment can pass the new file on.
//
// Not synchronised: the owning filter calls it under its own lock.
#ifndef IP_FILTER_DATABASE_H
#define IP_FILTER_DATABASE_H

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WexaTraceLog.h"

class WexaBaseException;

class IPFilterDatabase {
public:
    // The names of one filter; the texts are static and not copied.
    struct Texts {
        const char* location;        // log location of every line
        const char* owner;           // class named in the exception lines
        const char* rootTag;         // root element of the file
        const char* openForWriting;  // logged when the file cannot be replaced
    };

    IPFilterDatabase(const Texts& texts, const char* fileName);

    // Puts the base directory in front of the file name. False, with an
    // error line and an empty path, when the base directory is unset or
    // not absolute.
    bool resolvePath();
    const WXNString& path() const { return _path; }

    // Parses the file with the handler pair, which fills the filter's list.
    // A missing file is an empty database (true); a file that cannot be
    // opened or parsed, or no path, gives false with an error line.
    bool read(WXNSAXElementHandler& elements, WXNSAXBodyHandler& body) const;
    // Replaces the file by the document of list and then notifies the
    // context handler; false with an error line when the file was not
    // replaced. A failing notification is logged and does not make it false.
    bool write(const WXNValSlist<WXNString>& list) const;

    // The whole document of list under rootTag.
    static std::string document(const char* rootTag, const WXNValSlist<WXNString>& list);

    // Sets the boolean setting of category "QUMO" and saves the category.
    // A failed save puts the setting's earlier value back in memory (or
    // current, when it had none) so that memory and file agree. False, with
    // setFailure or saveFailure logged at location, on failure.
    static bool storeSwitch(const char* location, const char* setting, bool value, bool current,
                            const char* setFailure, const char* saveFailure);

    // One line at the filter's log location.
    void log(const WXNString& text, WexaTraceLog::Severity severity) const;
    // Logs and throws WexaBaseException (type "Security", who the log
    // location) with where and message.
    [[noreturn]] void raise(const char* where, const WXNString& message) const;

    // Removes the first entry of list that is exactly text; index and entry
    // tell what stood where. False when no entry is text.
    static bool removeEntry(WXNValSlist<WXNString>& list, const WXNString& text, uint64_t& index,
                            WXNString& entry);

    // The filter singleton of instance, made by create on the first call;
    // several threads asking at once still make one. When create throws,
    // nothing is stored and the next call tries again.
    template <class Filter, class Create>
    static Filter* singleton(std::atomic<Filter*>& instance, Create create)
    {
        Filter* filter = instance.load(std::memory_order_acquire);
        if (filter != nullptr)
            return filter;
        static std::mutex creation;
        std::lock_guard<std::mutex> guard(creation);
        filter = instance.load(std::memory_order_relaxed);
        if (filter == nullptr) {
            filter = create();
            instance.store(filter, std::memory_order_release);
        }
        return filter;
    }

private:
    void _notifyChange() const;
    // The error line of a failed update; e null for an unknown exception.
    void _logUpdateFailure(const WexaBaseException* e) const;

    const Texts _texts;
    const WXNString _fileName;
    WXNString _path;
};

#endif
