/*
 * Turns a text script into a list of ScriptEvents in time order, each with an absolute sample, an
 * action and its operands. parseScriptText takes each line through splitWords, parseTime,
 * parseCommand and resolveTime. It then checks that time never goes backwards and stays inside the
 * render. It also replays tempo, play, stop and locate on its own TimeLine, so later beat times
 * are measured with the tempo and transport the render will have at that point. Helpers report bad
 * input by throwing LineError, which is caught once per line. The first bad line stops the parse
 * with "name:line: reason".
 */
#include "host/Script.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/TextUtil.h"
#include "host/TimeLine.h"

namespace host {
namespace {

// The indexes that load and save events carry in e.index; the renderer passes them to fileCommand
// as its index.
constexpr int32_t kTapirLoadCommand = 45;
constexpr int32_t kTapirSaveCommand = 46;
// Upper bound for a parameter given by number. Names are resolved by the plug-in instead.
constexpr int32_t kMaxParameterIndex = 1 << 20;

// Thrown by the helpers below. parseScriptText adds the file name and line number to the reason.
struct LineError {
  std::string reason;
};

// Splits a line into words; "double quotes" keep spaces inside a word; '#' starts a comment.
std::vector<std::string> splitWords(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      size_t close = line.find('"', i + 1);
      if (close == std::string::npos) throw LineError{"a quote is not closed"};
      words.push_back(line.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      size_t end = line.find_first_of(" \t\r#", i);
      if (end == std::string::npos) end = line.size();
      words.push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return words;
}

void expectWords(const std::vector<std::string>& w, size_t count, const char* usage) {
  if (w.size() != count) throw LineError{std::string("expected '") + usage + "'"};
}

// Both bounds are inclusive.
long long integerIn(const std::string& word, long long low, long long high, const char* what) {
  auto n = parseInteger(word);
  if (!n || *n < low || *n > high)
    throw LineError{formatText("%s must be a whole number from %lld to %lld, not '%s'", what, low, high,
                               word.c_str())};
  return *n;
}

double numberOf(const std::string& word, const char* what) {
  auto n = parseNumber(word);
  if (!n) throw LineError{formatText("%s must be a number, not '%s'", what, word.c_str())};
  return *n;
}

// The time of a line: "1.5s" seconds, "250ms", "4b" host beats, or a plain whole number of samples.
struct TimeSpec {
  enum Unit { Samples, Seconds, Beats } unit;
  double amount;
};

// "250ms" gives Seconds 0.25, "4b" gives Beats 4, and "66150" gives Samples 66150. "ms" is tested
// before a bare 's' because it ends in 's' too. A plain sample count must be a whole number, so
// "1.5" is refused.
TimeSpec parseTime(const std::string& word) {
  auto bad = [&] {
    return LineError{"'" + word + "' is not a time (write seconds as 1.5s, milliseconds as 250ms, "
                     "host beats as 4b, or whole samples as 66150)"};
  };
  TimeSpec when{TimeSpec::Samples, 0.0};
  std::string number = word;
  double scale = 1.0;
  if (word.size() > 2 && word.compare(word.size() - 2, 2, "ms") == 0) {
    when.unit = TimeSpec::Seconds;
    number = word.substr(0, word.size() - 2);
    scale = 0.001;
  } else if (!word.empty() && (word.back() == 's' || word.back() == 'b')) {
    when.unit = word.back() == 's' ? TimeSpec::Seconds : TimeSpec::Beats;
    number = word.substr(0, word.size() - 1);
  }
  if (when.unit == TimeSpec::Samples) {
    auto n = parseInteger(word);
    if (!n) throw bad();
    when.amount = static_cast<double>(*n);
  } else {
    auto n = parseNumber(number);
    if (!n) throw bad();
    when.amount = *n * scale;
  }
  if (when.amount < 0) throw LineError{"the time '" + word + "' is before the start"};
  return when;
}

unsigned char midiChannel(const std::string& word) {
  // The script writes channels 1 to 16. They are stored as 0 to 15 so they can be OR-ed into the
  // status byte.
  return static_cast<unsigned char>(integerIn(word, 1, 16, "a MIDI channel") - 1);
}
unsigned char midiData(const std::string& word, const char* what) {
  return static_cast<unsigned char>(integerIn(word, 0, 127, what));
}

// The command part of a line (everything after the time).
void parseCommand(const std::vector<std::string>& w, const ScriptContext& context, ScriptEvent& e) {
  const std::string& verb = w[1];
  if (verb == "param" || verb == "port") {
    expectWords(w, 4, verb == "param" ? "TIME param INDEX-OR-NAME VALUE" : "TIME port INDEX-OR-NAME VALUE");
    e.action = verb == "param" ? Action::Param : Action::Port;
    // A word that parses as a whole number is always taken as an index and never looked up as a
    // name.
    if (parseInteger(w[2])) {
      e.index = static_cast<int32_t>(integerIn(w[2], 0, kMaxParameterIndex, "a parameter index"));
    } else {
      std::string why;
      // Without a findParameter callback, every name fails with the "no parameter is named"
      // message.
      auto index = context.findParameter ? context.findParameter(w[2], why) : std::nullopt;
      if (!index) throw LineError{why.empty() ? "no parameter is named '" + w[2] + "'" : why};
      e.index = *index;
    }
    e.value = static_cast<float>(numberOf(w[3], "a parameter value"));
  } else if (verb == "load" || verb == "save") {
    expectWords(w, 3, verb == "load" ? "TIME load PATH" : "TIME save PATH");
    e.action = verb == "load" ? Action::Load : Action::Save;
    e.index = verb == "load" ? kTapirLoadCommand : kTapirSaveCommand;
    std::error_code ec;
    // The path is made absolute against the current directory at parse time, not when the event
    // runs.
    e.path = std::filesystem::absolute(w[2], ec).string();
    if (ec || w[2].empty()) throw LineError{"'" + w[2] + "' is not a usable path"};
  } else if (verb == "program") {
    expectWords(w, 3, "TIME program N");
    // Checked first so the range 0 to numPrograms - 1 below is never empty.
    if (context.numPrograms <= 0) throw LineError{"the plug-in has no programs"};
    e.action = Action::Program;
    e.index = static_cast<int32_t>(integerIn(w[2], 0, context.numPrograms - 1, "a program number"));
  } else if (verb == "note" || verb == "note-off") {
    if (verb == "note") expectWords(w, 5, "TIME note CHANNEL NOTE VELOCITY");
    else if (w.size() != 4 && w.size() != 5) throw LineError{"expected 'TIME note-off CHANNEL NOTE [VELOCITY]'"};
    e.action = Action::Midi;
    e.midi[0] = static_cast<unsigned char>((verb == "note" ? 0x90 : 0x80) | midiChannel(w[2]));
    e.midi[1] = midiData(w[3], "a note number");
    e.midi[2] = w.size() == 5 ? midiData(w[4], "a velocity") : 0;
  } else if (verb == "cc") {
    expectWords(w, 5, "TIME cc CHANNEL CONTROLLER VALUE");
    e.action = Action::Midi;
    e.midi[0] = static_cast<unsigned char>(0xB0 | midiChannel(w[2]));
    e.midi[1] = midiData(w[3], "a controller number");
    e.midi[2] = midiData(w[4], "a controller value");
  } else if (verb == "midi-program") {
    expectWords(w, 4, "TIME midi-program CHANNEL N");
    e.action = Action::Midi;
    e.midi[0] = static_cast<unsigned char>(0xC0 | midiChannel(w[2]));
    e.midi[1] = midiData(w[3], "a MIDI program number");
  } else if (verb == "tempo") {
    expectWords(w, 3, "TIME tempo BPM");
    e.action = Action::Tempo;
    e.number = numberOf(w[2], "a tempo");
    if (e.number < 1.0 || e.number > 999.0) throw LineError{"a tempo must lie between 1 and 999 BPM"};
  } else if (verb == "play" || verb == "stop") {
    expectWords(w, 2, verb == "play" ? "TIME play" : "TIME stop");
    e.action = verb == "play" ? Action::Play : Action::Stop;
  } else if (verb == "locate") {
    expectWords(w, 3, "TIME locate BEAT");
    e.action = Action::Locate;
    e.number = numberOf(w[2], "a beat position");
    if (e.number < 0) throw LineError{"a beat position cannot be negative"};
  } else {
    throw LineError{"unknown command '" + verb +
                    "' (known: param, port, load, save, program, note, note-off, cc, midi-program, tempo, play, "
                    "stop, locate)"};
  }
}

// The sample of a line's time, measured along the script's own time line from the previous event.
int64_t resolveTime(const TimeSpec& when, const TimeLine& timeLine, int64_t now, double rate) {
  switch (when.unit) {
    // Seconds and samples are absolute positions in the render. Beats are found by running the
    // script's time line forward from the previous event. For example, 1.5s at 44100 Hz is sample
    // 66150.
    case TimeSpec::Samples: return static_cast<int64_t>(when.amount);
    case TimeSpec::Seconds: return static_cast<int64_t>(std::llround(when.amount * rate));
    case TimeSpec::Beats: {
      auto frames = timeLine.framesUntilBeat(when.amount);
      // No answer means the beat cannot be reached from here. The message tells apart a playing
      // transport that has already passed the beat from a stopped one.
      if (!frames) {
        throw LineError{timeLine.isPlaying()
                            ? formatText("beat %g already passed (the host is at beat %g)", when.amount, timeLine.ppq())
                            : formatText("beat %g is never reached: the transport is stopped at beat %g",
                                         when.amount, timeLine.ppq())};
      }
      return now + *frames;
    }
  }
  return now;
}

// Only the transport and tempo actions change the time line, matching the same cases in the
// renderer, so beat times seen at parse time agree with the render.
void applyToTimeLine(const ScriptEvent& e, TimeLine& timeLine) {
  switch (e.action) {
    case Action::Tempo: timeLine.setTempo(e.number); break;
    case Action::Play: timeLine.play(); break;
    case Action::Stop: timeLine.stop(); break;
    case Action::Locate: timeLine.locate(e.number); break;
    default: break;
  }
}

}  // namespace

bool parseScriptText(const std::string& text, const std::string& name, const ScriptContext& context,
                     std::vector<ScriptEvent>& events, std::string& error) {
  events.clear();
  TimeLine timeLine(context.sampleRate);
  int64_t now = 0;
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  while (std::getline(lines, line)) {
    ++lineNumber;
    // A UTF-8 byte-order mark is stripped only from the first line.
    if (lineNumber == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // a UTF-8 mark from an editor
    try {
      auto words = splitWords(line);
      if (words.empty()) continue;
      // A time alone on a line is an error; a blank or comment-only line was already skipped.
      if (words.size() < 2) throw LineError{"a time needs a command after it"};
      ScriptEvent e;
      e.line = lineNumber;
      e.text = trim(line);
      TimeSpec when = parseTime(words[0]);
      parseCommand(words, context, e);
      e.sample = resolveTime(when, timeLine, now, context.sampleRate);
      // An equal sample is allowed, so several events can share a sample and they keep the order
      // of the file.
      if (e.sample < now)
        throw LineError{formatText("time goes backwards: sample %lld comes before the previous line's %lld",
                                   static_cast<long long>(e.sample), static_cast<long long>(now))};
      // For example, with a render of 88200 frames, "2s" at 44100 Hz is sample 88200 and is
      // refused; the last usable sample is 88199.
      if (e.sample >= context.lengthFrames)
        throw LineError{formatText("sample %lld lies beyond the end of the render (%lld samples)",
                                   static_cast<long long>(e.sample), static_cast<long long>(context.lengthFrames))};
      // The time line is advanced to the event's sample before the event is applied, so a tempo
      // change starts counting from its own sample.
      timeLine.advance(e.sample - now);
      now = e.sample;
      applyToTimeLine(e, timeLine);
      events.push_back(std::move(e));
    } catch (const LineError& problem) {
      error = formatText("%s:%d: %s", name.c_str(), lineNumber, problem.reason.c_str());
      return false;
    }
  }
  return true;
}

bool parseScript(const std::string& path, const ScriptContext& context, std::vector<ScriptEvent>& events,
                 std::string& error) {
  // Opened in binary so line ends pass through unchanged. splitWords treats a leftover '\r' as a
  // space.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the script " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return parseScriptText(text.str(), path, context, events, error);
}

}  // namespace host
