#include "sdk/analytics/EventQueue.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/Prefs.h"

namespace sdk::analytics {

// File layout, one event a line:
//   <crc32 as 8 hex digits> <id> <escaped name>[\t<time ms>\t<escaped session>[\t<escaped mode>]]\n
// The checksum covers everything after its space. Names are escaped so that a line never holds a
// newline or a tab of its own: backslash, and every byte below 0x20 or 0x7f, become \xHH; so a raw
// tab can only start the time, session and mode, which lines of older files do not have.
// A line with an empty name is no event: it records the last id handed out, so ids keep growing
// after every queued event was acknowledged and the file was emptied (a rewrite ends with it).

namespace {

uint32_t crc32(std::string_view s) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : s) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string escapeName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (unsigned char c : name) {
    if (c == '\\' || c < 0x20 || c == 0x7f) {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool unescapeName(std::string_view in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      out += in[i];
      continue;
    }
    if (in.size() < i + 4 || in[i + 1] != 'x') return false;
    int hi = hexDigit(in[i + 2]), lo = hexDigit(in[i + 3]);
    if (hi < 0 || lo < 0) return false;
    out += char(hi * 16 + lo);
    i += 3;
  }
  return true;
}

/// Parses one complete line (without its newline); false for a damaged one.
bool decodeLine(std::string_view line, QueuedEvent& event) {
  if (line.size() < 11 || line[8] != ' ') return false;  // crc, space, at least one digit, space
  uint32_t stored = 0;
  for (int i = 0; i < 8; ++i) {
    int d = hexDigit(line[size_t(i)]);
    if (d < 0) return false;
    stored = stored * 16 + uint32_t(d);
  }
  std::string_view body = line.substr(9);
  if (crc32(body) != stored) return false;
  size_t space = body.find(' ');
  if (space == std::string_view::npos || space == 0) return false;  // an empty name keeps its space
  uint64_t id = 0;
  for (char c : body.substr(0, space)) {
    if (c < '0' || c > '9') return false;
    id = id * 10 + uint64_t(c - '0');
  }
  std::string_view rest = body.substr(space + 1);
  const size_t tab = rest.find('\t');
  if (!unescapeName(rest.substr(0, tab), event.name)) return false;
  event.timeMs = 0;
  event.session.clear();
  event.mode.clear();
  if (tab != std::string_view::npos) {
    std::string_view extra = rest.substr(tab + 1);
    const size_t tab2 = extra.find('\t');
    if (tab2 == std::string_view::npos || tab2 == 0) return false;
    int64_t ms = 0;
    for (char c : extra.substr(0, tab2)) {
      if (c < '0' || c > '9' || ms > (INT64_MAX - 9) / 10) return false;
      ms = ms * 10 + (c - '0');
    }
    std::string_view tail = extra.substr(tab2 + 1);
    const size_t tab3 = tail.find('\t');
    if (!unescapeName(tail.substr(0, tab3), event.session)) return false;
    if (tab3 != std::string_view::npos && !unescapeName(tail.substr(tab3 + 1), event.mode)) return false;
    event.timeMs = ms;
  }
  event.id = id;
  return true;
}

bool writeAll(int fd, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

}  // namespace

EventQueue::EventQueue(size_t capacity) : capacity_(std::max<size_t>(capacity, 1)) {}

EventQueue::~EventQueue() { closeFile(); }

void EventQueue::closeFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::string EventQueue::encodeLine(const QueuedEvent& event) {
  std::string body = std::to_string(event.id) + " " + escapeName(event.name);
  if (event.timeMs > 0 || !event.session.empty() || !event.mode.empty())
    body += "\t" + std::to_string(std::max<int64_t>(event.timeMs, 0)) + "\t" + escapeName(event.session);
  if (!event.mode.empty()) body += "\t" + escapeName(event.mode);
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", crc32(body));
  return std::string(crc) + " " + body + "\n";
}

QueueOpenReport EventQueue::open(std::string path) {
  QueueOpenReport report;
  closeFile();
  events_.clear();
  nextId_ = 1;
  path_ = std::move(path);
  if (path_.empty()) return report;

  std::string text;
  {
    std::ifstream in(path_, std::ios::binary);
    if (in) {
      std::ostringstream s;
      s << in.rdbuf();
      text = s.str();
    }
  }
  // Only complete lines count: whatever follows the last newline is a write the crash cut short.
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) {
      ++report.droppedLines;
      break;
    }
    QueuedEvent e;
    // Ids must grow: a line that does not is damage that happens to pass its checksum.
    if (decodeLine(std::string_view(text).substr(pos, nl - pos), e) && e.id >= nextId_ - (e.name.empty() ? 1 : 0)) {
      nextId_ = e.id + 1;
      if (!e.name.empty()) events_.push_back(std::move(e));
    } else {
      ++report.droppedLines;
    }
    pos = nl + 1;
  }
  size_t overCapacity = events_.size() > capacity_ ? events_.size() - capacity_ : 0;
  events_.erase(events_.begin(), events_.begin() + long(overCapacity));
  report.recovered = events_.size();

  // A damaged file is rewritten before anything is appended, so a new line never lands
  // behind a torn one.
  std::string err;
  bool ok = (report.droppedLines || overCapacity) ? rewrite(&err) : reopenForAppend(&err);
  if (!ok) report.error = path_ + ": " + err;
  return report;
}

bool EventQueue::reopenForAppend(std::string* error) {
  closeFile();
  fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0 && error) *error = std::strerror(errno);
  return fd_ >= 0;
}

bool EventQueue::rewrite(std::string* error) {
  closeFile();
  std::string contents;
  for (const auto& e : events_) contents += encodeLine(e);
  if (nextId_ > 1) contents += encodeLine({nextId_ - 1, "", 0, {}, {}});
  if (!eng::writeFileDurably(path_, contents, error)) return false;
  return reopenForAppend(error);
}

QueueAppendResult EventQueue::append(std::string_view name, int64_t timeMs, std::string_view session,
                                     std::string_view mode) {
  QueueAppendResult result;
  QueuedEvent e{nextId_++, std::string(name), timeMs, std::string(session), std::string(mode)};
  bool written = path_.empty();
  if (!path_.empty() && (fd_ >= 0 || reopenForAppend(&result.error))) {
    written = writeAll(fd_, encodeLine(e)) && ::fdatasync(fd_) == 0;
    if (!written) result.error = std::strerror(errno);
  }
  events_.push_back(std::move(e));
  bool trimmed = false;
  if (events_.size() > capacity_) {
    // Drop a tenth at once rather than one per event: each drop rewrites the whole file.
    size_t drop = std::min(std::max<size_t>(capacity_ / 10, 1), events_.size() - 1);
    events_.erase(events_.begin(), events_.begin() + long(drop));
    result.droppedOldest = drop;
    trimmed = true;
  }
  // A failed write may have left part of a line behind; rewriting puts the file back in step
  // with memory (and makes this event durable after all when it succeeds).
  if (!path_.empty() && (!written || trimmed)) {
    std::string err;
    written = rewrite(&err);
    if (!written) result.error = err;
  }
  result.durable = written;
  return result;
}

std::vector<QueuedEvent> EventQueue::oldest(size_t count) const {
  size_t n = std::min(count, events_.size());
  return {events_.begin(), events_.begin() + long(n)};
}

bool EventQueue::removeThrough(uint64_t lastId, std::string* error) {
  auto end = std::find_if(events_.begin(), events_.end(), [&](const QueuedEvent& e) { return e.id > lastId; });
  if (end == events_.begin()) return true;
  events_.erase(events_.begin(), end);
  if (path_.empty()) return true;
  return rewrite(error);
}

}  // namespace sdk::analytics
