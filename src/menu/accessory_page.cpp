// The page "Input > Accessories": Auto and the 23 devices in two columns of
// twelve, what is plugged in now, and how the highlighted one is played.
// A choice lasts until the next game is loaded.
#include <string>

#include "core/emu_thread.h"
#include "input/accessories.h"
#include "menu/canvas.h"
#include "menu/menu_keys.h"
#include "menu/menu_pages.h"

namespace {

// Choice 0 is Auto, and choice k is device k - 1. The same numbering is stored in
// AccessoryInputs::manual.
constexpr int kChoices = kAccessoryCount + 1;   // Auto and the devices
// choice / kPerColumn picks the column, so kChoices must not exceed twice this or kColumnX is read
// past its end.
constexpr int kPerColumn = 12;
// Left edges of the two columns in layout coordinates, shared by drawing and hit-testing.
constexpr int kColumnX[2] = {20, 322};
// The row box width: the drawn box and the clickable area use the same value, so they always
// match.
constexpr int kColumnW = 298;
// Row 1 shows what is plugged in and row 2 shows Auto's pick; the list starts two rows below
// those.
constexpr int kFirstRow = 4;

// Description and help lines of each choice (0 Auto, k device k - 1).
struct Notes {
    const char* description;
    // Unused trailing help entries are null through aggregate initialisation, and both readers
    // stop at the first null.
    const char* help[5];
};

// Entries are indexed by choice, so their order must follow accessory_name's device order shifted
// by one for Auto.
const Notes kNotes[kChoices] = {
    {"Auto: picks the accessory from the file name of each game.",
     {"Plugs in what the game was made for, judged by its file name (light gun games,",
      "Arkanoid, Power Pad and Family Trainer games, Family BASIC, 4-player games ...).",
      "Japanese releases get the Famicom version. Unknown games get standard controllers.",
      "A choice made on this page lasts until the next game is loaded; then Auto is back."}},
    {"NES / Famicom, players 1 and 2",
     {"Keyboard and controllers as set in Controller setup (players 1 and 2).",
      "The Famicom microphone (player 2) is always there: Microphone row in",
      "Controller setup, key M by default (Zelda, Kid Icarus Japan ...)."}},
    {"NES Zapper / Famicom gun: mouse or right stick",
     {"Mouse: point to aim (a small cross shows where), left button pulls the trigger.",
      "Controller: right stick moves the aim, R2 pulls the trigger.",
      "Aim outside the picture to shoot off-screen (some games reload that way).",
      "Games: Duck Hunt, Hogan's Alley, Wild Gunman, Gumshoe, Operation Wolf, Chiller ..."}},
    {"NES adapter: players 3 and 4 on controllers 3, 4",
     {"Controllers 3 and 4 become players 3 and 4, with player 1's pad buttons.",
      "Players 1 and 2 stay as set in Controller setup.",
      "Games: Gauntlet II, Super Spike V'Ball, Nintendo World Cup, R.C. Pro-Am II,",
      "A Nightmare on Elm Street, Kings of the Beach, M.U.L.E., Smash T.V. ..."}},
    {"Famicom adapter: players 3 and 4 on controllers 3, 4",
     {"The Famicom 4-player adapter (Hori) for Japanese 4-player games.",
      "Controllers 3 and 4 become players 3 and 4, with player 1's pad buttons.",
      "Auto never picks it (Japanese games mostly use the expansion port pads",
      "that standard controllers already give): try it when a game asks for it."}},
    {"NES Vaus knob: mouse, D-pad or right stick",
     {"Mouse: move left / right to turn the knob, left button fires.",
      "Controller: D-pad or right stick moves the paddle, A or R2 fires.", "Games: Arkanoid (USA)."}},
    {"Famicom Vaus knob: mouse, D-pad or right stick",
     {"Mouse: move left / right to turn the knob, left button fires.",
      "Controller: D-pad or right stick moves the paddle, A or R2 fires.",
      "Games: Arkanoid (Japan), Arkanoid II (Japan)."}},
    {"NES floor mat: keys 5-8, T-I, G-K",
     {"Keyboard keys are the 12 mat buttons, laid out like the mat:",
      "     5  6  7  8      =  buttons  1  2  3  4", "     T  Y  U  I      =  buttons  5  6  7  8",
      "     G  H  J  K      =  buttons  9 10 11 12",
      "Games: World Class Track Meet, Dance Aerobics, Short Order, Street Cop ..."}},
    {"Famicom floor mat (Bandai): keys 5-8, T-I, G-K",
     {"Keyboard keys are the 12 mat buttons, laid out like the mat:",
      "     5  6  7  8      =  buttons  1  2  3  4", "     T  Y  U  I      =  buttons  5  6  7  8",
      "     G  H  J  K      =  buttons  9 10 11 12", "Games: Family Trainer series, Running Stadium, Aerobics Studio ..."}},
    {"Famicom keyboard: your PC keyboard types",
     {"Your PC keyboard is the Family BASIC keyboard (player keys are off meanwhile).",
      "Letters, digits, Return, Shifts, Space, arrows, F1-F8, Esc work as printed.",
      "Left Ctrl = CTR   Left Alt = GRPH   Right Alt = KANA   End = STOP   Home = CLR HOME",
      "Insert = INS   Delete / Backspace = DEL   \\ = Yen   ' = :   ` = @   = = ^   PgDn = _",
      "Games: Family BASIC, Playbox BASIC.  Cassette: Menu > Game > Data Recorder."}},
    {"Famicom: run and jump buttons for 2 players",
     {"Each of players 1 and 2 gets two buttons: B = run, A = jump",
      "(the keys / pad buttons set for B and A in Controller setup).", "Games: Hyper Olympic, Hyper Sports (Japan)."}},
    {"Bandai's drawing tablet for the Oeka Kids games.",
     {"Mouse: hold the left button to put the pen on the tablet (draw / move the",
      "cursor), the right button presses the grey click bar. A cross shows the pen.",
      "Games: Oeka Kids - Anpanman no Hiragana Daisuki, Anpanman to Oekaki Shiyou!!"}},
    {"Konami's punching bag with 8 hit sensors.",
     {"Keys, laid out like the bag:   5 = left hook    6 = left jab",
      "   7 = right jab    8 = right hook    T = move left    I = move right",
      "   Y = body blow    U = straight.  The standard controller works as usual.", "Games: Exciting Boxing."}},
    {"Coconuts Japan / Hori pad with a pachinko dial.",
     {"Mouse left / right (or D-pad, right stick) turns the dial: left = soft,",
      "right = hard. The pad's buttons are player 1's.", "Games: Pachinko Daisakusen 1 and 2, Pachio Kun 4 and 5."}},
    {"Yonezawa's 6 quiz buzzers.",
     {"Keys 5 6 7 8 T Y are buzzers 1 to 6.", "Games: Casino Derby, Gimmi a Break 1 and 2, Project Q."}},
    {"Capcom's 21-button mahjong controller.",
     {"Keys A to N are the 14 tile buttons A-N.", "1 = Chii   2 = Pon   3 = Kan   4 = Riichi   5 = Ron",
      "Return / pad Start = Start   Right Shift / pad Select = Select",
      "Games: Ide Yousuke Meijin no Jissen Mahjong 1 and 2."}},
    {"Bandai's Famicom gun with a controller built in.",
     {"Aim and fire as with the Zapper (mouse or right stick, left button or R2).",
      "The gun's own buttons are player 1's (its A button is never seen).", "Games: Space Shadow."}},
    {"ASCII's battery-backed save box (8 KB).",
     {"Games that support it save to and load from it as on the real thing.",
      "Its memory is kept in saves/turbofile.tf, shared by all games like the real",
      "box. Controllers work as usual.  Games: Wizardry (Japan), Best Play Pro",
      "Yakyuu, Derby Stallion, Castle Excellent, Downtown Nekketsu Monogatari ..."}},
    {"Hori's Famicom trackball with a pad built in.",
     {"Mouse movement (or the right stick) rolls the ball; the pad buttons are",
      "player 1's. Rotation switch L, speed Hi."}},
    {"Nintendo's shutter glasses (Famicom 3D System).",
     {"The glasses only open the left / right eye in turn; the picture shows both.",
      "Controllers work as usual (3D is usually switched on with Select).",
      "Games: Famicom Grand Prix II, Highway Star, Falsion, Cosmic Epsilon ..."}},
    {"Arcade stick / NES Max: standard controllers.",
     {"Both plug in as standard controllers. Their turbo switches are the",
      "Turbo A / Turbo B actions (Controller setup); Slow = hold Start rapidly."}},
    {"Mattel / Broderbund motion pads: standard controllers.",
     {"The Power Glove and the U-Force send standard controller buttons, so",
      "play them with the keyboard or a controller as set in Controller setup."}},
    {"Robotic Operating Buddy: player 2's buttons.",
     {"In Gyromite the robot presses player 2's A and B (red / blue gates):",
      "press them yourself with player 2's keys or pad. Stack-Up works the same.", "Games: Gyromite, Stack-Up."}},
    {"Konami's light gun headset: a Zapper.",
     {"Works as the Zapper (mouse or right stick aims, left button or R2 fires).",
      "Saying \"fire\" is the trigger.  Games: Laser Invasion."}},
};

// Device labels come from accessory_name with the Auto offset removed.
const char* choice_label(int choice) { return choice == 0 ? "Auto (per game)" : accessory_name(choice - 1); }

int choice_x(int choice) { return kColumnX[choice / kPerColumn]; }
// Example: choice 13 is in column 1 (x 322) on layout row kFirstRow + 1.
int choice_y(int choice) { return row_y(kFirstRow + choice % kPerColumn); }

// The highlighted choice plugged in, until the next game.
void plug_highlighted(Menu& m) {
    AccessoryInputs& a = m.emu->input.acc;
    // The row is stored as the manual choice in choice numbering, and plug_in then applies it to
    // the input host.
    a.manual = m.accessories.row;
    plug_in(m.emu->input);
    m.redraw = true;
}

void accessory_open(Menu& m) {
    int manual = m.emu->input.acc.manual;
    // A stored choice outside the list, such as a negative one, opens the page on Auto.
    m.accessories.row = manual >= 0 && manual < kChoices ? manual : 0;
}

bool accessory_key(Menu& m, int sc, int, bool) {
    int& row = m.accessories.row;
    switch (sc) {
        // Vertical movement is delegated to accessory_step.
        case SC_UP: row = accessory_step(row, -1); break;
        case SC_DOWN: row = accessory_step(row, 1); break;
        // Left / Right jump to the same line of the other column.
        case SC_LEFT:
        // With two columns, both keys move to the other column. Example: with 24 choices, row 3
        // goes to 15 and 15 goes back to 27 % 24 = 3.
        case SC_RIGHT: row = (row + kPerColumn) % kChoices; break;
        case SC_RETURN:
        case SC_KP_ENTER: plug_highlighted(m); break;
        // Other keys are reported as not handled and cause no redraw.
        default: return false;
    }
    // Every handled key redraws, even when the row did not change.
    m.redraw = true;
    return true;
}

int choice_at(int x, int y) {
    // Window coordinates are mapped into the page layout before the boxes are tested.
    int lx = layout_x(x), ly = layout_y(y);
    for (int choice = 0; choice < kChoices; choice++)
        if (in_layout_box(lx, ly, choice_x(choice), choice_y(choice) - 3, kColumnW, 19)) return choice;
    // -1 means the pointer is over no row.
    return -1;
}

void accessory_mouse(Menu& m, int kind, int x, int y, int button) {
    int choice = choice_at(x, y);
    if (choice < 0) return;
    // Hovering only moves the highlight, and it redraws only when the row actually changes.
    if (kind == MOUSE_MOVE && choice != m.accessories.row) {
        m.accessories.row = choice;
        m.redraw = true;
    } else if (kind == MOUSE_DOWN && button == MOUSE_LEFT) {
        m.accessories.row = choice;
        plug_highlighted(m);
    }
}

// Gives the label and the one-line description of the row under the pointer, or false away from
// every row.
bool accessory_details(Menu&, int x, int y, std::string& name, std::string& text) {
    int choice = choice_at(x, y);
    if (choice < 0) return false;
    name = choice_label(choice);
    text = kNotes[choice].description;
    return true;
}

void accessory_draw(Menu& m, Canvas& c) {
    const AccessoryInputs& a = m.emu->input.acc;
    const int plugged = a.plugged.load(std::memory_order_relaxed);
    // Auto is taken to be in effect when the manual choice is 0.
    const bool by_auto = a.manual == 0;
    std::string now = std::string("Plugged in now: ") + accessory_name(plugged);
    if (by_auto) now += "  (chosen by Auto)";
    page_text(c, 20, row_y(1), now, kColourText);
    // Auto's pick for the current game is only meaningful with a game loaded; otherwise a general
    // line is shown.
    std::string auto_line = menu_game_loaded(m)
                                ? std::string("Auto: from the file name - this game: ") + accessory_name(a.automatic)
                                : "Auto: from the file name of each game";
    page_text(c, 20, row_y(2), auto_line, kColourDim);
    for (int choice = 0; choice < kChoices; choice++) {
        int x = choice_x(choice), y = choice_y(choice);
        bool sel = choice == m.accessories.row;
        // Each row gets its box first, so the marker and label are drawn over it.
        page_box(c, x, y - 3, kColumnW, 19, sel ? kColourSelected : kColourRow);
        // The manual choice is marked (Auto when none was made).
        page_text(c, x + 4, y, choice == a.manual ? "*" : " ", kColourText);
        page_text(c, x + 14, y, choice_label(choice), kColourText);
    }
    // The modulo keeps the index inside kNotes even if the row is out of range.
    const Notes& n = kNotes[m.accessories.row % kChoices];
    page_text(c, 20, row_y(kFirstRow + kPerColumn + 1), "How to play:", kColourText);
    page_text(c, 20, row_y(kFirstRow + kPerColumn + 2), n.description, kColourText);
    // Prints up to five help lines and stops early at the first null entry.
    for (int i = 0; i < 5 && n.help[i]; i++)
        page_text(c, 20, row_y(kFirstRow + kPerColumn + 3 + i), n.help[i], kColourHelpText);
    // The footer sits below the largest possible help block, which covers offsets 3 to 7, leaving
    // one blank row.
    page_text(c, 20, row_y(kFirstRow + kPerColumn + 9),
              "Arrows: choose   Enter/A/click: plug in   Esc/B: back   (lasts until the next game)", kColourDim);
}

}  // namespace

const char* accessory_notes_description(int choice) {
    // An out-of-range choice gets an empty description instead of a read past kNotes.
    return choice >= 0 && choice < kChoices ? kNotes[choice].description : "";
}

// Returns the number of non-null help lines. It stores the array pointer only when lines is
// non-null, and leaves it untouched for an out-of-range choice.
int accessory_notes_help_lines(int choice, const char* const** lines) {
    if (choice < 0 || choice >= kChoices) return 0;
    int n = 0;
    while (n < 5 && kNotes[choice].help[n]) n++;
    if (lines) *lines = kNotes[choice].help;
    return n;
}

// The page's routine table, ending with a null entry.
const PageRoutines kAccessoryPage = {"Input > Accessories", accessory_open, accessory_key, accessory_mouse,
                                     accessory_draw,        accessory_details, nullptr};
