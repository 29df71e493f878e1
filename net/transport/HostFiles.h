// Whole-file reads and writes for key files and caches. Buffers of the
// readers come from clibAllocBlock and are freed with FreeFileBuffer.
#pragma once

#include "base/sys/Types.h"

// The whole file in a new buffer; NULL and *pnLength 0 for a missing, empty
// or unreadable file.
BYTE* ReadFileToBuffer(const char* pszPath, int* pnLength);
// The file as a terminated text in a buffer of twice its length plus 2, every
// lone "\n" turned into "\r\n"; *pnLength is the text length plus 1. A file
// that cannot be read gives an empty text and length 1 (NULL only when no
// memory is left).
char* ReadTextFile(const char* pszPath, int* pnLength);
// Replaces the file with the bytes, whole or not at all: a failed write
// leaves the old file as it was. New files get mode 0600, an existing regular
// file keeps its mode, and a symbolic link at the path is replaced, never
// followed. FALSE when the file could not be written.
BOOL WriteBufferToFile(const char* pszPath, const void* pData, int nLength);
// The same for a cache file, without waiting for the disk: after a crash
// the file may be old, new or damaged, never a mix of two, and a cache's
// reader takes a damaged file as empty.
BOOL WriteCacheFile(const char* pszPath, const void* pData, int nLength);
void FreeFileBuffer(void* pBuffer);  // NULL allowed
