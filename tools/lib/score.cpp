// Score compiler: reads the text line by line, builds bars and patterns as rows of xm::Cell,
// renders each instrument's synth recipe into a sample, and resolves the order list at the end.
// Every error names the file and line it comes from.
#include "tools/lib/score.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "tools/lib/synth.h"

namespace score {

namespace {

using Row = std::vector<xm::Cell>;

// Quoted tokens may contain spaces, so the flag is what tells a quoted name such as a song or
// instrument title apart from a bare word with the same text.
struct Token {
  std::string text;
  bool quoted = false;
};

// A cell as written: which of its four fields (note, instrument, volume, effect) were given.
struct WrittenCell {
  xm::Cell cell;
  // Indexed like kFieldNames: note, instrument, volume, effect. Only `at` reads these flags, so it
  // can overwrite just the fields written and leave the rest of each target cell as it was.
  bool given[4] = {false, false, false, false};
};

// One bar or pattern while its body is being read. On `end` it becomes a pattern in the module or
// a named bar for `fill` and `mix`.
struct Block {
  std::string name;
  bool isPattern = false;
  // Set only when the header gives a row count; closeBlock then requires the body to have exactly
  // that many rows.
  std::optional<int> declaredRows;
  // The header's line, so errors found later at `end` or at the end of the file can still blame
  // the header.
  int line = 0;
  std::vector<Row> rows;
};

// Accepts a letter or underscore followed by letters, digits and underscores, so names like `a1`
// are allowed and `1a` or `a-b` are not.
bool isIdentifier(std::string_view s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// '#' starts a comment at the start of a word only, so sharps like C#4 are notes, not comments.
std::string_view stripComment(std::string_view line) {
  // Tracks whether the scan is inside a quoted text, so a '#' in a song or instrument name never
  // starts a comment.
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    // A '#' counts only as the first character of a word: in `kick C#4 # accent` the first '#'
    // stays in the note and the second one cuts the line.
    if (!quoted && line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]))))
      return line.substr(0, i);
  }
  return line;
}

// Keeps empty pieces: "a,,b" gives "a", "", "b", and an empty input gives one empty piece. That is
// why `row` counts cells by separators.
std::vector<std::string_view> splitOn(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // The extra pass at i == size emits the last piece, including an empty one after a trailing
  // separator.
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == separator) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Splits on both spaces and tabs and drops the empty pieces that runs of blanks leave. A non-empty
// trimmed line therefore always has a first word.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  for (std::string_view part : splitOn(s, ' '))
    for (std::string_view w : splitOn(part, '\t'))
      if (!w.empty()) out.push_back(w);
  return out;
}

// The order here is the order cells must be written in, and it is the index into
// WrittenCell::given.
constexpr const char* kFieldNames[4] = {"note", "instrument", "volume", "effect"};

class Compiler {
 public:
  explicit Compiler(std::string fileName) : file_(std::move(fileName)) {}

  // Lines go to `statement` while no block is open and to `bodyLine` while one is. A line's
  // comment is removed before trimming, so a line holding only a comment counts as empty and is
  // skipped.
  xm::Module run(std::string_view text) {
    std::size_t start = 0;
    // `<=` also runs the text after the last newline. When the text ends in '\n', that last pass
    // sees an empty line and skips it.
    while (start <= text.size()) {
      // For a final line without '\n', find returns npos and min clamps the end to the text size.
      const std::size_t end = std::min(text.find('\n', start), text.size());
      // Counted before the line is handled, so `fail` reports the 1-based number of the line being
      // read.
      ++line_;
      std::string_view raw = text.substr(start, end - start);
      // Drops the '\r' of Windows line ends, so CRLF files parse like LF ones.
      if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
      raw = trim(stripComment(raw));
      if (!raw.empty()) {
        if (open_)
          bodyLine(raw);
        else
          statement(raw);
      }
      start = end + 1;
    }
    return finish();
  }

 private:
  // Blames the line being read. failAt is for problems found later, at `end` or at the end of the
  // file, that belong to an earlier line.
  [[noreturn]] void fail(const std::string& message) const {
    throw Error(file_ + ":" + std::to_string(line_) + ": " + message);
  }
  [[noreturn]] void failAt(int line, const std::string& message) const {
    throw Error(file_ + ":" + std::to_string(line) + ": " + message);
  }

  // from_chars takes no leading '+' or blanks and must consume the whole text, so "12x" or " 12"
  // is rejected, not read as 12.
  long integer(std::string_view s, std::string_view what, long min, long max) const {
    long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size())
      fail(std::string(what) + ": '" + std::string(s) + "' is not a whole number");
    if (v < min || v > max)
      fail(std::string(what) + " " + std::to_string(v) + " is outside " + std::to_string(min) + ".." +
           std::to_string(max));
    return v;
  }

  // Parses the whole text as a double. Ranges for synth parameters are checked later by
  // synth::render against the recipe.
  double real(std::string_view s, std::string_view what) const {
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size())
      fail(std::string(what) + ": '" + std::string(s) + "' is not a number");
    return v;
  }

  // A quote opens a token only at a word's start. In `a"b c"` the quote is part of the bare word
  // `a"b` and `c"` is a second word.
  std::vector<Token> tokens(std::string_view s) const {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < s.size()) {
      if (std::isspace(static_cast<unsigned char>(s[i]))) {
        ++i;
      } else if (s[i] == '"') {
        const std::size_t close = s.find('"', i + 1);
        if (close == std::string_view::npos) fail("a quoted text is not closed");
        out.push_back({std::string(s.substr(i + 1, close - i - 1)), true});
        i = close + 1;
      } else {
        std::size_t j = i;
        while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
        out.push_back({std::string(s.substr(i, j - i)), false});
        i = j;
      }
    }
    return out;
  }

  void wantCount(const std::vector<Token>& t, std::size_t n, std::string_view form) const {
    if (t.size() != n) fail("expected '" + std::string(form) + "'");
  }

  // ---- top level ----

  void statement(std::string_view raw) {
    // `raw` is non-empty and trimmed, so there is at least one token.
    const std::vector<Token> t = tokens(raw);
    const std::string& key = t[0].text;
    if (key == "song") {
      wantCount(t, 2, "song \"name\"");
      if (!t[1].quoted) fail("the song name must be quoted");
      if (t[1].text.size() > 20) fail("song name \"" + t[1].text + "\" is longer than 20 characters");
      module_.name = t[1].text;
    } else if (key == "speed") {
      wantCount(t, 2, "speed TICKS");
      // Speed, bpm and restart may be given more than once; the last one wins.
      module_.speed = static_cast<int>(integer(t[1].text, "speed", 1, 31));
    } else if (key == "bpm") {
      wantCount(t, 2, "bpm N");
      module_.bpm = static_cast<int>(integer(t[1].text, "bpm", 32, 255));
    } else if (key == "channels") {
      wantCount(t, 2, "channels N");
      // Every row is sized from module_.channels when it is created. The count is therefore fixed
      // once and must come before any bar or pattern (see openBlock).
      if (channelsSet_) fail("channels is given twice");
      module_.channels = static_cast<int>(integer(t[1].text, "channels", 1, 32));
      channelsSet_ = true;
    } else if (key == "restart") {
      wantCount(t, 2, "restart ORDER");
      module_.restart = static_cast<int>(integer(t[1].text, "restart", 0, 255));
      // Restart is checked against the order list only in `finish`, so its line is kept for that
      // message.
      restartLine_ = line_;
    } else if (key == "instrument") {
      instrument(t);
    } else if (key == "bar" || key == "pattern") {
      openBlock(t);
    } else if (key == "order") {
      order(t);
    } else if (key == "end") {
      fail("'end' without a bar or pattern to close");
    } else {
      fail("unknown statement '" + key +
           "' (expected song, speed, bpm, channels, restart, instrument, bar, "
           "pattern or order)");
    }
  }

  void instrument(const std::vector<Token>& t) {
    // The form is number, quoted name, recipe name, then key=value pairs from token 4 on. The
    // recipe name itself is checked by synth::render.
    if (t.size() < 4 || !t[2].quoted) fail("expected 'instrument NUMBER \"name\" RECIPE key=value ...'");
    const int number = static_cast<int>(integer(t[1].text, "instrument number", 1, 99));
    if (instruments_.count(number)) fail("instrument " + std::to_string(number) + " is defined twice");
    if (t[2].text.size() > 22) fail("instrument name \"" + t[2].text + "\" is longer than 22 characters");

    xm::Instrument ins;
    ins.name = t[2].text;
    xm::Sample sample;
    sample.name = t[2].text;
    std::optional<int> sustain;
    // Collects every key that is not one of the sample or envelope keys handled here.
    // synth::render rejects unknown keys and out-of-range values.
    synth::Params params;
    for (std::size_t i = 4; i < t.size(); ++i) {
      const std::string& kv = t[i].text;
      const std::size_t eq = kv.find('=');
      // Needs a non-empty key and a non-empty value: `=5`, `pitch=` and `pitch` all fail here.
      if (t[i].quoted || eq == std::string::npos || eq == 0 || eq + 1 == kv.size())
        fail("expected key=value, got '" + kv + "'");
      const std::string k = kv.substr(0, eq);
      const std::string_view v = std::string_view(kv).substr(eq + 1);
      if (k == "volume") {
        sample.volume = static_cast<std::uint8_t>(integer(v, "volume", 0, 64));
      } else if (k == "pan") {
        sample.panning = static_cast<std::uint8_t>(integer(v, "pan", 0, 255));
      } else if (k == "bits") {
        // The range 8..16 only gives a friendly message for values like 12; the next line keeps
        // just the two real depths.
        sample.bits = static_cast<int>(integer(v, "bits", 8, 16));
        if (sample.bits != 8 && sample.bits != 16) fail("bits must be 8 or 16");
      } else if (k == "fadeout") {
        ins.fadeout = static_cast<std::uint16_t>(integer(v, "fadeout", 0, 4095));
      } else if (k == "sustain") {
        // Checked only after the loop, so `sustain` may come before or after `env`. Each `env=`
        // appends its points to those already given.
        sustain = static_cast<int>(integer(v, "sustain", 0, 11));
      } else if (k == "env") {
        // `env=0:64,10:32` gives two points, (tick 0, volume 64) and (tick 10, volume 32).
        for (std::string_view point : splitOn(v, ',')) {
          const std::size_t colon = point.find(':');
          if (colon == std::string_view::npos) fail("envelope point '" + std::string(point) + "' is not TICK:VOLUME");
          xm::EnvelopePoint p;
          p.tick = static_cast<std::uint16_t>(integer(point.substr(0, colon), "envelope tick", 0, 65535));
          p.value = static_cast<std::uint8_t>(integer(point.substr(colon + 1), "envelope volume", 0, 64));
          ins.volumeEnvelope.points.push_back(p);
        }
      } else {
        // Only synth parameters are checked for repeats. A repeated volume, pan, bits or fadeout
        // simply overwrites the earlier value.
        if (params.count(k)) fail("parameter '" + k + "' is given twice");
        params[k] = real(v, k);
      }
    }
    if (sustain) {
      if (*sustain >= static_cast<int>(ins.volumeEnvelope.points.size()))
        fail("sustain point " + std::to_string(*sustain) + " is not one of the envelope's points");
      ins.volumeEnvelope.sustainPoint = *sustain;
    }

    synth::Sound sound;
    try {
      // The recipe's invalid_argument is turned into a score::Error on this instrument's line.
      sound = synth::render(t[3].text, params);
    } catch (const std::invalid_argument& e) {
      fail(e.what());
    }
    // The synth reports the playback rate at which its sound sounds as C-4; the tuning turns that
    // rate into the sample's relative note and finetune.
    const synth::Tuning tuning = synth::tuningFor(sound.rateAtC4);
    sample.relativeNote = static_cast<std::int8_t>(tuning.relativeNote);
    sample.finetune = static_cast<std::int8_t>(tuning.finetune);
    if (sample.bits == 8) {
      sample.data.reserve(sound.pcm.size());
      for (std::int16_t v : sound.pcm) {
        // Divides by 256 and rounds to move to the 8-bit range: 32767 gives 128, clamped to 127,
        // and -32768 gives -128. The values stay in an int16 vector.
        const long b = std::lround(v / 256.0);
        sample.data.push_back(static_cast<std::int16_t>(std::max(-128L, std::min(127L, b))));
      }
    } else {
      sample.data = std::move(sound.pcm);
    }
    // Only looped recipes report a loop length; drums have none and stay one-shots.
    if (sound.loopLength > 0) {
      sample.loop = xm::LoopType::Forward;
      sample.loopStart = sound.loopStart;
      sample.loopLength = sound.loopLength;
    }
    ins.samples.push_back(std::move(sample));
    // The line is kept so a gap in the numbering can be reported at this definition.
    instruments_[number] = {line_, std::move(ins)};
  }

  void openBlock(const std::vector<Token>& t) {
    const bool isPattern = t[0].text == "pattern";
    // Takes one or two words after the keyword, and the name may not be quoted.
    if (t.size() < 2 || t.size() > 3 || t[1].quoted) fail("expected '" + t[0].text + " NAME [ROWS]'");
    if (!channelsSet_) fail("'channels' must be given before the first bar or pattern");
    if (!isIdentifier(t[1].text)) fail("'" + t[1].text + "' is not a name (letters, digits, _)");
    // Bars and patterns have separate name spaces, so a bar and a pattern may share a name.
    if (isPattern ? patternIndex_.count(t[1].text) > 0 : bars_.count(t[1].text) > 0)
      fail(t[0].text + " '" + t[1].text + "' is defined twice");
    Block b;
    b.name = t[1].text;
    b.isPattern = isPattern;
    b.line = line_;
    // Recorded here and compared with the actual row count when the block closes.
    if (t.size() == 3) b.declaredRows = static_cast<int>(integer(t[2].text, "rows", 1, 256));
    open_ = std::move(b);
  }

  void order(const std::vector<Token>& t) {
    // Names are resolved in `finish`, so the order may come before the patterns it names. Several
    // `order` lines append to one list.
    if (t.size() < 2) fail("expected 'order PATTERN ...'");
    for (std::size_t i = 1; i < t.size(); ++i) {
      std::string_view w = t[i].text;
      long repeat = 1;
      const std::size_t star = w.find('*');
      // `NAME*N` repeats: `verse*3` adds `verse` three times, all blamed on this line if unknown.
      if (star != std::string_view::npos) {
        repeat = integer(w.substr(star + 1), "repeat count", 1, 256);
        w = w.substr(0, star);
      }
      if (!isIdentifier(w)) fail("'" + std::string(w) + "' is not a pattern name");
      for (long r = 0; r < repeat; ++r) orderRefs_.push_back({std::string(w), line_});
    }
  }

  // ---- bar and pattern bodies ----

  void bodyLine(std::string_view raw) {
    const std::vector<std::string_view> w = words(raw);
    Block& b = *open_;
    // A top-level keyword inside a block almost always means an earlier `end` was left out, so the
    // message names the open block and its line.
    static constexpr std::string_view kTopLevel[] = {"song",       "speed", "bpm",     "channels", "restart",
                                                     "instrument", "bar",   "pattern", "order"};
    for (std::string_view k : kTopLevel)
      if (w[0] == k)
        fail("'" + std::string(k) + "' inside " + (b.isPattern ? "pattern '" : "bar '") + b.name +
             "' (opened on line " + std::to_string(b.line) + "); is an 'end' missing?");
    if (w[0] == "end") {
      if (w.size() != 1) fail("'end' takes nothing after it");
      closeBlock();
    } else if (w[0] == "fill") {
      // `fill N` adds N empty rows. `fill N BAR [CHANGES]` cycles through the changed bar's rows.
      if (w.size() < 2) fail("expected 'fill ROWS [BAR [CHANGES]]'");
      const long n = integer(w[1], "fill rows", 1, 256);
      if (w.size() == 2) {
        b.rows.insert(b.rows.end(), static_cast<std::size_t>(n), Row(static_cast<std::size_t>(module_.channels)));
        return;
      }
      const std::vector<Row> bar = changedBar(w[2], {w.begin() + 3, w.end()});
      // Cycles with modulo: a 4-row bar filled to 10 rows gives bar rows 0,1,2,3,0,1,2,3,0,1.
      for (long i = 0; i < n; ++i) b.rows.push_back(bar[static_cast<std::size_t>(i) % bar.size()]);
    } else if (w[0] == "mix") {
      if (w.size() < 3) fail("expected 'mix ROW BAR [CHANGES]'");
      // Validates the start row and builds the changed bar before mixing; the bar must fit within
      // the rows written so far.
      mix(integer(w[1], "mix row", 0, 255), std::string(w[2]), changedBar(w[2], {w.begin() + 3, w.end()}));
    } else if (w[0] == "at") {
      // `raw` is trimmed and its first word is `at`, so dropping two characters leaves the row
      // list and cells.
      overlay(trim(raw.substr(2)));
    } else {
      // Any other line is a full row. Channels it leaves out stay empty.
      std::vector<WrittenCell> cells = row(raw);
      Row r;
      for (const WrittenCell& c : cells) r.push_back(c.cell);
      b.rows.push_back(std::move(r));
    }
  }

  // The block is taken out of `open_` first, so the following lines are read as top-level
  // statements again.
  void closeBlock() {
    Block b = std::move(*open_);
    open_.reset();
    const int n = static_cast<int>(b.rows.size());
    const std::string what = (b.isPattern ? "pattern '" : "bar '") + b.name + "'";
    if (n == 0) failAt(b.line, what + " has no rows");
    if (b.declaredRows && *b.declaredRows != n)
      failAt(b.line,
             what + " has " + std::to_string(n) + " rows but its header says " + std::to_string(*b.declaredRows));
    // Only patterns reach the module. A bar exists only in bars_, for later `fill` and `mix`
    // lines.
    if (b.isPattern) {
      if (n > 256) failAt(b.line, what + " has " + std::to_string(n) + " rows, at most 256");
      // A pattern's index is its position in definition order. `finish` uses it to turn order
      // names into numbers.
      patternIndex_[b.name] = static_cast<int>(module_.patterns.size());
      xm::Pattern p;
      p.rows = std::move(b.rows);
      module_.patterns.push_back(std::move(p));
    } else {
      bars_[b.name] = std::move(b.rows);
    }
  }

  // A bar as `fill` and `mix` use it, after the changes written behind its name: `+N` or `-N`
  // moves every note by N semitones (a key change or an octave without rewriting the bar),
  // `>N` moves every cell N channels to the right (an echo or a doubling on another channel),
  // `dN` delays every cell by N rows, dropping what falls past the bar's end (an echo), and
  // `iNN` gives every cell that names an instrument instrument NN instead.
  std::vector<Row> changedBar(std::string_view name, const std::vector<std::string_view>& changes) {
    // Works on a copy, so the stored bar is unchanged for later uses. Changes apply left to right.
    const auto found = bars_.find(std::string(name));
    if (found == bars_.end()) fail("unknown bar '" + std::string(name) + "'");
    std::vector<Row> bar = found->second;
    for (std::string_view c : changes) {
      if (c.size() >= 2 && (c[0] == '+' || c[0] == '-')) {
        // Note numbers run 1..96 (C-0..B-7): C-4 is 49, so `+12` makes it 61 (C-5) and `-49`
        // fails.
        const long by = integer(c.substr(1), "transposition", 0, 95) * (c[0] == '-' ? -1 : 1);
        for (Row& r : bar)
          for (xm::Cell& cell : r) {
            // Empty cells and note-offs have no pitch to move.
            if (cell.note == xm::kNoNote || cell.note == xm::kNoteOff) continue;
            const long note = cell.note + by;
            if (note < 1 || note > 96)
              fail("bar '" + std::string(name) + "' moved by " + std::string(c) + " leaves octaves 0..7");
            cell.note = static_cast<std::uint8_t>(note);
          }
      } else if (c.size() >= 2 && c[0] == '>') {
        // Shifts range over 1..channels-1, so with one channel every shift is rejected by the
        // range check.
        const auto by = static_cast<std::size_t>(integer(c.substr(1), "channel shift", 1, module_.channels - 1));
        for (Row& r : bar) {
          // Walks from the last channel down, so a cell is moved before anything lands on its
          // place. With 4 channels and `>1`, channel 3 goes to 4, then 2 to 3, then 1 to 2; a
          // non-empty last channel fails.
          for (std::size_t ch = r.size(); ch-- > 0;) {
            if (r[ch] == xm::Cell{}) continue;
            if (ch + by >= r.size())
              fail("bar '" + std::string(name) + "' moved by " + std::string(c) + " runs past the last channel");
            r[ch + by] = r[ch];
            r[ch] = xm::Cell{};
          }
        }
      } else if (c.size() >= 2 && c[0] == 'd') {
        const std::size_t rows = bar.size();
        // Capped at the bar's length: in a 4-row bar, `d2` gives two empty rows then rows 0 and 1,
        // and `d9` empties the bar.
        const auto by = std::min(rows, static_cast<std::size_t>(integer(c.substr(1), "delay", 1, 255)));
        bar.insert(bar.begin(), by, Row(static_cast<std::size_t>(module_.channels)));
        // Cuts back to the original length, dropping the rows pushed past the end.
        bar.resize(rows);
      } else if (c.size() == 3 && c[0] == 'i') {
        // The number must have exactly two digits (`i05`, not `i5`). Its first use is recorded so
        // `finish` can report an undefined instrument.
        const auto ins = static_cast<std::uint8_t>(integer(c.substr(1), "instrument", 1, 99));
        if (!instrumentUse_.count(ins)) instrumentUse_[ins] = line_;
        for (Row& r : bar)
          for (xm::Cell& cell : r)
            if (cell.instrument) cell.instrument = ins;
      } else {
        fail("'" + std::string(c) + "' is not a change of a bar (+N, -N, >N, dN or iNN)");
      }
    }
    return bar;
  }

  // mix ROW BAR — lays the bar's non-empty fields over the rows from ROW on.
  void mix(long first, const std::string& name, const std::vector<Row>& bar) {
    Block& b = *open_;
    // The bar must end within the rows already written: mixing a 4-row bar at row 6 needs at least
    // 10 rows.
    const std::size_t end = static_cast<std::size_t>(first) + bar.size();
    if (end > b.rows.size())
      fail("bar '" + name + "' from row " + std::to_string(first) + " runs past the " + std::to_string(b.rows.size()) +
           " rows so far");
    for (std::size_t r = 0; r < bar.size(); ++r) {
      Row& target = b.rows[static_cast<std::size_t>(first) + r];
      for (std::size_t c = 0; c < target.size(); ++c) {
        const xm::Cell& from = bar[r][c];
        xm::Cell& d = target[c];
        // Only non-zero fields of the bar are copied, so empty parts of the bar leave the target's
        // existing values.
        if (from.note) d.note = from.note;
        if (from.instrument) d.instrument = from.instrument;
        if (from.volume) d.volume = from.volume;
        // Effect and parameter move together, so an effect with parameter 00 or a parameter under
        // effect 0 still replaces both.
        if (from.effect || from.param) {
          d.effect = from.effect;
          d.param = from.param;
        }
      }
    }
  }

  // at LIST: CELLS — LIST is comma-separated N, A-B or A-B/STEP (0-based rows).
  void overlay(std::string_view rest) {
    const std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos) fail("expected 'at ROWS: cells'");
    std::vector<long> rowList;
    // Each item gives rows: `3` is one row, `0-6` is rows 0..6, and `0-15/4` is rows 0, 4, 8, 12.
    for (std::string_view item : splitOn(rest.substr(0, colon), ',')) {
      item = trim(item);
      long step = 1;
      const std::size_t slash = item.find('/');
      if (slash != std::string_view::npos) {
        step = integer(trim(item.substr(slash + 1)), "row step", 1, 256);
        item = trim(item.substr(0, slash));
      }
      const std::size_t dash = item.find('-');
      const long first = integer(trim(item.substr(0, dash)), "row", 0, 255);
      const long last = dash == std::string_view::npos ? first : integer(trim(item.substr(dash + 1)), "row", 0, 255);
      if (last < first) fail("row range " + std::string(item) + " runs backwards");
      for (long r = first; r <= last; r += step) rowList.push_back(r);
    }
    // The cells after the colon are parsed once and applied to every listed row.
    const std::vector<WrittenCell> cells = row(rest.substr(colon + 1));
    Block& b = *open_;
    for (long r : rowList) {
      // `at` can only change rows already written, so it must follow the lines that create them.
      if (r >= static_cast<long>(b.rows.size()))
        fail("row " + std::to_string(r) + " is not there yet (" + std::to_string(b.rows.size()) + " rows so far)");
      Row& target = b.rows[static_cast<std::size_t>(r)];
      for (std::size_t c = 0; c < cells.size(); ++c) {
        const WrittenCell& w = cells[c];
        xm::Cell& d = target[c];
        if (w.given[0]) d.note = w.cell.note;
        if (w.given[1]) d.instrument = w.cell.instrument;
        if (w.given[2]) d.volume = w.cell.volume;
        if (w.given[3]) {
          d.effect = w.cell.effect;
          d.param = w.cell.param;
        }
      }
    }
  }

  std::vector<WrittenCell> row(std::string_view text) {
    // `a | b` gives two cells. Channels after the last '|' stay empty, and more cells than
    // channels is an error.
    const std::vector<std::string_view> parts = splitOn(text, '|');
    if (parts.size() > static_cast<std::size_t>(module_.channels))
      fail("row has " + std::to_string(parts.size()) + " cells, the song has " + std::to_string(module_.channels) +
           " channels");
    // The result always has one cell per channel, so callers can index it by channel.
    std::vector<WrittenCell> cells(static_cast<std::size_t>(module_.channels));
    for (std::size_t c = 0; c < parts.size(); ++c) cells[c] = cell(parts[c], static_cast<int>(c) + 1);
    return cells;
  }

  WrittenCell cell(std::string_view text, int channel) {
    WrittenCell out;
    // Tracks the last field seen, so a cell must list its fields in the order note, instrument,
    // volume, effect.
    int lastField = -1;
    const std::string where = "channel " + std::to_string(channel) + ": ";
    for (std::string_view w : words(text)) {
      // Words made only of dots are layout fillers and take no part in the order or duplicate
      // checks.
      if (w.find_first_not_of('.') == std::string_view::npos) continue;  // placeholder dots
      int field = -1;
      // Tried before the other forms, so `C-4` or `A#3` is read as a note, never as an effect.
      if (auto note = noteValue(w)) {
        field = 0;
        out.cell.note = *note;
      } else if (w.size() == 2 && std::isdigit(static_cast<unsigned char>(w[0])) &&
                 std::isdigit(static_cast<unsigned char>(w[1]))) {
        field = 1;
        // Exactly two digits: `07` is instrument 7. A bare two-digit word is always an instrument,
        // never an effect.
        const int n = (w[0] - '0') * 10 + (w[1] - '0');
        if (n == 0) fail(where + "instrument 00 does not exist (instruments count from 01)");
        out.cell.instrument = static_cast<std::uint8_t>(n);
        if (!instrumentUse_.count(n)) instrumentUse_[n] = line_;
      } else if (w[0] == 'v' && w.size() >= 2) {
        field = 2;
        // `vN` is stored as 0x10 + N, so v0 is $10 and v64 is $50, the plain volume range of the
        // column.
        out.cell.volume = static_cast<std::uint8_t>(0x10 + integer(w.substr(1), where + "volume", 0, 64));
      } else if (w[0] == '$' && w.size() == 3) {
        field = 2;
        const long v = hexByte(w.substr(1), where);
        // Accepts only the byte ranges the message lists: $10..$50 for volume and $60..$FF for the
        // column's other commands.
        if (v < 0x10 || (v > 0x50 && v < 0x60))
          fail(where + "volume column byte " + std::string(w) + " is not $10..$50 or $60..$FF");
        out.cell.volume = static_cast<std::uint8_t>(v);
      } else if (auto effect = effectValue(w)) {
        // Splits the packed value: `F06` gives effect 15, parameter 6.
        field = 3;
        out.cell.effect = static_cast<std::uint8_t>(*effect >> 8);
        out.cell.param = static_cast<std::uint8_t>(*effect & 0xFF);
      } else {
        fail(where + "cannot read '" + std::string(w) +
             "' (a cell is: note C-4 / C#4 / === or off, instrument 01..99, volume v0..v64 or $HH, effect like F06)");
      }
      if (out.given[field]) fail(where + "two " + kFieldNames[field] + "s in one cell");
      // Two fields out of order, such as an instrument after an effect, are an error rather than
      // being reordered silently.
      if (field < lastField)
        fail(where + "the " + kFieldNames[field] + " '" + std::string(w) + "' comes after the " +
             kFieldNames[lastField] + " (order: note, instrument, volume, effect)");
      out.given[field] = true;
      lastField = field;
    }
    return out;
  }

  static std::optional<std::uint8_t> noteValue(std::string_view w) {
    // Both `===` and `off` mean note-off.
    if (w == "===" || w == "off") return xm::kNoteOff;
    if (w.size() != 3 || w[0] < 'A' || w[0] > 'G' || (w[1] != '-' && w[1] != '#') || w[2] < '0' || w[2] > '7')
      return std::nullopt;
    // Semitones above C for the letters A..G: A is 9 and B is 11, so they sit above C..G in one
    // octave.
    static constexpr int kNatural[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int semitone = kNatural[w[0] - 'A'];
    if (w[1] == '#') {
      if (w[0] == 'E' || w[0] == 'B') return std::nullopt;
      ++semitone;
    }
    // Octave times 12 plus semitone plus 1: C-0 is 1, C#4 is 4*12+1+1 = 50, B-7 is 96. E# and B#
    // are rejected just above.
    return static_cast<std::uint8_t>((w[2] - '0') * 12 + semitone + 1);
  }

  // Effect letter or digit and two hex digits, returned as effect << 8 | param.
  static std::optional<int> effectValue(std::string_view w) {
    // Only uppercase hex digits count, so `f06` or `F0a` is not an effect.
    auto hex = [](char c) { return (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1; };
    if (w.size() != 3) return std::nullopt;
    int effect = -1;
    if (w[0] >= '0' && w[0] <= '9') effect = w[0] - '0';
    // Digits give effects 0..9 and letters give 10..35, so `F` is 15 and `Z` is 35.
    if (w[0] >= 'A' && w[0] <= 'Z') effect = w[0] - 'A' + 10;
    if (effect < 0 || hex(w[1]) < 0 || hex(w[2]) < 0) return std::nullopt;
    // Packed as effect << 8 | param: `F06` becomes 0xF06.
    return effect << 8 | (hex(w[1]) << 4 | hex(w[2]));
  }

  long hexByte(std::string_view s, const std::string& where) const {
    long v = 0;
    // Reads the digits as hex, so `$40` becomes 0x40; `cell` allows it only when the word has
    // exactly three characters.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    if (ec != std::errc() || end != s.data() + s.size()) fail(where + "'" + std::string(s) + "' is not two hex digits");
    return v;
  }

  // ---- end of file ----

  xm::Module finish() {
    // An unclosed block is blamed on its header line, not on the last line of the file.
    if (open_) failAt(open_->line, (open_->isPattern ? "pattern '" : "bar '") + open_->name + "' has no 'end'");
    // These checks have no single line to blame, so the message holds only the file name.
    if (!channelsSet_) throw Error(file_ + ": no 'channels' given");
    if (module_.patterns.empty()) throw Error(file_ + ": no pattern defined");
    if (module_.patterns.size() > 256) throw Error(file_ + ": more than 256 patterns");
    if (orderRefs_.empty()) throw Error(file_ + ": no 'order' given");
    // Blames the line that added the 257th entry.
    if (orderRefs_.size() > 256) failAt(orderRefs_[256].second, "the order list is longer than 256");
    for (const auto& [name, line] : orderRefs_) {
      const auto p = patternIndex_.find(name);
      if (p == patternIndex_.end()) failAt(line, "order names unknown pattern '" + name + "'");
      module_.orders.push_back(static_cast<std::uint8_t>(p->second));
    }
    // With three orders, restart must be 0..2.
    if (static_cast<std::size_t>(module_.restart) >= module_.orders.size())
      failAt(restartLine_, "restart " + std::to_string(module_.restart) + " is past the last order (" +
                               std::to_string(module_.orders.size() - 1) + ")");

    // instruments_ is ordered by number, so the first gap is found in order: with 1, 2 and 4
    // defined, instrument 4's line reports that 3 is missing.
    int expected = 1;
    for (auto& [number, def] : instruments_) {
      if (number != expected)
        failAt(def.line, "instrument " + std::to_string(expected) +
                             " is missing: instruments are numbered 1, 2, 3 ... without gaps");
      module_.instruments.push_back(std::move(def.ins));
      ++expected;
    }
    for (const auto& [number, line] : instrumentUse_)
      if (!instruments_.count(number)) failAt(line, "instrument " + std::to_string(number) + " is not defined");

    // Module-level checks from xm::validateModule get the file name but no line.
    try {
      xm::validateModule(module_);
    } catch (const std::invalid_argument& e) {
      throw Error(file_ + ": " + e.what());
    }
    return std::move(module_);
  }

  // An instrument and the line that defined it, kept until `finish` checks the numbering.
  struct InstrumentDef {
    int line = 0;
    xm::Instrument ins;
  };

  std::string file_;
  // The 1-based number of the line being read; `fail` uses it.
  int line_ = 0;
  int restartLine_ = 0;
  bool channelsSet_ = false;
  xm::Module module_;
  // Set between a `bar` or `pattern` header and its `end`; while set, every line goes to bodyLine.
  std::optional<Block> open_;
  // Bars by name as rows, reused by `fill` and `mix` but never written to the module directly.
  std::map<std::string, std::vector<Row>> bars_;
  std::map<std::string, int> patternIndex_;
  // Each order entry with its line, resolved to pattern numbers only in `finish`.
  std::vector<std::pair<std::string, int>> orderRefs_;
  // Kept in a map so `finish` can walk the numbers in order and check for gaps.
  std::map<int, InstrumentDef> instruments_;
  std::map<int, int> instrumentUse_;  // instrument number -> first line using it
};

}  // namespace

// A new Compiler per call, so no state is shared between two parses.
xm::Module parse(std::string_view text, const std::string& fileName) { return Compiler(fileName).run(text); }

xm::Module load(const std::string& path) {
  // Read in binary mode so the bytes reach the parser unchanged; `run` removes the '\r' of CRLF
  // line ends.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(path + ": cannot open");
  std::ostringstream text;
  text << in.rdbuf();
  // Checked after reading all of the file, so a read error is reported as one message for the
  // whole path.
  if (in.bad()) throw Error(path + ": cannot read");
  return parse(text.str(), path);
}

}  // namespace score
