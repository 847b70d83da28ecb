// WXNHTTPCodes: the protocol versions, methods and header names that every
// HTTP message of the server and the client shares. Only constant C texts;
// no instances. Immutable, so readable from any thread.
#ifndef WXN_HTTP_CODES_H
#define WXN_HTTP_CODES_H

class WXNHTTPCodes {
public:
    static const char* const HTTP10;
    static const char* const HTTP11;

    static const char* const Get;
    static const char* const Head;
    static const char* const Put;
    static const char* const Post;
    static const char* const MPost;
    static const char* const Delete;

    static const char* const Connection;
    static const char* const Pragma;
    static const char* const TransferEncoding;
    static const char* const Date;
    static const char* const Accept;
    static const char* const AcceptCharset;
    static const char* const AcceptEncoding;
    static const char* const AcceptLanguage;
    static const char* const Authorization;
    static const char* const Host;
    static const char* const IfModifiedSince;
    static const char* const IfUnmodifiedSince;
    static const char* const IfNoneMatch;
    static const char* const IfMatch;
    static const char* const Age;
    static const char* const WWWAuthenticate;
    // "Public"; the member keeps its historical spelling.
    static const char* const Pubic;
    static const char* const Server;
    static const char* const Allow;
    static const char* const ContentEncoding;
    static const char* const ContentLanguage;
    static const char* const ContentLength;
    static const char* const ContentType;
    static const char* const Expires;
    static const char* const LastModified;

    // RFC 2774 extension declarations.
    static const char* const Mandatory;
    static const char* const Optional;
    static const char* const Hop_By_Hop_Prefix;

    static const char* const CRLF;
    // The extension namespace of the CIM operations over HTTP mapping.
    static const char* const CIMExtHeadersId;
    // What ends a chunked body after its last data chunk.
    static const char* const EndTransferEncodingString;

private:
    WXNHTTPCodes() = delete;
};

#endif
