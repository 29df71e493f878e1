// ZIP packages made at test time by minizip's own writer: stored and
// deflated entries, and raw entries whose method number and CRC-32 are
// given as they are (to make unsupported methods and damaged entries).
// Also the entry bytes as minizip's reader gives them, as an oracle.
#pragma once

#include <unzip.h>
#include <zip.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace zipmaker {

struct Entry {
    std::string name;
    std::string data;
    int nLevel = 6;        // 0: stored; else deflated at that level
    int nRawMethod = -1;   // >= 0: the data is written raw under this method number
    bool bBadCrc = false;  // raw entries: a CRC-32 that does not match
};

// Writes the archive; a prefix is written first (a self-extracting stub).
inline bool Make(const std::string& path, const std::vector<Entry>& entries,
                 const std::string& prefix = std::string()) {
    std::string tmp = prefix.empty() ? path : path + ".part";
    zipFile hZip = zipOpen64(tmp.c_str(), APPEND_STATUS_CREATE);
    if (hZip == nullptr) return false;
    bool bOk = true;
    for (const Entry& e : entries) {
        zip_fileinfo zi;
        std::memset(&zi, 0, sizeof(zi));
        zi.dosDate = 0x5A210000;  // a fixed date: 2025-01-01
        if (e.nRawMethod >= 0) {
            uLong crc = crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                              static_cast<uInt>(e.data.size()));
            if (e.bBadCrc) crc ^= 0x5A5A5A5A;
            bOk =
                bOk &&
                zipOpenNewFileInZip2(hZip, e.name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr,
                                     e.nRawMethod == Z_DEFLATED ? Z_DEFLATED : 0, 0, 1) == ZIP_OK &&
                zipWriteInFileInZip(hZip, e.data.data(), static_cast<unsigned>(e.data.size())) ==
                    ZIP_OK &&
                zipCloseFileInZipRaw(hZip, e.data.size(), crc) == ZIP_OK;
        } else {
            bOk = bOk &&
                  zipOpenNewFileInZip(hZip, e.name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr,
                                      e.nLevel == 0 ? 0 : Z_DEFLATED, e.nLevel) == ZIP_OK &&
                  zipWriteInFileInZip(hZip, e.data.data(), static_cast<unsigned>(e.data.size())) ==
                      ZIP_OK &&
                  zipCloseFileInZip(hZip) == ZIP_OK;
        }
    }
    bOk = zipClose(hZip, nullptr) == ZIP_OK && bOk;
    // The writer knows methods 0 and 8 only: other method numbers are
    // patched into the local header and the central record afterwards.
    for (const Entry& e : entries) {
        if (!bOk || e.nRawMethod < 0 || e.nRawMethod == 0 || e.nRawMethod == Z_DEFLATED) continue;
        FILE* fp = std::fopen(tmp.c_str(), "r+b");
        if (fp == nullptr) return false;
        std::string bytes;
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof(buf), fp)) > 0)
            bytes.append(buf, n);
        for (size_t i = 0; i + 46 + e.name.size() <= bytes.size(); ++i) {
            bool bLocal = bytes.compare(i, 4, "PK\x03\x04") == 0 &&
                          bytes.compare(i + 30, e.name.size(), e.name) == 0;
            bool bCentral = bytes.compare(i, 4, "PK\x01\x02") == 0 &&
                            bytes.compare(i + 46, e.name.size(), e.name) == 0;
            if (bLocal || bCentral) {
                std::fseek(fp, static_cast<long>(i + (bLocal ? 8 : 10)), SEEK_SET);
                unsigned char method[2] = {static_cast<unsigned char>(e.nRawMethod),
                                           static_cast<unsigned char>(e.nRawMethod >> 8)};
                bOk = std::fwrite(method, 1, 2, fp) == 2 && bOk;
            }
        }
        bOk = std::fclose(fp) == 0 && bOk;
    }
    if (!bOk || prefix.empty()) return bOk;
    // The prefix goes before the archive; its offsets stay as written, so
    // readers must correct by the prefix's length.
    FILE* in = std::fopen(tmp.c_str(), "rb");
    FILE* out = std::fopen(path.c_str(), "wb");
    bOk = in != nullptr && out != nullptr &&
          std::fwrite(prefix.data(), 1, prefix.size(), out) == prefix.size();
    char buf[65536];
    size_t n;
    while (bOk && in != nullptr && (n = std::fread(buf, 1, sizeof(buf), in)) > 0)
        bOk = std::fwrite(buf, 1, n, out) == n;
    if (in != nullptr) std::fclose(in);
    if (out != nullptr) bOk = std::fclose(out) == 0 && bOk;
    std::remove(tmp.c_str());
    return bOk;
}

// The entry's bytes by minizip's reader; false when it cannot read them.
inline bool OracleRead(const std::string& path, const std::string& name, std::string& data) {
    unzFile h = unzOpen64(path.c_str());
    if (h == nullptr) return false;
    bool bOk = unzLocateFile(h, name.c_str(), 1) == UNZ_OK && unzOpenCurrentFile(h) == UNZ_OK;
    data.clear();
    char buf[16384];
    int n = 0;
    while (bOk && (n = unzReadCurrentFile(h, buf, sizeof(buf))) > 0)
        data.append(buf, static_cast<size_t>(n));
    if (n < 0) bOk = false;
    if (bOk && unzCloseCurrentFile(h) != UNZ_OK) bOk = false;
    unzClose(h);
    return bOk;
}

// A deterministic byte text of the length.
inline std::string Bytes(size_t n, unsigned nSeed) {
    std::string s(n, '\0');
    unsigned x = nSeed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s[i] = static_cast<char>(x >> 16);
    }
    return s;
}

}  // namespace zipmaker
