/*
 * Turns raw code addresses of the running process into readable text with libdwfl. It opens a
 * session, reports the process's own modules into it, then looks up module, symbol and source line
 * for each address and writes the result straight to the descriptor. The session lasts for one
 * call, and every return after it was opened closes it first.
 */
#include "engine/core/CrashSymbols.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace eng {

namespace {

// write() may take only part of the text, so the loop goes on from where it stopped; an error or a
// zero result gives up on the rest.
void writeText(int fd, const char* text) {
  size_t size = std::strlen(text);
  while (size > 0) {
    const ssize_t n = ::write(fd, text, size);
    if (n <= 0) return;
    text += n, size -= size_t(n);
  }
}

}  // namespace

bool writeSymbolizedBacktrace(int fd, void* const* frames, int count) {
  // The default search path: beside the binary, then /usr/lib/debug (by build id too).
  static char* debuginfoPath = nullptr;
  Dwfl_Callbacks callbacks{};
  callbacks.find_elf = dwfl_linux_proc_find_elf;
  callbacks.find_debuginfo = dwfl_standard_find_debuginfo;
  callbacks.debuginfo_path = &debuginfoPath;
  Dwfl* dwfl = dwfl_begin(&callbacks);
  if (!dwfl) return false;
  if (dwfl_linux_proc_report(dwfl, ::getpid()) != 0 || dwfl_report_end(dwfl, nullptr, nullptr) != 0) {
    dwfl_end(dwfl);
    return false;
  }
  for (int i = 0; i < count; ++i) {
    const auto pc = Dwarf_Addr(reinterpret_cast<uintptr_t>(frames[i]));
    // A return address points past its call; the call is the line that was running.
    const Dwarf_Addr at = i > 0 ? pc - 1 : pc;
    Dwfl_Module* module = dwfl_addrmodule(dwfl, at);
    const char* symbol = module ? dwfl_module_addrname(module, at) : nullptr;
    int status = -1;
    char* demangled = symbol ? abi::__cxa_demangle(symbol, nullptr, nullptr, &status) : nullptr;
    // A plain C name such as main does not demangle, so status is nonzero and the raw symbol is
    // printed.
    const char* function = status == 0 && demangled ? demangled : symbol ? symbol : "??";
    int lineNo = 0;
    Dwfl_Line* line = module ? dwfl_module_getsrc(module, at) : nullptr;
    const char* file = line ? dwfl_lineinfo(line, nullptr, &lineNo, nullptr, nullptr, nullptr) : nullptr;
    char where[512];
    if (file) {
      std::snprintf(where, sizeof where, " at %s:%d\n", file, lineNo);
    } else {
      // Stays 0 without a module, so the whole address is printed as the offset; a module starting
      // at 0x1000 turns 0x1234 into +0x234.
      Dwarf_Addr start = 0;
      const char* name = module ? dwfl_module_info(module, nullptr, &start, nullptr, nullptr, nullptr, nullptr, nullptr) : nullptr;
      std::snprintf(where, sizeof where, " (%s+0x%llx)\n", name ? name : "?", (unsigned long long)(at - start));
    }
    char number[16];
    std::snprintf(number, sizeof number, "  #%d ", i);
    writeText(fd, number);
    writeText(fd, function);
    writeText(fd, where);
    std::free(demangled);
  }
  dwfl_end(dwfl);
  return true;
}

}  // namespace eng
