// The built-in key texts of the engine's ciphers, each one process-wide
// setting that is never logged:
//
//   packet key   the Blowfish key text that every peer of the engine and of
//                the trading stack is given before a session key is
//                negotiated (packet cipher 2)
//   HTTP key     the triple-DES key text with which every connection of the
//                HTTP trading family starts, until its key exchange
//
// Both are obfuscation only: no secret rests on them alone, but servers rely
// on the defaults.
#pragma once

// The key texts used until the setters change them (13 characters each).
extern const char kTADefaultPacketKey[];
extern const char kTADefaultHttpDesKey[];

// Replaces the key text for peers made from now on; null or empty restores
// the default. Texts beyond 63 characters are cut. Any thread may call it.
void TASetPacketKeyText(const char* pszKey);
// Copies the key text in force into the buffer (cut to its size).
void TAGetPacketKeyText(char* pszBuffer, int nSize);

// The same for the HTTP family's key text; read when a load answer keys a
// connection.
void TASetHttpDesKeyText(const char* pszKey);
void TAGetHttpDesKeyText(char* pszBuffer, int nSize);
