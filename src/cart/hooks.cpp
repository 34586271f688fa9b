/*
 * Keeps a process-wide list of named board routines and turns each into a small number that a
 * machine record can store. Registration only appends. The first lookup sorts the list by name and
 * stops the program if two names are equal. An identifier is then the one-based position in that
 * sorted order, and 0 is left free to mean an empty hook slot.
 */
#include "cart/hooks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct HookEntry {
    const char* name;
    HookKind kind;
    GenericHookFn fn;
};

struct Registry {
    std::vector<HookEntry> entries;
    bool sorted = false;
};

// The function-local static is built on first use, so registrations from other files' static
// initialisers find it ready whatever order those initialisers run in.
Registry& registry() {
    static Registry r;
    return r;
}

// Sorts once, after static initialisation has registered everything.
Registry& sorted_registry() {
    Registry& r = registry();
    if (!r.sorted) {
        std::sort(r.entries.begin(), r.entries.end(),
                  [](const HookEntry& a, const HookEntry& b) { return std::strcmp(a.name, b.name) < 0; });
        for (size_t i = 1; i < r.entries.size(); i++) {
            if (std::strcmp(r.entries[i - 1].name, r.entries[i].name) == 0) {
                std::fprintf(stderr, "veltones: hook name '%s' registered twice\n", r.entries[i].name);
                std::abort();
            }
        }
        r.sorted = true;
    }
    return r;
}

}  // namespace

bool hook_register(const char* name, HookKind kind, GenericHookFn fn) {
    Registry& r = registry();
    r.entries.push_back({name, kind, fn});
    // The next lookup sorts again, and identifiers handed out before this call may then point at
    // other entries.
    r.sorted = false;
    return true;
}

// Linear search in which both the routine and its kind must match; the entry at sorted index 2
// yields identifier 3.
uint16_t hook_id(HookKind kind, GenericHookFn fn) {
    const Registry& r = sorted_registry();
    for (size_t i = 0; i < r.entries.size(); i++)
        if (r.entries[i].fn == fn && r.entries[i].kind == kind) return static_cast<uint16_t>(i + 1);
    return 0;
}

GenericHookFn hook_function(uint16_t id) {
    const Registry& r = sorted_registry();
    // This rejects 0 and anything past the end, so a stale or corrupt identifier from a record
    // never indexes out of range.
    if (id == 0 || id > r.entries.size()) return nullptr;
    return r.entries[id - 1].fn;
}

HookKind hook_kind(uint16_t id) {
    const Registry& r = sorted_registry();
    if (id == 0 || id > r.entries.size()) return HOOK_KIND_COUNT;
    return r.entries[id - 1].kind;
}

const char* hook_name(uint16_t id) {
    const Registry& r = sorted_registry();
    if (id == 0 || id > r.entries.size()) return "";
    return r.entries[id - 1].name;
}

size_t hook_count() { return sorted_registry().entries.size(); }
