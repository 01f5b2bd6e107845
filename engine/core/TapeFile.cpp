/*
 * Packs a Recording into one compact byte string and unpacks it again, with thin wrappers that
 * store it in a file. The layout is magic, version, header, preferences, config files, a name
 * table, frames, marks and a trailing check sum; encoder and decoder walk it in the same order
 * with no field tags, so a change on one side needs the same change on the other and a new format
 * version. Writer trims or drops what exceeds the limits, while Reader remembers the first failed
 * read, and decodeRecording refuses the whole recording instead of returning part of it.
 */
#include "engine/core/TapeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>

#include "engine/core/Prefs.h"

namespace eng {

namespace {

// Eight bytes with no terminating nought, so sizeof kMagic is exactly what is written and
// compared.
constexpr char kMagic[8] = {'S', 'M', 'R', 'E', 'P', 'L', 'A', 'Y'};
// The limits below bind both directions: the encoder keeps within them and the decoder refuses
// anything beyond. Lowering one makes recordings that used the former range unreadable.
constexpr size_t kMaxText = 256;
constexpr size_t kMaxPrefs = 4096;
constexpr size_t kMaxConfigFiles = 8;
constexpr size_t kMaxNames = 4096;
constexpr size_t kMaxEventsPerFrame = 1024;
constexpr int kMaxScreen = 16384;

// Frame flags: most frames repeat the previous frame's seconds and have no events, so a frame
// usually costs one byte.
constexpr uint8_t kSameSeconds = 1, kRealtimeFollows = 2, kHasEvents = 4;

// 32-bit FNV-1a. The bytes are taken as unsigned char because a signed char above 0x7f would be
// sign-extended and change the upper bits of the xor.
uint32_t fnv1a(std::string_view bytes) {
  uint32_t h = 2166136261u;
  for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
  return h;
}

class Writer {
 public:
  void u8(uint8_t v) { out_.push_back(char(v)); }
  void u16(uint16_t v) { raw(&v, 2); }
  void u32(uint32_t v) { raw(&v, 4); }
  void u64(uint64_t v) { raw(&v, 8); }
  void i32(int32_t v) { raw(&v, 4); }
  void i64(int64_t v) { raw(&v, 8); }
  void f32(float v) { raw(&v, 4); }
  void f64(double v) { raw(&v, 8); }
  // Seven bits per byte, lowest first, with the top bit set while more follow. 300 becomes 0xAC
  // 0x02: the low seven bits are 0x2C plus the 0x80 marker, then 300 >> 7 = 2.
  void varint(uint64_t v) {
    while (v >= 0x80) {
      u8(uint8_t(v) | 0x80);
      v >>= 7;
    }
    u8(uint8_t(v));
  }
  // Cuts at kMaxText bytes, because Reader::text() refuses a longer length and with it the whole
  // recording.
  void text(std::string_view s) {
    s = s.substr(0, kMaxText);
    varint(s.size());
    out_.append(s);
  }
  std::string& bytes() { return out_; }

 private:
  // The format is little-endian, as every machine the game runs on.
  void raw(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
  std::string out_;
};

// Reads in sequence from a view it does not own, so the bytes must outlive it. After a failed read
// ok() stays false and numbers come back as zero and strings empty, which lets callers read
// several fields and check once.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool ok() const { return ok_; }
  size_t left() const { return in_.size() - at_; }
  uint8_t u8() {
    uint8_t v = 0;
    raw(&v, 1);
    return v;
  }
  uint16_t u16() { return get<uint16_t>(); }
  uint32_t u32() { return get<uint32_t>(); }
  uint64_t u64() { return get<uint64_t>(); }
  int32_t i32() { return get<int32_t>(); }
  int64_t i64() { return get<int64_t>(); }
  float f32() { return get<float>(); }
  double f64() { return get<double>(); }
  // Undoes Writer::varint: 0xAC 0x02 gives 0x2C + (2 << 7) = 300. A tenth byte that still has its
  // top bit set is a failure. At the end of the input u8() yields 0, which ends the loop, so the
  // result means nothing until ok() is checked.
  uint64_t varint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const uint8_t b = u8();
      v |= uint64_t(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    ok_ = false;
    return 0;
  }
  std::string text() { return blob(kMaxText); }
  std::string blob(size_t most) {
    const uint64_t n = varint();
    // The length is compared while still 64 bits wide and before anything is allocated, so a false
    // length can neither reserve memory nor read past the end.
    if (n > most || n > left()) {
      ok_ = false;
      return {};
    }
    std::string s(in_.substr(at_, size_t(n)));
    at_ += size_t(n);
    return s;
  }

 private:
  template <class T>
  T get() {
    T v{};
    raw(&v, sizeof v);
    return v;
  }
  // Takes all n bytes or none. The target is zeroed on failure, so no caller sees an uninitialised
  // value.
  void raw(void* p, size_t n) {
    if (!ok_ || left() < n) {
      ok_ = false;
      std::memset(p, 0, n);
      return;
    }
    std::memcpy(p, in_.data() + at_, n);
    at_ += n;
  }
  std::string_view in_;
  // Never passes in_.size(), so the subtraction in left() cannot wrap.
  size_t at_ = 0;
  bool ok_ = true;
};

bool isPointer(TapeEvent::Kind k) {
  return k == TapeEvent::Kind::PointerDown || k == TapeEvent::Kind::PointerMove || k == TapeEvent::Kind::PointerUp;
}
// Kinds whose name is stored as an index into the name table; encoder and decoder both rely on
// this test to agree on which events carry one.
bool isNamed(TapeEvent::Kind k) {
  return k == TapeEvent::Kind::Axis || k == TapeEvent::Kind::Button || k == TapeEvent::Kind::Command;
}

}  // namespace

std::string encodeRecording(const Recording& r) {
  Writer w;
  w.bytes().append(kMagic, sizeof kMagic);
  w.u16(uint16_t(kTapeFormatVersion));
  const TapeHeader& h = r.header;
  w.text(h.build);
  w.u64(h.contentHash);
  w.i32(h.level);
  w.u16(uint16_t(std::clamp(h.screenWidth, 1, kMaxScreen)));
  w.u16(uint16_t(std::clamp(h.screenHeight, 1, kMaxScreen)));
  w.text(h.outcome);
  w.f32(h.playSeconds);
  w.i64(h.clock.frameCount);
  w.f64(h.clock.time);
  w.f64(h.clock.fixedTime);
  w.f64(h.clock.physicsAccumulator);
  w.f32(h.clock.timeScale);
  const size_t prefs = std::min(h.prefs.size(), kMaxPrefs);
  w.varint(prefs);
  // The capped count is already written, so the loop must write exactly that many pairs.
  for (size_t i = 0; i < prefs; ++i) {
    w.text(h.prefs[i].first);
    w.i32(h.prefs[i].second);
  }
  // Files are chosen before the count is written, so that the count matches. One that is too large
  // is left out whole, since a cut config file would have a different meaning.
  std::vector<const std::pair<std::string, std::string>*> files;
  for (const auto& f : h.configFiles)
    if (files.size() < kMaxConfigFiles && f.second.size() <= kMaxTapeConfigFileBytes) files.push_back(&f);
  w.varint(files.size());
  for (const auto* f : files) {
    w.text(f->first);
    w.varint(f->second.size());
    w.bytes().append(f->second);
  }

  // Names once, events by index.
  std::map<std::string, uint64_t, std::less<>> index;
  std::vector<std::string> names;
  // The same cut as Writer::text(), so the key equals the name as stored; names alike in their
  // first kMaxText bytes share one entry.
  auto keyOf = [](const TapeEvent& e) { return e.name.substr(0, kMaxText); };
  // The index given to a new name is names.size() before the push, which is its position in the
  // table. Once the table is full, further new names get no entry.
  for (const TapeFrame& f : r.frames)
    for (const TapeEvent& e : f.events)
      if (isNamed(e.kind) && names.size() < kMaxNames && index.emplace(keyOf(e), names.size()).second)
        names.push_back(keyOf(e));
  w.varint(names.size());
  for (const std::string& n : names) w.text(n);

  const size_t frames = std::min(r.frames.size(), InputTape::kMaxFrames);
  w.varint(frames);
  // No frame the decoder accepts lasts -1 seconds, so the first frame is written in full; the
  // decoder refuses a first frame that refers back.
  double seconds = -1, realtime = 0;
  for (size_t i = 0; i < frames; ++i) {
    const TapeFrame& f = r.frames[i];
    // Gathered first because the event count precedes the events. Named events without a table
    // entry are dropped here, which makes the index lookups below certain to succeed.
    std::vector<const TapeEvent*> events;
    for (const TapeEvent& e : f.events) {
      if (events.size() >= kMaxEventsPerFrame) break;
      if (isNamed(e.kind) && !index.count(keyOf(e))) continue;
      events.push_back(&e);
    }
    uint8_t flags = 0;
    if (f.seconds == seconds) flags |= kSameSeconds;
    // Exact comparison is intended: the decoder repeats this very sum. With frames of 0.5 s, the
    // first at realtime 10 takes 1 + 8 + 8 = 17 bytes, and an event-free one at 10.5 takes only
    // the flags byte.
    if (i > 0 && f.realtime == realtime + f.seconds) flags |= kRealtimeFollows;
    if (!events.empty()) flags |= kHasEvents;
    w.u8(flags);
    if (!(flags & kSameSeconds)) w.f64(f.seconds);
    if (!(flags & kRealtimeFollows)) w.f64(f.realtime);
    // Must come before the early continue, or the frame after an event-free one would be compared
    // with the wrong predecessor.
    seconds = f.seconds;
    realtime = f.realtime;
    if (events.empty()) continue;
    w.varint(events.size());
    for (const TapeEvent* e : events) {
      w.u8(uint8_t(e->kind));
      switch (e->kind) {
        case TapeEvent::Kind::Axis:
          w.u8(e->source);
          w.varint(index.find(keyOf(*e))->second);
          w.f32(e->x);
          break;
        case TapeEvent::Kind::Button:
        case TapeEvent::Kind::Command:
          w.varint(index.find(keyOf(*e))->second);
          break;
        case TapeEvent::Kind::Focus:
        case TapeEvent::Kind::Withhold: w.u8(e->x != 0); break;
        // Two floats, which the decoder reads only for isPointer() kinds. A new kind needs its own
        // case on both sides, or every later byte is misread.
        default:
          w.f32(e->x);
          w.f32(e->y);
      }
    }
  }

  const size_t marks = std::min(r.marks.size(), frames);
  w.varint(marks);
  for (size_t i = 0; i < marks; ++i) {
    const TapeMark& m = r.marks[i];
    w.u32(m.frame);
    w.f32(m.x);
    w.f32(m.y);
    w.f32(m.z);
    w.f32(m.yaw);
    w.f32(m.playSeconds);
    w.f32(m.progress);
    w.u8(m.riding);
  }
  // The sum is computed before its own four bytes are appended, so it covers everything from the
  // magic to the last mark.
  w.u32(fnv1a(w.bytes()));
  // bytes() returns a reference to a member, so without the move the whole buffer would be copied.
  return std::move(w.bytes());
}

std::optional<Recording> decodeRecording(std::string_view bytes, std::string& error) {
  auto refuse = [&](const std::string& why) -> std::optional<Recording> {
    error = why;
    return std::nullopt;
  };
  if (bytes.size() > kMaxTapeFileBytes) return refuse("larger than a recording can be");
  // The shortest input that gets further has magic, version and check sum, 14 bytes; the
  // subtraction of 4 below depends on this.
  if (bytes.size() < sizeof kMagic + 2 + 4 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return refuse("not a recording of this game");
  uint32_t stored = 0;
  std::memcpy(&stored, bytes.data() + bytes.size() - 4, 4);
  const std::string_view body = bytes.substr(0, bytes.size() - 4);
  Reader in(body.substr(sizeof kMagic));
  const int version = in.u16();
  // Tested before the check sum, so that a recording of another format is reported as such.
  if (version != kTapeFormatVersion)
    return refuse("recording format " + std::to_string(version) + ", this build reads format " +
                  std::to_string(kTapeFormatVersion));
  if (fnv1a(body) != stored) return refuse("damaged (its check sum does not match)");

  Recording r;
  TapeHeader& h = r.header;
  h.build = in.text();
  h.contentHash = in.u64();
  h.level = in.i32();
  h.screenWidth = in.u16();
  h.screenHeight = in.u16();
  h.outcome = in.text();
  h.playSeconds = in.f32();
  h.clock.frameCount = in.i64();
  h.clock.time = in.f64();
  h.clock.fixedTime = in.f64();
  h.clock.physicsAccumulator = in.f64();
  h.clock.timeScale = in.f32();
  const uint64_t prefs = in.varint();
  if (!in.ok() || prefs > kMaxPrefs) return refuse("damaged header");
  for (uint64_t i = 0; i < prefs && in.ok(); ++i) {
    // A statement of its own: the order in which function arguments are evaluated is unspecified,
    // and the key must be read before its value.
    std::string key = in.text();
    h.prefs.emplace_back(std::move(key), in.i32());
  }
  const uint64_t files = in.varint();
  if (!in.ok() || files > kMaxConfigFiles) return refuse("damaged header");
  for (uint64_t i = 0; i < files && in.ok(); ++i) {
    std::string name = in.text();
    // Only a plain file name: the file is written back into a folder by that name.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
      return refuse("damaged header");
    std::string bytes = in.blob(kMaxTapeConfigFileBytes);
    h.configFiles.emplace_back(std::move(name), std::move(bytes));
  }
  auto finite = [](double v) { return std::isfinite(v); };
  if (!in.ok() || h.level < 0 || h.level > 999 || h.screenWidth < 1 || h.screenHeight < 1 ||
      h.screenWidth > kMaxScreen || h.screenHeight > kMaxScreen || h.clock.frameCount < 0 ||
      !finite(h.playSeconds) || !finite(h.clock.time) || !finite(h.clock.fixedTime) ||
      !finite(h.clock.physicsAccumulator) || !finite(h.clock.timeScale) || h.clock.timeScale < 0)
    return refuse("damaged header");

  const uint64_t nameCount = in.varint();
  if (!in.ok() || nameCount > kMaxNames) return refuse("damaged name table");
  std::vector<std::string> names;
  for (uint64_t i = 0; i < nameCount && in.ok(); ++i) names.push_back(in.text());

  const uint64_t frames = in.varint();
  // Every frame takes at least its flags byte: a count beyond what is left is a lie.
  if (!in.ok() || frames > InputTape::kMaxFrames || frames > in.left()) return refuse("damaged frame count");
  // The bounds just checked keep this reservation in proportion to the input.
  r.frames.reserve(size_t(frames));
  double seconds = 0, realtime = 0;
  for (uint64_t i = 0; i < frames; ++i) {
    TapeFrame f;
    const uint8_t flags = in.u8();
    // Unknown flag bits are refused, and the first frame may not refer back, having no
    // predecessor.
    if (flags & ~(kSameSeconds | kRealtimeFollows | kHasEvents) || (i == 0 && (flags & (kSameSeconds | kRealtimeFollows))))
      return refuse("damaged at frame " + std::to_string(i));
    f.seconds = flags & kSameSeconds ? seconds : in.f64();
    f.realtime = flags & kRealtimeFollows ? realtime + f.seconds : in.f64();
    if (!finite(f.seconds) || f.seconds < 0 || f.seconds > 10 || !finite(f.realtime))
      return refuse("damaged at frame " + std::to_string(i));
    seconds = f.seconds;
    realtime = f.realtime;
    if (flags & kHasEvents) {
      const uint64_t n = in.varint();
      // The encoder sets kHasEvents only when there are events, so a count of zero means damage.
      if (!in.ok() || n == 0 || n > kMaxEventsPerFrame) return refuse("damaged at frame " + std::to_string(i));
      for (uint64_t k = 0; k < n && in.ok(); ++k) {
        TapeEvent e;
        const uint8_t kind = in.u8();
        // Relies on Withhold having the highest value of the enumeration; a kind added after it
        // would be refused here.
        if (kind > uint8_t(TapeEvent::Kind::Withhold)) return refuse("damaged event at frame " + std::to_string(i));
        e.kind = TapeEvent::Kind(kind);
        if (e.kind == TapeEvent::Kind::Axis) e.source = in.u8();
        if (isNamed(e.kind)) {
          const uint64_t at = in.varint();
          if (at >= names.size()) return refuse("damaged event at frame " + std::to_string(i));
          e.name = names[size_t(at)];
        }
        if (e.kind == TapeEvent::Kind::Axis) e.x = in.f32();
        if (e.kind == TapeEvent::Kind::Focus || e.kind == TapeEvent::Kind::Withhold) e.x = in.u8() ? 1.0f : 0.0f;
        if (isPointer(e.kind)) {
          e.x = in.f32();
          e.y = in.f32();
        }
        if (!std::isfinite(e.x) || !std::isfinite(e.y) || (e.kind == TapeEvent::Kind::Axis && std::fabs(e.x) > 1))
          return refuse("damaged event at frame " + std::to_string(i));
        f.events.push_back(std::move(e));
      }
    }
    // A read past the end yields zeros, which pass the range checks above, so truncation is caught
    // here before the frame is kept.
    if (!in.ok()) return refuse("cut short at frame " + std::to_string(i));
    r.frames.push_back(std::move(f));
  }

  const uint64_t marks = in.varint();
  if (!in.ok() || marks > frames) return refuse("damaged marks");
  uint32_t lastFrame = 0;
  for (uint64_t i = 0; i < marks; ++i) {
    TapeMark m;
    m.frame = in.u32();
    m.x = in.f32();
    m.y = in.f32();
    m.z = in.f32();
    m.yaw = in.f32();
    m.playSeconds = in.f32();
    m.progress = in.f32();
    m.riding = in.u8();
    // Marks must point at existing frames in strictly rising order: after a mark at frame 5,
    // another at 5 is refused.
    if (!in.ok() || m.frame >= frames || (i > 0 && m.frame <= lastFrame) || !finite(m.x) || !finite(m.y) ||
        !finite(m.z) || !finite(m.yaw) || !finite(m.playSeconds) || !finite(m.progress) || m.riding > 1)
      return refuse("damaged mark " + std::to_string(i));
    lastFrame = m.frame;
    r.marks.push_back(m);
  }
  // Bytes left over after the last mark are refused too, even when the check sum matches.
  if (!in.ok() || in.left() != 0) return refuse("damaged end");
  return r;
}

bool writeRecording(const std::string& path, const Recording& r, std::string& error) {
  return writeFileDurably(path, encodeRecording(r), &error);
}

std::optional<Recording> readRecording(const std::string& path, std::string& error) {
  // O_NONBLOCK keeps the open from waiting on a named pipe that has no writer; the regular file
  // test then turns it away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  std::string bytes;
  // Asks the open descriptor, not the path, so the answer concerns the very file that is read even
  // if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "not a regular file";
  } else if (size_t(st.st_size) > kMaxTapeFileBytes) {
    error = "larger than a recording can be";
  } else {
    bytes.resize(size_t(st.st_size));
    size_t done = 0;
    // A read may return fewer bytes than asked for, hence the loop; if the file has shrunk since
    // fstat, the string is trimmed to what arrived.
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += size_t(n);
    }
    bytes.resize(done);
    // The caller's string may hold an earlier message, and the test below takes any text as
    // failure.
    error.clear();
  }
  ::close(fd);
  if (!error.empty()) return std::nullopt;
  return decodeRecording(bytes, error);
}

}  // namespace eng
