/*
 * Reads test scripts and plays them against a running engine. parseScript checks the whole text
 * before anything runs, so a mistake on the last line is reported before the first command acts,
 * and it stores the numbers it converted in each command. ScriptRunner then executes the commands
 * in order, and game time passes only while a command calls the frame hook. A failed check is
 * counted and the script goes on; a command that cannot be carried out ends it. The exit status
 * tells the two apart.
 */
#include "app/Script.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/net/NetSystem.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"

namespace app {

namespace {

/// Longest wait a script may ask for, seconds of game time: an hour, far past any level, dialog or
/// network time-out. The virtual clock steps a frame at a time, so `wait 1e9` would run for days.
constexpr double kMaxWaitSeconds = 3600;

/// Largest axis value a script may hold: well past any stick's 1, well inside a float.
constexpr double kMaxAxisValue = 1e6;

// The whole word has to be a number: "5s" fails because parsing stops before its end. from_chars
// reads "inf" and "nan" without complaint, hence the isfinite test. `out` may have been changed
// even when this returns false.
bool toNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

/// A whole number the runner can hand on as an int. Casting anything larger is undefined, and
/// in practice `frames 3e9` ran no frame at all and passed.
bool toWholeInt(const std::string& s, double& out, double lowest = INT_MIN) {
  // Exponents are fine as long as the value is whole: "3e2" gives 300, while "2.5" and
  // "2147483648" are refused.
  return toNumber(s, out) && out == std::floor(out) && out >= lowest && out <= INT_MAX;
}

/// An axis value the input system keeps as a float.
bool toAxis(const std::string& s, double& out) { return toNumber(s, out) && std::fabs(out) <= kMaxAxisValue; }

// Splits a line into words; "double quoted" text is one word (\" and \\ escape).
bool tokenize(const std::string& line, std::vector<std::string>& words, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    // '\r' counts as a space so that scripts with Windows line ends parse the same.
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    // A comment starts only where a word could: in `tap a#b` the name stays "a#b", and a # inside
    // quotes is kept as well.
    if (line[i] == '#') break;
    std::string w;
    // Quotes count only at the start of a word, and the closing one ends it, so `"a"b` becomes two
    // words. `""` gives an empty word, which still counts as an argument.
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        // The character after a backslash is taken as it is, so \n yields a plain n and no line
        // break.
        if (c == '\\' && i < line.size()) w += line[i++];
        else if (c == '"') {
          closed = true;
          break;
        } else w += c;
      }
      if (!closed) {
        error = "unterminated quoted text";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w += line[i++];
    }
    words.push_back(std::move(w));
  }
  return true;
}

// Argument counts leave out the verb itself.
struct Shape {
  const char* verb;
  int minArgs, maxArgs;
};
// A new verb needs a row here and a branch in ScriptRunner::execute; with the row alone it would
// parse and then quietly do nothing. `check` spans 2 to 3 because its kinds differ, and
// parseScript narrows that for each kind.
constexpr Shape kShapes[] = {
    {"wait", 1, 1}, {"frames", 1, 1},   {"tap", 1, 1},    {"stick", 2, 2},      {"axis", 2, 2},
    {"autopilot", 1, 1}, {"network", 1, 1}, {"alert", 1, 1}, {"pause", 1, 1}, {"check", 2, 3},
    {"screenshot", 1, 1}, {"quit", 0, 0}, {"pose", 1, 1}, {"until", 3, 3},
    {"tapif", 1, 1},
};

}  // namespace

std::optional<Script> parseScript(const std::string& text, const std::string& fileName, std::string& error) {
  Script s;
  s.fileName = fileName;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  // Captures `n` by reference, so the message carries the line being read at the time of the call.
  auto fail = [&](const std::string& why) {
    error = fileName + ":" + std::to_string(n) + ": " + why;
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    // Counted before empty lines and comments are skipped, so the numbers agree with a text
    // editor's.
    ++n;
    std::vector<std::string> w;
    std::string err;
    if (!tokenize(line, w, err)) return fail(err);
    if (w.empty()) continue;
    ScriptCommand c;
    c.line = n;
    c.verb = w[0];
    c.args.assign(w.begin() + 1, w.end());
    const Shape* shape = nullptr;
    for (const Shape& sh : kShapes)
      if (c.verb == sh.verb) shape = &sh;
    if (!shape) return fail("unknown command '" + c.verb + "'");
    int argc = int(c.args.size());
    // Has to come before the branches below, which index c.args on the strength of these counts.
    if (argc < shape->minArgs || argc > shape->maxArgs) return fail("wrong number of arguments for '" + c.verb + "'");
    auto onOff = [&](const char* a, const char* b) { return c.args[0] == a || c.args[0] == b; };
    if (c.verb == "wait") {
      // The converted value stays in c.number, and execute uses it without parsing or checking
      // again.
      if (!toNumber(c.args[0], c.number) || c.number < 0 || c.number > kMaxWaitSeconds)
        return fail("'wait' needs a number of seconds from 0 to 3600");
    } else if (c.verb == "frames") {
      if (!toWholeInt(c.args[0], c.number, 0)) return fail("'frames' needs a whole number from 0 to 2147483647");
    } else if (c.verb == "stick") {
      if (!toAxis(c.args[0], c.number) || !toAxis(c.args[1], c.number2))
        return fail("'stick' needs two numbers from -1000000 to 1000000");
    } else if (c.verb == "axis") {
      if (!toAxis(c.args[1], c.number)) return fail("'axis' needs a name and a number from -1000000 to 1000000");
    } else if (c.verb == "autopilot" || c.verb == "pause") {
      if (!onOff("on", "off")) return fail("'" + c.verb + "' takes on or off");
    } else if (c.verb == "network") {
      if (!onOff("down", "up")) return fail("'network' takes down or up");
    } else if (c.verb == "alert") {
      if (c.args[0] != "ok") return fail("'alert' takes ok");
    } else if (c.verb == "until") {
      const std::string& what = c.args[0];
      if (what != "active" && what != "inactive" && what != "scene")
        return fail("'until' waits for active, inactive or scene");
      // In `until scene Gameplay 20` the limit is the third argument, so c.number holds 20.
      if (!toNumber(c.args[2], c.number) || c.number < 0 || c.number > kMaxWaitSeconds)
        return fail("'until' needs a name and at most 3600 seconds to wait");
    } else if (c.verb == "check") {
      const std::string& what = c.args[0];
      if (what == "active" || what == "inactive" || what == "scene") {
        if (argc != 2) return fail("'check " + what + "' takes one name");
      } else if (what == "text") {
        if (argc != 3) return fail("'check text' takes a name and a quoted text");
      } else if (what == "timescale") {
        if (argc != 2 || !toNumber(c.args[1], c.number)) return fail("'check timescale' takes a number");
      } else if (what == "level") {
        if (argc != 2 || !toWholeInt(c.args[1], c.number)) return fail("'check level' takes a whole number");
      } else if (what == "pref") {
        // Stored settings hold ints, so a value past an int could never match.
        if (argc != 3 || !toWholeInt(c.args[2], c.number)) return fail("'check pref' takes a key and a whole number");
      } else {
        return fail("unknown check '" + what + "'");
      }
    }
    s.commands.push_back(std::move(c));
  }
  return s;
}

// Passes and failures both go to the trace. A failure only raises the count, so one run can report
// several.
void ScriptRunner::check(const std::string& what, bool ok) {
  engine_.trace().emit("check", {{"what", what}, {"ok", ok}});
  if (!ok) {
    ++failed_;
    engine_.log().error("check failed: " + what);
  }
}

void ScriptRunner::runSeconds(double seconds) {
  // The nanosecond absorbs rounding in the summed frame times. With steps of 0.1, ten frames from
  // zero add up to 0.9999999999999999; against a limit of exactly 1, `wait 1` would run an
  // eleventh. `wait 0` runs no frame.
  double until = engine_.clock().now() + seconds - 1e-9;
  while (engine_.clock().now() < until && !engine_.app().quitRequested()) hooks_.frame();
}

// Inactive objects are included, as `check inactive` could not find its target otherwise.
static eng::Object* findObject(eng::Engine& e, const std::string& name) {
  return e.findObjectByPath(name, /*includeInactive=*/true);
}

// An object's own text wins over one further down, so a script can name a parent and read the
// label inside it. Returns null when there is neither.
static const eng::UiText* textOf(const eng::Object& o) {
  if (auto* t = o.getComponent<eng::UiText>()) return t;
  return o.getComponentInChildren<eng::UiText>(true);
}

// Where an object stands and faces in the world, for scripts and outside tools that measure movement.
static bool tracePose(eng::Engine& engine, const std::string& name, std::string& error) {
  // A missing object is an error that ends the script, not a failed check.
  eng::Object* o = findObject(engine, name);
  if (!o) {
    error = "no object named '" + name + "'";
    return false;
  }
  const eng::Vec3 p = o->position(), f = o->forward();
  engine.trace().emit("pose", {{"name", name},
                                {"position", eng::TraceTriple{{p.x, p.y, p.z}}},
                                {"forward", eng::TraceTriple{{f.x, f.y, f.z}}},
                                {"yaw", double(o->eulerAngles().y)}});
  return true;
}

// Returns false with `error` only when a command could not be carried out; a check that fails
// still returns true. The arguments are indexed without tests because parseScript has already
// matched their count to the verb.
bool ScriptRunner::execute(const Script&, const ScriptCommand& c, std::string& error) {
  const auto& a = c.args;
  if (c.verb == "wait") runSeconds(c.number);
  else if (c.verb == "frames") {
    // The cast is in range because parseScript accepted only whole numbers that fit an int. A quit
    // request ends the loop early.
    for (int i = 0; i < int(c.number) && !engine_.app().quitRequested(); ++i) hooks_.frame();
  } else if (c.verb == "tap" || c.verb == "tapif") {
    eng::UiSystem* ui = engine_.system<eng::UiSystem>();
    eng::UiButton* b = ui ? ui->findButton(a[0]) : nullptr;
    // What a player does about something that may be up (an ad's close): tap it if it is there.
    if (!b && c.verb == "tapif") return true;
    if (!b) {
      error = "no active button named '" + a[0] + "'";
      return false;
    }
    // An empty answer means the tap went through, otherwise it is the reason it did not. `tapif`
    // accepts a refusal just as it accepts a missing button.
    std::string why = ui->tap(*b);
    if (!why.empty() && c.verb == "tapif") return true;
    if (!why.empty()) {
      error = "cannot tap '" + a[0] + "': " + why;
      return false;
    }
  } else if (c.verb == "stick") {
    engine_.input().setAxis("Horizontal", eng::InputSource::Script, float(c.number));
    engine_.input().setAxis("Vertical", eng::InputSource::Script, float(c.number2));
  } else if (c.verb == "axis") {
    engine_.input().setAxis(a[0], eng::InputSource::Script, float(c.number));
  } else if (c.verb == "autopilot") {
    // Hooks are optional, so each is tested before it is called.
    if (!hooks_.autopilot) {
      error = "autopilot is not available in this build";
      return false;
    }
    return hooks_.autopilot(a[0] == "on", error);
  } else if (c.verb == "network") {
    eng::NetSystem* net = engine_.system<eng::NetSystem>();
    if (!net) {
      error = "this run has no network layer";
      return false;
    }
    net->setNetworkDown(a[0] == "down");
    engine_.trace().emit("network", {{"down", a[0] == "down"}});
  } else if (c.verb == "alert") {
    if (!hooks_.alertOk) {
      error = "no alert popup exists in this build";
      return false;
    }
    return hooks_.alertOk(error);
  } else if (c.verb == "pause") {
    engine_.setApplicationPaused(a[0] == "on");
  } else if (c.verb == "check") {
    const std::string& what = a[0];
    std::string desc = what + " " + a[1] + (a.size() > 2 ? " " + a[2] : "");
    if (what == "active" || what == "inactive") {
      eng::Object* o = findObject(engine_, a[1]);
      if (!o) {
        error = "no object named '" + a[1] + "'";
        return false;
      }
      // An unknown name has already ended the script above, even for `inactive`: a misspelt name
      // must not pass as an object that is switched off.
      check(desc, o->activeInHierarchy() == (what == "active"));
    } else if (what == "text") {
      eng::Object* o = findObject(engine_, a[1]);
      const eng::UiText* t = o ? textOf(*o) : nullptr;
      if (!t) {
        error = "no object with a text named '" + a[1] + "'";
        return false;
      }
      check(desc, t->text == a[2]);
      // The trace entry holds only the expected text, so the actual one is logged here.
      if (t->text != a[2]) engine_.log().error("  its text is \"" + t->text + "\"");
    } else if (what == "timescale") {
      // The tolerance allows for rounding: 0.50005 passes as 0.5, 0.5002 does not.
      check(desc, std::fabs(engine_.timeScale() - c.number) < 1e-4);
    } else if (what == "scene") {
      check(desc, engine_.activeSceneName() == a[1]);
    } else if (what == "pref") {
      // A key that was never stored reads as 0, so `check pref KEY 0` passes for it too.
      check(desc, engine_.prefs().getInt(a[1], 0) == int(c.number));
    } else if (what == "level") {
      if (!hooks_.selectedLevel) {
        error = "this build has no selected level";
        return false;
      }
      check(desc, hooks_.selectedLevel() == int(c.number));
    }
  } else if (c.verb == "screenshot") {
    // run() sets this hook only when there is a display, so a plain headless run ends the script
    // here with status 2.
    if (!hooks_.screenshot) {
      error = "screenshot needs a window or --offscreen";
      return false;
    }
    return hooks_.screenshot(a[0], error);
  } else if (c.verb == "quit") {
    // Only asks the application to quit; ScriptRunner::run sees the request before the next
    // command and stops there.
    engine_.app().quit();
  } else if (c.verb == "pose") {
    return tracePose(engine_, a[0], error);
  } else if (c.verb == "until") {
    // Frames until the state holds: a slow build reaches it later, not differently.
    auto holds = [&] {
      if (a[0] == "scene") return engine_.activeSceneName() == a[1];
      // Looked up anew on each call, because the object may appear only after some frames. While
      // it is missing, neither `active` nor `inactive` holds, so waiting for a name that never
      // turns up ends in a failed check.
      eng::Object* o = findObject(engine_, a[1]);
      return o && o->activeInHierarchy() == (a[0] == "active");
    };
    const double until = engine_.clock().now() + c.number;
    while (!holds() && engine_.clock().now() < until && !engine_.app().quitRequested()) hooks_.frame();
    // Tested once more after the loop, so a state reached in the very last frame still counts.
    // Running out of time or quitting first is recorded as a failed check, and the script goes on
    // to its next command.
    check("until " + a[0] + " " + a[1], holds());
  }
  return true;
}

int ScriptRunner::run(const Script& script) {
  for (const ScriptCommand& c : script.commands) {
    // After a quit the remaining commands are skipped, their checks included, and the status rests
    // on the checks made so far.
    if (engine_.app().quitRequested()) break;
    std::string error;
    if (!execute(script, c, error)) {
      std::string msg = script.fileName + ":" + std::to_string(c.line) + ": " + error;
      engine_.log().error(msg);
      engine_.trace().emit("script", {{"line", c.line}, {"error", error}});
      // Written to stderr directly as well, so the message shows even when the log's echo is off.
      std::fprintf(stderr, "school-missions: %s\n", msg.c_str());
      return 2;
    }
  }
  // Status 1 means the script got through but at least one check failed; 2, above, means it broke
  // off.
  return failed_ > 0 ? 1 : 0;
}

}  // namespace app
