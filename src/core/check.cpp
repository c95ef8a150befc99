// The checks of `zephel check`: command words, phases, labels, file names
// and argument shapes, read from the command positions the static scanner
// finds; nothing of the script runs.
#include "core/check.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "archive/lookup.h"
#include "core/command_sites.h"
#include "core/commands.h"
#include "core/engine.h"
#include "core/sjis.h"

namespace zephel::core {

namespace {

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower(c);
  return out;
}

// The nearest of `names` to `word`, when near enough to be a slip.
std::string nearest(std::string_view word, const std::vector<std::string>& names) {
  std::string best;
  // Accepts distances up to the larger of 2 and a third of the length: 5 letters allow 2, 9 allow
  // 3. When nothing is that near, the result stays empty.
  std::size_t best_d = std::max<std::size_t>(2, word.size() / 3) + 1;
  for (const std::string& n : names) {
    std::size_t d = edit_distance(word, n);
    if (d < best_d) { best_d = d; best = n; }
  }
  return best;
}

// A shape in words: "number, string[, number]".
std::string shape_in_words(std::string_view shape) {
  std::string out;
  // In "i,s[,i]" the letters and commas become words, while the brackets fall to default and are
  // copied.
  for (char c : shape) {
    switch (c) {
      case 'i': out += "number"; break;
      case 's': out += "string"; break;
      case 'l': out += "*label"; break;
      case 'c': out += "#colour or string"; break;
      case 'a': out += "value"; break;
      case 'v': out += "variable"; break;
      case 'w': out += "word"; break;
      case ',': out += ", "; break;
      case '*': out += "..."; break;
      case 'W': out += "#colour, left, top, right, bottom | \"picture\", left, top"; break;
      default: out += c; break;
    }
  }
  return out;
}

std::string did_you_mean(const std::string& name) {
  return name.empty() ? std::string() : " (nearest: " + quoted(name) + ")";
}

// One position of the script the run loop would take: a command word, or
// text (word empty).
struct Site {
  CommandSite cmd;
  bool text = false;
  bool guarded = false;  // an `if`/`notif` earlier on its line
  // Indices into labels, put in by label_argument; walk follows them, so both label checks must
  // run before it.
  std::vector<std::int32_t> label_refs;  // label entries it names
};

// State of one run over one script. The collect methods fill labels, sites and declared; the
// checks read these and add to findings. script is a view, so the engine's buffer must not change
// meanwhile.
struct Checker {
  Checker(Engine& engine, std::string_view text) : e(engine), script(text) {}
  Engine& e;
  std::string_view script;
  std::vector<Finding> findings;
  std::vector<Site> sites;
  std::vector<Label> labels;                  // in script order
  std::vector<std::int32_t> label_lines;      // where each label's `*` stands
  // From a name to its index in labels, which label_lines shares.
  std::unordered_map<std::string, int> label_index;
  std::unordered_set<std::string> declared;   // defsub / luasub words
  std::vector<std::string> known_words;
  // A name a game gets wrong it often gets wrong many times: each is
  // looked up (and its nearest name found) once.
  std::unordered_map<std::string, std::string> nearest_label, nearest_word;
  // No value means the name was found, a value that it is missing.
  std::unordered_map<std::string, std::optional<std::string>> missing_file;

  void add(Severity s, std::int32_t at, std::string message) {
    findings.push_back(Finding{s, at, std::move(message)});
  }
  std::string utf8(std::string_view s) { return e.platform.to_utf8(s); }

  void collect_labels();
  void collect_sites();
  // Drops one leading underscore, so `_goto` is treated as `goto`; a text site gives an empty
  // name.
  std::string_view name_of(const Site& s) const {
    std::string_view w = s.cmd.word;
    return !w.empty() && w[0] == '_' ? w.substr(1) : w;
  }
  int site_of_label(int label) const;
  void label_argument(Site& s, std::int32_t from, std::int32_t to);
  void check_voice(const Site& s, std::string_view word);
  void check_words(const std::vector<bool>& in_define, const std::vector<bool>& in_game);
  void check_shapes();
  void check_generic_labels();
  void open_archives();
  void check_files();
  std::optional<std::string> file_problem(std::string_view lit, const std::vector<std::string>& on_disk,
                                          const std::vector<std::string>& lowered_disk);
  void check_slashes();
  std::vector<bool> walk(const std::vector<int>& roots, bool define_walk, std::vector<int>* hooks);
  void check_phases_and_reach();
};

// The label table's rules (a label stands where a line's first non-blank
// byte is `*`, and a label may follow another on its line); a name given
// twice is reported instead of stopping.
void Checker::collect_labels() {
  std::size_t p = 0;
  // Gives NUL past the end, so the loops that skip blanks stop there without a bounds test of
  // their own.
  auto at = [&](std::size_t i) { return i < script.size() ? script[i] : '\0'; };
  while (p < script.size()) {
    char c = at(p);
    if (c == '\t' || c == '\n' || c == ' ') { ++p; continue; }
    if (c != '*') {
      while (p < script.size() && at(p) != '\n') ++p;
      continue;
    }
    std::int32_t start = static_cast<std::int32_t>(p);
    // In "*a *b" label a begins at 0 and the scan for it ends at 3, on the next `*`; the outer
    // loop then takes b as a label of its own.
    std::string name = word_at(script, static_cast<std::int32_t>(p + 1));
    p += 1;
    while (at(p) == ' ' || at(p) == '\t') ++p;
    while (p < script.size() && at(p) != '\n' && at(p) != ' ' && at(p) != '\t' &&
           static_cast<unsigned char>(at(p)) < 0x80 && (std::isalnum(static_cast<unsigned char>(at(p))) || at(p) == '_'))
      ++p;
    while (at(p) == ' ' || at(p) == '\t') ++p;
    if (at(p) == '\n') ++p;
    // p is already past the label, so the loop moves on; the first definition stays the one that
    // jumps are followed to.
    if (label_index.count(name)) {
      add(Severity::Error, start, "label *" + utf8(name) + " is defined twice");
      continue;
    }
    label_index[name] = static_cast<int>(labels.size());
    // The offset lies behind the label, its blanks and one line end, where its code begins;
    // label_lines keeps the place of the `*` for reports.
    labels.push_back(Label{name, static_cast<std::int32_t>(p)});
    label_lines.push_back(start);
  }
}

void Checker::collect_sites() {
  // Offset of the latest if or notif, -1 before the first; a site is guarded when no line end lies
  // between the two.
  std::int32_t last_if = -1;
  auto same_line = [&](std::int32_t a, std::int32_t b) {
    return a >= 0 && script.substr(a, b - a).find('\n') == std::string_view::npos;
  };
  scan_command_sites(
      script, line_modes_of(script),
      [&](const CommandSite& c) {
        Site s;
        s.cmd = c;
        s.guarded = same_line(last_if, c.offset);
        sites.push_back(std::move(s));
        std::string_view w = name_of(sites.back());
        // Set after guarded was worked out, so an if does not guard itself.
        if (w == "if" || w == "notif") last_if = c.offset;
        if (w == "defsub" || w == "luasub") declared.insert(word_at(script, c.args));
      },
      [&](std::int32_t at) {
        Site s;
        s.cmd.offset = s.cmd.args = at;
        s.text = true;
        s.guarded = same_line(last_if, at);
        sites.push_back(std::move(s));
      });
}

// A label named by a command: an error when there is no such label; else
// an edge of the flow.
void Checker::label_argument(Site& s, std::int32_t from, std::int32_t to) {
  // from and to bound the argument, to excluded. Trailing blanks are cut so that a closing quote
  // is the last byte.
  std::string_view text = script.substr(from, to - from);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  std::string name;
  // Two forms are known, *name and "*name". In "*start", 8 bytes with its quotes, substr(2, 5)
  // takes start.
  if (!text.empty() && text[0] == '*') name = lowered(word_at(script, from + 1));
  else if (text.size() > 2 && text[0] == '"' && text[1] == '*' && text.back() == '"')
    name = lowered(text.substr(2, text.size() - 3));
  else return;  // a string variable: known only when the game runs
  auto it = label_index.find(name);
  if (it != label_index.end()) {
    s.label_refs.push_back(it->second);
    return;
  }
  // The search for a near name is done once per wrong name, but a finding is added at every place
  // that uses it.
  auto near = nearest_label.find(name);
  if (near == nearest_label.end()) {
    std::vector<std::string> names;
    for (const Label& l : labels) names.push_back(l.name);
    near = nearest_label.emplace(name, utf8(nearest(name, names))).first;
  }
  add(Severity::Error, from, "label *" + utf8(name) + " does not exist" + did_you_mean(near->second));
}

// Commands that wait for a click, a key or a choice.
const std::set<std::string_view> kPlayerWaits = {"click", "lrclick", "btnwait", "btnwait2", "select",
                                                 "selgosub", "selnum", "textbtnwait", "tbtnwait"};

// `vname`, `dvname`, `mvname` play voice\name.wav (.mp3); a word that is
// neither a command nor such a file is most likely a misspelt command.
void Checker::check_voice(const Site& s, std::string_view word) {
  // The prefix picks the file: vabc and dvabc mean voice\abc.wav, mvabc means voice\abc.mp3.
  bool mp3 = word.substr(0, 2) == "mv";
  std::string_view base = word.substr(word.substr(0, 2) == "dv" || mp3 ? 2 : 1);
  std::string file = "voice/" + std::string(base) + (mp3 ? ".mp3" : ".wav");
  std::string lit = "voice\\" + std::string(base) + (mp3 ? ".mp3" : ".wav");
  auto known = missing_file.find(lit);
  if (known == missing_file.end()) {
    // The disk is asked with `/` and the archives with `\`; one hit is enough.
    bool found = e.files.exists(file) || archive::find_archive_entry(e, lit) || archive::find_zp2_entry(e, lit);
    known = missing_file.emplace(lit, found ? std::nullopt : std::optional<std::string>("")).first;
  }
  if (!known->second) return;
  auto near = nearest_word.find(std::string(word));
  if (near == nearest_word.end()) near = nearest_word.emplace(std::string(word), nearest(word, known_words)).first;
  add(Severity::Error, s.cmd.offset,
      quoted(word) + " plays the voice " + quoted(lit) + ", which is found nowhere" +
          (near->second.empty() ? std::string() : "; a misspelt command? (nearest: " + quoted(near->second) + ")"));
}

// Unknown words, and words of the other phase.
void Checker::check_words(const std::vector<bool>& in_define, const std::vector<bool>& in_game) {
  for (std::size_t i = 0; i < sites.size(); ++i) {
    const Site& s = sites[i];
    if (s.text) {
      // Sites reached by both walks, or by neither, get no phase finding; unknown words are
      // reported wherever they stand.
      if (in_define[i] && !in_game[i])
        add(Severity::Error, s.cmd.offset, "text in the define block (before `game`) stops the game");
      continue;
    }
    WordMeaning m = word_meaning(s.cmd.word, declared);
    if (m.kind == WordKind::Unknown) {
      std::string name(m.name);
      auto near = nearest_word.find(name);
      if (near == nearest_word.end()) near = nearest_word.emplace(name, nearest(name, known_words)).first;
      add(Severity::Error, s.cmd.offset, "unknown command " + quoted(s.cmd.word) + did_you_mean(near->second));
      continue;
    }
    if (m.kind == WordKind::Voice) {
      check_voice(s, m.name);
      continue;
    }
    if (m.kind != WordKind::Builtin) continue;
    if (in_define[i] && !in_game[i] && kPlayerWaits.count(m.name))
      add(Severity::Warning, s.cmd.offset,
          quoted(m.name) + " waits for the player, but the window is shown only after `game`");
    bool define_only = m.builtin->phase == Phase::Define;
    if (define_only && in_game[i] && !in_define[i])
      add(Severity::Error, s.cmd.offset,
          quoted(m.name) + " works only in the define block (before `game`); after it the word is unknown");
  }
}

void Checker::check_shapes() {
  for (Site& s : sites) {
    if (s.text) continue;
    std::string_view name = name_of(s);
    // A word the script declares itself is not measured by a built-in shape; written with an
    // underscore it still is.
    if (!s.cmd.word.empty() && s.cmd.word[0] != '_' && declared.count(s.cmd.word)) continue;
    std::string_view shape = argument_shape(name);
    if (shape.empty()) continue;
    // Label arguments go to label_argument while the shape is read, which fills s.label_refs for
    // walk as well as reporting labels that do not exist.
    ShapeRead r = read_shape(script, s.cmd.args, shape,
                             [&](std::int32_t from, std::int32_t to) { label_argument(s, from, to); });
    if (r.ok) continue;
    std::string n = quoted(name);
    if (r.too_many) add(Severity::Error, r.stop, n + " reads fewer arguments than are given");
    else if (r.missing_comma)
      add(Severity::Error, r.stop, "a comma is missing after argument " + std::to_string(r.arguments) + " of " + n +
                                       " (it reads " + shape_in_words(shape) + ")");
    else
      add(Severity::Error, r.stop, "argument " + std::to_string(r.arguments) + " of " + n +
                                       " cannot be read (it reads " + shape_in_words(shape) + ")");
  }
}

// Commands with several forms, one of them a label: any `*name` outside a
// string is that label.
void Checker::check_generic_labels() {
  static const std::set<std::string_view> kLabelTakers = {
      "trap", "trap2", "lr_trap", "lr_trap2", "r_trap", "timertrap", "pretextgosub", "loadgosub",
      "csel", "cselbtn", "texec2", "break", "gettag"};
  for (Site& s : sites) {
    if (s.text || !kLabelTakers.count(name_of(s))) continue;
    std::size_t p = static_cast<std::size_t>(s.cmd.args);
    bool in_string = false;
    // Stops at the line's end, or at a `:` or `;` outside a string, where the command's arguments
    // end.
    for (; p < script.size() && script[p] != '\n' && (in_string || (script[p] != ':' && script[p] != ';')); ++p) {
      if (script[p] == '"') in_string = !in_string;
      if (!in_string && script[p] == '*') {
        std::int32_t from = static_cast<std::int32_t>(p);
        std::string w = word_at(script, from + 1);
        // The word is read from behind the `*`, so the end adds 1: *top at 100 gives the range 100
        // to 104. A `*` without a name is passed over.
        if (!w.empty()) label_argument(s, from, from + 1 + static_cast<std::int32_t>(w.size()));
      }
    }
  }
}

// Every archive the game has is searched, whatever its define block sets.
void Checker::open_archives() {
  // Changes the engine's own archive state. Must run before check_phases_and_reach and
  // check_files, whose lookups also ask the archives.
  e.archive.archive_mode = true;
  e.archive.zp2_mode = e.files.exists("00.zp2");
  try {
    archive::build_archive_index(e);
    if (e.archive.zp2_mode) archive::load_zp2_index(e);
  } catch (...) {  // a broken archive: its names count as missing
  }
}

// Nothing when the file is found loose or in an archive; else the report.
std::optional<std::string> Checker::file_problem(std::string_view lit, const std::vector<std::string>& on_disk,
                                                 const std::vector<std::string>& lowered_disk) {
  std::string name(lit);
  std::replace(name.begin(), name.end(), '\\', '/');
  if (e.files.exists(name) || archive::find_archive_entry(e, lit) || archive::find_zp2_entry(e, lit))
    return std::nullopt;
  // Compared in lowered form but shown as listed: the two vectors run in parallel, so an index
  // found in one picks the name in the other.
  std::string near = nearest(lowered(utf8(name)), lowered_disk);
  std::string shown;
  for (std::size_t i = 0; i < lowered_disk.size(); ++i)
    if (lowered_disk[i] == near) shown = on_disk[i];
  return "file " + quoted(utf8(lit)) + " is found neither in the game folder nor in its archives" + did_you_mean(shown);
}

// Pictures, sounds and movies named by string literals.
void Checker::check_files() {
  static const std::set<std::string> kExtensions = {
      "bmp", "jpg", "jpeg", "png", "gif", "spb", "wav", "ogg", "mp3", "mid", "midi", "avi", "mpg", "mpeg", "wmv"};
  std::vector<std::string> on_disk = platform::list_files_under(e.files.root());
  // ZP2 names join those on disk, so a suggestion can also come from an archive.
  for (auto& [name, rec] : e.archive.zp2_index) on_disk.push_back(name);
  std::vector<std::string> lowered_disk;
  for (const std::string& n : on_disk) lowered_disk.push_back(lowered(n));
  for (const Site& s : sites) {
    if (s.text) continue;
    std::size_t p = static_cast<std::size_t>(s.cmd.args);
    // Strings are jumped over whole below, so a `:` or `;` met here is outside them and ends the
    // command.
    while (p < script.size() && script[p] != '\n' && script[p] != ':' && script[p] != ';') {
      if (script[p] != '"') { ++p; continue; }
      std::size_t end = script.find_first_of("\"\n", p + 1);
      if (end == std::string_view::npos || script[end] != '"') break;
      std::string_view lit = script.substr(p + 1, end - p - 1);
      std::int32_t at = static_cast<std::int32_t>(p);
      // Moved on before the tests, as each continue below would otherwise meet the same string
      // again without end.
      p = end + 1;
      if (!lit.empty() && lit[0] == ':') {  // an image tag: the file follows the `;`
        // From ":a;face.bmp" this leaves face.bmp; a tag without a `;` is passed over.
        std::size_t semi = lit.find(';');
        if (semi == std::string_view::npos) continue;
        lit.remove_prefix(semi + 1);
      }
      // Only a literal with one of the listed extensions, in upper or lower case, counts as a file
      // name; other strings are left alone.
      std::size_t dot = lit.rfind('.');
      if (dot == std::string_view::npos || !kExtensions.count(lowered(lit.substr(dot + 1)))) continue;
      auto known = missing_file.find(std::string(lit));
      if (known == missing_file.end()) known = missing_file.emplace(std::string(lit), file_problem(lit, on_disk, lowered_disk)).first;
      if (known->second) add(Severity::Error, at, *known->second);
    }
  }
}

// In text, `/` joins the next line only at a line's end; elsewhere (outside
// a ruby's parentheses) the game stops at it.
void Checker::check_slashes() {
  for (const Site& s : sites) {
    if (!s.text) continue;
    int parens = 0;
    for (std::size_t p = static_cast<std::size_t>(s.cmd.offset); p < script.size() && script[p] != '\n'; ++p) {
      auto c = static_cast<unsigned char>(script[p]);
      if (is_sjis_lead(c)) { ++p; continue; }
      if (c == '(') ++parens;
      // A `)` without an open one is ignored, so the count cannot drop below zero and a later ruby
      // is still recognised.
      if (c == ')' && parens > 0) --parens;
      if (c != '/' || parens > 0) continue;
      // Blanks and a CR may follow the `/` and it still counts as ending the line, as it does at
      // the end of the script.
      std::size_t q = p + 1;
      while (q < script.size() && (script[q] == ' ' || script[q] == '\t' || script[q] == '\r')) ++q;
      if (q < script.size() && script[q] != '\n')
        add(Severity::Error, static_cast<std::int32_t>(p), "\"/\" stands inside a text line; it joins lines only at a line's end");
    }
  }
}

// The first site at or after the label's code, -1 when none follows. A label with nothing of its
// own shares the next label's site. The binary search needs sites in ascending offset.
int Checker::site_of_label(int label) const {
  std::int32_t off = labels[static_cast<std::size_t>(label)].offset;
  auto it = std::lower_bound(sites.begin(), sites.end(), off,
                             [](const Site& s, std::int32_t o) { return s.cmd.offset < o; });
  return it == sites.end() ? -1 : static_cast<int>(it - sites.begin());
}

// Sites the run can reach from `roots`: on past each one unless it leaves
// for good (an unguarded goto, return, end...), and into every label it
// names. The define walk stops at `game` and follows only jumps; the labels
// its hooks name (textgosub, traps...) run in the game, so go to `hooks`.
std::vector<bool> Checker::walk(const std::vector<int>& roots, bool define_walk, std::vector<int>* hooks) {
  static const std::set<std::string_view> kLeaves = {"goto", "return", "end", "reset", "definereset",
                                                     "select", "tablegoto", "game", "cselgoto"};
  std::vector<bool> seen(sites.size());
  std::vector<int> todo;
  for (int r : roots) if (r >= 0) todo.push_back(r);
  while (!todo.empty()) {
    int i = todo.back();
    todo.pop_back();
    // Runs on through the following sites until one is already seen, since its continuation is
    // followed from there; the -1 of a label without a site drops out here.
    for (; i >= 0 && i < static_cast<int>(sites.size()) && !seen[static_cast<std::size_t>(i)]; ++i) {
      seen[static_cast<std::size_t>(i)] = true;
      const Site& s = sites[static_cast<std::size_t>(i)];
      std::string_view w = name_of(s);
      // gosub is followed like goto but is not in kLeaves, as the run comes back to the site after
      // it.
      bool jump = w == "goto" || w == "gosub";
      for (int l : s.label_refs) {
        if (!define_walk || jump) todo.push_back(site_of_label(l));
        else if (hooks) hooks->push_back(site_of_label(l));
      }
      // Stops at `game` even behind an if, while the test below lets the walk run on past a
      // guarded jump.
      if (define_walk && w == "game") break;
      if (!s.text && !s.guarded && kLeaves.count(w)) break;
    }
  }
  return seen;
}

void Checker::check_phases_and_reach() {
  // -1 for a missing label, which walk leaves out of its list.
  auto root = [&](const char* name) {
    auto it = label_index.find(name);
    return it == label_index.end() ? -1 : site_of_label(it->second);
  };
  std::vector<int> hooks;
  // The define walk must come first: the hooks it collects are roots of the game walk.
  std::vector<bool> in_define = walk({root("define")}, true, &hooks);
  std::vector<int> game_roots = hooks;
  game_roots.push_back(root("start"));
  // A declared word's code is looked for at the label of its own name, so that label is a root
  // too; a word without such a label gives -1 and adds nothing.
  for (const std::string& w : declared) game_roots.push_back(root(w.c_str()));
  std::vector<bool> in_game = walk(game_roots, false, nullptr);
  check_words(in_define, in_game);
  if (label_index.find("define") == label_index.end())
    add(Severity::Error, 0, "there is no label *define: the game stops before it begins");
  if (label_index.find("start") == label_index.end())
    add(Severity::Error, 0, "there is no label *start: the game has nowhere to begin");
  for (std::size_t l = 0; l < labels.size(); ++l) {
    // A label is judged by the first site after it; when no site follows there is nothing to judge
    // and it is skipped.
    int site = site_of_label(static_cast<int>(l));
    const std::string& n = labels[l].name;
    if (n == "define" || n == "start" || site < 0) continue;
    if (!in_game[static_cast<std::size_t>(site)] && !in_define[static_cast<std::size_t>(site)])
      add(Severity::Warning, label_lines[l], "label *" + utf8(n) + " is never reached from *start");
  }
}

}  // namespace

// The smallest number of inserted, deleted or changed bytes that turns a into b, worked out with
// one row of the table. An empty a gives b's length.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diag = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saves the old row[j], which is the diagonal for the next j. For "ab" and "b" the row goes
      // from 0 1 to 1 1 to 2 1, giving 1.
      std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

// Expects the script to be loaded. Labels and sites come first, the label checks fill label_refs
// before the reach check walks them, and the archives are opened before the file lookups.
std::vector<Finding> check_script(Engine& e) {
  Checker c(e, std::string_view(e.script.buffer.data(), static_cast<std::size_t>(e.script.length)));
  for (const CommandInfo& info : all_commands()) c.known_words.emplace_back(info.name);
  c.collect_labels();
  c.collect_sites();
  // The script's own words are known only after collect_sites; they join the list so that a
  // misspelt one gets a suggestion too.
  for (const std::string& w : c.declared) c.known_words.push_back(w);
  c.open_archives();
  c.check_shapes();
  c.check_generic_labels();
  c.check_phases_and_reach();
  c.check_files();
  c.check_slashes();
  // Stable, so findings at one offset keep the order in which the checks made them.
  std::stable_sort(c.findings.begin(), c.findings.end(),
                   [](const Finding& a, const Finding& b) { return a.offset < b.offset; });
  return c.findings;
}

}  // namespace zephel::core
