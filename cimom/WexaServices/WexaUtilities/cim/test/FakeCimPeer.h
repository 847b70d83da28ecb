// A small CIM-XML peer for the client tests: a Python http.server on a free
// loop-back port that stores every request it receives (headers and body)
// and answers the few calls the tests make with fixed CIM-XML: GetInstance
// echoes the requested keys back as an instance, EnumerateInstances gives
// two instances of the class, Associators gives none, an extrinsic call
// returns 7 with one out parameter (a getInstance or getInstances that names
// the class CIM_MarkedAnswer or CIM_TextAnswer gets its embedded instances
// as "result" or "results", marked EmbeddedObject or as bare text), and an
// ExportIndication gets the export response. The process is started by the constructor and stopped by the
// destructor; every wait is bounded.
#ifndef FAKE_CIM_PEER_H
#define FAKE_CIM_PEER_H

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "../../test/wxn_child_process.h"
#include "PortInfo.h"

namespace cimtest {

const char FAKE_CIM_PEER_SCRIPT[] = R"PY(
import http.server, os, re, sys
from xml.sax.saxutils import escape

port_file, store = sys.argv[1], sys.argv[2]
count = [0]

def frame(body):
    return ('<?xml version="1.0" encoding="utf-8" ?>\n'
            '<CIM CIMVERSION="2.0" DTDVERSION="2.0"><MESSAGE ID="1" PROTOCOLVERSION="1.0">'
            + body + '</MESSAGE></CIM>\n')

def prop(name, value):
    return '<PROPERTY NAME="%s" TYPE="string"><VALUE>%s</VALUE></PROPERTY>' % (name, value)

def get_instance(body):
    cls = re.search(r'<INSTANCENAME CLASSNAME="([^"]*)"', body).group(1)
    keys = re.findall(r'<KEYBINDING NAME="([^"]*)" ?><KEYVALUE[^>]*>([^<]*)</KEYVALUE>', body)
    props = ''.join(prop(k, v) for k, v in keys) + prop('Fetched', 'yes')
    return ('<SIMPLERSP><IMETHODRESPONSE NAME="GetInstance"><IRETURNVALUE>'
            '<INSTANCE CLASSNAME="%s">%s</INSTANCE></IRETURNVALUE></IMETHODRESPONSE></SIMPLERSP>'
            % (cls, props))

def enumerate_instances(body):
    cls = re.search(r'<CLASSNAME NAME="([^"]*)"', body).group(1)
    named = ''
    for key in ('fake-sp-a-1234', 'fake-sp-b-5678'):
        named += ('<VALUE.NAMEDINSTANCE><INSTANCENAME CLASSNAME="%s"><KEYBINDING NAME="Id">'
                  '<KEYVALUE VALUETYPE="string">%s</KEYVALUE></KEYBINDING></INSTANCENAME>'
                  '<INSTANCE CLASSNAME="%s">%s%s</INSTANCE></VALUE.NAMEDINSTANCE>'
                  % (cls, key, cls, prop('Id', key), prop('UniqueKeyFromObject', key)))
    return ('<SIMPLERSP><IMETHODRESPONSE NAME="EnumerateInstances"><IRETURNVALUE>%s'
            '</IRETURNVALUE></IMETHODRESPONSE></SIMPLERSP>' % named)

def embedded(cls, key):
    text = ('<INSTANCE CLASSNAME="%s"><PROPERTY NAME="Id" TYPE="string"><VALUE>%s</VALUE></PROPERTY>'
            '</INSTANCE>' % (cls, escape(key)))
    return '<VALUE>%s</VALUE>' % escape(text, {'"': '&quot;'})

def answer_parameter(name, body):
    cls = next((c for c in ('CIM_MarkedAnswer', 'CIM_TextAnswer') if c in body), None)
    if cls is None or name not in ('getInstance', 'getInstances'):
        return '<PARAMVALUE NAME="Echo" PARAMTYPE="string"><VALUE>out</VALUE></PARAMVALUE>'
    mark = ' EmbeddedObject="instance"' if cls == 'CIM_MarkedAnswer' else ''
    if name == 'getInstance':
        return ('<PARAMVALUE NAME="result" PARAMTYPE="string"%s>%s</PARAMVALUE>'
                % (mark, embedded(cls, 'a&1')))
    return ('<PARAMVALUE NAME="results" PARAMTYPE="string"%s><VALUE.ARRAY>%s%s</VALUE.ARRAY>'
            '</PARAMVALUE>' % (mark, embedded(cls, 'a&1'), embedded(cls, 'b<2')))

def method_call(body):
    name = re.search(r'<METHODCALL NAME="([^"]*)"', body).group(1)
    return ('<SIMPLERSP><METHODRESPONSE NAME="%s"><RETURNVALUE PARAMTYPE="uint32"><VALUE>7</VALUE>'
            '</RETURNVALUE>%s</METHODRESPONSE></SIMPLERSP>' % (name, answer_parameter(name, body)))

class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_POST(self):
        length = int(self.headers.get('Content-Length', '0'))
        body = self.rfile.read(length).decode('utf-8', 'replace')
        count[0] += 1
        with open(os.path.join(store, 'req-%04d.txt' % count[0]), 'w') as f:
            f.write(self.path + '\n' +
                    ''.join('%s: %s\n' % kv for kv in self.headers.items()) + '\n' + body)
        headers = {'Content-Type': 'application/xml; charset="utf-8"'}
        if 'ExportIndication' in body:
            answer = frame('<SIMPLEEXPRSP><EXPMETHODRESPONSE NAME="ExportIndication"><IRETURNVALUE>'
                           '<VALUE>0</VALUE></IRETURNVALUE></EXPMETHODRESPONSE></SIMPLEEXPRSP>')
            headers['CIMExport'] = 'MethodResponse'
        else:
            low = body.lower()
            if 'imethodcall name="getinstance"' in low:
                answer = frame(get_instance(body))
            elif 'imethodcall name="enumerateinstances"' in low:
                answer = frame(enumerate_instances(body))
            elif '<methodcall' in low:
                answer = frame(method_call(body))
            else:
                answer = frame('<SIMPLERSP><IMETHODRESPONSE NAME="Associators"><IRETURNVALUE>'
                               '</IRETURNVALUE></IMETHODRESPONSE></SIMPLERSP>')
            headers['CIMOperation'] = 'MethodResponse'
        data = answer.encode('utf-8')
        self.send_response(200)
        for k, v in headers.items():
            self.send_header(k, v)
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)

server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
with open(port_file + '.tmp', 'w') as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + '.tmp', port_file)
server.serve_forever()
)PY";

class FakeCimPeer {
public:
    FakeCimPeer()
    {
        const std::string script = _dir.path() + "/peer.py";
        _store = _dir.path() + "/requests";
        mkdir(_store.c_str(), 0700);
        std::ofstream(script.c_str()) << FAKE_CIM_PEER_SCRIPT;
        const std::string portFile = _dir.path() + "/port";
        _pid = fork();
        if (_pid == 0) {
            if (freopen((_dir.path() + "/peer.err").c_str(), "w", stderr) == nullptr)
                _exit(127);
            // The test process may block signals for its own handling; the
            // peer must die of the SIGTERM that stops it.
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            execlp("python3", "python3", script.c_str(), portFile.c_str(), _store.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        const double deadline = wxn_test::monotonicNow() + 30;
        while (_port == 0 && wxn_test::monotonicNow() < deadline) {
            _port = atoi(wxn_test::readFile(portFile).c_str());
            if (_port == 0)
                usleep(20000);
        }
    }
    ~FakeCimPeer()
    {
        if (_pid <= 0)
            return;
        kill(_pid, SIGTERM);
        const double deadline = wxn_test::monotonicNow() + 10;
        while (waitpid(_pid, nullptr, WNOHANG) == 0) {
            if (wxn_test::monotonicNow() > deadline) {
                kill(_pid, SIGKILL);
                waitpid(_pid, nullptr, 0);
                break;
            }
            usleep(10000);
        }
    }
    FakeCimPeer(const FakeCimPeer&) = delete;
    FakeCimPeer& operator=(const FakeCimPeer&) = delete;

    // 0 when the peer did not come up.
    int port() const { return _port; }
    std::string portText() const { return std::to_string(_port); }
    // Each request received so far, oldest first: the path, the headers,
    // an empty line and the body.
    std::vector<std::string> requests() const
    {
        std::vector<std::string> names;
        if (DIR* d = opendir(_store.c_str())) {
            while (dirent* e = readdir(d)) {
                if (e->d_name[0] != '.')
                    names.push_back(e->d_name);
            }
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        std::vector<std::string> result;
        for (const std::string& n : names)
            result.push_back(wxn_test::readFile(_store + "/" + n));
        return result;
    }

private:
    wxn_test::ScratchDir _dir;
    std::string _store;
    pid_t _pid = -1;
    int _port = 0;
};

// The port configuration of a server whose one non-TLS port is the peer's,
// as the client finds this machine's CIM port.
class PeerPortInfo : public qumo::PortInfo {
public:
    explicit PeerPortInfo(int port) : _ports(new std::vector<qumo::PortData>())
    {
        WXNSmrPtr<qumo::PortData::PortSettings> settings(
            new qumo::PortData::PortSettings(false, false));
        _ports->push_back(qumo::PortData("peer", static_cast<uint32_t>(port), settings,
                                         qumo::PortData::InterfaceList()));
    }
    PortDataVectorPtr getPortData() override { return _ports; }
    void setPortData(PortDataVectorPtr portData) override { _ports = portData; }
    WXNString getInteropNamespace() override { return "interop"; }
    WXNString getHostName() override { return "localhost"; }
    void loadPortInfo() override {}
    StringListPtr getIpV4InterfaceList() override { return StringListPtr(); }

private:
    PortDataVectorPtr _ports;
};

}  // namespace cimtest

#endif
