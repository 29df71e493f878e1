// Runs a peer of the network engine's tests (inet_peer, trading_peer): its
// root and server keys are made once per test binary in a scratch folder
// that also holds the root's certificate files (a certificate folder for the
// client), and every peer writes its own request journal. Link
// qim_peer_frame.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "tests/peers/common/PeerKeys.h"
#include "tests/peers/common/RequestJournal.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/ScratchDir.h"

class KeyedPeer {
public:
    virtual ~KeyedPeer() = default;

    // The server pair of the peers' default session parameters (type 0).
    static bool LoadServerKeys(const std::string& folder, peer::KeyPair* pServer) {
        return peer::LoadOrMakeKeyPair(folder,
                                       "server-0-" + std::to_string(peer::kDefaultKeySizeIndex), 0,
                                       peer::kDefaultKeySizeIndex, pServer);
    }
    // The folder of the keys and certificates (ending in '/'); empty when the
    // keys could not be made. Kept until the test binary ends.
    static const std::string& KeyFolder() {
        static ScratchDir s_folder;
        static bool s_bKeys = false;
        static std::once_flag s_once;
        std::call_once(s_once, [] {
            peer::KeyPair root, server;
            s_bKeys = !s_folder.Path().empty() &&
                      peer::LoadOrMakeRootKeys(s_folder.Path(), &root) &&
                      LoadServerKeys(s_folder.Path(), &server);
        });
        static const std::string s_empty;
        return s_bKeys ? s_folder.Path() : s_empty;
    }
    // The root's certificate files copied into a client's certificate
    // folder (ending in '/').
    static bool WriteRootCerts(const std::string& certFolder) {
        for (const char* pszFile : peer::kRootCertFiles) {
            const std::string cert = ScratchDir::Read(KeyFolder() + pszFile);
            if (cert.empty() || !ScratchDir::Write(certFolder + pszFile, cert)) return false;
        }
        return true;
    }
    static peer::KeyPair RootKeys() {
        peer::KeyPair root;
        peer::LoadOrMakeRootKeys(KeyFolder(), &root);
        return root;
    }
    static peer::KeyPair ServerKeys() {
        peer::KeyPair server;
        LoadServerKeys(KeyFolder(), &server);
        return server;
    }

    // Starts the program with nListeners listeners and the options (see the
    // peer's main file); the keys and the journal are added here.
    bool Start(const std::string& program, const std::vector<std::string>& options,
               int nListeners) {
        if (KeyFolder().empty() || m_scratch.Path().empty()) return false;
        m_nListeners = nListeners;
        std::vector<std::string> args = options;
        args.push_back("--listeners=" + std::to_string(nListeners));
        args.push_back("--keydir=" + KeyFolder());
        args.push_back("--journal=" + JournalPath());
        return m_process.Start(program, args);
    }
    void Stop() { m_process.Stop(); }
    // One command line to the peer and its one-line reply (PeerProcess::Command).
    bool Command(const std::string& line, std::string* pReply) {
        return m_process.Command(line, pReply);
    }

    unsigned short Port(size_t nListener = 0) const { return m_process.Port(nListener); }
    // The address-query listener, after the others.
    unsigned short QueryPort() const { return m_process.Port(static_cast<size_t>(m_nListeners)); }
    std::string JournalPath() const { return m_scratch / "journal.txt"; }
    std::vector<peer::JournalEntry> Journal() const { return peer::ReadJournal(JournalPath()); }

private:
    ScratchDir m_scratch;
    PeerProcess m_process;
    int m_nListeners = 1;
};
