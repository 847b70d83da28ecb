#include "WXNHTTPCodes.h"

const char* const WXNHTTPCodes::HTTP10 = "HTTP/1.0";
const char* const WXNHTTPCodes::HTTP11 = "HTTP/1.1";

const char* const WXNHTTPCodes::Get = "GET";
const char* const WXNHTTPCodes::Head = "HEAD";
const char* const WXNHTTPCodes::Put = "PUT";
const char* const WXNHTTPCodes::Post = "POST";
const char* const WXNHTTPCodes::MPost = "M-POST";
const char* const WXNHTTPCodes::Delete = "DELETE";

const char* const WXNHTTPCodes::Connection = "Connection";
const char* const WXNHTTPCodes::Pragma = "Pragma";
const char* const WXNHTTPCodes::TransferEncoding = "Transfer-Encoding";
const char* const WXNHTTPCodes::Date = "Date";
const char* const WXNHTTPCodes::Accept = "Accept";
const char* const WXNHTTPCodes::AcceptCharset = "Accept-Charset";
const char* const WXNHTTPCodes::AcceptEncoding = "Accept-Encoding";
const char* const WXNHTTPCodes::AcceptLanguage = "Accept-Language";
const char* const WXNHTTPCodes::Authorization = "Authorization";
const char* const WXNHTTPCodes::Host = "Host";
const char* const WXNHTTPCodes::IfModifiedSince = "If-Modified-Since";
const char* const WXNHTTPCodes::IfUnmodifiedSince = "If-Unmodified-Since";
const char* const WXNHTTPCodes::IfNoneMatch = "If-None-Match";
const char* const WXNHTTPCodes::IfMatch = "If-Match";
const char* const WXNHTTPCodes::Age = "Age";
const char* const WXNHTTPCodes::WWWAuthenticate = "WWW-Authenticate";
const char* const WXNHTTPCodes::Pubic = "Public";
const char* const WXNHTTPCodes::Server = "Server";
const char* const WXNHTTPCodes::Allow = "Allow";
const char* const WXNHTTPCodes::ContentEncoding = "Content-Encoding";
const char* const WXNHTTPCodes::ContentLanguage = "Content-Language";
const char* const WXNHTTPCodes::ContentLength = "Content-Length";
const char* const WXNHTTPCodes::ContentType = "Content-Type";
const char* const WXNHTTPCodes::Expires = "Expires";
const char* const WXNHTTPCodes::LastModified = "Last-Modified";

const char* const WXNHTTPCodes::Mandatory = "Man";
const char* const WXNHTTPCodes::Optional = "Opt";
const char* const WXNHTTPCodes::Hop_By_Hop_Prefix = "C-";

const char* const WXNHTTPCodes::CRLF = "\r\n";
const char* const WXNHTTPCodes::CIMExtHeadersId = "http://www.dmtf.org/cim/mapping/http/v1.0";
const char* const WXNHTTPCodes::EndTransferEncodingString = "\r\n0\r\n\r\n";
