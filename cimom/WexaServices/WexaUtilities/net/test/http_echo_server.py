#!/usr/bin/env python3
"""HTTP server for the HTTP client's tests.

Listens on 127.0.0.1, on the port given as the first argument (0: a free
one), prints the port on the first line of standard output and serves until
it is terminated or standard input closes. Every answer echoes the request:

    METHOD <method>
    PATH <path>
    VERSION <request version>
    CLIENTPORT <peer port>
    HEADER <name>: <value>        (one line per header, in order)
    BODYLEN <number of body bytes>
    BODY
    <the body bytes>

The path chooses the answer's form: /status/<code> answers with that status,
/chunked/... in the chunked transfer coding, /cut announces more bytes than
it sends and closes, /silent closes without answering. Anything else is a
200 with a Content-Length.
"""

import http.server
import socketserver
import sys
import threading


def read_chunked(rfile):
    body = b""
    while True:
        size_line = rfile.readline(130)
        size = int(size_line.split(b";")[0].strip() or b"0", 16)
        if size == 0:
            # trailer up to the empty line
            while rfile.readline(8192) not in (b"\r\n", b"\n", b""):
                pass
            return body
        body += rfile.read(size)
        rfile.readline(8)


class EchoHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):  # keep the test output quiet
        pass

    def _body(self):
        encoding = self.headers.get("Transfer-Encoding", "")
        if encoding.lower() == "chunked":
            return read_chunked(self.rfile)
        length = self.headers.get("Content-Length")
        if length is not None:
            return self.rfile.read(int(length))
        return b""

    def _echo(self, body):
        lines = [
            "METHOD " + self.command,
            "PATH " + self.path,
            "VERSION " + self.request_version,
            "CLIENTPORT %d" % self.client_address[1],
        ]
        for name, value in self.headers.items():
            lines.append("HEADER %s: %s" % (name, value))
        lines.append("BODYLEN %d" % len(body))
        lines.append("BODY")
        return ("\n".join(lines) + "\n").encode("latin-1") + body

    def _handle(self):
        echo = self._echo(self._body())
        self.close_connection = True
        if self.path == "/silent":
            return
        if self.path == "/cut":
            self.send_response(200)
            self.send_header("Content-Length", str(len(echo) + 1000))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(echo[:10])
            return
        status = 200
        if self.path.startswith("/status/"):
            status = int(self.path[len("/status/"):])
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Connection", "close")
        if self.path.startswith("/chunked"):
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for start in range(0, len(echo), 100):
                block = echo[start:start + 100]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(block), block))
            self.wfile.write(b"0\r\n\r\n")
        else:
            self.send_header("Content-Length", str(len(echo)))
            self.end_headers()
            self.wfile.write(echo)

    do_GET = _handle
    do_PUT = _handle
    do_POST = _handle
    do_DELETE = _handle


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 0
    server = Server(("127.0.0.1", port), EchoHandler)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    # The test ends the server by closing its end of standard input (or by
    # a signal), so a test that dies leaves nothing running.
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
