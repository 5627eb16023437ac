/*
 * Builds, as text, the three Turtle documents of the LV2 bundle: the manifest that names the
 * binaries, the presets file that turns each program into a preset, and the plug-in's full
 * description. The public functions write into an ostringstream through the helpers in the
 * anonymous namespace, and each helper writes one port block. number and quoted turn floats and
 * strings into Turtle literals. Port indices and symbols come from the port layout and mapping
 * headers, and the parameter ports come from parameterTable(). The helpers write no separator
 * after a block: their callers join blocks with " ," and end the list with " .".
 */
#include "lv2/Turtle.h"

#include <cstdio>
#include <sstream>

#include "lv2/PortLayout.h"
#include "lv2/PortMapping.h"

namespace lv2turtle {
namespace {

// Only description() starts with this block; manifest() and presets() each declare the few
// prefixes they use themselves.
constexpr const char* kPrefixes =
    "@prefix atom:   <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap:   <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf:   <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix log:    <http://lv2plug.in/ns/ext/log#> .\n"
    "@prefix lv2:    <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi:   <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix opts:   <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix patch:  <http://lv2plug.in/ns/ext/patch#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix rdf:    <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs:   <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state:  <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix time:   <http://lv2plug.in/ns/ext/time#> .\n"
    "@prefix ui:     <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units:  <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid:   <http://lv2plug.in/ns/ext/urid#> .\n"
    "@prefix work:   <http://lv2plug.in/ns/ext/worker#> .\n\n";

// A number as Turtle reads it back to the same float: a decimal with enough digits.
std::string number(float value) {
  char text[48];
  // Nine significant digits are enough for any float to read back exactly; for example, 0.1f
  // prints as 0.100000001.
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  std::string out = text;
  // %g drops the point from whole numbers (1.0f prints as 1), and Turtle would read that as an
  // integer, so ".0" is appended to keep it a decimal. Output with an exponent, such as 1e+10,
  // already reads as a double.
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

// Turtle strings: quotes and backslashes escaped.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // A backslash goes before each quote and each backslash, so the text say "hi" is written as
    // "say \"hi\"".
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The port's kind, unit and choices, as the parameter table describes them.
void portDetails(std::ostringstream& t, const PortDescription& p) {
  // Each property line starts with " ;" so that it continues the caller's last statement, which
  // must therefore end without one. Continuous ports add nothing and stay plain float controls.
  switch (p.kind) {
    case PortKind::Integer: t << " ;\n        lv2:portProperty lv2:integer"; break;
    case PortKind::Enumeration: t << " ;\n        lv2:portProperty lv2:integer , lv2:enumeration"; break;
    case PortKind::Toggle: t << " ;\n        lv2:portProperty lv2:toggled"; break;
    case PortKind::Trigger: t << " ;\n        lv2:portProperty lv2:toggled , pprops:trigger"; break;
    case PortKind::Continuous: break;
  }
  // unit may be null, and then no unit is written; when it is set, its text is appended to the
  // units: prefix as a local name.
  if (p.unit) t << " ;\n        units:unit units:" << p.unit;
  // A scalePointCount of zero or less writes no scale points.
  for (int32_t i = 0; i < p.scalePointCount; ++i)
    t << " ;\n        lv2:scalePoint [ rdfs:label " << quoted(p.scalePoints[i].label) << " ; rdf:value "
      << number(p.scalePoints[i].value) << " ]";
}

// Writes the block's opening up to and including the name statement with its trailing " ;", so the
// caller goes on with default, minimum or maximum lines. The symbol comes from the port
// description, while the name is passed in separately.
void controlPortHeading(std::ostringstream& t, bool input, uint32_t index, const char* name, const PortDescription& p) {
  t << "    [\n        a lv2:" << (input ? "InputPort" : "OutputPort") << " , lv2:ControlPort ;\n"
    << "        lv2:index " << index << " ;\n        lv2:symbol " << quoted(p.symbol) << " ;\n"
    << "        lv2:name " << quoted(name) << " ;\n";
}

// A button's or a setting's port; its default is the first program's value.
void parameterPort(std::ostringstream& t, const ParameterEntry& entry) {
  const PortDescription& p = entry.port;
  // The entry's table index is used as the port index, so parameter ports take the same indices as
  // the parameter table.
  controlPortHeading(t, true, static_cast<uint32_t>(entry.index), entry.name, p);
  // The table's default is a parameter value; portOfValue converts it into the port's value, in
  // the same terms as the minimum and maximum taken from the port description.
  t << "        lv2:default " << number(lv2port::portOfValue(entry.index, entry.defaultValue)) << " ;\n"
    << "        lv2:minimum " << number(p.minimum) << " ;\n        lv2:maximum " << number(p.maximum);
  portDetails(t, p);
  t << "\n    ]";
}

// Output ports get no lv2:default; apart from that, they use the same layout as parameter ports.
void outputPort(std::ostringstream& t, const lv2port::OutputPort& output) {
  const PortDescription& p = output.port;
  controlPortHeading(t, false, output.index, output.name, p);
  t << "        lv2:minimum " << number(p.minimum) << " ;\n        lv2:maximum " << number(p.maximum);
  portDetails(t, p);
  t << "\n    ]";
}

// Audio ports carry only their type, index, symbol and name; each caller passes an index from the
// port layout.
void audioPort(std::ostringstream& t, uint32_t index, bool input, const char* symbol, const char* name) {
  t << "    [\n        a lv2:" << (input ? "InputPort" : "OutputPort") << " , lv2:AudioPort ;\n"
    << "        lv2:index " << index << " ;\n        lv2:symbol " << quoted(symbol) << " ;\n"
    << "        lv2:name " << quoted(name) << "\n    ]";
}

// Writes both atom ports as one comma-joined pair. The input accepts MIDI, time position and patch
// messages; the output sends MIDI and patch messages. The output's "notify" symbol is the one the
// UI's event notification names.
void atomPorts(std::ostringstream& t) {
  t << "    [\n        a lv2:InputPort , atom:AtomPort ;\n"
    << "        atom:bufferType atom:Sequence ;\n"
    << "        atom:supports midi:MidiEvent , time:Position , patch:Message ;\n"
    << "        lv2:designation lv2:control ;\n"
    << "        lv2:index " << lv2port::kAtomIn << " ;\n        lv2:symbol \"control\" ;\n"
    << "        lv2:name \"Control\"\n    ] ,\n"
    << "    [\n        a lv2:OutputPort , atom:AtomPort ;\n"
    << "        atom:bufferType atom:Sequence ;\n"
    << "        atom:supports midi:MidiEvent , patch:Message ;\n"
    << "        lv2:designation lv2:control ;\n"
    << "        lv2:index " << lv2port::kAtomOut << " ;\n        lv2:symbol \"notify\" ;\n"
    << "        lv2:name \"Notify\"\n    ]";
}

// Writes an integer enumeration from 0 up to the last program's index; for example, with 4 names
// the maximum is 3.0 and there are scale points 0.0 to 3.0.
void programPort(std::ostringstream& t, const std::vector<std::string>& programNames) {
  t << "    [\n        a lv2:InputPort , lv2:ControlPort ;\n"
    << "        lv2:index " << lv2port::kProgram << " ;\n        lv2:symbol \"program\" ;\n"
    << "        lv2:name \"Program\" ;\n        lv2:default 0.0 ;\n        lv2:minimum 0.0 ;\n"
    << "        lv2:maximum " << number(static_cast<float>(programNames.size() - 1)) << " ;\n"
    << "        lv2:portProperty lv2:integer , lv2:enumeration";
  // These scale point values are the same ones presets() writes as pset:value for each index, so a
  // preset and its menu entry select the same program.
  for (size_t p = 0; p < programNames.size(); ++p)
    t << " ;\n        lv2:scalePoint [ rdfs:label " << quoted(programNames[p]) << " ; rdf:value "
      << number(static_cast<float>(p)) << " ]";
  t << "\n    ]";
}

// For example, index 2 gives kPluginUri followed by "#program2". manifest() and presets() both
// call this, so the subjects in the two files match.
std::string presetUri(size_t program) { return std::string(kPluginUri) + "#program" + std::to_string(program); }

}  // namespace

// Declares the plug-in, its UI and each preset, and points each one through rdfs:seeAlso to the
// file that holds its details.
std::string manifest(const std::vector<std::string>& programNames) {
  std::ostringstream t;
  t << "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
    << "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    << "@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .\n\n"
    << "<" << kPluginUri << ">\n    a lv2:Plugin ;\n    lv2:binary <" << kBinary << "> ;\n"
    << "    rdfs:seeAlso <" << kDescription << "> .\n\n"
    << "<" << kUiUri << ">\n    a ui:X11UI ;\n    ui:binary <" << kUiBinary << "> ;\n"
    << "    rdfs:seeAlso <" << kDescription << "> .\n";
  // Writes one preset entry per program, in program order, each pointing at the presets file for
  // its label and port value.
  for (size_t p = 0; p < programNames.size(); ++p)
    t << "\n<" << presetUri(p) << ">\n    a pset:Preset ;\n    lv2:appliesTo <" << kPluginUri << "> ;\n"
      << "    rdfs:seeAlso <" << kPresets << "> .\n";
  return t.str();
}

// Each preset sets only the "program" port, to its own index as a float.
std::string presets(const std::vector<std::string>& programNames) {
  std::ostringstream t;
  t << "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
    << "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n";
  for (size_t p = 0; p < programNames.size(); ++p)
    t << "\n<" << presetUri(p) << ">\n    a pset:Preset ;\n    lv2:appliesTo <" << kPluginUri << "> ;\n"
      << "    rdfs:label " << quoted(programNames[p]) << " ;\n"
      << "    lv2:port [ lv2:symbol \"program\" ; pset:value " << number(static_cast<float>(p)) << " ] .\n";
  return t.str();
}

// Writes in one pass: the three parameter declarations, then the plug-in with every port, then the
// UI with its port notifications. Port blocks are joined with " ,", and the final " ." closes the
// plug-in statement.
std::string description(const std::vector<std::string>& programNames) {
  std::ostringstream t;
  t << kPrefixes;
  t << "<" << kLoadLoopUri << ">\n    a lv2:Parameter ;\n    rdfs:label \"Load loop\" ;\n"
    << "    rdfs:range atom:Path .\n\n"
    << "<" << kSaveLoopUri << ">\n    a lv2:Parameter ;\n    rdfs:label \"Save loop\" ;\n"
    << "    rdfs:range atom:Path .\n\n"
    << "<" << kFileRefusalUri << ">\n    a lv2:Parameter ;\n    rdfs:label \"File refusal\" ;\n"
    << "    rdfs:range atom:String .\n\n";
  t << "<" << kPluginUri << ">\n"
    // A doap:Project as well, which the doap properties ask of their subject (lv2:Plugin is none).
    << "    a lv2:Plugin , lv2:DelayPlugin , doap:Project ;\n"
    << "    doap:name \"Curly Tapir\" ;\n"
    << "    doap:maintainer [ a foaf:Person ; foaf:name \"Curly Tapir\" ] ;\n"
    << "    lv2:minorVersion 0 ;\n    lv2:microVersion 1 ;\n"
    << "    lv2:requiredFeature urid:map ;\n"
    << "    lv2:optionalFeature lv2:hardRTCapable , work:schedule , opts:options , log:log ;\n"
    << "    lv2:extensionData state:interface , work:interface ;\n"
    << "    patch:writable <" << kLoadLoopUri << "> , <" << kSaveLoopUri << "> ;\n"
    << "    patch:readable <" << kFileRefusalUri << "> ;\n"
    << "    ui:ui <" << kUiUri << "> ;\n"
    << "    lv2:port\n";
  // Entries of kind ReadOut get no input port. Every other entry gets one, followed by " ,"
  // because more ports always come after it.
  for (const ParameterEntry& entry : parameterTable()) {
    if (entry.kind == ParameterKind::ReadOut) continue;
    parameterPort(t, entry);
    t << " ,\n";
  }
  // Output ports are looked up by position from 0 to kNumOutputPorts - 1; each one brings its own
  // port index.
  for (int32_t n = 0; n < lv2port::kNumOutputPorts; ++n) {
    outputPort(t, lv2port::outputPort(n));
    t << " ,\n";
  }
  // The tap port has no table entry. PortControls presses it with 1 and releases it at its next
  // idle.
  t << "    [\n        a lv2:InputPort , lv2:ControlPort ;\n"
    << "        lv2:index " << lv2port::kTap << " ;\n        lv2:symbol \"tap\" ;\n"
    << "        lv2:name \"Tap\" ;\n        lv2:default 0.0 ;\n        lv2:minimum 0.0 ;\n"
    << "        lv2:maximum 1.0 ;\n        lv2:portProperty lv2:toggled , pprops:trigger\n    ] ,\n";
  atomPorts(t);
  t << " ,\n";
  audioPort(t, lv2port::kAudioInLeft, true, "in_left", "In Left");
  t << " ,\n";
  audioPort(t, lv2port::kAudioInRight, true, "in_right", "In Right");
  t << " ,\n";
  audioPort(t, lv2port::kAudioOutLeft, false, "out_left", "Out Left");
  t << " ,\n";
  audioPort(t, lv2port::kAudioOutRight, false, "out_right", "Out Right");
  t << " ,\n";
  audioPort(t, lv2port::kAudioOutClick, false, "click", "Metronome");
  t << " ,\n";
  // The last block must be followed by " ." instead of " ,"; here that block is the program port.
  programPort(t, programNames);
  t << " .\n\n";
  // Asks for every output port to be sent to the UI as a float, which PortControls::portEvent
  // stores, and for notify's events to be sent as atoms, which PortControls::atomEvent reads.
  t << "<" << kUiUri << ">\n    a ui:X11UI ;\n"
    << "    lv2:requiredFeature urid:map , ui:parent , ui:idleInterface ;\n"
    << "    lv2:optionalFeature ui:resize , opts:options ;\n"
    << "    lv2:extensionData ui:idleInterface";
  for (int32_t n = 0; n < lv2port::kNumOutputPorts; ++n)
    t << " ;\n    ui:portNotification [ ui:plugin <" << kPluginUri << "> ; lv2:symbol "
      << quoted(lv2port::outputPort(n).port.symbol) << " ; ui:protocol ui:floatProtocol ]";
  // atom:eventTransfer is the format that PortControls::atomEvent requires before it reads a
  // message.
  t << " ;\n    ui:portNotification [ ui:plugin <" << kPluginUri << "> ; lv2:symbol \"notify\" ; "
    << "ui:protocol atom:eventTransfer ]";
  t << " .\n";
  return t.str();
}

}  // namespace lv2turtle
