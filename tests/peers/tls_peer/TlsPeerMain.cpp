// tls_peer: a TLS server on libssl that speaks the session layer's test
// framing (tests/peers/skep_peer/SkepFrame.h). Usage:
//
//   tls_peer CERT.pem KEY.pem [CERT2.pem KEY2.pem ...]
//
// One listener per certificate and key, ports printed in that order. Every
// request is answered with a final answer carrying its body, except a body
// beginning with "sink", which is answered with "ok" alone. A handshake that
// fails (the client refused the certificate) just ends the connection.
// Ends when standard input closes or after the idle limit.
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/peers/common/PeerServer.h"
#include "tests/peers/skep_peer/SkepFrame.h"

namespace {

std::vector<SSL_CTX*> g_contexts;

bool ReadAll(SSL* pSsl, void* pBuffer, size_t nLength) {
    char* p = static_cast<char*>(pBuffer);
    while (nLength > 0) {
        size_t nRead = 0;
        if (SSL_read_ex(pSsl, p, nLength, &nRead) != 1) return false;
        p += nRead;
        nLength -= nRead;
    }
    peer::NoteActivity();
    return true;
}

bool WriteAll(SSL* pSsl, const std::string& data) {
    size_t nWritten = 0;
    return data.empty() || SSL_write_ex(pSsl, data.data(), data.size(), &nWritten) == 1;
}

void Serve(int fd, int nListener) {
    SSL* pSsl = SSL_new(g_contexts[nListener]);
    if (pSsl == nullptr) return;
    SSL_set_fd(pSsl, fd);
    if (SSL_accept(pSsl) == 1) {
        for (;;) {
            uint8_t abHeader[skepframe::kHeaderSize];
            if (!ReadAll(pSsl, abHeader, sizeof(abHeader))) break;
            skepframe::Header req;
            if (!skepframe::Read(abHeader, &req) || req.nTotal < skepframe::kHeaderSize) break;
            std::string body(req.nTotal - skepframe::kHeaderSize, '\0');
            if (!ReadAll(pSsl, body.data(), body.size())) break;
            skepframe::Header answer = req;
            answer.nStep = skepframe::kFinalStep;
            bool bSink = body.rfind("sink", 0) == 0;
            if (!WriteAll(pSsl, skepframe::Packet(answer, bSink ? "ok" : body))) break;
        }
        SSL_shutdown(pSsl);
    }
    SSL_free(pSsl);
    ERR_clear_error();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: tls_peer CERT KEY [CERT KEY ...]\n");
        return 2;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        SSL_CTX* pCtx = SSL_CTX_new(TLS_server_method());
        if (pCtx == nullptr || SSL_CTX_use_certificate_chain_file(pCtx, argv[i]) != 1 ||
            SSL_CTX_use_PrivateKey_file(pCtx, argv[i + 1], SSL_FILETYPE_PEM) != 1) {
            std::fprintf(stderr, "tls_peer: cannot load %s\n", argv[i]);
            return 1;
        }
        g_contexts.push_back(pCtx);
    }
    peer::ServerOptions options;
    options.nListeners = static_cast<int>(g_contexts.size());
    int nStatus = peer::RunServer(options, &Serve);
    std::fflush(stdout);
    _exit(nStatus);
}
