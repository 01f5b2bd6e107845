#pragma once
// Function names and source lines for a crash report's backtrace, read from the program's
// debug symbols: those in the binary itself, or the ones installed by build id under
// /usr/lib/debug (where the school-missions-dbgsym package puts them). Without any, frames
// still get the names the binary exports, and always their module and offset.
//
// It runs inside the fatal-signal handler and allocates, which a process that crashed may not
// survive: the report writes the bare addresses first, so they are there whatever happens here.
#include <cstddef>

namespace eng {

/// Writes one line per frame of `frames` (return addresses, as backtrace() gives them, the
/// first being where the handler runs) to `fd`: "  #N function at file:line". False when the
/// process's modules could not be read at all (nothing was written).
bool writeSymbolizedBacktrace(int fd, void* const* frames, int count);

}  // namespace eng
