// The other process of the transport tests. It reads the connection secret
// from its standard input, connects to the port it is given and sends
// protocol documents through the TCP handles and the message framing:
//   documents  every test document, then it closes;
//   trace      one document, written with TRACE on before the first write;
//   large      half of a large document, then "h" on standard output, then
//              it waits to be killed;
//   seeds DIR  no connection: every test document, framed, one file each in
//              DIR (the message reader's fuzzing seeds).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "OoppTestDocuments.h"
#include "com/vantor/pelk/bexl/log/Control.h"
#include "com/vantor/pelk/bexl/log/Log.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpMechanism.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpMessageStream.h"
#include "com/vantor/pelk/tirsa/oopp/req/OoppXmlOps.h"

namespace tcp = com::vantor::pelk::tirsa::oopp::ipc::tcp;
using com::vantor::pelk::tirsa::oopp::req::OoppXmlOps;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: oopp_test_peer documents|trace|large PORT | seeds DIR\n");
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "trace")
        com::vantor::pelk::bexl::log::com_vantor_pelk_bexl_log_control.setSeverity(
            com::vantor::pelk::bexl::log::Severity_TRACE);
    OoppXmlOps::initialize();
    if (mode == "seeds") {
        OoppXmlOps ops;
        int n = 0;
        for (const auto& d : oopptest::testDocuments(ops)) {
            std::string text;
            ops.serialize(*d, text);
            std::ofstream(std::string(argv[2]) + "/doc" + std::to_string(n++) + ".oopp", std::ios::binary)
                << text << '\x04';
        }
        OoppXmlOps::terminate();
        return 0;
    }
    int rc = 0;
    try {
        OoppXmlOps ops;
        const tcp::ConnectionSecretRef secret = tcp::ConnectionSecret::readLine(0);
        tcp::TcpConnector connector =
            tcp::TcpMechanism::makeConnector(tcp::TcpAddress("127.0.0.1", std::atoi(argv[2])), secret);
        tcp::TcpMessageStream stream(connector.connect());
        std::string text;
        if (mode == "documents") {
            for (const auto& d : oopptest::testDocuments(ops)) {
                ops.serialize(*d, text);
                stream.send(text);
            }
        } else if (mode == "trace") {
            ops.serialize(*oopptest::testDocuments(ops).front(), text);
            stream.send(text);
        } else if (mode == "large") {
            ops.serialize(*oopptest::largeDocument(4 << 20), text);
            stream.getStream().send(text.data(), text.size() / 2);
            std::fputs("h\n", stdout);
            std::fflush(stdout);
            for (;;)
                pause();
        } else {
            rc = 2;
        }
        stream.getStream().close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "oopp_test_peer: %s\n", e.what());
        rc = 1;
    }
    OoppXmlOps::terminate();
    return rc;
}
