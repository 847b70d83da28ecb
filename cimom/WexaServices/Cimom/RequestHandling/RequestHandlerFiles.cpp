// GET and HEAD of static files, directory listings and pre-compressed Java
// archives.
#include "RequestHandler.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "RequestHandlerSupport.h"
#include "Serialize.h"
#include "WXNGenericHTTPIStream.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPDate.h"
#include "WXNHTTPException.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WXNHTTPUrlProcessor.h"
#include "dv_si_fsquery.h"
#include "dv_si_glob.h"

using namespace requesthandling;

namespace {

const std::streamsize FILE_BLOCK = 65536;
const std::streamsize COUNT_BLOCK = 8192;
const uint32_t LISTING_BUCKETS = 150;

struct ContentType {
    const char* ending;
    const char* type;
    const char* encoding;  // null: none
};

// First match wins, so ".pack.gz" stands before ".gz".
const ContentType CONTENT_TYPES[] = {
    {".html", "text/html", nullptr},
    {".htm", "text/html", nullptr},
    {".class", "application/octet-stream", nullptr},
    {".jar", "application/octet-stream", nullptr},
    {".properties", "application/octet-stream", nullptr},
    {".pack.gz", "application/x-java-archive", "pack200-gzip"},
    {".gz", "application/x-java-archive", "gzip"},
    {".jpg", "image/jpeg", nullptr},
    {".jpeg", "image/jpeg", nullptr},
    {".gif", "image/gif", nullptr},
    {".xml", "application/xml", nullptr},
    {".xsl", "application/xml", nullptr},
    {".pdf", "application/pdf", nullptr},
    {".swf", "application/x-shockwave-flash", nullptr},
    {".css", "text/css", nullptr},
    {".ico", "image/x-icon", nullptr},
};

// The path before the first "#" or "?".
WXNString pathPart(const WXNString& shortPath)
{
    size_t end = 0;
    while (end < shortPath.length() && shortPath[end] != '#' && shortPath[end] != '?')
        ++end;
    return shortPath.left(end);
}

void invalidUrl(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                WXNGenericHTTPOStream& ostr, bool& persistConnection)
{
    logServer("WebServer", "Invalid url specified: " + WXNHTTPUtil::forLog(request.getUri()),
              WexaTraceLog::WEXA_INFORMATION);
    prepareReply(request, response, "400", "Bad Request", false);
    writeHead(response, ostr);
    persistConnection = false;
    throw WXNHTTPException("RequestHandler::_processGETOrHEAD", dataRemaining(),
                           WXN_HTTP_ERROR_TERMINATE_CONNECTION);
}

void notFound(const WXNHTTPRequest& request, WXNGenericHTTPOStream& ostr, bool& persistConnection)
{
    static const char BODY[] =
        "<HTML><P>Requested resource not found in the file system</P></HTML>";
    logServer("WebServer", "File not found: " + WXNHTTPUtil::forLog(request.getUri()),
              WexaTraceLog::WEXA_ERROR);
    WXNHTTPResponse response(request.getProtocol(), "404", "Not Found");
    response.setContentType("text/html");
    response.setContentLength(sizeof(BODY) - 1);
    response.setConnection("close");
    ostr.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
    response.writeResponseTo(ostr);
    ostr.write(BODY, sizeof(BODY) - 1);
    ostr.flush();
    persistConnection = false;
}

WXNString candidateAt(const WXNValSlist<WXNString>& candidates, uint64_t index)
{
    return candidates.at(index);
}

}  // namespace

RequestHandler::Istream::Istream(const WXNString& path)
{
    if (!path.isNull())
        _fd = ::open(path.data(), O_RDONLY | O_CLOEXEC);
}

RequestHandler::Istream::~Istream()
{
    close();
}

void RequestHandler::Istream::read(char* buffer, std::streamsize count)
{
    _gcount = 0;
    while (_fd >= 0 && _gcount < count) {
        const ssize_t got = ::read(_fd, buffer + _gcount, static_cast<size_t>(count - _gcount));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            _eof = true;
            break;
        }
        _gcount += got;
    }
}

std::streamsize RequestHandler::Istream::gcount() const
{
    return _gcount;
}

bool RequestHandler::Istream::eof() const
{
    return _eof;
}

bool RequestHandler::Istream::isValid() const
{
    return _fd >= 0;
}

void RequestHandler::Istream::close()
{
    if (_fd >= 0)
        ::close(_fd);
    _fd = -1;
}

void RequestHandler::_processGETOrHEAD(WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                                       WXNHTTPRequest& request, WXNHTTPResponse& response,
                                       const SecurityToken& securityToken, bool& persistConnection,
                                       const std::vector<qumo::PortData>&, bool)
{
    ostr.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
    WXNString shortPath = request.getUri();
    if (shortPath == "/")
        shortPath = "/index.html";

    bool isWebContentDir = false;
    WXNValSlist<WXNString> candidates;
    WXNHTTPUrlProcessor::processUrl(pathPart(shortPath), isWebContentDir, candidates);
    _handleJARFileRequest(request, shortPath, candidates);
    if (candidates.entries() == 0)
        invalidUrl(request, response, ostr, persistConnection);

    for (uint64_t i = 0; i < candidates.entries(); ++i) {
        const WXNString fullPath = candidateAt(candidates, i);
        if (isWebContentDir)
            _checkUIAccess(istr, ostr, request, response, shortPath, securityToken);
        else
            _checkGETAccess(istr, ostr, request, response, shortPath, securityToken);
        if (isCredentialStore(fullPath)) {
            sendForbidden(request, response, ostr);
            persistConnection = false;
            return;
        }

        // A link out of the web content is no content of it.
        if (!WXNHTTPUrlProcessor::liesInsideARoot(fullPath))
            continue;
        si_fstat_t info;
        const bool known = si_fstat(fullPath.data(), &info) == 0;
        const int64_t size = known ? static_cast<int64_t>(info.st_size) : -1;
        const time_t modified = known ? info.st_mtim : static_cast<time_t>(-1);

        if (dv_si_isdir(fullPath.data()) == 0) {
            // Web content directories are not listed, except the languages.
            if (isWebContentDir && !shortPath.beginsWith("/languages/")) {
                notFound(request, ostr, persistConnection);
                return;
            }
            DirectoryTable table(hashKeyWXNString, LISTING_BUCKETS);
            for (uint64_t j = i; j < candidates.entries(); ++j)
                _getDirectoryInfo(shortPath, candidateAt(candidates, j), table);
            WXNValSlist<DirectoryItem> sorted;
            _sortDirectoryContent(table, sorted);
            WXNString text =
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WexaFileListing Name=\"" +
                qumo::serial::Serialize::escapeAttribute(shortPath) + "\">";
            _buildDirectoryContentString(text, sorted);
            text += "</WexaFileListing>";
            response.setContentLength(text.length());
            response.writeResponseTo(ostr);
            // A reply to HEAD carries no body.
            if (request.getMethodEnum() != WXNHTTPRequest::HTTP_HEAD)
                ostr.write(text.data(), static_cast<std::streamsize>(text.length()));
            ostr.flush();
            return;
        }

        const WXNString* ifModifiedSince = request.getIfModifiedSince();
        if (ifModifiedSince != nullptr && modified != static_cast<time_t>(-1)) {
            const WXNHTTPDate since(*ifModifiedSince);
            if (since.isValid() && since == WXNHTTPDate(modified)) {
                response.setStatus("304");
                response.setReasonPhrase("Not Modified");
                response.setDate(WXNHTTPDate::getCurrentDate());
                writeHead(response, ostr);
                return;
            }
        }

        Istream file(fullPath);
        if (!file.isValid())
            continue;
        // A HEAD reply ends the connection.
        if (request.getMethodEnum() == WXNHTTPRequest::HTTP_HEAD)
            persistConnection = false;
        _handleFileResponse(file, ostr, request, response, size, modified, fullPath, true);
        return;
    }
    notFound(request, ostr, persistConnection);
}

void RequestHandler::_handleFileResponse(Istream& file, WXNGenericHTTPOStream& ostr,
                                         const WXNHTTPRequest& request, WXNHTTPResponse& response,
                                         int64_t fileSize, time_t lastModified,
                                         const WXNString& fullPath, bool isCacheAble)
{
    const char* type = "text/plain";
    const char* encoding = nullptr;
    for (const ContentType& entry : CONTENT_TYPES) {
        if (fullPath.endsWith(entry.ending, 0)) {
            type = entry.type;
            encoding = entry.encoding;
            break;
        }
    }
    response.setContentType(type);
    if (encoding != nullptr)
        response.setContentEncoding(encoding);
    response.setDate(WXNHTTPDate::getCurrentDate());
    response.setHeaderField("Cache-Control", isCacheAble ? "max-age=0" : "no-cache");
    if (lastModified != static_cast<time_t>(-1))
        response.setLastModified(WXNHTTPDate(lastModified).getString());

    const bool head = request.getMethodEnum() == WXNHTTPRequest::HTTP_HEAD;
    std::vector<char> buffer(static_cast<size_t>(FILE_BLOCK));
    if (fileSize >= 0) {
        response.setContentLength64(fileSize);
    } else if (head) {
        int64_t counted = 0;
        do {
            file.read(buffer.data(), COUNT_BLOCK);
            counted += file.gcount();
        } while (file.gcount() > 0 && !file.eof());
        response.setContentLength64(counted);
    } else {
        ostr.setStreamType(isHTTP11(request) ? WXNGenericHTTPStreamBuf::Chunked
                                             : WXNGenericHTTPStreamBuf::NotEncoded);
    }

    if (head) {
        ostr.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
        if (isHTTP11(request))
            response.setConnection("close");
        response.writeResponseTo(ostr);
        ostr.flush();
        throw WXNHTTPException("RequestHandler::_processGETOrHEAD", dataRemaining(),
                               WXN_HTTP_ERROR_TERMINATE_CONNECTION);
    }
    response.writeResponseTo(ostr);
    ostr.markStartOfContent();
    if (fileSize > 0 && ostr.sendFile(file.descriptor(), 0, fileSize)) {
        ostr.flush();
        return;
    }
    for (;;) {
        file.read(buffer.data(), FILE_BLOCK);
        const std::streamsize n = file.gcount();
        if (n > 0)
            ostr.write(buffer.data(), n);
        if (n < FILE_BLOCK)
            break;
    }
    ostr.flush();
}

void RequestHandler::_getDirectoryInfo(const WXNString&, const WXNString& fullPath,
                                       DirectoryTable& table)
{
    if (fullPath.isNull())
        return;
    dv_glob_t glob;
    if (dv_si_fileio_glob_construct(&glob, "*") != 0)
        return;
    char* name = nullptr;
    if (dv_si_fileio_glob_open(&glob, fullPath.data(), &name) != 0)
        return;  // released by the failed open
    while (name != nullptr) {
        const WXNString entry(name);
        free(name);
        name = nullptr;
        if (entry != "." && entry != ".." && !table.contains(entry)) {
            const WXNString child = fullPath + "/" + entry;
            table.insert(entry, dv_si_isdir(child.data()) == 0);
        }
        if (dv_si_fileio_glob_next(&glob, &name) != 0)
            break;
    }
    dv_si_fileio_glob_destruct(&glob);
}

void RequestHandler::_sortDirectoryContent(const DirectoryTable& table,
                                           WXNValSlist<DirectoryItem>& sorted)
{
    // Insertion by name, letter case ignored; equal names keep table order.
    WXNValMapIterator<WXNString, bool> it(table);
    while (++it) {
        const WXNString& name = it.key();
        uint64_t at = 0;
        while (at < sorted.entries() && sorted.at(at)._name.compareTo(name, 0) <= 0)
            ++at;
        sorted.insertAt(at, DirectoryItem(name, it.value()));
    }
}

void RequestHandler::_buildDirectoryContentString(WXNString& text,
                                                  const WXNValSlist<DirectoryItem>& sorted)
{
    WXNValSlistIterator<DirectoryItem> it(sorted);
    while (it()) {
        const DirectoryItem& item = it.key();
        text += "<WexaFile Name=\"";
        text += qumo::serial::Serialize::escapeAttribute(item._name);
        text += item._isDirectory ? "\" isDir=\"true\"/>" : "\" isDir=\"false\"/>";
    }
}

void RequestHandler::_handleJARFileRequest(const WXNHTTPRequest& request,
                                           const WXNString& shortPath,
                                           WXNValSlist<WXNString>& candidates)
{
    const WXNString* accept = request.getAcceptEncoding();
    if (!shortPath.endsWith(".jar", 0) || accept == nullptr || !accept->contains("gzip"))
        return;
    const bool pack = accept->contains("pack200-gzip");
    WXNValSlist<WXNString> variants;
    if (pack) {
        WXNValSlistIterator<WXNString> it(candidates);
        while (it())
            variants.append(it.key() + ".pack.gz");
    }
    WXNValSlistIterator<WXNString> it(candidates);
    while (it())
        variants.append(it.key() + ".gz");
    variants.append(candidates);
    candidates = variants;
}
