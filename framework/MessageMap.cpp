/*
 * Looks up a message's row through a chain of maps, derived class first.
 */
#include "MessageMap.h"

const MessageMapEntry* MessageMap::Find(UINT message, UINT code, UINT id) const {
    for (const MessageMap* map = this; map != nullptr; map = map->base) {
        for (std::size_t i = 0; i < map->count; ++i) {
            const MessageMapEntry& entry = map->entries[i];
            if (entry.message != message) continue;
            // Only command rows match on notification code and id; other messages match on the
            // message alone.
            if (message == WM_COMMAND && (entry.code != code || entry.id != id)) continue;
            return &entry;
        }
    }
    return nullptr;
}
