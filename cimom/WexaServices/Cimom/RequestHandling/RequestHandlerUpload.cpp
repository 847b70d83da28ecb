// PUT uploads: the body goes to an anonymous temporary file first (bounded
// by "QUMO:MaxUploadSize"), then into a new file beside the target that is
// renamed over it, so that a reader never sees a half-written file.
#include "RequestHandler.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "QumoConfigManager.h"
#include "RequestHandlerSupport.h"
#include "WXNGenericHTTPIStream.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPDate.h"
#include "WXNHTTPException.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WXNHTTPUrlProcessor.h"
#include "WXNPort.h"
#include "dv_si_fsquery.h"

using namespace requesthandling;

namespace {

const std::streamsize UPLOAD_BLOCK = 4096;

// Ends an upload that failed before the target was touched.
class UploadFailure {
public:
    UploadFailure(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                  WXNGenericHTTPOStream& ostr, bool& persistConnection)
        : _request(request), _response(response), _ostr(ostr), _persist(persistConnection)
    {
    }
    [[noreturn]] void fail(const char* status, const char* reason, const WXNString& text,
                           WexaTraceLog::Severity severity = WexaTraceLog::WEXA_ERROR)
    {
        logServer("WebServer", text, severity);
        prepareReply(_request, _response, status, reason);
        writeHead(_response, _ostr);
        _persist = false;
        throw WXNHTTPException("RequestHandler:::_processPUT", dataRemaining(),
                               WXN_HTTP_ERROR_TERMINATE_CONNECTION);
    }

private:
    const WXNHTTPRequest& _request;
    WXNHTTPResponse& _response;
    WXNGenericHTTPOStream& _ostr;
    bool& _persist;
};

// Closes the temporary file on every path.
class TemporaryFile {
public:
    TemporaryFile() : _file(std::tmpfile()) {}
    ~TemporaryFile()
    {
        if (_file != nullptr)
            std::fclose(_file);
    }
    FILE* get() const { return _file; }
    FILE* release()
    {
        FILE* file = _file;
        _file = nullptr;
        return file;
    }

private:
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    FILE* _file;
};

uint32_t maxUploadSize()
{
    uint32_t limit = RequestHandler::DEFAULT_MAX_UPLOAD_SIZE;
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    if (settings == nullptr || !settings->getUint32("QUMO", "MaxUploadSize", limit))
        limit = RequestHandler::DEFAULT_MAX_UPLOAD_SIZE;
    return limit;
}

// Copies up to count bytes of the body into the file; the number copied.
int64_t copyBody(std::istream& in, FILE* out, int64_t count, std::vector<char>& buffer)
{
    int64_t copied = 0;
    while (copied < count) {
        const std::streamsize want =
            static_cast<std::streamsize>(std::min<int64_t>(UPLOAD_BLOCK, count - copied));
        in.read(buffer.data(), want);
        const std::streamsize got = in.gcount();
        if (got <= 0)
            break;
        if (std::fwrite(buffer.data(), 1, static_cast<size_t>(got), out) !=
            static_cast<size_t>(got))
            break;
        copied += got;
    }
    return copied;
}

// The leading hexadecimal digits of a chunk-size line; -1 past the signed
// 32-bit range.
int64_t chunkSize(const WXNString& line)
{
    int64_t size = 0;
    for (size_t i = 0; i < line.length(); ++i) {
        const int digit = isxdigit(static_cast<unsigned char>(line[i]))
                              ? (isdigit(static_cast<unsigned char>(line[i]))
                                     ? line[i] - '0'
                                     : (tolower(static_cast<unsigned char>(line[i])) - 'a' + 10))
                              : -1;
        if (digit < 0)
            break;
        size = size * 16 + digit;
        if (size > 0x7fffffffLL)
            return -1;
    }
    return size;
}

bool isDirectory(const WXNString& path)
{
    return dv_si_isdir(path.data()) == 0;
}

bool exists(const WXNString& path)
{
    struct stat info;
    return ::stat(path.data(), &info) == 0;
}

// Creates the missing directories above target, below its first component.
bool createParents(const WXNString& target, int& error)
{
    const int slash = target.reverseFind('/');
    if (slash <= 0)
        return true;
    const WXNString directory = target.left(static_cast<size_t>(slash));
    size_t at = directory.find('/') == 0 ? 1 : 0;
    // The first component is taken as existing.
    while (at < directory.length() && directory[at] != '/')
        ++at;
    while (at < directory.length()) {
        ++at;
        while (at < directory.length() && directory[at] != '/')
            ++at;
        const WXNString prefix = directory.left(at);
        if (!exists(prefix) && WXNPort::mkdir(prefix.data()) != 0 && !isDirectory(prefix)) {
            error = errno;
            return false;
        }
    }
    return true;
}

void replyWithDate(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                   WXNGenericHTTPOStream& ostr, const char* status, const char* reason)
{
    prepareReply(request, response, status, reason, false);
    response.setDate(WXNHTTPDate::getCurrentDate());
    writeHead(response, ostr);
}

}  // namespace

void RequestHandler::_processPUT(WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                                 WXNHTTPRequest& request, WXNHTTPResponse& response,
                                 const SecurityToken& securityToken, bool& persistConnection)
{
    const WXNString* transferEncoding = request.getTransferEncoding();
    const bool chunked =
        transferEncoding != nullptr && transferEncoding->equalsIgnoreCase("chunked");
    if (chunked)
        istr.setStreamType(WXNGenericHTTPStreamBuf::Chunked, -1);
    ostr.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
    UploadFailure failure(request, response, ostr, persistConnection);

    const WXNString& uri = request.getUri();
    bool isWebContentDir = false;
    WXNValSlist<WXNString> candidates;
    try {
        WXNHTTPUrlProcessor::processUrl(uri, isWebContentDir, candidates);
    } catch (const WexaBaseException&) {
        candidates.clear();
    }
    if (isWebContentDir || candidates.entries() == 0)
        failure.fail("400", "Bad Request", "Invalid url specified: " + WXNHTTPUtil::forLog(uri));
    const WXNString target = candidates.first();
    if (isCredentialStore(target)) {
        sendForbidden(request, response, ostr);
        persistConnection = false;
        return;
    }

    if (!_checkPUTAccess(istr, ostr, request, response, uri, securityToken)) {
        persistConnection = false;
        return;
    }

    const int64_t limit = maxUploadSize();
    const int contentLength = request.getContentLength();
    if (!chunked && contentLength > limit)
        failure.fail("413", "Request Entity Too Large",
                     "Upload of " + WXNHTTPUtil::forLog(uri) +
                         " refused: larger than the upload size limit");

    TemporaryFile temporary;
    if (temporary.get() == nullptr)
        failure.fail("500", "Internal Server Error", "Unable to obtain temporary filename");

    std::vector<char> buffer(static_cast<size_t>(UPLOAD_BLOCK));
    if (chunked) {
        int64_t total = 0;
        int64_t size = chunkSize(_readLine(istr));
        for (;;) {
            if (size < 0)
                failure.fail("400", "Bad Request",
                             "Received a negative chunk Length from the PUT request");
            if (size == 0) {
                _readLine(istr);
                break;
            }
            total += size;
            if (total > limit)
                failure.fail("413", "Request Entity Too Large",
                             "Upload of " + WXNHTTPUtil::forLog(uri) +
                                 " refused: larger than the upload size limit");
            if (copyBody(istr, temporary.get(), size, buffer) < size || !istr.good())
                failure.fail("400", "Bad Request",
                             "Unable to read entire content from the PUT request");
            _readLine(istr);
            const WXNString line = _readLine(istr);
            // A size line without digits ends the body, as does its end.
            if (line.isNull() && !istr.good())
                failure.fail("400", "Bad Request",
                             "Unable to read entire content from the PUT request");
            size = chunkSize(line);
        }
    } else {
        if (contentLength < 0)
            failure.fail("400", "Bad Request",
                         "Received a negative content Length from the PUT request");
        const int64_t copied = copyBody(istr, temporary.get(), contentLength, buffer);
        if (copied < contentLength)
            failure.fail("400", "Bad Request",
                         "Unable to read entire content from the PUT request");
    }
    if (std::fflush(temporary.get()) != 0)
        failure.fail("500", "Internal Server Error", "Unable to obtain temporary filename");
    std::rewind(temporary.get());

    const bool replacing = exists(target);
    if (replacing && isDirectory(target)) {
        logServer("WebServer", "Specified URL is an existing directory", WexaTraceLog::WEXA_ERROR);
        sendForbidden(request, response, ostr);
        persistConnection = false;
        return;
    }
    if (replacing) {
        const WXNString* unmodifiedSince = request.getIfUnmodifiedSince();
        si_fstat_t info;
        if (unmodifiedSince != nullptr && si_fstat(target.data(), &info) == 0) {
            const WXNHTTPDate since(*unmodifiedSince);
            if (since.isValid() && WXNHTTPDate(info.st_mtim) > since) {
                replyWithDate(request, response, ostr, "412", "Precondition Failed");
                return;
            }
        }
    } else {
        int error = 0;
        if (!createParents(target, error)) {
            logServer("WebServer", WXNString("Unable to create directory: ") + std::strerror(error),
                      WexaTraceLog::WEXA_ERROR);
            replyWithDate(request, response, ostr, "500", "Internal Server Error");
            return;
        }
    }
    errno = 0;
    if (!_moveFile(temporary.release(), target)) {
        const int error = errno;
        logServer("WebServer", WXNString("Unable to move temporary file: ") + std::strerror(error),
                  WexaTraceLog::WEXA_ERROR);
        replyWithDate(request, response, ostr, "500", "Internal Server Error");
        return;
    }
    if (replacing)
        replyWithDate(request, response, ostr, "200", "OK");
    else
        replyWithDate(request, response, ostr, "201", "Created");
    logServer("WebServer", "Updated file on webserver: " + WXNHTTPUtil::forLog(uri),
              WexaTraceLog::WEXA_INFORMATION);
}

WXNString RequestHandler::_readLine(std::istream& stream)
{
    std::string line;
    for (;;) {
        const int c = stream.get();
        if (c == std::char_traits<char>::eof() || c == '\n')
            break;
        if (c == '\r') {
            if (stream.peek() == '\n')
                stream.get();
            break;
        }
        line += static_cast<char>(c);
    }
    return WXNString(line.data(), line.size());
}

bool RequestHandler::_moveFile(FILE* file, const WXNString& destination)
{
    if (file == nullptr)
        return false;
    const WXNString pattern = destination + ".uploadXXXXXX";
    std::vector<char> name(pattern.data(), pattern.data() + pattern.length() + 1);
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        const int error = errno;
        std::fclose(file);
        errno = error;
        return false;
    }
    bool ok = true;
    std::vector<char> buffer(static_cast<size_t>(UPLOAD_BLOCK));
    size_t n = 0;
    while (ok && (n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
        size_t written = 0;
        while (written < n) {
            const ssize_t w = ::write(fd, buffer.data() + written, n - written);
            if (w <= 0) {
                ok = false;
                break;
            }
            written += static_cast<size_t>(w);
        }
    }
    ok = ok && !std::ferror(file);
    // Uploaded files are readable by the web server's readers, as before.
    ok = ok && ::fchmod(fd, 0644) == 0 && WXNPort::fsync(fd) == 0;
    int error = errno;
    std::fclose(file);
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && WXNPort::renameFile(name.data(), destination.data()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(name.data());
        errno = error;
    }
    return ok;
}
