#pragma once

// The records exchanged with the codec; one definition, shared with the codec library.
#include "QrxRecords.h"

namespace kelomira {

using Rect = QrxRect;

}  // namespace kelomira
