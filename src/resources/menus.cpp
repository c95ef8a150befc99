// The built-in menu bar, the keyword table of `insertmenu` and the dialog
// layouts.
#include <cstring>

#include "resources/resources.h"

namespace zephel::resources {

namespace {

MenuItem entry(const char* text, int command, bool checked = false) {
  MenuItem m;
  m.text = text;
  m.command = command;
  m.checked = checked;
  return m;
}

// The command keeps its default value; find_command looks inside a popup and does not compare the
// popup's own command.
MenuItem popup(const char* text, std::vector<MenuItem> items) {
  MenuItem m;
  m.text = text;
  m.popup = true;
  m.items = std::move(items);
  return m;
}

// Names must be in capitals, because find_menu_keyword raises only the searched word. A new row
// also needs the count in the assertion below changed.
constexpr MenuKeyword kKeywords[] = {
    {"RESET", cmd::kReset},         {"END", cmd::kEnd},
    {"FULL", cmd::kFull},           {"WINDOW", cmd::kWindow},
    {"VERSION", cmd::kVersion},     {"SKIP", cmd::kSkip},
    {"AUTO", cmd::kAuto},           {"CDDRIVE", cmd::kCdDrive},
    {"DWAVEVOLUME", cmd::kVolume},  {"WAVEON", cmd::kWaveOn},
    {"WAVEOFF", cmd::kWaveOff},     {"CDON", cmd::kCdOn},
    {"CDOFF", cmd::kCdOff},         {"TEXTSLOW", cmd::kTextSlow},
    {"TEXTMIDDLE", cmd::kTextMiddle}, {"TEXTFAST", cmd::kTextFast},
    {"CLICKDEF", cmd::kClickDef},   {"CLICKPAGE", cmd::kClickPage},
    {"KIDOKUON", cmd::kKidokuOn},   {"KIDOKUOFF", cmd::kKidokuOff},
    {"TEXTSPEED", cmd::kTextSpeed}, {"AUTOSPEED", cmd::kAutoSpeed},
    {"SAVE", cmd::kSave},           {"LOAD", cmd::kLoad},
};
// The 22 keywords games use, and SAVE and LOAD for the save and load menus.
static_assert(std::size(kKeywords) == 24 && std::size(kKeywords) <= kMenuKeywordCapacity);

// Changes ASCII letters only and ignores the locale, so bytes of Japanese text pass through as
// they are.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// ---- dialogs: sizes and controls in dialog units

using K = ControlKind;

// Three columns, each with a caption above its slider: captions start at 8 and are 10 high, ending
// at 18, and the sliders begin at 22.
constexpr ControlTemplate kVolumeControls[] = {
    {K::Label, 0, 11, 8, 30, 10, "ボイス"},
    {K::Label, 0, 43, 8, 30, 10, "効果音"},
    {K::Label, 0, 78, 8, 30, 10, "ＢＧＭ"},
    {K::VSlider, 1006, 11, 22, 24, 67, ""},
    {K::VSlider, 1007, 43, 22, 24, 67, ""},
    {K::VSlider, 1008, 78, 22, 24, 67, ""},
};

constexpr ControlTemplate kTextSpeedControls[] = {
    {K::Label, 0, 16, 14, 60, 10, "表示速度"},
    {K::Label, 0, 16, 34, 30, 10, "速い"},
    {K::Label, 0, 150, 34, 30, 10, "遅い"},
    {K::HSlider, 1006, 16, 48, 152, 15, ""},
};

constexpr ControlTemplate kAutoSpeedControls[] = {
    {K::Label, 0, 8, 10, 90, 10, "オートモード速度"},
    {K::Label, 0, 4, 30, 30, 10, "速い"},
    {K::Label, 0, 158, 30, 30, 10, "遅い"},
    {K::HSlider, 1006, 0, 44, 177, 14, ""},
};

constexpr ControlTemplate kCdDriveControls[] = {
    {K::DropList, 1003, 7, 7, 57, 12, ""},
    {K::Button, 1, 7, 25, 26, 14, "OK"},
    {K::Button, 2, 38, 25, 26, 14, "ｷｬﾝｾﾙ"},
};

constexpr ControlTemplate kSaveLoadControls[] = {
    {K::ListBox, 1004, 7, 7, 105, 84, ""},
    {K::Button, 1, 7, 95, 50, 14, "OK"},
    {K::Button, 2, 61, 95, 50, 14, "ｷｬﾝｾﾙ"},
};

// The order is fixed by DialogId: dialog_template uses the enum's value as the index, so a row
// moved here without the enum would open another dialog.
const DialogTemplate kDialogs[] = {
    {"IDD_VOLUMEDLG", "ボリュームの設定", 115, 111, kVolumeControls},
    {"IDD_TXTSPDDLG", "文字表示設定", 187, 93, kTextSpeedControls},
    {"IDD_AUTOSPEED", "オートモード速度設定", 187, 74, kAutoSpeedControls},
    {"IDD_CDDRIVEDIALOG", "ＣＤドライブ選択", 71, 45, kCdDriveControls},
    {"IDD_SAVELOADDIALOG", "セーブロード（変更される）", 119, 115, kSaveLoadControls},
};

}  // namespace

// Each call builds a fresh menu, so callers may alter theirs freely. The checked entries are the
// starting choice of their group. Keep the default font entry first in its popup, as font_popup
// recognises the popup by it.
Menu builtin_menu() {
  return {
      popup("画面", {entry("フルスクリーン", cmd::kFull), entry("ウィンドウ", cmd::kWindow, true),
                     entry("読み上げ", cmd::kSelfVoicing)}),
      popup("フォント", {entry("デフォルト", cmd::kDefaultFont)}),
      popup("表示形式", {entry("デフォルト", cmd::kClickDef, true), entry("一ページごと", cmd::kClickPage)}),
      popup("文字速度", {entry("低速", cmd::kTextSlow), entry("普通", cmd::kTextMiddle, true),
                         entry("高速", cmd::kTextFast)}),
      popup("ボリューム", {entry("オン", cmd::kWaveOn, true), entry("オフ", cmd::kWaveOff),
                           entry("ボリューム", cmd::kVolume)}),
      entry("選択肢まで進む", cmd::kSkip),
      entry("オートモード", cmd::kAuto),
      popup("CD-DA", {entry("演奏ドライブ選択", cmd::kCdDrive),
                      popup("CD-DA再生", {entry("オン", cmd::kCdOn, true), entry("オフ", cmd::kCdOff)})}),
      entry("バージョン情報", cmd::kVersion),
      entry("終了", cmd::kEnd),
  };
}

// Goes by the first item's command, not the caption, and looks only at the top level of the bar.
// The pointer is into the bar's own vector, so adding or removing top-level entries can invalidate
// it.
MenuItem* font_popup(Menu& bar) {
  for (MenuItem& m : bar)
    if (m.popup && !m.items.empty() && m.items.front().command == cmd::kDefaultFont) return &m;
  return nullptr;
}

// Searches depth first and returns the first match. A popup without a match does not end the
// search: kCdOff is reached through two nested popups, after the earlier ones have come back null.
MenuItem* find_command(Menu& menu, int command) {
  for (MenuItem& m : menu) {
    if (m.popup) {
      if (MenuItem* found = find_command(m.items, command)) return found;
    } else if (m.command == command) {
      return &m;
    }
  }
  return nullptr;
}

// A command absent from the menu is ignored. Only this one item changes, so switching between
// exclusive choices takes a second call to uncheck the old one.
void check_command(Menu& menu, int command, bool on) {
  if (MenuItem* m = find_command(menu, command)) m->checked = on;
}

std::span<const MenuKeyword> menu_keywords() { return kKeywords; }

int find_menu_keyword(std::string_view word) {
  for (const MenuKeyword& k : kKeywords) {
    std::size_t n = std::strlen(k.name);
    // Equal length is required first, so FULLX does not match FULL and word[i] below stays in
    // range, even though a string_view need not end in NUL. Given "full", the loop raises each
    // letter and returns kFull.
    if (n != word.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < n && same; ++i) same = upper(word[i]) == k.name[i];
    if (same) return k.command;
  }
  // 0 tells the caller that no keyword matched.
  return 0;
}

// The index is not checked, so id must name one of the five rows of kDialogs.
const DialogTemplate& dialog_template(DialogId id) { return kDialogs[static_cast<int>(id)]; }

}  // namespace zephel::resources
