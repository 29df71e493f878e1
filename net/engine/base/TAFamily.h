// The packet formats of the engine's three protocol families, in one place:
//
//   family 11     named calls, file transfer and remote calls: a 14-byte
//                 header (the same both ways), option, body
//   family 14     trading calls: 12-byte request header with option and
//                 body; 16-byte answer header with body
//   family 14000  trading over HTTP: an HTTP message; a body whose first
//                 byte is below 32 is a binary packet with a 20-byte header
//
// Multi-byte fields are little-endian. Every operation takes the family
// first and refuses any other number; every reader takes the bytes present
// and never reads past them. No state: any thread may call anything.
#pragma once

#include "base/sys/Types.h"

constexpr int kTAFamilyInet = 11;
constexpr int kTAFamilyTrade = 14;
constexpr int kTAFamilyHttp = 14000;

constexpr DWORD kTAHeader11 = 14;
constexpr DWORD kTARequestHeader14 = 12;
constexpr DWORD kTAAnswerHeader14 = 16;
constexpr DWORD kTAHttpBinaryHeader = 20;
constexpr BYTE kTALastFragment = 100;  // fragment numbers from here on end an answer
constexpr WORD kTACommandError11 = 100;
constexpr WORD kTACommandError14 = 4200;
constexpr int kTACompressZlib = 3;
constexpr DWORD kTAUnknownLength = 0xFFFFFFFF;
constexpr int kTAHttpMaxLines = 260;

// What a request header says about its packet.
struct TARequestInfo {
    int nCompress;
    int nCipher;
    DWORD nHeaderLength;
    DWORD nOptionLength;
};

// What an answer header says about its packet.
struct TAAnswerInfo {
    int nCompress;
    int nCipher;
    DWORD nHeaderLength;
    DWORD nOptionLength;
    DWORD nPackedLength;  // family 14000: header end + body length
    DWORD nRawLength;
};

// How an answer is matched to its request.
struct TAAnswerClass {
    DWORD nTransId;
    WORD wCommand;
    BYTE bSubType;
    BYTE bFragment;
};

class CTAFamily {
public:
    static bool IsKnown(int nFamily) {
        return nFamily == kTAFamilyInet || nFamily == kTAFamilyTrade || nFamily == kTAFamilyHttp;
    }

    // Writes a fresh request header (lengths 0) into a packet of nCapacity
    // bytes; family 14000 writes nothing.
    static bool BuildRequestHeader(int nFamily, BYTE* pPacket, DWORD nCapacity, int nKind,
                                   int nCipher, DWORD nTransId, DWORD nOptionLength, WORD wCommand);
    static bool GetRequestHeaderInfo(int nFamily, const BYTE* pPacket, DWORD nLength,
                                     TARequestInfo* pInfo);
    // Records compression, cipher and both lengths in a request header;
    // family 11 also the sub-type and fragment number.
    static bool SetPacketFlags(int nFamily, BYTE* pPacket, DWORD nLength, int nCompress,
                               int nCipher, DWORD nPacked, DWORD nRaw, BYTE bSubType,
                               BYTE bFragment);
    // The total length of the packet being received with nReceived bytes
    // there: the header length until the header is in; family 14000 the
    // capacity until its header is complete; kTAUnknownLength for another
    // family.
    static DWORD GetPacketLength(int nFamily, DWORD nCapacity, const BYTE* pData, DWORD nReceived);
    // False for another family, a header not (yet) complete, or a family-14000
    // binary body below its 20-byte header.
    static bool ParseAnswerHeader(int nFamily, const BYTE* pPacket, DWORD nLength,
                                  TAAnswerInfo* pInfo);
    // Writes the decoded body length into the packed-length field.
    static bool SetDecodedLength(int nFamily, BYTE* pPacket, DWORD nLength, DWORD nDecoded);
    // True when the answer may be used; otherwise error type, code and text
    // (cut to nTextSize - 1; nothing written without a buffer) say why.
    static bool CheckAnswer(int nFamily, WORD wExpected, const BYTE* pPacket, DWORD nLength,
                            int* pnErrType, int* pnErrCode, char* pszText, int nTextSize);
    static bool ClassifyAnswer(int nFamily, const BYTE* pPacket, DWORD nLength,
                               TAAnswerClass* pClass);
    // Header length, option length and the body of a request packet.
    static bool LocateRequest(int nFamily, BYTE* pPacket, DWORD nCapacity, DWORD* pnHeader,
                              DWORD* pnOption, BYTE** ppBody);
    // Option and body of a decoded answer (family 14000: the HTTP header text
    // is the option). The body must lie within nLength.
    static bool LocateAnswer(int nFamily, BYTE* pPacket, DWORD nLength, DWORD* pnOption,
                             DWORD* pnBody, BYTE** ppOption, BYTE** ppBody);

    // Probes of the fastest-host finder, families 11 and 14 only.
    static bool BuildProbeRequest(int nFamily, BYTE* pBuffer, DWORD nCapacity, int nKind,
                                  DWORD* pnHeader, DWORD* pnOption);
    static bool SetProbeRequest(int nFamily, BYTE* pBuffer, DWORD nCapacity, WORD wCommand,
                                DWORD nLength);
    static DWORD ProbeAnswerLength(int nFamily, DWORD nCapacity, const BYTE* pBuffer,
                                   DWORD nReceived);
    static bool ParseProbeAnswer(int nFamily, const BYTE* pBuffer, DWORD nLength,
                                 TAAnswerInfo* pInfo);

    // The end of an HTTP header (behind "\r\n\r\n") and the value of its
    // "Content-Length" line (any case; 0 without one). False when the header
    // does not end within nLength.
    static bool ParseHttpHeader(const BYTE* pData, DWORD nLength, DWORD* pnHeaderEnd,
                                DWORD* pnBodyLength);
};
