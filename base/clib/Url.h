// Host:port texts ("host:port", "[v6addr]:port") and URLs split into their
// parts. No function keeps state.
#pragma once

#include "base/sys/Types.h"

// Buffer sizes that clibSplitUrl and clibGetUrlScheme fill (longer parts are
// cut and terminated).
#define CLIB_URL_SCHEME_SIZE 32
#define CLIB_URL_HOST_SIZE 256
#define CLIB_URL_USER_SIZE 256   // user and password
#define CLIB_URL_PATH_SIZE 2048  // folder, path, file name and fragment

extern "C" {

// Finds host and port without copying; the outputs point into the text
// (nLength -1: up to the terminating zero) and are NULL/0 when missing.
// "[...]" holds an IPv6 host, kept with its brackets when bKeepBrackets.
void clibFindHostPort(const char* pszText, int nLength, const char** ppHost, int* pnHost,
                      const char** ppPort, int* pnPort, BOOL bKeepBrackets);
// Splits in place: terminates host and port inside the text and trims blanks
// and tabs at both ends of each. Either output may be NULL.
void clibSplitHostPortInPlace(char* pszText, char** ppHost, char** ppPort, BOOL bKeepBrackets);
// Splits a copy (at most 2047 characters) into two buffers, trimmed and cut.
void clibSplitHostPortTo(const char* pszText, char* pszHost, int nHostSize, char* pszPort,
                         int nPortSize, BOOL bKeepBrackets);

// Splits a URL. The scheme ("http://" when none is given) is lower-cased;
// user information is looked for only in the authority (the text before the
// first "/", "?" or "#"), and bUserInfo tells whether there was any. A port
// of 0 takes the scheme's default (ftp 21, http 80, https 443, ssh 22, else
// 1080); an empty path becomes "/". Output sizes are the CLIB_URL_*_SIZE
// values. Returns 0, or -1 for a NULL URL.
int clibSplitUrl(const char* pszUrl, char* pszScheme, char* pszHost, WORD* pnPort, char* pszFolder,
                 char* pszPath, char* pszFileName, char* pszFragment, BYTE* pbUserInfo,
                 char* pszUser, char* pszPassword);
// The lower-cased scheme with its "://", or "http://". 0, or -1 for NULL.
int clibGetUrlScheme(const char* pszUrl, char* pszScheme);
// TRUE for a text beginning (after blanks) with ftp://, http:// or https://.
BOOL clibIsUrl(const char* pszText);

}  // extern "C"
