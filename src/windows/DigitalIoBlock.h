#pragma once
// The bytes of configuration block 1 that the digital input and output
// settings dialogs read and write. The three dialogs share the block at byte
// level: a word one of them writes may hold a byte that another owns or that
// none owns, so each reads that byte inside the open block and writes it back
// as read.

#include "rz_protocol.h"

namespace DigitalIo = rz::DigitalIoLayout;
