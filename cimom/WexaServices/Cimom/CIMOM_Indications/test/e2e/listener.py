# A CIM-XML indication listener for the legacy end-to-end test: every POST
# body goes to <dir>/<n>.xml (written whole, then renamed) and is answered
# with a return value of 0; the port is written to <dir>/ready once
# listening.
import http.server
import os
import socketserver
import sys
import threading

port, out = int(sys.argv[1]), sys.argv[2]
lock = threading.Lock()
count = [0]
ANSWER = (b'<?xml version="1.0" encoding="utf-8"?><CIM CIMVERSION="2.0" DTDVERSION="2.0">'
          b'<MESSAGE ID="0" PROTOCOLVERSION="1.0"><SIMPLEEXPRSP>'
          b'<EXPMETHODRESPONSE NAME="ExportIndication"><IRETURNVALUE><VALUE>0</VALUE>'
          b'</IRETURNVALUE></EXPMETHODRESPONSE></SIMPLEEXPRSP></MESSAGE></CIM>')


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        # A body cut short by a sender that ended part way was never sent.
        if len(body) < length:
            self.close_connection = True
            return
        with lock:
            count[0] += 1
            n = count[0]
        path = os.path.join(out, "%06d.xml" % n)
        with open(path + ".tmp", "wb") as f:
            f.write(body)
        os.rename(path + ".tmp", path)
        self.send_response(200)
        self.send_header("Content-Type", 'application/xml; charset="utf-8"')
        self.send_header("CIMExport", "MethodResponse")
        self.send_header("Content-Length", str(len(ANSWER)))
        self.end_headers()
        self.wfile.write(ANSWER)

    def log_message(self, *args):
        pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


server = Server(("127.0.0.1", port), Handler)
with open(os.path.join(out, "ready"), "w") as f:
    f.write(str(port))
server.serve_forever()
