// Registry of board hook routines. The record stores a hook as a small
// identifier; identifiers follow the sorted routine names, so they are the
// same in every run of the same program and never depend on load order.
#pragma once
#include <cstddef>
#include <cstdint>

#include "cart/cart_state.h"

using GenericHookFn = void (*)();

bool hook_register(const char* name, HookKind kind, GenericHookFn fn);
// Identifier of a registered routine, 0 when it is not registered.
uint16_t hook_id(HookKind kind, GenericHookFn fn);
// Routine of an identifier; nullptr for 0 or an unknown identifier.
GenericHookFn hook_function(uint16_t id);
// Kind of an identifier; HOOK_KIND_COUNT for an unknown one.
HookKind hook_kind(uint16_t id);
const char* hook_name(uint16_t id);
size_t hook_count();

// Registers a board routine as a hook of the given kind. Routine names must be
// unique across the program (prefix them with the board's name).
#define VELTO_HOOK(kind, fn)                                        \
    [[maybe_unused]] static const bool velto_hook_registered_##fn = \
        hook_register(#fn, kind, reinterpret_cast<GenericHookFn>(&fn))
