#ifndef QRXJSON_COMMAND_TABLE_H
#define QRXJSON_COMMAND_TABLE_H

#include <optional>
#include <string>

#include "JsonRead.h"

namespace qrxjson {

struct Command {
    const char* name;
    int recordSize;
    bool (*parse)(const Json& reply, void* record);
    std::optional<std::string> (*pack)(const void* record);  // null for parse-only commands
};

// The command of that exact name, or null.
const Command* FindCommand(const char* name);

}  // namespace qrxjson

#endif
