#pragma once

class WindowRegistry;

// Special cards, the card journal, door-record collection and browsing, and
// the encoder simulator's panel for training.
void registerCardsWindows(WindowRegistry &registry);

void registerSpecialCardWindows(WindowRegistry &registry); // special cards, card journal browser
void registerDoorRecordWindows(WindowRegistry &registry); // collection, door-record browser
void registerTrainingWindows(WindowRegistry &registry); // the encoder simulator's panel
