// Recording files as a damaged disk or a hostile sender may hand them over: reading one never
// crashes, refuses with a reason, and a file that reads writes back to bytes that read the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/TapeFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<eng::Recording> r = eng::decodeRecording(bytes, error);
  if (!r) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  // What reads is whole: its marks point at its frames, in order.
  for (size_t i = 0; i < r->marks.size(); ++i)
    if (r->marks[i].frame >= r->frames.size() || (i > 0 && r->marks[i].frame <= r->marks[i - 1].frame)) std::abort();
  std::optional<eng::Recording> again = eng::decodeRecording(eng::encodeRecording(*r), error);
  if (!again || !(*again == *r)) std::abort();
  return 0;
}
