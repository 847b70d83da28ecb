# A CIM-XML indication listener for the end-to-end tests: every POST body
# goes to <dir>/<n>.xml (written whole, then renamed) and its Host header to
# <dir>/<n>.host, after an optional delay per request (a body cut short by
# a sender that ended part way is not kept); the port is written
# to <dir>/ready once listening. With the mode "error" every export is
# answered 200 with a CIM error; with "hold" each export is kept (its body
# written) but not answered until the file <dir>/release exists.
import http.server
import os
import socketserver
import sys
import threading
import time

port, out, delay = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
mode = sys.argv[4] if len(sys.argv) > 4 else "ok"
lock = threading.Lock()
count = [0]
ANSWER = (b'<?xml version="1.0" encoding="utf-8"?><CIM CIMVERSION="2.0" DTDVERSION="2.0">'
          b'<MESSAGE ID="1" PROTOCOLVERSION="1.0"><SIMPLEEXPRSP>'
          b'<EXPMETHODRESPONSE NAME="ExportIndication"/></SIMPLEEXPRSP></MESSAGE></CIM>')
ERROR = (b'<?xml version="1.0" encoding="utf-8"?><CIM CIMVERSION="2.0" DTDVERSION="2.0">'
         b'<MESSAGE ID="1" PROTOCOLVERSION="1.0"><SIMPLEEXPRSP>'
         b'<EXPMETHODRESPONSE NAME="ExportIndication"><ERROR CODE="1" DESCRIPTION="full"/>'
         b'</EXPMETHODRESPONSE></SIMPLEEXPRSP></MESSAGE></CIM>')


def write(path, data):
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.rename(path + ".tmp", path)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        # A sender killed part way through its request never sent this
        # export: a body cut short is no indication heard.
        if len(body) < length:
            self.close_connection = True
            return
        time.sleep(delay)
        with lock:
            count[0] += 1
            n = count[0]
        write(os.path.join(out, "%06d.host" % n), self.headers.get("Host", "").encode())
        write(os.path.join(out, "%06d.xml" % n), body)
        while mode == "hold" and not os.path.exists(os.path.join(out, "release")):
            time.sleep(0.05)
        answer = ERROR if mode == "error" else ANSWER
        self.send_response(200)
        self.send_header("Content-Type", 'application/xml; charset="utf-8"')
        self.send_header("CIMExport", "MethodResponse")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)

    def log_message(self, *args):
        pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


server = Server(("127.0.0.1", port), Handler)
with open(os.path.join(out, "ready"), "w") as f:
    f.write(str(port))
server.serve_forever()
