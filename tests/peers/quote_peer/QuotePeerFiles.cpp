/*
 * Answers file requests from a folder on disk and builds row answers from a text file. FileAnswer
 * reads its file anew for each request, while UpgradeTransferAnswer goes through ReadServed, which
 * keeps files and digests between calls. Both take a block at the requested offset and can spoil
 * the answer by a named fault. RowsAnswer stands apart: it parses lines of name=value fields and
 * writes them through CIXCommon. The kept files are the only state shared between calls, under
 * their own mutex.
 */
#include "tests/peers/quote_peer/QuotePeerFiles.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "data/ix/IXCommon.h"
#include "tests/peers/common/InetFrame.h"

namespace quotepeer {

namespace {

constexpr size_t kNameField = 100;

// *pbFound tells a missing file from an empty one, since both give empty data. Binary mode keeps
// the bytes as they are, which lengths and digests depend on.
std::string ReadFile(const std::string& path, bool* pbFound) {
    std::string data;
    FILE* fp = std::fopen(path.c_str(), "rb");
    *pbFound = fp != nullptr;
    if (fp == nullptr) return data;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), fp)) > 0)
        data.append(buf, n);
    std::fclose(fp);
    return data;
}

std::string Md5Hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int nDigest = 0;
    EVP_Digest(data.data(), data.size(), digest, &nDigest, EVP_md5(), nullptr);
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned i = 0; i < nDigest; ++i) {
        // High half first, so byte 0x0A becomes "0a". UpgradeTransferAnswer reads the pairs back
        // in this order.
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return hex;
}

// A served file and its MD5, read again only when its size or change time
// moved: a large package is asked for block by block.
struct ServedFile {
    std::shared_ptr<const std::string> data;
    std::string md5;
    bool bFound = false;
};

ServedFile ReadServed(const std::string& path) {
    struct Kept {
        off_t nSize;
        struct timespec changed;
        ServedFile file;
    };
    static std::mutex s_lock;
    static std::map<std::string, Kept> s_kept;
    struct stat st;
    // A missing file still gets valid data and a full 32-digit digest, so callers need no special
    // case. It is not kept, so a file that appears later is found on the next request.
    if (stat(path.c_str(), &st) != 0)
        return {std::make_shared<const std::string>(), Md5Hex(""), false};
    // Held during the read as well, so two threads asking for the same new file do not both load
    // it.
    std::lock_guard<std::mutex> lock(s_lock);
    auto it = s_kept.find(path);
    if (it != s_kept.end() && it->second.nSize == st.st_size &&
        it->second.changed.tv_sec == st.st_mtim.tv_sec &&
        it->second.changed.tv_nsec == st.st_mtim.tv_nsec)
        return it->second.file;
    ServedFile file;
    auto data = std::make_shared<std::string>(ReadFile(path, &file.bFound));
    file.md5 = Md5Hex(*data);
    file.data = std::move(data);
    // Replacing the entry does not disturb an answer in progress: its shared pointer keeps the
    // older bytes alive.
    s_kept[path] = Kept{st.st_size, st.st_mtim, file};
    return file;
}

// The name ends at the first zero byte, or fills the whole field if there is none. Callers check
// the request's size first, as substr throws when nAt lies beyond the end.
std::string NameAt(const std::string& request, size_t nAt) {
    std::string field = request.substr(nAt, kNameField);
    return field.substr(0, field.find('\0'));
}

}  // namespace

bool FileAnswer(uint16_t nFunction, const std::string& request, const std::string& folder,
                const std::string& fault, std::string* pAnswer) {
    pAnswer->clear();
    std::string head(4, '\0');
    peer::Put16(reinterpret_cast<uint8_t*>(head.data()), nFunction);
    if (nFunction == kFileInfoFunction) {
        if (request.size() < 6 + kNameField) return false;
        bool bFound = false;
        // No separator is added here, so the folder or the name must bring the slash;
        // UpgradeTransferAnswer puts in its own.
        std::string data = ReadFile(folder + NameAt(request, 6), &bFound);
        std::string md5 = Md5Hex(data);
        // Any first digit is changed: "0" becomes "1" and everything else becomes "0".
        if (fault == "md5") md5[0] = md5[0] == '0' ? '1' : '0';
        *pAnswer = head;
        peer::Append32(pAnswer, bFound ? static_cast<uint32_t>(data.size()) : 0);
        *pAnswer += '\0';
        *pAnswer += md5;
        *pAnswer += '\0';
        return true;
    }
    if (nFunction == kFileBlockFunction) {
        if (request.size() < 14 + kNameField) return false;
        const uint8_t* p = reinterpret_cast<const uint8_t*>(request.data());
        const uint32_t nOffset = peer::Get32(p + 6);
        const uint32_t nWant = peer::Get32(p + 10);
        bool bFound = false;
        std::string data = ReadFile(folder + NameAt(request, 14), &bFound);
        std::string block;
        // An offset at or past the end gives an empty block with length 0, and the answer still
        // counts as successful.
        if (nOffset < data.size())
            block = data.substr(nOffset, std::min<size_t>(nWant, data.size() - nOffset));
        // Only the block at offset 0 is changed and its size stays the same, so the damage shows
        // in the digest and not in a length.
        if (fault == "flip" && nOffset == 0 && !block.empty()) block[block.size() / 2] ^= 0x20;
        if (fault == "short") {
            *pAnswer = head.substr(0, 2) + std::string(4, '\x30');
            return true;
        }
        *pAnswer = head;
        // With "overlong" a block of 500 bytes claims 600 and carries 500.
        uint32_t nClaimed = static_cast<uint32_t>(block.size());
        if (fault == "overlong") nClaimed += 100;
        peer::Append32(pAnswer, nClaimed);
        *pAnswer += block;
        return true;
    }
    return false;
}

bool UpgradeTransferAnswer(const std::string& request, const std::string& folder,
                           const std::string& fault, std::string* pAnswer) {
    // The size must match exactly; on refusal *pAnswer is left as it was, whereas FileAnswer
    // empties it first.
    if (request.size() != 74) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(request.data());
    // strnlen stops at 32 bytes, so a name filling its field needs no zero byte.
    std::string name(request.data() + 16, strnlen(request.data() + 16, 32));
    const uint32_t nOffset = peer::Get32(p + 48);
    const uint16_t nBlockSize = peer::Get16(p + 52);
    const ServedFile served = ReadServed(folder + "/" + name);
    const bool bFound = served.bFound;
    const std::string& data = *served.data;
    const std::string& md5 = served.md5;
    std::string head(22, '\0');
    auto* h = reinterpret_cast<uint8_t*>(head.data());
    peer::Put32(h, static_cast<uint32_t>(data.size()));
    // Turns the hex digits back into the 16 raw digest bytes, at 4 to 19 of the head, between the
    // file size and the block length.
    for (int i = 0; i < 16; ++i)
        h[4 + i] = static_cast<uint8_t>(std::stoi(md5.substr(2 * i, 2), nullptr, 16));
    if (fault == "md5") h[4] ^= 0xFF;
    std::string block;
    if (bFound && nOffset < data.size()) block = data.substr(nOffset, nBlockSize);
    if (fault == "flip" && nOffset == 0 && !block.empty()) block[block.size() / 2] ^= 0x20;
    const uint16_t nClaimed = static_cast<uint16_t>(block.size() + (fault == "overlong" ? 100 : 0));
    h[20] = static_cast<uint8_t>(nClaimed);
    // The "short" fault cuts the head at 12 bytes, in the middle of the digest.
    h[21] = static_cast<uint8_t>(nClaimed >> 8);
    *pAnswer = fault == "short" ? head.substr(0, 12) : head + block;
    return true;
}

std::string RowsAnswer(const std::string& structure, uint32_t nRequestOpt,
                       const std::string& path) {
    bool bFound = false;
    const std::string text = ReadFile(path, &bFound);
    if (!bFound) return {};
    int32_t nReturn = 0;
    std::string message;
    std::vector<std::vector<std::pair<std::string, std::string>>> rows;
    size_t nAt = 0;
    while (nAt < text.size()) {
        size_t nEnd = text.find('\n', nAt);
        if (nEnd == std::string::npos) nEnd = text.size();
        std::string line = text.substr(nAt, nEnd - nAt);
        nAt = nEnd + 1;
        if (line.empty()) continue;
        if (line.compare(0, 7, "return=") == 0) {
            size_t nSemi = line.find(';');
            // "return=5;no data" gives code 5 and the message "no data". Without a semicolon the
            // huge count is clipped to the rest of the line. A number must follow the equals sign,
            // or std::stoi throws.
            nReturn = std::stoi(line.substr(7, nSemi - 7));
            if (nSemi != std::string::npos) message = line.substr(nSemi + 1);
            continue;
        }
        std::vector<std::pair<std::string, std::string>> row;
        size_t nField = 0;
        // The bound includes line.size(), so a closing bar yields one last empty item, which is
        // dropped for want of an equals sign.
        while (nField <= line.size()) {
            size_t nBar = line.find('|', nField);
            if (nBar == std::string::npos) nBar = line.size();
            std::string item = line.substr(nField, nBar - nField);
            // Splits at the first equals sign, so a value may contain more of them.
            size_t nEq = item.find('=');
            if (nEq != std::string::npos)
                row.emplace_back(item.substr(0, nEq), item.substr(nEq + 1));
            nField = nBar + 1;
        }
        rows.push_back(row);
    }
    // Declared before ix, so it is destroyed after the object that was given its address.
    std::vector<char> buffer(text.size() * 2 + 4096);
    CIXCommon ix;
    if (!ix.CreateStructToHostWrite(structure.c_str(), buffer.data(),
                                    static_cast<DWORD>(buffer.size()), nRequestOpt, false))
        return {};
    // Fields named by their keys, without full descriptions.
    ix.ModifyPkgOpt(IXPKGOPT_FIELDKEYS, IXPKGOPT_FIELDINFOS);
    if (!rows.empty()) {
        for (const auto& [name, value] : rows[0])
            ix.AddField(name.c_str());
        for (const auto& row : rows) {
            // The first row fixes the columns. With "a=1|b=2" first, a row "b=3|c=4" is written as
            // an empty value and 3, and its c is dropped. A name repeated within a row takes its
            // last value.
            for (const auto& [name, value] : rows[0]) {
                std::string v;
                for (const auto& [n2, v2] : row) {
                    if (n2 == name) v = v2;
                }
                ix.AddItemValue(v.c_str());
            }
            ix.AddEOL();
        }
    }
    if (!ix.SetReturn(nReturn, message.c_str(), static_cast<int>(rows.size()))) return {};
    return std::string(ix.GetBufferPtr(), ix.GetDataLength());
}

}  // namespace quotepeer
