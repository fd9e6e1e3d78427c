#pragma once

// The records exchanged with the codec; one definition, shared with the codec library.
#include "QrxRecords.h"

using Rect = QrxRect;
