#include "tests/peers/tfs_peer/TfsPeerFiles.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>

#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/PeerServer.h"

namespace tfspeer {
namespace {

constexpr size_t kPathField = 256;
constexpr size_t kDigestText = 32;
constexpr uint8_t kLastFragment = 100;
constexpr uint8_t kMiddleFragment = 99;

struct Upload {
    std::string path;
    std::string digest;
    uint64_t nSize = 0;
    std::map<uint32_t, std::string> blocks;
};

struct State {
    std::string root;
    std::string record;
    int nRecorded = 0;
    uint32_t nBlock = 1000;
    std::set<std::string> faults;
    int nDropAfter = -1;  // once
    int nHoldBlocks = 0;
    std::string refusals;  // of the next block answers, '1' refusing
    size_t nAnswered = 0;
    uint64_t nNextId = 7001;
    std::map<uint64_t, Upload> uploads;
    std::mutex lock;       // guards all of it while calls run, but the faults
    std::mutex faultLock;  // guards the faults; taken after lock
};

State g_files;

bool Fault(const char* pszName) {
    std::lock_guard<std::mutex> lock(g_files.faultLock);
    return g_files.faults.count(pszName) != 0;
}

// Replaces the faults with those of the list; false for an unknown one.
bool SetFaults(const std::string& faults) {
    static const std::set<std::string> kKnown = {
        "delete2",      "head8",         "head12",       "head-bs0",     "head-id0",
        "head-refuse",  "dlex-bs0",      "digest-wrong", "digest-lower", "header-short",
        "header-size0", "header-result", "block-index",  "block-long",   "block-beyond",
        "early-end",    "empty-packet",  "commit-refuse"};
    std::set<std::string> names;
    int nDropAfter = -1;
    int nHoldBlocks = 0;
    std::string refusals;
    std::istringstream in(faults);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (item.empty()) continue;
        const size_t nEq = item.find('=');
        const std::string key = item.substr(0, nEq);
        const int nValue = nEq == std::string::npos ? 0 : std::atoi(item.c_str() + nEq + 1);
        if (key == "drop-after") {
            nDropAfter = nValue;
        } else if (key == "hold-blocks") {
            nHoldBlocks = nValue;
        } else if (key == "fail-blocks") {
            refusals = std::string(static_cast<size_t>(std::max(nValue, 0)), '1');
        } else if (key == "block-answers") {
            refusals = item.substr(nEq + 1);
        } else if (kKnown.count(key) != 0) {
            names.insert(key);
        } else {
            return false;
        }
    }
    std::lock_guard<std::mutex> lock(g_files.lock);
    std::lock_guard<std::mutex> faultLock(g_files.faultLock);
    g_files.faults = names;
    g_files.nDropAfter = nDropAfter;
    g_files.nHoldBlocks = nHoldBlocks;
    g_files.refusals = refusals;
    g_files.nAnswered = 0;
    return true;
}

uint64_t Get64(const uint8_t* p) {
    return static_cast<uint64_t>(peer::Get32(p)) | static_cast<uint64_t>(peer::Get32(p + 4)) << 32;
}
void Append64(std::string* p, uint64_t n) {
    peer::Append32(p, static_cast<uint32_t>(n));
    peer::Append32(p, static_cast<uint32_t>(n >> 32));
}
const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// The remote path field: '|' separates folders; false for names that would
// leave the root.
bool LocalName(const std::string& body, size_t nAt, std::string* pPath) {
    std::string field = body.substr(nAt, kPathField);
    field = field.substr(0, field.find('\0'));
    std::vector<std::string> names;
    std::string name;
    std::istringstream in(field);
    while (std::getline(in, name, '|')) {
        if (name.empty()) continue;
        if (name == "." || name == ".." || name.find('/') != std::string::npos) return false;
        names.push_back(name);
    }
    if (names.empty()) return false;
    std::string path = g_files.root;
    for (size_t i = 0; i < names.size(); ++i)
        path += (i > 0 ? "/" : "") + names[i];
    *pPath = path;
    return true;
}

bool ReadWhole(const std::string& path, std::string* pData) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff nSize = in.tellg();
    if (nSize < 0) return false;
    pData->resize(static_cast<size_t>(nSize));
    in.seekg(0);
    return static_cast<bool>(in.read(pData->data(), nSize));
}

std::string Md5Hex(const std::string& data) {
    unsigned char ab[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(data.data(), data.size(), ab, &n, EVP_md5(), nullptr);
    std::string hex = peer::ToHex(ab, n);
    std::transform(hex.begin(), hex.end(), hex.begin(),
                   [](char c) { return static_cast<char>(std::toupper(c)); });
    return hex;
}

std::string AnnouncedDigest(const std::string& data) {
    std::string digest = Md5Hex(data);
    if (Fault("digest-wrong")) digest[0] = digest[0] == '0' ? '1' : '0';
    if (Fault("digest-lower")) {
        std::transform(digest.begin(), digest.end(), digest.begin(),
                       [](char c) { return static_cast<char>(std::tolower(c)); });
    }
    return digest;
}

// Written beside the path and renamed over it, so that a reader never sees
// half a file.
bool Store(const std::string& path, const std::string& data) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string temp = path + ".upload";
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.close();
    return out && std::rename(temp.c_str(), path.c_str()) == 0;
}

FileReply Error(const std::string& text) {
    FileReply reply;
    reply.bError = true;
    reply.errorText = text;
    return reply;
}

FileReply One(const std::string& body) {
    FileReply reply;
    reply.packets.push_back({body, kLastFragment});
    return reply;
}

FileReply OnDelete(const std::string& body) {
    if (body.size() != 259 || peer::Get16(Bytes(body)) != 3505) return Error("bad delete body");
    std::string path;
    if (!LocalName(body, 2, &path)) return Error("bad path");
    std::string answer(1, unlink(path.c_str()) == 0 ? '\0' : '\1');
    if (Fault("delete2")) answer.push_back('\0');
    return One(answer);
}

// Header and block packets of a download from block nFirst on.
FileReply OnDownload(const std::string& body, bool bResumable) {
    const size_t nBody = bResumable ? 298 : 290;
    const uint16_t nTag = bResumable ? 3506 : 3502;
    if (body.size() != nBody || peer::Get16(Bytes(body)) != nTag) return Error("bad download body");
    std::string path, data;
    if (!LocalName(body, 2, &path)) return Error("bad path");
    uint32_t nFirst = bResumable ? peer::Get32(Bytes(body) + 290) : 0;
    FileReply reply;
    std::string header(1, '\0');
    if (!ReadWhole(path, &data)) {
        header[0] = 1;
        header.resize(bResumable ? 47 : 43, '\0');
        reply.packets.push_back({header, kLastFragment});
        return reply;
    }
    const uint32_t nBlock = g_files.nBlock;
    const uint64_t nCount = (data.size() + nBlock - 1) / nBlock;
    if (nCount > 0xFFFF) return Error("file too large for its block size");
    if (Fault("header-result")) header[0] = 5;
    header += AnnouncedDigest(data);
    Append64(&header, Fault("header-size0") ? 0 : data.size());
    peer::Append16(&header, static_cast<uint16_t>(nCount));
    if (bResumable) {
        peer::Append16(&header, Fault("dlex-bs0") ? 0 : static_cast<uint16_t>(nBlock));
        peer::Append16(&header, 0);
    }
    if (Fault("header-short")) header.resize(40);
    const bool bEmpty = nCount == 0;
    reply.packets.push_back({header, bEmpty ? kLastFragment : static_cast<uint8_t>(1)});
    if (bEmpty) return reply;
    if (Fault("empty-packet")) reply.packets.push_back({"", 2});
    int nSent = 0;
    std::lock_guard<std::mutex> lock(g_files.lock);
    for (uint64_t i = nFirst; i < nCount; ++i) {
        if (g_files.nDropAfter >= 0 && nSent == g_files.nDropAfter) {
            g_files.nDropAfter = -1;
            reply.bDrop = true;
            return reply;
        }
        std::string part = data.substr(i * nBlock, nBlock);
        std::string packet;
        uint32_t nIndex = static_cast<uint32_t>(i);
        if (Fault("block-index") && i == nFirst) ++nIndex;
        peer::Append32(&packet, nIndex);
        peer::Append32(&packet, static_cast<uint32_t>(part.size() + (Fault("block-long") ? 8 : 0)));
        packet += part;
        const bool bLast = i + 1 == nCount || (Fault("early-end") && i + 2 == nCount);
        reply.packets.push_back(
            {packet, bLast && !Fault("block-beyond")
                         ? kLastFragment
                         : static_cast<uint8_t>(std::min<uint64_t>(i + 2, kMiddleFragment))});
        ++nSent;
        if (bLast) break;
    }
    if (Fault("block-beyond")) {
        std::string packet;
        peer::Append32(&packet, static_cast<uint32_t>(nCount));
        peer::Append32(&packet, 4);
        packet += "more";
        reply.packets.push_back({packet, kLastFragment});
    }
    return reply;
}

FileReply OnHead(const std::string& body) {
    if (body.size() != 337 || peer::Get16(Bytes(body)) != 3503) return Error("bad head body");
    std::string path;
    if (!LocalName(body, 3, &path)) return Error("bad path");
    const bool bCover = body[2] != 0;
    std::string answer(1, '\0');
    if (!bCover && access(path.c_str(), F_OK) == 0) answer[0] = 1;
    if (Fault("head-refuse")) answer[0] = 4;
    std::lock_guard<std::mutex> lock(g_files.lock);
    const uint64_t nId = Fault("head-id0") ? 0 : g_files.nNextId++;
    if (answer[0] == 0) {
        Upload& upload = g_files.uploads[nId];
        upload.path = path;
        upload.digest = body.substr(259, kDigestText);
        upload.nSize = Get64(Bytes(body) + 291);
    }
    Append64(&answer, nId);
    peer::Append32(&answer, Fault("head-bs0") ? 0 : g_files.nBlock);
    std::string named = body.substr(3, kPathField);
    std::string stored = "stored|" + named.substr(0, named.find('\0'));
    stored.resize(kPathField, '\0');
    answer += stored;
    answer.resize(397, '\0');
    if (Fault("head8")) answer.resize(8);
    if (Fault("head12")) answer.resize(12);
    return One(answer);
}

FileReply OnBlock(const std::string& body) {
    if (body.size() < 18 || peer::Get16(Bytes(body)) != 3504 ||
        peer::Get32(Bytes(body) + 14) != body.size() - 18) {
        return Error("bad block body");
    }
    std::lock_guard<std::mutex> lock(g_files.lock);
    auto it = g_files.uploads.find(Get64(Bytes(body) + 2));
    if (it == g_files.uploads.end()) return One(std::string(1, '\3'));
    const size_t nAnswer = g_files.nAnswered++;
    if (nAnswer < g_files.refusals.size() && g_files.refusals[nAnswer] == '1')
        return One(std::string(1, '\1'));
    Upload& upload = it->second;
    upload.blocks[peer::Get32(Bytes(body) + 10)] = body.substr(18);
    FileReply reply = One(std::string(1, '\0'));
    uint64_t nHeld = 0;
    for (const auto& entry : upload.blocks)
        nHeld += entry.second.size();
    reply.bWhole = nHeld >= upload.nSize;
    return reply;
}

FileReply OnCommit(const std::string& body) {
    if (body.size() != 8) return Error("bad commit body");
    std::lock_guard<std::mutex> lock(g_files.lock);
    auto it = g_files.uploads.find(Get64(Bytes(body)));
    if (it == g_files.uploads.end()) return One(std::string(1, '\1'));
    Upload upload = std::move(it->second);
    g_files.uploads.erase(it);
    std::string data;
    data.reserve(static_cast<size_t>(std::min<uint64_t>(upload.nSize, uint64_t{1} << 32)));
    uint32_t nExpected = 0;
    for (const auto& [nIndex, part] : upload.blocks) {
        if (nIndex != nExpected++) return One(std::string(1, '\1'));
        data += part;
    }
    if (data.size() != upload.nSize || Md5Hex(data) != upload.digest || Fault("commit-refuse"))
        return One(std::string(1, '\1'));
    return One(std::string(1, Store(upload.path, data) ? '\0' : '\1'));
}

}  // namespace

bool ConfigureFiles(const std::string& root, uint32_t nBlock, const std::string& faults,
                    const std::string& record) {
    g_files.root = root;
    g_files.record = record;
    if (nBlock > 0) g_files.nBlock = nBlock;
    return SetFaults(faults);
}

int HeldBlockAnswers() {
    std::lock_guard<std::mutex> lock(g_files.lock);
    return g_files.nHoldBlocks;
}

bool IsFileCall(const std::string& name) {
    return name.rfind("QIMDFS.", 0) == 0 || name == kFileFaultCall;
}

namespace {

FileReply Answer(const std::string& name, const std::string& body) {
    if (name == "QIMDFS.Delete") return OnDelete(body);
    if (name == "QIMDFS.DownLoad") return OnDownload(body, false);
    if (name == "QIMDFS.DownLoadEX") return OnDownload(body, true);
    if (name == "QIMDFS.UpLoadHead") return OnHead(body);
    if (name == "QIMDFS.UpLoadBody") return OnBlock(body);
    if (name == "QIMDFS.UpLoadOver") return OnCommit(body);
    return Error("unknown file call " + name);
}

void Record(const std::string& name, const FileReply& reply) {
    std::lock_guard<std::mutex> lock(g_files.lock);
    for (const FileReply::Packet& packet : reply.packets) {
        std::ofstream out(g_files.record + name + "-" + std::to_string(g_files.nRecorded++),
                          std::ios::binary);
        out.write(packet.body.data(), static_cast<std::streamsize>(packet.body.size()));
    }
}

}  // namespace

FileReply FileCall(const std::string& name, const std::string& body) {
    if (g_files.root.empty()) return Error("no file service");
    if (name == kFileFaultCall) return SetFaults(body) ? One("ok") : Error("bad fault " + body);
    FileReply reply = Answer(name, body);
    if (!g_files.record.empty()) Record(name, reply);
    return reply;
}

namespace {

bool RecvText(int fd, size_t n, std::string* pText) {
    pText->assign(n, '\0');
    return peer::RecvAll(fd, pText->data(), n);
}

bool RawGet(int fd, const std::string& path) {
    std::string data, answer(1, '\0');
    if (!ReadWhole(path, &data)) {
        answer[0] = 1;
        answer.resize(1 + kDigestText + 8, '\0');
        return peer::SendAll(fd, answer.data(), answer.size());
    }
    answer += Md5Hex(data);
    Append64(&answer, data.size());
    return peer::SendAll(fd, answer.data(), answer.size()) &&
           peer::SendAll(fd, data.data(), data.size());
}

bool RawPut(int fd, const std::string& path) {
    std::string digest, size, data;
    if (!RecvText(fd, kDigestText, &digest) || !RecvText(fd, 8, &size)) return false;
    const uint64_t nSize = Get64(Bytes(size));
    if (nSize > (uint64_t{1} << 32)) return false;
    if (!RecvText(fd, static_cast<size_t>(nSize), &data)) return false;
    const bool bStored = Md5Hex(data) == digest && Store(path, data);
    const char cResult = bStored ? 0 : 1;
    return peer::SendAll(fd, &cResult, 1);
}

}  // namespace

void ServeRaw(int fd) {
    for (;;) {
        std::string head, name, path;
        if (!RecvText(fd, 3, &head)) return;
        if (!RecvText(fd, peer::Get16(Bytes(head) + 1), &name)) return;
        name.resize(kPathField, '\0');
        if (!LocalName(name, 0, &path)) return;
        if (head[0] == 'G' ? !RawGet(fd, path) : head[0] != 'P' || !RawPut(fd, path)) return;
    }
}

}  // namespace tfspeer
