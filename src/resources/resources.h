// The window's menu, accelerator and dialog tables: the built-in menu bar,
// the keyword table of `insertmenu` and the layouts of the settings dialogs.
// Texts are CP932 bytes, like everything the engine draws.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zephel::resources {

// Menu command numbers (the numbers scripts, saved settings and plug-ins use).
namespace cmd {
constexpr int kEnd = 40001, kFull = 40002, kWindow = 40003, kDefaultFont = 40004,
              kVersion = 40005, kSkip = 40006, kClickPage = 40007, kClickDef = 40008,
              kTextSlow = 40014, kTextMiddle = 40015, kTextFast = 40016, kWaveOn = 40017,
              kWaveOff = 40018, kAuto = 40019, kCdDrive = 40020, kCdOn = 40021,
              kCdOff = 40022, kVolume = 40024, kKidokuOn = 40025, kKidokuOff = 40026,
              kReset = 40028, kToggleFull = 40029, kTextSpeed = 40030, kAutoSpeed = 40031,
              kSave = 40040, kLoad = 40041;  // the save and load menus (menu keywords SAVE, LOAD)
// The engine's own entries, past the numbers games use.
constexpr int kSelfVoicing = 40032;
// Font entries are numbered by their place in the font list (0..999).
constexpr int kLastFontEntry = 999;
}  // namespace cmd

// One entry of a menu: a command, or a pop-up holding further entries.
struct MenuItem {
  std::string text;  // CP932
  int command = 0;   // plain entries
  bool checked = false;
  bool popup = false;
  std::vector<MenuItem> items;  // pop-ups
};

// A menu bar, or the contents of one pop-up.
using Menu = std::vector<MenuItem>;

// The built-in menu bar, with its check marks as loaded.
Menu builtin_menu();
// The font pop-up of the built-in menu (where the installed faces go), or null.
MenuItem* font_popup(Menu& bar);

// The entry carrying this command, searching pop-ups too; null when none.
MenuItem* find_command(Menu& menu, int command);
// Sets or clears the check mark of the entry carrying this command.
void check_command(Menu& menu, int command, bool on);

// Keywords of `insertmenu` (compared without regard to case).
struct MenuKeyword {
  const char* name;  // upper case
  int command;
};
constexpr int kMenuKeywordCapacity = 100;
std::span<const MenuKeyword> menu_keywords();
// The command of a keyword, or 0.
int find_menu_keyword(std::string_view word);

// Alt+Enter is the one accelerator: it gives command 40029.
constexpr int kAcceleratorCommand = cmd::kToggleFull;

// ---- dialog layouts, in dialog units of the dialog font (9-point gothic)

enum class ControlKind { Label, VSlider, HSlider, DropList, Button, ListBox };

struct ControlTemplate {
  ControlKind kind;
  int id;  // 1 OK, 2 cancel, 1003 the drive list, 1006..1008 sliders, 0 labels
  int x, y, w, h;
  const char* text;  // CP932
};

struct DialogTemplate {
  const char* name;
  const char* title;  // CP932
  int w, h;
  std::span<const ControlTemplate> controls;
};

enum class DialogId { Volume, TextSpeed, AutoSpeed, CdDrive, SaveLoad };
const DialogTemplate& dialog_template(DialogId id);

// Dialog units to pixels: the 9-point dialog font's base units (6 x 12).
constexpr int dlu_x(int units) { return units * 3 / 2; }
constexpr int dlu_y(int units) { return units * 3 / 2; }

}  // namespace zephel::resources
