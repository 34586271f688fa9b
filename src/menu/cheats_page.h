// The cheats page of the menu and its sub-pages: the list, typing in a
// code, one cheat's page, the RAM search and the deep search.
#pragma once
#include <cstdint>
#include <string>

enum CheatsSubPage : int { CHEATS_LIST, CHEATS_TYPE, CHEATS_ONE, CHEATS_SEARCH, CHEATS_DEEP };

struct CheatsPage {
    int sub = CHEATS_LIST;
    int row = 0;              // highlighted row of the sub-page
    int scroll = 0;           // first row shown where the rows scroll
    int cheat = -1;           // the cheat whose page is open
    std::string code, name;   // typed texts of "Type in a code" and the cheat page
    uint16_t value = 0;       // the cheat page's value as edited
    bool value_typed = false; // the Value row takes typed digits after its first key
    uint16_t search_value = 0;  // the RAM search's typed value
    bool search_typed = false;
    std::string status;
    bool deep_started = false;  // this page asked for the deep search
    bool deep_stopped = false;  // and its user stopped it
    uint32_t deep_runs_seen = 0;  // searches finished before this page's started
};
