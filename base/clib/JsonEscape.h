// Backslash escapes of JSON string values, on caller buffers.
#pragma once

extern "C" {

// Writes "\b" "\t" "\n" "\f" "\r", and a backslash before the double quote,
// "/" and the backslash; every other byte is copied. Writes no terminating
// zero; returns the bytes written, or -1 when the next item does not fit.
int clibJsonEscape(const char* pszText, char* pszBuffer, int nSize);
// Decodes the escapes; "\uXXXX" is one UTF-16 unit converted to GBK, any
// other escaped character gives "?". Always terminates within nSize and stops
// where the next character would not fit. Returns the buffer.
char* clibJsonUnescape(const char* pszText, char* pszBuffer, int nSize);
// Converts "\uXXXX" escapes to GBK in place (at most 1023 units); other
// escapes stay as they are, and bytes of 0x80 and above are dropped. Returns
// the buffer.
char* clibJsonUnescapeInPlace(char* pszBuffer);

}  // extern "C"
