// QrxJsonsdk: JSON codec between camera replies and the fixed-layout records of QrxRecords.h.
//
// The JSON shapes for every command are described in docs/protocol.md. Both functions keep no state and
// may be called from several threads at once. No exception leaves the library.
#ifndef QRX_JSONSDK_H
#define QRX_JSONSDK_H

#include "QrxRecords.h"

extern "C" {

// Fills record from the reply JSON for command. Returns nonzero on success. Returns 0 for an unknown command,
// malformed JSON, an error reply, missing or wrongly typed fields, or a recordSize smaller than the command's
// record (then nothing is written). On failure the record stays consistent: counts never exceed the entries
// actually written. usedLength, when not null, receives the number of record bytes the command covers (also
// when the call is refused; 0 for an unknown command).
int QRX_CLIENT_ParseData(const char* command, const char* json, void* record, int recordSize,
                         int* usedLength);

// Writes the request JSON for record into output as NUL-terminated text. Returns the text length, or 0 when
// the command cannot be packed, the record holds a position that is not a finite number, or the text does not
// fit capacity (output is then empty when capacity > 0).
int QRX_CLIENT_PacketData(const char* command, const void* record, int recordSize, char* output,
                          int capacity);
}

#endif
