/*
 * Writes and reads the three flags every event record starts with, in the order: needs button,
 * activated, finished. Loading first notes this object with LoadCheck.
 */
#include "map/MapEvent.h"

#include "core/LoadCheck.h"
#include "core/SaveArchive.h"

void MapEvent::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    ar(m_needsButton, m_activated, m_finished);
}

void MapEvent::load(SaveArchive::Input& ar, std::uint32_t version) {
    (void)version;
    LoadCheck::NoteLoaded(ar, this, typeid(MapEvent));
    SaveArchive::Bool(ar, m_needsButton);
    SaveArchive::Bool(ar, m_activated);
    SaveArchive::Bool(ar, m_finished);
}
