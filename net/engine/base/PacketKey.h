// The Blowfish key text that every peer of the engine and of the trading
// stack is given before a session key is negotiated (packet cipher 2). It is
// obfuscation only: no secret rests on it alone. One process-wide setting,
// never logged.
#pragma once

// The key text used until TASetPacketKeyText changes it (13 characters).
extern const char kTADefaultPacketKey[];

// Replaces the key text for peers made from now on; null or empty restores
// the default. Texts beyond 63 characters are cut. Any thread may call it.
void TASetPacketKeyText(const char* pszKey);
// Copies the key text in force into the buffer (cut to its size).
void TAGetPacketKeyText(char* pszBuffer, int nSize);
