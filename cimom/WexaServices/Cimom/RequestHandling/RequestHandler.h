// RequestHandler: the request processor of the server's HTTP listeners, made
// by the request handler factory for one request and freed after it; the
// server counts the request in progress for as long as the handler lives
// (the worker frees it once the answer's message has ended), so that a
// stop waits for the answer.
// process() refuses a request in the wrong server state or against the
// port's traffic rules, hands it to the protocol adapter that claims it,
// and otherwise serves it itself: a provider web URL, a static file, a
// directory listing or an upload, after authenticating the caller and
// applying the web access rules.
//
// Every refusal writes a complete reply and then throws WXNHTTPException
// (code 4 for a failed request, 5 for a normal end such as a redirect);
// the listener's worker ends the connection. The handler keeps only a
// reference to the server object, which outlives it; it takes no lock and
// runs on the request's worker thread.
#ifndef REQUEST_HANDLER_H
#define REQUEST_HANDLER_H

#include <cstdio>
#include <fstream>
#include <vector>

#include "IQumoServer.h"
#include "PortData.h"
#include "WXNHTTPRequestProcessor.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValMap.h"
#include "WXNValSlist.h"

class WXNGenericHTTPIStream;
class WXNGenericHTTPOStream;
class WXNHTTPRequest;
class WXNHTTPResponse;

class RequestHandler : public WXNHTTPRequestProcessor {
public:
    static const uint32_t HTTPS_DEFAULT_PORT = 443;
    static const uint32_t HTTP_DEFAULT_PORT = 80;
    // Largest upload accepted when "QUMO:MaxUploadSize" is not set.
    static const uint32_t DEFAULT_MAX_UPLOAD_SIZE = 52428800;

    typedef qumo::IQumoServer::SecurityToken SecurityToken;

    // One entry of a directory listing.
    class DirectoryItem {
    public:
        DirectoryItem(const WXNString& name, bool isDirectory)
            : _isDirectory(isDirectory), _name(name)
        {
        }
        bool _isDirectory;
        WXNString _name;
    };
    typedef WXNValMap<WXNString, bool> DirectoryTable;

    // The input file of a reply, opened for reading; its descriptor lets
    // the body go to the socket without passing through a buffer here.
    class Istream {
    public:
        explicit Istream(const WXNString& path);
        ~Istream();
        // Reads up to count bytes; fewer only at the end of the file (or
        // on a failed read), which sets eof.
        void read(char* buffer, std::streamsize count);
        std::streamsize gcount() const;
        bool eof() const;
        bool isValid() const;
        int descriptor() const { return _fd; }
        void close();

    private:
        Istream(const Istream&) = delete;
        Istream& operator=(const Istream&) = delete;
        int _fd = -1;
        std::streamsize _gcount = 0;
        bool _eof = false;
    };

    explicit RequestHandler(qumo::IQumoServer& server);
    ~RequestHandler() override;

    using WXNHTTPRequestProcessor::process;
    // Serves one request; socket is not used (the input stream's is).
    void process(WXNSocket* socket, WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                 WXNHTTPRequest& request, WXNHTTPResponse& response, bool& persistConnection,
                 bool& clientStreamsImported, const qumo::PortData& portData,
                 const std::vector<qumo::PortData>& portDataList) override;

    // GET, PUT, POST and M-POST have traffic types of their own; every
    // other method, HEAD and DELETE included, is UNKNOWN.
    static qumo::PortData::TrafficType translateRequestTrafficType(const WXNHTTPRequest& request);
    // The entry the type is forwarded to, or null (not forwarded, or no
    // entry with the target's identifier).
    static const qumo::PortData* getRedirectionPort(const qumo::PortData& portData,
                                                    const std::vector<qumo::PortData>& portDataList,
                                                    qumo::PortData::TrafficType trafficType);
    static bool isDefaultPort(const qumo::PortData& portData);
    // The first secure entry that allows GET, or -1.
    static int getAvailableSecurePortIndex(const std::vector<qumo::PortData>& portDataList);
    // Non-overlapping occurrences, left to right; 0 for a null text.
    static int countOccurences(const WXNString& text, const WXNString& pattern);

    // Complete replies without a body; each is logged to the server log.
    static void sendServiceUnavailable(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                                       WXNGenericHTTPOStream& ostr);
    static void sendForbidden(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                              WXNGenericHTTPOStream& ostr);
    // 405 over HTTP/1.1; an HTTP/1.0 request gets sendForbidden.
    static void sendBadRequest(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                               WXNGenericHTTPOStream& ostr);
    static void sendInternalServerError(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                                        WXNGenericHTTPOStream& ostr);
    static void sendRedirect(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                             const qumo::PortData& target, WXNGenericHTTPOStream& ostr);
    // The request's address on the target port: its scheme, the Host
    // header's host, the port unless the scheme's default, the raw URI.
    static WXNString locationOn(const WXNHTTPRequest& request, const qumo::PortData& target);
    // 403 for a management call that came over plain HTTP, saying where to
    // send it.
    static void sendTlsOnlyRefusal(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                                   const qumo::PortData& target, WXNGenericHTTPOStream& ostr);
    // A reply with a small HTML body naming the code and the message.
    static void sendHTTPError(const WXNHTTPRequest& request, WXNGenericHTTPOStream& ostr,
                              const WXNString& code, const WXNString& message);

protected:
    // Whether the connection counts as local: only a loop-back peer does.
    virtual bool _isLocalConnection(WXNGenericHTTPIStream& istr);

    // Static files, listings and archives.
    void _processGETOrHEAD(WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                           WXNHTTPRequest& request, WXNHTTPResponse& response,
                           const SecurityToken& securityToken, bool& persistConnection,
                           const std::vector<qumo::PortData>& portDataList, bool isSecurePort);
    void _handleFileResponse(Istream& file, WXNGenericHTTPOStream& ostr,
                             const WXNHTTPRequest& request, WXNHTTPResponse& response,
                             int64_t fileSize, time_t lastModified, const WXNString& fullPath,
                             bool isCacheAble);
    static void _getDirectoryInfo(const WXNString& shortPath, const WXNString& fullPath,
                                  DirectoryTable& table);
    static void _sortDirectoryContent(const DirectoryTable& table,
                                      WXNValSlist<DirectoryItem>& sorted);
    static void _buildDirectoryContentString(WXNString& text,
                                             const WXNValSlist<DirectoryItem>& sorted);
    static void _handleJARFileRequest(const WXNHTTPRequest& request, const WXNString& shortPath,
                                      WXNValSlist<WXNString>& candidates);

    // Uploads.
    void _processPUT(WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                     WXNHTTPRequest& request, WXNHTTPResponse& response,
                     const SecurityToken& securityToken, bool& persistConnection);
    static WXNString _readLine(std::istream& stream);
    // Copies the open temporary file from its position into a new file
    // beside destination and renames it over destination; closes file.
    static bool _moveFile(FILE* file, const WXNString& destination);

    // Web access rules; the GET, UI and POST rules throw to refuse.
    void _checkUIAccess(WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                        WXNHTTPRequest& request, WXNHTTPResponse& response,
                        const WXNString& shortPath, const SecurityToken& securityToken);
    void _checkGETAccess(WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                         WXNHTTPRequest& request, WXNHTTPResponse& response,
                         const WXNString& shortPath, const SecurityToken& securityToken);
    bool _checkPUTAccess(WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                         WXNHTTPRequest& request, WXNHTTPResponse& response,
                         const WXNString& shortPath, const SecurityToken& securityToken);
    bool _checkPOSTAccess(WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                          WXNHTTPRequest& request, WXNHTTPResponse& response,
                          const WXNString& shortPath, const SecurityToken& securityToken);

    qumo::IQumoServer& _server;

private:
    RequestHandler(const RequestHandler&) = delete;
    RequestHandler& operator=(const RequestHandler&) = delete;
};

#endif
