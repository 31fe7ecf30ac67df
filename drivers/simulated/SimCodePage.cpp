// librzsimctl.so, the driver texts: in UTF-8 here, and handed out by _Error
// as Windows-1250 codes, one a word.

#include "SimState.h"

namespace simctl {

// Texts are picked by driver code; any code without a case, a negative one included, gets the last
// text.
const char* TextOf(int code)
{
    switch (code) {
    case SIM_OK: return "Bez chyby";
    case SIM_ERR_TIMEOUT: return "Modul neodpovídá (vypršel čas odpovědi)";
    case SIM_ERR_BAD_HANDLE: return "Neplatný identifikátor připojení";
    case SIM_ERR_REFUSED: return "Modul požadavek odmítl";
    case SIM_ERR_INIT: return "Rozhraní nelze otevřít";
    case SIM_ERR_CONFIG: return "Nepřípustné parametry komunikace";
    case 9: return "Požadavek nelze sestavit";
    case 10: return "Ovladač není inicializován";
    default: return "Neznámá chyba ovladače";
    }
}

namespace {

// The Windows-1250 codes of the Czech letters the texts use.
int Cp1250Of(unsigned codePoint)
{
    static const struct { unsigned cp; int code; } table[] = {
        {0xE1, 0xE1}, {0xE9, 0xE9}, {0xED, 0xED}, {0xF3, 0xF3}, {0xFA, 0xFA}, {0xFD, 0xFD},
        {0xC1, 0xC1}, {0xC9, 0xC9}, {0xCD, 0xCD}, {0xD3, 0xD3}, {0xDA, 0xDA}, {0xDD, 0xDD},
        {0x16F, 0xF9}, {0x16E, 0xD9}, {0x10D, 0xE8}, {0x10C, 0xC8}, {0x10F, 0xEF}, {0x10E, 0xCF},
        {0x11B, 0xEC}, {0x11A, 0xCC}, {0x148, 0xF2}, {0x147, 0xD2}, {0x159, 0xF8}, {0x158, 0xD8},
        {0x161, 0x9A}, {0x160, 0x8A}, {0x165, 0x9D}, {0x164, 0x8D}, {0x17E, 0x9E}, {0x17D, 0x8E},
    };
    // Code points below 0x80 are the same in both, so ASCII passes unchanged; anything neither
    // ASCII nor in the table becomes '?'.
    if (codePoint < 0x80)
        return static_cast<int>(codePoint);
    for (const auto& e : table)
        if (e.cp == codePoint)
            return e.code;
    return '?';
}

} // namespace

// Decodes only two-byte UTF-8 sequences: a lead byte 110xxxxx followed by a continuation byte
// gives its low five bits shifted left by six plus the continuation's low six bits. Any other byte
// is looked up alone as a code point.
std::vector<std::int32_t> ToCp1250Codes(const char* utf8)
{
    std::vector<std::int32_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0) {
        unsigned cp = *p++;
        // A lead byte just before the ending 0 fails the continuation test, so the loop never
        // reads past the terminator.
        if ((cp & 0xE0) == 0xC0 && (*p & 0xC0) == 0x80)
            cp = (cp & 0x1F) << 6 | (*p++ & 0x3F);
        out.push_back(Cp1250Of(cp));
    }
    return out;
}

} // namespace simctl

extern "C" const char* SimDriverText(int code) { return simctl::TextOf(code); }
