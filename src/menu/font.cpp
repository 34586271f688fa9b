#include "menu/font.h"

namespace {

// Each character as 9 rows of 5 pixels (7 rows above the baseline, 2 for
// descenders), one base-32 digit per row, the leftmost pixel in the
// highest bit. Drawn for this program.
const char kGlyphRows[kGlyphCount][10] = {
    "000000000", "444440400", "AAA000000", "AAVAVAA00", "4FKE5U400", "OP248J300", "CIK8LID00", "448000000",
    "248884200", "842224800", "04LEL4000", "044V44000", "000004480", "000V00000", "000000400", "11248GG00",
    "EHJLPHE00", "4C4444E00", "EH1248V00", "V2421HE00", "26AIV2200", "VGU11HE00", "68GUHHE00", "V12488800",
    "EHHEHHE00", "EHHF12C00", "044044000", "044044800", "248G84200", "00V0V0000", "842124800", "EH1240400",
    "EHNLNGF00", "EHHVHHH00", "UHHUHHU00", "EHGGGHE00", "SIHHHIS00", "VGGUGGV00", "VGGUGGG00", "EHGNHHF00",
    "HHHVHHH00", "E44444E00", "72222IC00", "HIKOKIH00", "GGGGGGV00", "HRLLHHH00", "HHPLJHH00", "EHHHHHE00",
    "UHHUGGG00", "EHHHLID00", "UHHUKIH00", "FGGE11U00", "V44444400", "HHHHHHE00", "HHHHHA400", "HHHLLLA00",
    "HHA4AHH00", "HHA444400", "V1248GV00", "E88888E00", "GG8421100", "E22222E00", "4AH000000", "0000000V0",
    "842000000", "00E1FHF00", "GGUHHHU00", "00EGGHE00", "11FHHHF00", "00EHVGE00", "698S88800", "00FHHHF1E",
    "GGUHHHH00", "40C444E00", "2062222IC", "GGIKOKI00", "C44444E00", "00QLLLL00", "00UHHHH00", "00EHHHE00",
    "00UHHHUGG", "00FHHHF11", "00MPGGG00", "00FGE1U00", "88S889600", "00HHHJD00", "00HHHA400", "00HHLLA00",
    "00HA4AH00", "00HHHHF1E", "00V248V00", "244844200", "444444400", "844244800", "008L20000",
};

constexpr int kSourceW = 5, kSourceH = 9;
// Each source pixel is drawn two pixels wide (vertical strokes of two
// pixels read well in a 9-pixel cell); the box adds a one-pixel margin for
// the softened corners.
constexpr int kBoxW = kSourceW + 3, kBoxH = kSourceH + 2;
constexpr uint8_t kCornerCoverage = 80;

int digit(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

bool source_pixel(int g, int x, int y) {
    if (x < 0 || y < 0 || x >= kSourceW || y >= kSourceH) return false;
    return (digit(kGlyphRows[g][y]) >> (kSourceW - 1 - x)) & 1;
}

// The widened glyph: a pixel is set when its source pixel or the one to
// its left is.
bool wide_pixel(int g, int x, int y) { return source_pixel(g, x, y) || source_pixel(g, x - 1, y); }

void build(MenuFont& f) {
    constexpr int per_row = kFontAtlasSize / kBoxW;
    for (int g = 0; g < kGlyphCount; g++) {
        int ax = (g % per_row) * kBoxW, ay = (g / per_row) * kBoxH;
        GlyphBox& box = f.glyph[g];
        box = GlyphBox{static_cast<uint8_t>(ax), static_cast<uint8_t>(ay), kBoxW, kBoxH, 0, 0};
        for (int y = 0; y < kBoxH; y++) {
            for (int x = 0; x < kBoxW; x++) {
                int sx = x - 1, sy = y - 1;
                uint8_t c = 0;
                if (wide_pixel(g, sx, sy)) {
                    c = 255;
                } else {
                    // An empty pixel in the crook of a diagonal step is
                    // partly covered, which rounds the stair-steps.
                    bool l = wide_pixel(g, sx - 1, sy), r = wide_pixel(g, sx + 1, sy);
                    bool u = wide_pixel(g, sx, sy - 1), d = wide_pixel(g, sx, sy + 1);
                    if ((l && u) || (u && r) || (r && d) || (d && l)) c = kCornerCoverage;
                }
                f.atlas[(ay + y) * kFontAtlasSize + ax + x] = c;
            }
        }
    }
}

}  // namespace

const MenuFont& menu_font() {
    static MenuFont* font = [] {
        static MenuFont f{};
        build(f);
        return &f;
    }();
    return *font;
}
