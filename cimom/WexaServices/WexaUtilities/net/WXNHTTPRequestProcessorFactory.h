// WXNHTTPRequestProcessorFactory: the seam through which a user of the
// HTTP server plugs in its request handling: it makes one processor per
// request. The factory is held by reference by the server and its workers
// and must outlive them; createRequestProcessor is called on many worker
// threads at once.
#ifndef WXN_HTTP_REQUEST_PROCESSOR_FACTORY_H
#define WXN_HTTP_REQUEST_PROCESSOR_FACTORY_H

class WXNHTTPRequestProcessor;

class WXNHTTPRequestProcessorFactory {
public:
    WXNHTTPRequestProcessorFactory() {}
    virtual ~WXNHTTPRequestProcessorFactory();

    // A new processor that the caller owns; a plain WXNHTTPRequestProcessor
    // here.
    virtual WXNHTTPRequestProcessor* createRequestProcessor() const;

private:
    WXNHTTPRequestProcessorFactory(const WXNHTTPRequestProcessorFactory&) = delete;
    WXNHTTPRequestProcessorFactory& operator=(const WXNHTTPRequestProcessorFactory&) = delete;
};

#endif
